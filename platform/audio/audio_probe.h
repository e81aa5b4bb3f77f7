#pragma once
// Reading audio files before they are played: their bytes, the MP3 data
// inside a WAV of format 0x55, and exact lengths (libmpg123 scans every
// frame, so a VBR file without a Xing header still gets its true length).
#include <cstdint>
#include <optional>
#include <string>

namespace hall::audio_probe {

// The whole file; nullopt when it cannot be read.
std::optional<std::string> read_bytes(const std::string& path);

// A RIFF/WAVE file whose format tag is MPEG Layer III (0x55): its data chunk.
// nullopt for any other content. Never reads past the bytes given.
std::optional<std::string> wav_mp3_payload(const std::string& bytes);

bool is_wav(const std::string& bytes);

// Length of MP3 data in ms by a full scan; < 0 when it holds no frame.
int64_t mp3_length_ms(const std::string& bytes);

// The same for a file on disk; MP3 files are scanned in place, not read whole.
int64_t file_length_ms(const std::string& path);

// Length of any file the players accept (MP3, WAV in PCM, IMA/MS ADPCM or
// MP3 coding) in ms; < 0 when it holds no playable audio.
int64_t length_ms(const std::string& bytes);

}  // namespace hall::audio_probe

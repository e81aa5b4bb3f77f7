/*
 * Finds how long audio data plays, and pulls the MP3 stream out of a RIFF/WAVE container. WAV data
 * is measured by loading it through SDL's WAV reader and dividing the decoded byte count by the
 * frame size. MP3 data, bare or taken from a WAV whose format tag is 0x55, is scanned by
 * libmpg123, either from memory through the MemReader callbacks or straight from the file.
 * length_ms picks the route from the bytes' header, and file_length_ms does the same from a path.
 * Each length function returns a negative value on failure.
 */
#include "platform/audio/audio_probe.h"

#include <SDL.h>
#include <mpg123.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace hall::audio_probe {
namespace {

// Reads a little-endian 32-bit value, so four bytes must exist at `at`. The top byte is widened to
// uint32_t before the shift by 24, so it cannot shift into the sign bit of int.
uint32_t le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
// Reads a little-endian 16-bit value, so two bytes must exist at `at`.
uint16_t le16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

// mpg123 reads from memory through these.
struct MemReader {
  // The data being decoded; it must outlive the handle that reads through it.
  const std::string* bytes;
  // The next byte to hand to mpg123; mem_seek keeps it within 0..size.
  size_t pos;
};

// Copies up to n bytes from pos and advances pos; once pos reaches the end, it returns 0.
mpg123_ssize_t mem_read(void* h, void* buf, size_t n) {
  auto* r = static_cast<MemReader*>(h);
  size_t left = r->bytes->size() - r->pos;
  if (n > left) n = left;
  std::memcpy(buf, r->bytes->data() + r->pos, n);
  r->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t mem_seek(void* h, off_t off, int whence) {
  auto* r = static_cast<MemReader*>(h);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? off_t(r->pos)
                                    : off_t(r->bytes->size());
  off_t to = base + off;
  if (to < 0 || to > off_t(r->bytes->size())) return -1;
  r->pos = size_t(to);
  return to;
}

// Decoded length of a WAV that SDL reads (PCM, IMA and MS ADPCM).
int64_t sdl_wav_length_ms(const std::string& bytes) {
  // Passing freesrc 1 hands the RWops to SDL_LoadWAV_RW to close.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return -1;
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return -1;
  // Only the byte count is needed, so the samples are freed at once.
  SDL_FreeWAV(buf);
  // A frame is bytes per sample times channels: 16-bit stereo gives 4, so 176400 bytes at 44100 Hz
  // make 44100 frames, which is 1000 ms.
  int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (frame <= 0 || spec.freq <= 0 || len < Uint32(frame)) return -1;
  return int64_t(len / frame) * 1000 / spec.freq;
}

// QUIET keeps mpg123 from printing its messages; the result is null when mpg123_new fails.
mpg123_handle* new_quiet_handle() {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  if (mh) mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return mh;
}

// Length of the stream opened on `mh` (if `opened`); frees the handle.
int64_t scan_and_free(mpg123_handle* mh, bool opened) {
  int64_t ms = -1;
  if (opened) {
    long rate = 0;
    int channels = 0, enc = 0;
    // mpg123_scan reads every frame, so mpg123_length is exact; the rate turns samples into ms, so
    // 441000 samples at 44100 Hz give 10000 ms.
    if (mpg123_scan(mh) == MPG123_OK && mpg123_getformat(mh, &rate, &channels, &enc) == MPG123_OK &&
        rate > 0) {
      off_t samples = mpg123_length(mh);
      if (samples > 0) ms = int64_t(samples) * 1000 / rate;
    }
    // Only an opened stream is closed, but the handle is deleted in either case.
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return ms;
}

}  // namespace

// An empty file yields an empty string; only a failed open or a bad stream gives nullopt.
std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return std::nullopt;
  return ss.str();
}

// Checks only the 12-byte header and ignores the size field between the two tags.
bool is_wav(const std::string& b) {
  return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0;
}

std::optional<std::string> wav_mp3_payload(const std::string& b) {
  if (!is_wav(b)) return std::nullopt;
  bool mp3 = false;
  size_t at = 12;
  // Each chunk is an 8-byte header (id, little-endian size) followed by its body, padded to an
  // even length; the walk stops when no full header fits.
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint64_t size = le32(b, at + 4);
    size_t body = at + 8;
    // The 'fmt ' chunk must come before 'data', and any format tag other than 0x55 ends the
    // search.
    if (id == "fmt ") {
      if (size < 2 || body + 2 > b.size()) return std::nullopt;
      mp3 = le16(b, body) == 0x55;
      if (!mp3) return std::nullopt;
    } else if (id == "data") {
      if (!mp3) return std::nullopt;
      // A data chunk that claims more than the file holds is cut to the file.
      size_t n = size_t(std::min<uint64_t>(size, b.size() - body));
      return b.substr(body, n);
    }
    // Skips the body and its pad byte: size 5 at body 20 moves on to 26. The step is capped at the
    // file size, so a huge size pushes `at` past the end and ends the loop instead of wrapping.
    at = body + size_t(std::min<uint64_t>(size + (size & 1), b.size()));
  }
  return std::nullopt;
}

int64_t mp3_length_ms(const std::string& bytes) {
  if (bytes.empty()) return -1;
  mpg123_handle* mh = new_quiet_handle();
  if (!mh) return -1;
  // `reader` lives in this frame, and scan_and_free deletes the handle before return, so the
  // handle never outlives it.
  MemReader reader{&bytes, 0};
  bool opened = mpg123_replace_reader_handle(mh, mem_read, mem_seek, nullptr) == MPG123_OK &&
                mpg123_open_handle(mh, &reader) == MPG123_OK;
  return scan_and_free(mh, opened);
}

// Reads only the first 12 bytes to decide. A WAV is read whole for length_ms, while anything else
// is opened and scanned by mpg123 from the path.
int64_t file_length_ms(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return -1;
  std::string head(12, '\0');
  f.read(head.data(), 12);
  head.resize(size_t(f.gcount()));
  if (head.empty()) return -1;
  if (is_wav(head)) {
    auto bytes = read_bytes(path);
    return bytes ? length_ms(*bytes) : -1;
  }
  // The stream is closed before mpg123 opens the same path itself.
  f.close();
  mpg123_handle* mh = new_quiet_handle();
  if (!mh) return -1;
  return scan_and_free(mh, mpg123_open(mh, path.c_str()) == MPG123_OK);
}

// A WAV with format tag 0x55 is measured as MP3 and other WAVs by SDL; bytes without a RIFF/WAVE
// header are tried as MP3.
int64_t length_ms(const std::string& bytes) {
  if (is_wav(bytes)) {
    if (auto mp3 = wav_mp3_payload(bytes)) return mp3_length_ms(*mp3);
    return sdl_wav_length_ms(bytes);
  }
  return mp3_length_ms(bytes);
}

}  // namespace hall::audio_probe

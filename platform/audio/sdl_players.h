#pragma once
// The two SDL players: songs stream on Mix_Music, announcement files are
// decoded whole and play on a reserved channel (SDL_mixer cannot stream IMA
// ADPCM WAV as music, and the song needs the music stream meanwhile).
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace hall {

class AudioRecorder;
class SdlAudioBackend;

std::unique_ptr<PlayerEngine> make_sdl_song_player(std::shared_ptr<AudioRecorder> rec,
                                                   const std::string& name,
                                                   std::shared_ptr<SdlAudioBackend> backend);
std::unique_ptr<PlayerEngine> make_sdl_file_player(std::shared_ptr<AudioRecorder> rec,
                                                   const std::string& name,
                                                   std::shared_ptr<SdlAudioBackend> backend);

}  // namespace hall

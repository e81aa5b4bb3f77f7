// Songs on Mix_Music. SDL reports "playing" while paused, and its length of a
// VBR file without a Xing header is a guess, so the state is PlayerCore's and
// the length is libmpg123's full scan.
#include "platform/audio/audio_probe.h"
#include "platform/audio/player_core.h"
#include "platform/audio/sdl_backend.h"
#include "platform/audio/sdl_players.h"

namespace hall {
namespace {

class SdlSongPlayer : public PlayerCore {
 public:
  SdlSongPlayer(std::shared_ptr<AudioRecorder> rec, std::string name,
                std::shared_ptr<SdlAudioBackend> backend)
      : PlayerCore(std::move(rec), std::move(name)), b_(std::move(backend)) {}
  ~SdlSongPlayer() override {
    auto in_use = b_->mixer_in_use();
    close();
    unload();
  }

 protected:
  int64_t load(const std::string& path) override {
    if (!b_->ensure_device()) return -1;
    auto in_use = b_->mixer_in_use();
    int64_t len = audio_probe::file_length_ms(path);
    if (len <= 0) return -1;
    music_ = Mix_LoadMUS(path.c_str());
    return music_ ? len : -1;
  }

  void unload() override {
    auto in_use = b_->mixer_in_use();
    if (!music_) return;
    Mix_FreeMusic(music_);  // halts it first when it is the one playing
    music_ = nullptr;
  }

  bool start(int64_t from_ms) override {
    bool started = false;
    b_->start_sound([&] {
      Mix_HaltMusic();
      from_ = from_ms;
      b_->music_frames = 0;
      started = Mix_FadeInMusicPos(music_, 0, 0, double(from_ms) / 1000.0) == 0;
    });
    return started;
  }

  void suspend() override {
    auto in_use = b_->mixer_in_use();
    Mix_PauseMusic();
  }
  // The mixed-frame count stands still while paused (see post_mix).
  void resume() override {
    auto in_use = b_->mixer_in_use();
    Mix_ResumeMusic();
  }
  void halt() override {
    auto in_use = b_->mixer_in_use();
    if (music_) Mix_HaltMusic();
  }

  bool reached_end(int64_t*) override {
    return !b_->sounds([] { return Mix_PlayingMusic() != 0; });
  }

  int64_t audio_position_ms() override {
    return from_ + b_->music_frames.load() * 1000 / b_->freq();
  }

 private:
  std::shared_ptr<SdlAudioBackend> b_;
  Mix_Music* music_ = nullptr;
  int64_t from_ = 0;
};

}  // namespace

std::unique_ptr<PlayerEngine> make_sdl_song_player(std::shared_ptr<AudioRecorder> rec,
                                                   const std::string& name,
                                                   std::shared_ptr<SdlAudioBackend> backend) {
  return std::make_unique<SdlSongPlayer>(std::move(rec), name, std::move(backend));
}

}  // namespace hall

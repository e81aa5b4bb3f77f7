// Announcement files on a reserved channel. The file is decoded whole (short
// recordings); playing from a position plays a view into the decoded data.
#include <atomic>

#include "platform/audio/player_core.h"
#include "platform/audio/sdl_backend.h"
#include "platform/audio/sdl_players.h"

namespace hall {
namespace {

class SdlFilePlayer : public PlayerCore {
 public:
  SdlFilePlayer(std::shared_ptr<AudioRecorder> rec, std::string name,
                std::shared_ptr<SdlAudioBackend> backend)
      : PlayerCore(std::move(rec), std::move(name)), b_(std::move(backend)) {
    channel_ = b_->reserve_channel();
  }
  ~SdlFilePlayer() override {
    auto in_use = b_->mixer_in_use();
    close();
    unload();
  }

 protected:
  int64_t load(const std::string& path) override {
    if (channel_ < 0) return -1;
    chunk_ = b_->load_chunk(path);
    if (!chunk_) return -1;
    return frames_to_ms(chunk_->alen / b_->frame_bytes());
  }

  void unload() override {
    auto in_use = b_->mixer_in_use();
    halt();
    if (chunk_) Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
  }

  bool start(int64_t from_ms) override {
    bool started = false;
    b_->start_sound([&] {
      halt();
      int64_t skip = from_ms * b_->freq() / 1000 * b_->frame_bytes();
      if (skip >= int64_t(chunk_->alen)) return;
      view_ = Mix_QuickLoad_RAW(chunk_->abuf + skip, Uint32(chunk_->alen - skip));
      if (!view_) return;
      from_ = from_ms;
      mixed_bytes_ = 0;
      // Registered while the channel is idle, so the first mix is counted;
      // SDL drops it when the channel stops.
      Mix_UnregisterEffect(channel_, count_mixed);  // left over if a start failed
      Mix_RegisterEffect(channel_, count_mixed, nullptr, this);
      started = Mix_PlayChannel(channel_, view_, 0) == channel_;
    });
    return started;
  }

  void suspend() override {
    auto in_use = b_->mixer_in_use();
    Mix_Pause(channel_);
  }
  void resume() override {
    auto in_use = b_->mixer_in_use();
    Mix_Resume(channel_);
  }

  void halt() override {
    auto in_use = b_->mixer_in_use();
    if (channel_ >= 0) Mix_HaltChannel(channel_);
    if (view_) Mix_FreeChunk(view_);  // frees the view only, not the data
    view_ = nullptr;
  }

  bool reached_end(int64_t*) override {
    return !b_->sounds([this] { return Mix_Playing(channel_) != 0; });
  }

  int64_t audio_position_ms() override {
    return from_ + frames_to_ms(mixed_bytes_.load() / b_->frame_bytes());
  }

 private:
  static void SDLCALL count_mixed(int, void*, int len, void* self) {
    static_cast<SdlFilePlayer*>(self)->mixed_bytes_ += len;
  }
  int64_t frames_to_ms(int64_t frames) const { return frames * 1000 / b_->freq(); }

  std::shared_ptr<SdlAudioBackend> b_;
  int channel_ = -1;
  Mix_Chunk* chunk_ = nullptr;
  Mix_Chunk* view_ = nullptr;
  int64_t from_ = 0;
  std::atomic<int64_t> mixed_bytes_{0};
};

}  // namespace

std::unique_ptr<PlayerEngine> make_sdl_file_player(std::shared_ptr<AudioRecorder> rec,
                                                   const std::string& name,
                                                   std::shared_ptr<SdlAudioBackend> backend) {
  return std::make_unique<SdlFilePlayer>(std::move(rec), name, std::move(backend));
}

}  // namespace hall

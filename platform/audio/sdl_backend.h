#pragma once
// The SDL_mixer backend (internal: includes SDL; only platform/audio and the
// audio benchmark include it). Songs stream on Mix_Music; each announcement
// player owns a reserved channel; clips play on the free channels.
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/sdl_idle_gate.h"

namespace hall {

class SdlAudioBackend : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;

  std::unique_ptr<PlayerEngine> make_player(PlayerKind kind, const std::string& name) override;
  bool play_clip(const std::string& path) override;
  bool output_open() override;
  int level() override;
  void set_level(int left, int right) override;

  // Opens the device once: the driver SDL picks (or SDL_AUDIODRIVER), and
  // when that fails SDL's dummy driver. False only when even that fails.
  bool ensure_device();
  int freq() const { return freq_; }
  int frame_bytes() const { return frame_bytes_; }
  // A channel of its own for an announcement player.
  int reserve_channel();
  // Decodes a file (WAV in any coding SDL reads, WAV holding MP3, MP3) into
  // the device format; null when it holds no audio.
  Mix_Chunk* load_chunk(const std::string& path);

  // Every mixer call outside the audio thread runs inside one of these
  // (after ensure_device): it wakes the device when it sleeps idle.
  SdlIdleGate::Scope mixer_in_use() { return SdlIdleGate::Scope(gate_.get()); }
  // Mixer calls that start a sound: heard from the first mix after a sleep.
  void start_sound(const std::function<void()>& start) {
    if (gate_) gate_->run_awake(start);
    else start();
  }
  // Whether `sounding` holds, asked without waking a sleeping device (which
  // sounds nothing).
  template <class F>
  bool sounds(F sounding) {
    if (!gate_) return sounding();
    if (!gate_->use_if_awake()) return false;
    bool yes = sounding();
    gate_->done();
    return yes;
  }

  // Song position: frames of music mixed since the last start.
  std::atomic<int64_t> music_frames{0};

  // For the benchmark: when each clip was asked for and first mixed
  // (SDL performance counter ticks).
  struct ClipStart {
    uint64_t asked = 0;
    std::atomic<uint64_t> mixed{0};
  };
  void measure_clip_starts(bool on) { measure_ = on; }
  std::vector<std::pair<uint64_t, uint64_t>> clip_starts();

 private:
  static void SDLCALL post_mix(void* self, Uint8* stream, int len);
  static void SDLCALL clip_mixed(int chan, void* stream, int len, void* udata);
  static void SDLCALL channel_finished(int chan);
  static void SDLCALL music_finished();
  static bool nothing_sounds();

  bool tried_ = false;
  bool opened_ = false;     // some driver is open
  bool wanted_ok_ = false;  // the driver asked for is open
  int freq_ = 44100;
  int frame_bytes_ = 4;
  int reserved_ = 0;
  int level_ = 65535;
  std::map<std::string, Mix_Chunk*> clips_;
  bool measure_ = false;
  std::mutex starts_mu_;
  std::vector<std::unique_ptr<ClipStart>> starts_;
  std::unique_ptr<SdlIdleGate> gate_;
};

}  // namespace hall

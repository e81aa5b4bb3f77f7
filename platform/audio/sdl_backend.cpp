#include "platform/audio/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/audio/audio_probe.h"
#include "platform/audio/player_core.h"
#include "platform/audio/sdl_players.h"

namespace hall {
namespace {

constexpr int kRate = 44100;
// 512 frames = 11.6 ms per mix: a clip starts within one such period.
constexpr int kChunkFrames = 512;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

bool try_open() {
  // Qt owns the process's signals; SDL must not take SIGINT/SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

int mixer_volume(int level) { return (level * MIX_MAX_VOLUME + 65535 / 2) / 65535; }

// The device SDL_mixer opened (it does not tell): the one open device.
SDL_AudioDeviceID open_device() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  return 0;
}

// The backend whose device is open (one per process), for SDL's callbacks.
std::atomic<SdlIdleGate*> idle_gate{nullptr};

}  // namespace

SdlAudioBackend::SdlAudioBackend() {
  // A long-running server would otherwise keep every event.
  recorder_->timeline.set_enabled(false);
}

SdlAudioBackend::~SdlAudioBackend() {
  if (!opened_) return;
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  idle_gate = nullptr;
  gate_.reset();  // opens the gate: the calls below lock the device
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_SetPostMix(nullptr, nullptr);
  for (auto& [path, chunk] : clips_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::ensure_device() {
  if (tried_) return opened_;
  tried_ = true;
  wanted_ok_ = try_open();
  if (!wanted_ok_) {
    std::fprintf(stderr, "audio: no audio device (%s); output is silent\n", SDL_GetError());
    // SDL picks ALSA when nothing is set, which fails without a sound card.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    opened_ = try_open();
  } else {
    opened_ = true;
  }
  if (!opened_) return false;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&freq_, &format, &channels);
  frame_bytes_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  Mix_AllocateChannels(kFirstChannels);
  Mix_SetPostMix(post_mix, this);
  Mix_MasterVolume(mixer_volume(level_));
  Mix_VolumeMusic(mixer_volume(level_));
  // Hooked before the gate exists: from then on every mixer call must go
  // through it, as the gate may put the device to sleep at once.
  Mix_ChannelFinished(channel_finished);
  Mix_HookMusicFinished(music_finished);
  if (SDL_AudioDeviceID device = open_device()) {
    gate_ = std::make_unique<SdlIdleGate>(device, nothing_sounds);
    idle_gate = gate_.get();
  }
  return true;
}

bool SdlAudioBackend::nothing_sounds() {
  if (Mix_PlayingMusic() && !Mix_PausedMusic()) return false;
  for (int ch = 0, n = Mix_AllocateChannels(-1); ch < n; ++ch)
    if (Mix_Playing(ch) && !Mix_Paused(ch)) return false;
  return true;
}

// On the audio thread, when a sound ends: the device may go to sleep.
void SDLCALL SdlAudioBackend::channel_finished(int) {
  if (SdlIdleGate* g = idle_gate.load()) g->poke();
}

void SDLCALL SdlAudioBackend::music_finished() {
  if (SdlIdleGate* g = idle_gate.load()) g->poke();
}

void SDLCALL SdlAudioBackend::post_mix(void* self, Uint8*, int len) {
  // Runs on the audio thread right after the music was mixed into `stream`;
  // these two calls take no lock there.
  auto* b = static_cast<SdlAudioBackend*>(self);
  if (Mix_PlayingMusic() && !Mix_PausedMusic()) b->music_frames += len / b->frame_bytes_;
}

int SdlAudioBackend::reserve_channel() {
  if (!ensure_device()) return -1;
  auto in_use = mixer_in_use();
  int ch = reserved_++;
  if (Mix_AllocateChannels(-1) < reserved_ + 4) Mix_AllocateChannels(reserved_ + kFirstChannels);
  Mix_ReserveChannels(reserved_);
  return ch;
}

Mix_Chunk* SdlAudioBackend::load_chunk(const std::string& path) {
  if (!ensure_device()) return nullptr;
  auto in_use = mixer_in_use();
  auto bytes = audio_probe::read_bytes(path);
  if (!bytes || bytes->empty()) return nullptr;
  // SDL's WAV reader knows no MPEG coding: such a WAV is loaded as the MP3
  // it carries.
  if (auto mp3 = audio_probe::wav_mp3_payload(*bytes)) *bytes = std::move(*mp3);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  if (!rw) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (chunk && chunk->alen < Uint32(frame_bytes_)) {
    Mix_FreeChunk(chunk);
    return nullptr;
  }
  return chunk;
}

std::unique_ptr<PlayerEngine> SdlAudioBackend::make_player(PlayerKind kind,
                                                           const std::string& name) {
  auto self = std::static_pointer_cast<SdlAudioBackend>(shared_from_this());
  if (kind == PlayerKind::song) return make_sdl_song_player(recorder_, name, self);
  return make_sdl_file_player(recorder_, name, self);
}

void SDLCALL SdlAudioBackend::clip_mixed(int, void*, int, void* udata) {
  auto* s = static_cast<ClipStart*>(udata);
  uint64_t none = 0;
  s->mixed.compare_exchange_strong(none, SDL_GetPerformanceCounter());
}

bool SdlAudioBackend::play_clip(const std::string& path) {
  uint64_t asked = SDL_GetPerformanceCounter();
  AudioEvent e;
  e.source = "clip";
  e.name = display_name(path);
  Mix_Chunk* chunk = nullptr;
  ensure_device();
  auto it = clips_.find(path);
  if (it != clips_.end()) {
    chunk = it->second;
  } else if ((chunk = load_chunk(path)) != nullptr) {
    clips_[path] = chunk;
  }
  int ch = -1;
  start_sound([&] {
    if (chunk) {
      ch = Mix_PlayChannel(-1, chunk, 0);
      if (ch < 0 && Mix_AllocateChannels(-1) < kMaxChannels) {
        // All channels busy: more clips overlap than usual, so add channels.
        Mix_AllocateChannels(std::min(kMaxChannels, Mix_AllocateChannels(-1) + 8));
        ch = Mix_PlayChannel(-1, chunk, 0);
      }
    }
    if (ch >= 0 && measure_) {
      auto s = std::make_unique<ClipStart>();
      s->asked = asked;
      Mix_RegisterEffect(ch, clip_mixed, nullptr, s.get());
      std::lock_guard<std::mutex> l(starts_mu_);
      starts_.push_back(std::move(s));
    }
  });
  if (ch < 0) e.action = "missing";
  recorder_->record(std::move(e));
  return ch >= 0;
}

std::vector<std::pair<uint64_t, uint64_t>> SdlAudioBackend::clip_starts() {
  std::lock_guard<std::mutex> l(starts_mu_);
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (auto& s : starts_) out.emplace_back(s->asked, s->mixed.load());
  return out;
}

bool SdlAudioBackend::output_open() {
  ensure_device();
  return wanted_ok_;
}

int SdlAudioBackend::level() { return level_; }

void SdlAudioBackend::set_level(int left, int right) {
  left = std::clamp(left, 0, 65535);
  right = std::clamp(right, 0, 65535);
  level_ = std::max(left, right);
  if (ensure_device()) {
    auto in_use = mixer_in_use();
    // Chunks (clips, announcement files) follow the master volume; the music
    // stream has its own.
    Mix_MasterVolume(mixer_volume(level_));
    Mix_VolumeMusic(mixer_volume(level_));
  }
  AudioEvent e;
  e.source = "volume";
  e.value = left;
  if (right != left) e.value2 = right;
  recorder_->record(std::move(e));
}

std::shared_ptr<AudioBackend> make_sdl_audio_backend() {
  // SDL's audio state is global: one backend per process, never torn down
  // (its audio thread may still run while the program exits).
  static auto* backend = new std::shared_ptr<SdlAudioBackend>(std::make_shared<SdlAudioBackend>());
  return *backend;
}

}  // namespace hall

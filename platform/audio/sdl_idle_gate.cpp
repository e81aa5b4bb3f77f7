#include "platform/audio/sdl_idle_gate.h"

#include <SDL.h>

namespace hall {

SdlIdleGate::SdlIdleGate(unsigned device, std::function<bool()> idle)
    : device_(device), idle_(std::move(idle)) {
  thread_ = std::thread([this] { run(); });
}

SdlIdleGate::~SdlIdleGate() {
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void SdlIdleGate::use() {
  std::unique_lock<std::mutex> l(mu_);
  ++users_;
  cv_.notify_all();
  cv_.wait(l, [this] { return !closed_; });
}

void SdlIdleGate::done() {
  {
    std::lock_guard<std::mutex> l(mu_);
    --users_;
    look_ = true;
  }
  cv_.notify_all();
}

void SdlIdleGate::poke() {
  {
    std::lock_guard<std::mutex> l(mu_);
    look_ = true;
  }
  cv_.notify_all();
}

void SdlIdleGate::run() {
  std::unique_lock<std::mutex> l(mu_);
  while (!stop_) {
    if (closed_) {
      cv_.wait(l, [this] { return stop_ || users_ > 0; });
      SDL_UnlockAudioDevice(device_);
      closed_ = false;
      cv_.notify_all();
      continue;
    }
    cv_.wait(l, [this] { return stop_ || (look_ && users_ == 0); });
    if (stop_) break;
    look_ = false;
    // Locked first, so the answer holds: no mix runs while it is asked, and
    // nothing starts without opening the gate.
    l.unlock();
    SDL_LockAudioDevice(device_);
    l.lock();
    if (users_ == 0 && idle_()) {
      closed_ = true;
    } else {
      SDL_UnlockAudioDevice(device_);
    }
  }
  if (closed_) SDL_UnlockAudioDevice(device_);
  closed_ = false;
}

}  // namespace hall

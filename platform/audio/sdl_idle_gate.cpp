#include "platform/audio/sdl_idle_gate.h"

#include <SDL.h>

#include <utility>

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
  // A start running on the gate thread holds the device lock already.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  cv_.notify_all();
  cv_.wait(l, [this] { return !closed_; });
}

bool SdlIdleGate::use_if_awake() {
  std::lock_guard<std::mutex> l(mu_);
  if (closed_ && std::this_thread::get_id() != thread_.get_id()) return false;
  ++users_;
  return true;
}

void SdlIdleGate::run_awake(const std::function<void()>& start) {
  std::unique_lock<std::mutex> l(mu_);
  ++users_;
  if (closed_ && task_ == nullptr) {
    task_ = &start;
    cv_.notify_all();
    cv_.wait(l, [this] { return !closed_; });
    l.unlock();
  } else {
    cv_.wait(l, [this] { return !closed_; });
    l.unlock();
    start();
  }
  done();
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
      if (const std::function<void()>* task = std::exchange(task_, nullptr)) {
        l.unlock();
        (*task)();  // the device lock is this thread's: the mixer calls go through
        l.lock();
      }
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

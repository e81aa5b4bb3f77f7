#pragma once
// Internal to platform/audio: stops SDL's audio thread while nothing plays.
// SDL keeps its device thread mixing silence (about 86 times a second) even
// when the device is paused; holding the device lock instead parks that
// thread in the kernel until something is to be heard. A gate thread of
// its own holds the lock, so any thread may use the mixer: it opens the gate
// first (use), and the gate closes again once nothing plays and nobody
// uses the mixer.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hall {

class SdlIdleGate {
 public:
  // `idle` tells whether the mixer has nothing to sound; it is asked with
  // the device locked, from the gate thread.
  SdlIdleGate(unsigned device, std::function<bool()> idle);
  ~SdlIdleGate();

  // Opens the gate for the calling thread's mixer calls (waits until the
  // audio thread runs again); every use is ended by done().
  void use();
  void done();
  // For a question to the mixer (SDL_mixer's queries lock the device too):
  // while the device sleeps nothing sounds, so the answer is known without
  // waking it. True and counted as a use (end it with done()) when awake.
  bool use_if_awake();
  // Runs `start` (mixer calls that start a sound) as a use. While the device
  // sleeps it runs on the gate thread before the device wakes, so the first
  // mix after the sleep already has the sound instead of one mix later.
  void run_awake(const std::function<void()>& start);
  // Something may have stopped sounding: look again whether to close.
  void poke();

  class Scope {
   public:
    explicit Scope(SdlIdleGate* g) : g_(g) {
      if (g_) g_->use();
    }
    ~Scope() {
      if (g_) g_->done();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    SdlIdleGate* g_;
  };

 private:
  void run();

  unsigned device_;
  std::function<bool()> idle_;
  std::mutex mu_;
  std::condition_variable cv_;
  int users_ = 0;
  bool closed_ = false;  // the gate thread holds the device lock
  bool look_ = true;     // asked to look whether to close
  bool stop_ = false;
  const std::function<void()>* task_ = nullptr;  // run_awake's, while asleep
  std::thread thread_;
};

}  // namespace hall

/*
 * Holds the process-wide audio backend behind a mutex, creating the SDL one lazily. Each backend
 * gets a recorder whose timeline is brought up to date before it is handed out.
 */
#include "platform/audio/audio_backend.h"

#include <mutex>

#include "platform/audio/player_core.h"

namespace hall {

AudioBackend::AudioBackend() : recorder_(std::make_shared<AudioRecorder>()) {}
AudioBackend::~AudioBackend() = default;

AudioTimeline& AudioBackend::timeline() {
  recorder_->catch_up();
  return recorder_->timeline;
}

namespace {

std::mutex& backend_mu() {
  static std::mutex m;
  return m;
}
std::shared_ptr<AudioBackend>& current() {
  static std::shared_ptr<AudioBackend> b;
  return b;
}

}  // namespace

std::shared_ptr<AudioBackend> audio_backend() {
  std::lock_guard<std::mutex> l(backend_mu());
  // This runs under the lock, so concurrent first callers share one SDL backend.
  if (!current()) current() = make_sdl_audio_backend();
  return current();
}

void set_audio_backend(std::shared_ptr<AudioBackend> backend) {
  std::lock_guard<std::mutex> l(backend_mu());
  current() = std::move(backend);
}

}  // namespace hall

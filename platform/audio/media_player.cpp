/*
 * Wraps a PlayerEngine made by the audio backend and forwards each media_* call to it, so states,
 * positions and timeline entries all come from that engine.
 */
#include "platform/audio/media_player.h"

namespace hall {

MediaPlayer::MediaPlayer(PlayerKind kind, std::string name) {
  if (name.empty()) name = kind == PlayerKind::song ? "song" : "file";
  engine_ = audio_backend()->make_player(kind, name);
}

// Closing here lets the engine finish and log before it is destroyed.
MediaPlayer::~MediaPlayer() { engine_->close(); }

bool MediaPlayer::media_open(const std::string& path) { return engine_->open(path); }
void MediaPlayer::media_play(int64_t from_ms) { engine_->play(from_ms); }
void MediaPlayer::media_pause() { engine_->pause(); }
void MediaPlayer::media_close() { engine_->close(); }
int MediaPlayer::media_state() { return engine_->state(); }
int64_t MediaPlayer::media_position() { return engine_->position_ms(); }
// Integer division drops the fraction: 59999 ms gives 59.
int MediaPlayer::media_length() { return static_cast<int>(engine_->length_ms() / 1000); }
int64_t MediaPlayer::media_length_ms() { return engine_->length_ms(); }

}  // namespace hall

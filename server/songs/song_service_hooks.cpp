// The queue and playback are not built yet: requests stay queued and
// nothing plays on its own.
#include "server/songs/song_service.h"

namespace hall {

void play_next_request(HallServer&) {}
void load_idle_play_list(HallServer&) {}
void check_queue_empty(HallServer&) {}
void idle_play_tick(HallServer&) {}
void watch_song_end(HallServer&) {}
void track_playback(HallServer&) {}

}  // namespace hall

#pragma once
// The song service: request queue, playback, idle play, catalogue, library.
namespace hall {

class HallServer;

void play_next_request(HallServer& s);
void load_idle_play_list(HallServer& s);    // edb.dat -> 超级列表框5, 透明标签72
void build_song_catalogue(HallServer& s);   // data.dat, 编辑框1, 组合框6/7
// Reads the song folder for start-up's build_song_catalogue on a thread of
// its own; the build uses that read when the folder has not changed since.
void read_song_catalogue_ahead();

// Timer handlers.
void check_queue_empty(HallServer& s);      // 时钟1
void idle_play_tick(HallServer& s);         // 时钟3
void watch_song_end(HallServer& s);         // 时钟4
void track_playback(HallServer& s);         // 时钟11

}  // namespace hall

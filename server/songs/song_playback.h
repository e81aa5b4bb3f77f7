#pragma once
// Request queue and song playback on 媒体播放1: the console's handlers and
// the helpers idle play shares with them.
#include "platform/text/text.h"

namespace hall {

class HallServer;

// The queue's head song, started after its announcement (or at once for a
// console row), and its requester told. False when it did not start: the
// row is dropped and 选择框2 unticked. Only play_next_request's timeline
// calls these two.
bool start_requested_song(HallServer& s);
// A second after the start: the queue's timers run again and 选择框2 is
// unticked last; a skip pressed before the start acts now.
void end_start_hold(HallServer& s);

// Console handlers.
void seek_song(HallServer& s);               // 滑块条1 moved by the user
void resume_song(HallServer& s);             // 超级按钮25
void pause_song(HallServer& s);              // 超级按钮26
void skip_song(HallServer& s);               // 超级按钮27
void delete_queued_request(HallServer& s);   // 菜单 / 删除点播请求
void request_library_song(HallServer& s);    // 服务器点播 / double click

// An idle song is playing (or has just played) exactly when the caption
// starts with "无人点歌".
bool idle_caption_shown(HallServer& s);

// The file of a song of the library: song_folder_path + name + ".mp3",
// whether or not the folder has got its trailing "\" yet.
Text song_file_of(HallServer& s, const Text& song_name);
Text song_folder_of(HallServer& s);  // song_folder_path with its "\"

// Opens and plays a file on 媒体播放1 from the start, with the seek bar at
// 0 and its maximum at the song's length.
void open_and_play_song(HallServer& s, const Text& path);

// Wires the controls of the queue, the player and idle play.
void wire_songs(HallServer& s);

}  // namespace hall

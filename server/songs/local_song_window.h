#pragma once
// LocalSongWindow (本地歌曲管理): the song folder file by file, with the
// artist and album of each file's ID3v1 tag; search, delete and new names.
// Every change to the folder is followed by a library refresh so that the
// catalogue songdesk gets and the console's library list follow at once.
#include <memory>

#include "platform/text/text.h"
#include "platform/ui/window.h"

namespace hall {

class HallServer;

// The window, built and wired, not shown; its creation starts the scan.
std::shared_ptr<ui::Window> make_local_song_window(HallServer& s);
// 超级按钮15 (page 5) and 本地歌曲 > 本地歌曲管理窗口: the window, modal;
// returns when it has been closed.
void open_local_song_window(HallServer& s);
// The window while it is open (tests act inside the modal window).
std::shared_ptr<ui::Window> local_song_window();

// A new file name that stays inside the song folder: a bare name
// (is_bare_name: no folder part, no control byte).
bool is_bare_song_name(const Text& name);

// Wires 超级按钮15 and the menu item of the console.
void wire_local_songs(HallServer& s);

}  // namespace hall

#pragma once
// SongApplicationWindow (申请加歌管理): the song-add requests customers left
// in Music.edb, all of them or those of one day, and clearing them.
#include <memory>

#include "platform/ui/window.h"

namespace hall {

class HallServer;

// The window, built and wired, not shown.
std::shared_ptr<ui::Window> make_song_applications_window();
// 超级按钮11: the window, modal; returns when it has been closed.
void open_song_applications_window(HallServer& s);
// The window while it is open (tests act inside the modal window).
std::shared_ptr<ui::Window> song_applications_window();

void list_song_applications(ui::Window& w);          // created; 超级按钮3
void find_song_applications_by_date(ui::Window& w);  // 超级按钮4
void clear_song_applications(ui::Window& w);         // 超级按钮2

}  // namespace hall

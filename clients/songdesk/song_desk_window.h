#pragma once
#include "platform/ui/window_spec.h"

namespace hall::songdesk {

// SongDeskWindow (595 x 421): three image buttons at the left and the page
// control 高级选择夹2 with its five pages (songs, application, upload, play
// list, about) at the right; the popup menu 菜单 of both song lists.
ui::WindowSpec song_desk_window_spec();

}  // namespace hall::songdesk

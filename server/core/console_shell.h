#pragma once
// The console's frame: tray, exit question, page switching, skins, list
// popups and the staff-call list's clearing.
#include <string_view>

#include "platform/text/text.h"

namespace hall {

class HallServer;

int close_to_tray(HallServer& s);  // on_query_close: 0 refuses the close
void minimize_to_tray(HallServer& s);
void handle_tray_event(HallServer& s, int type);
void show_console(HallServer& s);
// from_tray: the tray menu's 退出 removes the tray icon first.
void confirm_exit(HallServer& s, bool from_tray);
void switch_main_tab(HallServer& s, int page);
void apply_skin(HallServer& s, const Text& name);
void show_list_popup(HallServer& s, std::string_view list_name);
void clear_staff_calls(HallServer& s);

// The program's own icon, for the window and the tray.
Bytes console_icon();
// The skin file of a stored skin name; any other name gives skoh.
Text skin_file_for(const Text& name);

}  // namespace hall

#pragma once
// Client PCs: the numbered list that songdesk offers as dedication targets,
// the blacklist, and the windows that shape the clients (hide flags, title).
#include <memory>

namespace hall {

class HallServer;
namespace ui {
class Window;
}

void load_client_pc_list(HallServer& s);  // sg.edb -> client_pc_list
void load_blacklist(HallServer& s);       // edb.edb -> 超级列表框3

// Blacklist (超级列表框3, mirrored in edb.edb).
void add_to_blacklist(HallServer& s);       // the selected queue row's machine
void remove_from_blacklist(HallServer& s);  // the selected blacklist entry

// Menu items of 客户机设置 and the two list popups.
void wire_client_admin(HallServer& s);

// The management windows, opened non-modal (a second opening brings the
// open one forward). Each returns the window it shows.
std::shared_ptr<ui::Window> open_client_numbering_window(HallServer& s);
std::shared_ptr<ui::Window> open_client_hide_window(HallServer& s);
std::shared_ptr<ui::Window> open_client_title_window(HallServer& s);

}  // namespace hall

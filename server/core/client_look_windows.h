#pragma once
// The two windows that shape the clients from the console: the hide flags
// ([yincang] sq sc hw hf) and the client window title ([bt] bt) of
// config.ini. The channels read these keys at every request, so a save
// applies to the next client request without a restart.
#include "platform/ui/window_spec.h"

namespace hall {

namespace ui {
class Window;
}

ui::WindowSpec client_hide_window_spec();   // ClientHideWindow "客户机隐藏设置"
void load_hide_settings(ui::Window& w);
void save_hide_settings(ui::Window& w);     // writes all four, then closes

ui::WindowSpec client_title_window_spec();  // ClientTitleWindow "客户端窗品标题修改"
void load_client_title(ui::Window& w);
void save_client_title(ui::Window& w);      // stays open
void close_client_title_window(ui::Window& w);

}  // namespace hall

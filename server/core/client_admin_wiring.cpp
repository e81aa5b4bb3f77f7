// The console's entries into client-PC administration: the 客户机设置 menu,
// the queue popup's 此机加入黑名单 and the blacklist popup's 删除此机.
#include "platform/ui/window.h"
#include "server/core/client_admin.h"
#include "server/core/client_look_windows.h"
#include "server/core/client_numbering_window.h"
#include "server/core/hall_server.h"

namespace hall {
namespace {

// Shows the window kept in `slot`, building a fresh one when none is open;
// an open one is only brought forward (its rows are not listed again).
std::shared_ptr<ui::Window> open_kept(std::shared_ptr<ui::Window>& slot, ui::WindowSpec (*spec)(),
                                      void (*wire)(ui::Window&)) {
  if (!slot || slot->destroyed()) {
    slot = ui::Window::create(spec());
    wire(*slot);
  }
  auto w = slot;
  ui::window_load(w, false);
  return w;
}

void wire_numbering(ui::Window& w) {
  ui::Window* p = &w;
  w.on_created = [p] { list_client_names(*p); };
  w.button("按钮1").on_click = [p] { generate_client_names(*p); };
  w.button("按钮4").on_click = [p] { delete_client_names(*p); };
  w.button("按钮3").on_click = [p] { clear_client_names(*p); };
  w.button("按钮2").on_click = [p] { save_client_names(*p); };
}

void wire_hide(ui::Window& w) {
  ui::Window* p = &w;
  w.on_created = [p] { load_hide_settings(*p); };
  w.button("按钮1").on_click = [p] { save_hide_settings(*p); };
}

void wire_title(ui::Window& w) {
  ui::Window* p = &w;
  w.on_created = [p] { load_client_title(*p); };
  w.button("按钮1").on_click = [p] { save_client_title(*p); };
  w.button("按钮2").on_click = [p] { close_client_title_window(*p); };
}

}  // namespace

std::shared_ptr<ui::Window> open_client_numbering_window(HallServer& s) {
  return open_kept(s.numbering_window, client_numbering_window_spec, wire_numbering);
}
std::shared_ptr<ui::Window> open_client_hide_window(HallServer& s) {
  return open_kept(s.hide_window, client_hide_window_spec, wire_hide);
}
std::shared_ptr<ui::Window> open_client_title_window(HallServer& s) {
  return open_kept(s.client_title_window, client_title_window_spec, wire_title);
}

void wire_client_admin(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* p = &s;
  w.menu("客户机设置").item("客户机隐藏设置").on_chosen = [p] { open_client_hide_window(*p); };
  w.menu("客户机设置").item("生成客户机序号").on_chosen = [p] { open_client_numbering_window(*p); };
  w.menu("客户机设置").item("修改客户端窗品标题").on_chosen = [p] { open_client_title_window(*p); };
  w.menu("菜单").item("此机加入黑名单").on_chosen = [p] { add_to_blacklist(*p); };
  w.menu("菜单四").item("删除此机").on_chosen = [p] { remove_from_blacklist(*p); };
}

}  // namespace hall

// The controls of the announcement buttons and the 网吧提示 page.
#include "server/core/hall_server.h"
#include "server/voice/voice.h"

namespace hall {

// Each handler keeps a raw pointer to the server, so the server must outlive the window whose
// buttons and menus hold these handlers.
void wire_prompts(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* p = &s;
  const std::pair<const char*, const char*> fixed[] = {
      {"超级按钮13", "促销网吧商品"}, {"超级按钮10", "请网管到服务台"},
      {"超级按钮9", "请主管到服务台"}, {"超级按钮12", "请清洁工到服务台"},
      {"超级按钮14", "向工作人员问好"}};
  for (auto& [button, file] : fixed) {
    // Converted once here, so each click reuses the same Text rather than converting the UTF-8
    // name again.
    Text name = Text::from_utf8(file);
    w.button(button).on_click = [p, name] { play_announcement_file(*p, name); };
  }
  // Previews play the chosen file; with no choice the name is empty.
  for (auto [button, combo] : {std::pair{"超级按钮4", "组合框6"}, std::pair{"超级按钮8", "组合框7"}}) {
    // The lambda keeps its own copy of the combo name and looks the combo up only when clicked.
    std::string c = combo;
    w.button(button).on_click = [p, c] {
      // Read at click time, so the preview plays whatever is chosen when the button is pressed.
      ui::ComboBox& box = p->win().combo(c);
      play_announcement_file(*p, box.item_text(box.current()));
    };
  }

  w.button("超级按钮2").on_click = [p] { add_daily_prompt(*p); };
  w.button("超级按钮3").on_click = [p] { delete_daily_prompt(*p); };
  w.button("超级按钮1").on_click = [p] { delete_all_prompts(*p); };
  w.menu("菜单六").item("删除此提示语").on_chosen = [p] { delete_daily_prompt(*p); };

  w.button("超级按钮7").on_click = [p] { add_interval_prompt(*p); };
  w.button("超级按钮5").on_click = [p] { delete_interval_prompt(*p); };
  w.button("超级按钮6").on_click = [p] { delete_all_interval_prompts(*p); };
  // Runs the same delete as 超级按钮5 on the selected row of 超级列表框9, which shows an error box when no
  // row is selected.
  w.menu("菜单七").item("删除此设置").on_chosen = [p] { delete_interval_prompt(*p); };
}

}  // namespace hall

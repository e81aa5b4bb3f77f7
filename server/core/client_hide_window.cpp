// ClientHideWindow: switches single client features off.
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "server/core/client_look_windows.h"
#include "server/core/server_settings.h"

namespace hall {
namespace {

using ui::ControlSpec;
using ui::Kind;

// Builds the path of config.ini in the program directory anew on each call; the load and the save
// both go through it.
Text config_file() { return program_dir() + "\\config.ini"_gbk; }

// Each key of [yincang] and its box, in the order of reading and of writing.
struct HideKey {
  const char* key;
  const char* box;
};
// Both tables pair each key of [yincang] with the same box, so a box is always read from and
// written to one key; only the order differs.
constexpr HideKey kReadOrder[] = {{"sc", "选择框2"}, {"sq", "选择框1"}, {"hw", "选择框3"}, {"hf", "选择框4"}};
constexpr HideKey kWriteOrder[] = {{"sq", "选择框1"}, {"sc", "选择框2"}, {"hw", "选择框3"}, {"hf", "选择框4"}};

}  // namespace

// The four check box names here must match the box names in the key tables, since the load and the
// save look the boxes up by those names.
ui::WindowSpec client_hide_window_spec() {
  ui::WindowSpec s;
  s.name = "ClientHideWindow";
  s.caption = "客户机隐藏设置"_gbk;
  s.width = 317;
  s.height = 188;
  s.controls = {
      control(Kind::TransparentLabel, "透明_点歌", 10, 8, 200, 18, "大厅点歌隐藏项目设置"),
      control(Kind::CheckBox, "选择框1", 25, 30, 180, 22, "隐藏申请加歌功能"),
      control(Kind::CheckBox, "选择框2", 25, 54, 180, 22, "隐藏上传加歌功能"),
      control(Kind::TransparentLabel, "透明_点歌1", 10, 86, 200, 18, "呼叫网管隐藏项目设置"),
      control(Kind::CheckBox, "选择框3", 25, 108, 180, 22, "隐藏呼叫网管功能"),
      control(Kind::CheckBox, "选择框4", 25, 132, 180, 22, "隐藏呼叫服务员功能"),
      control(Kind::PushButton, "按钮1", 220, 150, 80, 28, "保存"),
  };
  return s;
}

void load_hide_settings(ui::Window& w) {
  // Only an exact "1" hides a feature.
  for (const HideKey& k : kReadOrder)
    if (ini_read(config_file(), "yincang"_gbk, Text::from_gbk(k.key)) == "1"_gbk) w.check(k.box).set_ticked(true);
}

void save_hide_settings(ui::Window& w) {
  // All four keys go out in one ini_write_all call, "1" for a ticked box and "0" otherwise; on
  // failure the window stays open with its ticks, so the save can be tried again.
  std::vector<std::pair<Text, Text>> entries;
  for (const HideKey& k : kWriteOrder)
    entries.push_back({Text::from_gbk(k.key), w.check(k.box).ticked() ? "1"_gbk : "0"_gbk});
  if (!ini_write_all(config_file(), "yincang"_gbk, entries)) {
    report_settings_write_failed();
    return;
  }
  ui::message_box("保存成功!"_gbk, ui::kInformationBox, "成功!"_gbk);
  // Once the window is destroyed, open_client_hide_window builds a fresh one, whose on_created
  // reloads the ticks from config.ini.
  ui::window_destroy(w);
}

}  // namespace hall

#pragma once
// The design of ConsoleWindow: its controls, pages and menus.
#include "platform/ui/window_spec.h"

namespace hall {

ui::WindowSpec console_window_spec();

// Page numbers of 高级选择夹1.
enum ConsolePage : int {
  kPageSongs = 0,     // 大厅点歌
  kPageCalls = 1,     // 呼叫网管
  kPagePrompts = 2,   // 网吧提示
  kPageGoods = 3,     // 商品管理
  kPageSettings = 4,  // 系统设置
  kPageLibrary = 5,   // 歌曲管理
  kPageAbout = 6,     // 程序说明
};

// The rest-hour check box of an hour: 选择框00 for 0, 选择框01..选择框023.
std::string rest_hour_box(int hour);

}  // namespace hall

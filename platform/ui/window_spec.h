#pragma once
// How a window is described: a table of its controls and its menus.
// Designer names are UTF-8 (they become Qt object names, so tests find a
// control by the name the console logic uses); captions are system text.
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace hall::ui {

enum class Kind {
  ListView,            // 超级列表框
  EditBox,             // 编辑框
  PushButton,          // 按钮
  ImageButton,         // 超级按钮
  CheckBox,            // 选择框
  RadioButton,         // 单选框
  ComboBox,            // 组合框
  Slider,              // 滑块条
  ProgressBar,         // 进度条
  TabControl,          // 选择夹
  AdvancedTabControl,  // 高级选择夹 (pages can be hidden)
  TransparentLabel,    // 透明标签 (also plain static labels)
  GroupBox,            // 分组框 (a frame other controls sit in)
  PictureBox,          // 图片框
  Canvas,              // 画板
  DateBox,             // 日期框
  Toolbar,             // 工具条
  FileDialog,          // 通用对话框 (not drawn)
};

// Flags of a control (bits).
enum Flag : unsigned {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kMultiSelect = 1u << 2,   // list view: several rows at once (Ctrl, Shift, drag)
  kNamesOnly = 1u << 3,     // list view: list style, one column, no header
  kMultiLine = 1u << 4,     // edit box
  kPassword = 1u << 5,      // edit box
  kReadOnly = 1u << 6,      // edit box
  kEditable = 1u << 7,      // combo box: typed text besides the drop-down list
  kTicked = 1u << 8,        // check box, radio button: designed ticked
  kNoTabs = 1u << 9,        // tab control: page headers not shown
  kSaveDialog = 1u << 10,   // file dialog: a save dialog instead of open
  kVertical = 1u << 11,     // slider, progress bar
};

struct Column {
  Text title{};
  int width = 100;
};

struct ControlSpec {
  Kind kind = Kind::TransparentLabel;
  std::string name{};  // designer name; may be empty for a static label
  int left = 0, top = 0, width = 0, height = 0;
  Text caption{};      // caption or content; file dialog: its title
  unsigned flags = 0;
  // A control that sits on a tab page or in a group box names it; its
  // position is then relative to that page or box.
  std::string parent{};
  int page = 0;
  // Items: tab page captions, combo items, toolbar buttons (an empty one is
  // a separator), file dialog filter ("图片文件|*.bmp;*.jpg" as one item).
  std::vector<Text> items{};
  std::vector<Column> columns{};  // list view in report style
  std::string group{};            // radio buttons: exclusive within a group (default: the window's)
  int min = 0, max = 100;       // slider, progress bar
  // Built-in pictures by name (see pictures.h): an image button's picture;
  // a toolbar's, one per item; a list view's row pictures, by row image
  // number. An empty name is no picture.
  std::vector<std::string> pictures{};

  ControlSpec with_flags(unsigned f) const { ControlSpec c = *this; c.flags |= f; return c; }
  ControlSpec on(std::string p, int pg = 0) const { ControlSpec c = *this; c.parent = std::move(p); c.page = pg; return c; }
  ControlSpec with_items(std::vector<Text> it) const { ControlSpec c = *this; c.items = std::move(it); return c; }
  ControlSpec with_columns(std::vector<Column> cols) const { ControlSpec c = *this; c.columns = std::move(cols); return c; }
  ControlSpec with_range(int lo, int hi) const { ControlSpec c = *this; c.min = lo; c.max = hi; return c; }
  ControlSpec in_group(std::string g) const { ControlSpec c = *this; c.group = std::move(g); return c; }
  ControlSpec with_pictures(std::vector<std::string> p) const { ControlSpec c = *this; c.pictures = std::move(p); return c; }
  ControlSpec with_picture(std::string p) const { return with_pictures({std::move(p)}); }
  // A list view: the picture its rows of row image `image` show.
  ControlSpec with_row_picture(int image, std::string p) const {
    ControlSpec c = *this;
    if (c.pictures.size() <= size_t(image)) c.pictures.resize(size_t(image) + 1);
    c.pictures[size_t(image)] = std::move(p);
    return c;
  }
};

// One row of a control table, its caption written as UTF-8 source text.
inline ControlSpec control(Kind kind, std::string name, int left, int top, int width, int height,
                           const char* caption_utf8 = "") {
  ControlSpec c;
  c.kind = kind;
  c.name = std::move(name);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.caption = Text::from_utf8(caption_utf8);
  return c;
}

// A menu item: a caption ("&F功能菜单" puts the access key on F), an empty
// caption for a separator, and sub-items for a sub-menu.
struct MenuItemSpec {
  Text caption{};
  std::vector<MenuItemSpec> items{};
  std::string name{};  // optional designer name
};

// A top-level menu. One that is not in the bar serves as a popup menu.
struct MenuSpec {
  std::string name{};  // designer name, e.g. "菜单一"
  Text caption{};
  std::vector<MenuItemSpec> items{};
  bool in_bar = true;
};

struct WindowSpec {
  std::string name{};  // e.g. "ConsoleWindow"
  Text caption{};
  int left = 0, top = 0, width = 400, height = 300;
  std::vector<ControlSpec> controls{};  // parents before the controls on them
  std::vector<MenuSpec> menus{};        // bar menus in their order
};

}  // namespace hall::ui

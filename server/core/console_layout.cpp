/*
 * Builds the console window's whole description as data: one advanced tab control with seven
 * pages, the controls of each page, and the bar and popup menus. console_window_spec pushes the
 * tab control first, then calls the page builders one after another, each appending to the same
 * control vector, so parents come before the controls placed on them. Controls on a page sit
 * relative to that page; controls in a group box name the box and sit relative to it. Other code
 * finds controls and menu items by the names given here, so renaming one breaks those lookups.
 */
#include "server/core/console_layout.h"

#include <string>

namespace hall {
namespace {

using ui::Column;
using ui::ControlSpec;
using ui::Kind;

// The designer name that every page control gives as its parent; it must match the tab control
// built in console_window_spec.
constexpr const char* kTabs = "高级选择夹1";

// Copies c and sets only its parent and page, so flags, items and columns chained before or after
// it are kept.
ControlSpec on_page(ControlSpec c, int page) { return c.on(kTabs, page); }
// A static label on a page, with an empty designer name and a fixed height of 18.
ControlSpec label(int page, int l, int t, int w, const char* caption) {
  return on_page(control(Kind::TransparentLabel, "", l, t, w, 18, caption), page);
}
// A 10 by 10 edit box in the page's corner, hidden from the start; it keeps its designer name, so
// it can still be looked up like any other control.
ControlSpec hidden_edit(const char* name, int page) {
  return on_page(control(Kind::EditBox, name, 0, 0, 10, 10), page).with_flags(ui::kHidden);
}
// Converts UTF-8 source literals to Text, keeping their order; used for combo items and the tab
// captions.
std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* i : items) out.push_back(Text::from_utf8(i));
  return out;
}
// Decimal strings from `from` to `to` inclusive, with no zero padding: (0, 23) gives the 24 items
// "0" to "23"; a from above to gives an empty list.
std::vector<Text> number_items(int from, int to) {
  std::vector<Text> out;
  for (int i = from; i <= to; ++i) out.push_back(Text::from_gbk(std::to_string(i)));
  return out;
}
// Pairs each UTF-8 title with its width, so {"歌手", 70} becomes a Column 70 wide.
std::vector<Column> columns(std::initializer_list<std::pair<const char*, int>> cols) {
  std::vector<Column> out;
  for (auto& [title, width] : cols) out.push_back({Text::from_utf8(title), width});
  return out;
}

// The row image the request queue and the staff-call list give their rows.
constexpr int kRowImage = 8;

void songs_page(std::vector<ControlSpec>& c) {
  const int p = kPageSongs;
  // with_row_picture grows the picture list to kRowImage + 1 entries, all empty but the last, so
  // only rows given that row image show "song"; add_to_blacklist reads this list as the queue.
  c.push_back(on_page(control(Kind::ListView, "超级列表框1", 5, 5, 535, 350), p)
                  .with_columns(columns({{"计算机名", 90}, {"点播歌曲", 170}, {"点播时间", 80},
                                         {"IP地址", 110}, {"送给", 80}}))
                  .with_row_picture(kRowImage, "song"));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签1", 5, 364, 535, 18,
                              "感谢使用Quivelt网吧大厅语音系统"), p));
  c.push_back(on_page(control(Kind::Slider, "滑块条1", 5, 390, 333, 24), p).with_range(0, 100));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮25", 343, 390, 62, 26, "播放").with_picture("play"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮26", 410, 390, 62, 26, "暂停").with_picture("pause"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮27", 477, 390, 62, 26, "下一首").with_picture("next"), p));
  c.push_back(on_page(control(Kind::CheckBox, "选择框1", 5, 426, 200, 20, "不接受任何点播请求"), p));
  c.push_back(label(p, 548, 24, 60, "点歌音量"));
  // The two volume sliders run from 1, while 滑块条1 runs from 0 to 100.
  c.push_back(on_page(control(Kind::Slider, "滑块条2", 610, 20, 168, 24), p).with_range(1, 100));
  c.push_back(label(p, 548, 64, 60, "呼叫音量"));
  c.push_back(on_page(control(Kind::Slider, "滑块条3", 610, 60, 168, 24), p).with_range(1, 100));
  c.push_back(label(p, 548, 116, 120, "服务端歌曲库"));
  auto library_columns = columns({{"歌曲名称", 160}, {"歌手", 70}});
  c.push_back(on_page(control(Kind::ListView, "超级列表框10", 548, 138, 235, 265), p)
                  .with_columns(library_columns));
  // 超级列表框11 shares the library columns and the size of 超级列表框10, one pixel higher, and starts
  // hidden.
  c.push_back(on_page(control(Kind::ListView, "超级列表框11", 548, 137, 235, 265), p)
                  .with_columns(library_columns)
                  .with_flags(ui::kHidden));
  c.push_back(on_page(control(Kind::EditBox, "编辑框21", 547, 407, 144, 20), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮23", 705, 404, 72, 24, "搜索").with_picture("search"), p));
  c.push_back(hidden_edit("编辑框1", p));
  c.push_back(hidden_edit("编辑框2", p));
  c.push_back(hidden_edit("编辑框3", p));
  c.push_back(on_page(control(Kind::CheckBox, "选择框2", 0, 0, 10, 10), p).with_flags(ui::kHidden));
}

// The staff-call page: a call list with the same row-image scheme as the song queue, an interval
// combo, and a group box of announcement buttons.
void calls_page(std::vector<ControlSpec>& c) {
  const int p = kPageCalls;
  c.push_back(on_page(control(Kind::ListView, "超级列表框2", 5, 5, 535, 440), p)
                  .with_columns(columns({{"计算机名", 120}, {"呼叫IP地址", 150}, {"日期", 160},
                                         {"呼叫类型", 90}}))
                  .with_row_picture(kRowImage, "staff"));
  c.push_back(label(p, 548, 10, 60, "呼叫间隔"));
  c.push_back(on_page(control(Kind::ComboBox, "组合框1", 610, 6, 60, 22), p)
                  .with_items(texts({"5", "10", "20", "30"})));
  c.push_back(label(p, 675, 10, 20, "秒"));
  c.push_back(on_page(control(Kind::CheckBox, "选择框3", 548, 40, 225, 20, "不接受任何呼叫请求"), p));
  c.push_back(on_page(control(Kind::GroupBox, "分组框1", 548, 72, 230, 215, "语音广播"), p));
  // Five buttons stacked in 分组框1: top starts at 24 and steps by 37, giving 24, 61, 98, 135 and
  // 172, so the last ends at 202, inside the box's height of 215.
  const std::pair<const char*, const char*> buttons[] = {
      {"超级按钮13", "促销网吧商品"}, {"超级按钮10", "请网管到服务台"},
      {"超级按钮9", "请主管到服务台"}, {"超级按钮12", "请清洁工到服务台"},
      {"超级按钮14", "向工作人员问好"}};
  int top = 24;
  for (auto& [name, caption] : buttons) {
    // on swaps the page parent for the group box and sets page to 0, so these positions are
    // relative to 分组框1, which was pushed before them.
    c.push_back(control(Kind::ImageButton, name, 12, top, 206, 30, caption).with_picture("announce").on("分组框1"));
    top += 37;
  }
  c.push_back(hidden_edit("编辑框4", p));
}

void prompts_page(std::vector<ControlSpec>& c) {
  const int p = kPagePrompts;
  c.push_back(on_page(control(Kind::ListView, "超级列表框8", 5, 5, 388, 355), p)
                  .with_columns(columns({{"时间", 150}, {"提示语", 233}})));
  c.push_back(label(p, 5, 370, 30, "每日"));
  // Hour items 0 to 23 here and minute items 0 to 59 in 组合框5, as unpadded numbers.
  c.push_back(on_page(control(Kind::ComboBox, "组合框4", 35, 367, 50, 22), p).with_items(number_items(0, 23)));
  c.push_back(label(p, 88, 370, 16, "时"));
  c.push_back(on_page(control(Kind::ComboBox, "组合框5", 105, 367, 50, 22), p).with_items(number_items(0, 59)));
  c.push_back(label(p, 158, 370, 40, "分播放"));
  c.push_back(on_page(control(Kind::ComboBox, "组合框6", 200, 367, 193, 22), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮2", 5, 400, 70, 26, "添加").with_picture("add"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮3", 80, 400, 70, 26, "删除").with_picture("delete"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮1", 155, 400, 80, 26, "全部删除").with_picture("delete-all"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮4", 240, 400, 70, 26, "试听").with_picture("play"), p));

  c.push_back(on_page(control(Kind::ListView, "超级列表框9", 400, 5, 378, 355), p)
                  .with_columns(columns({{"时长", 75}, {"提示语", 221}, {"剩余时间", 75}})));
  c.push_back(label(p, 400, 370, 16, "每"));
  c.push_back(on_page(control(Kind::EditBox, "编辑框8", 418, 367, 45, 22), p));
  c.push_back(label(p, 467, 370, 40, "分播放"));
  c.push_back(on_page(control(Kind::ComboBox, "组合框7", 510, 367, 200, 22), p));
  c.push_back(label(p, 714, 370, 30, "一次"));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮7", 400, 400, 70, 26, "添加").with_picture("add"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮5", 475, 400, 70, 26, "删除").with_picture("delete"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮6", 550, 400, 80, 26, "全部删除").with_picture("delete-all"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮8", 635, 400, 70, 26, "试听").with_picture("play"), p));
}

void goods_page(std::vector<ControlSpec>& c) {
  const int p = kPageGoods;
  c.push_back(on_page(control(Kind::ListView, "超级列表框7", 5, 5, 560, 440), p)
                  .with_columns(columns({{"机号", 70}, {"商品名称", 130}, {"单价", 60}, {"数量", 50},
                                         {"单位", 50}, {"时间", 140}, {"处理结果", 60}}))
                  .with_flags(ui::kMultiSelect));
  c.push_back(on_page(control(Kind::GroupBox, "分组框6", 572, 5, 206, 440, "订单详情"), p));
  c.push_back(control(Kind::Canvas, "画板1", 33, 22, 140, 160).on("分组框6"));
  // Four pairs of a label and a read-only edit box from top 194 in steps of 28 (194, 222, 250,
  // 278); each label sits 2 lower than its box.
  const std::pair<const char*, const char*> boxes[] = {
      {"编辑框11", "机号:"}, {"编辑框12", "名称:"}, {"编辑框13", "单价:"}, {"编辑框14", "数量:"}};
  int top = 194;
  for (auto& [name, caption] : boxes) {
    c.push_back(control(Kind::TransparentLabel, "", 8, top + 2, 40, 18, caption).on("分组框6"));
    c.push_back(control(Kind::EditBox, name, 50, top, 148, 22).on("分组框6").with_flags(ui::kReadOnly));
    top += 28;
  }
  // After the loop top is 306, so this multi-line box runs from 310 to 400, within 分组框6's height
  // of 440.
  c.push_back(control(Kind::EditBox, "编辑框15", 8, top + 4, 190, 90)
                  .on("分组框6")
                  .with_flags(ui::kReadOnly | ui::kMultiLine));
  c.push_back(hidden_edit("编辑框18", p));
  c.push_back(hidden_edit("编辑框19", p));
  c.push_back(hidden_edit("编辑框20", p));
}

void settings_page(std::vector<ControlSpec>& c) {
  const int p = kPageSettings;
  c.push_back(on_page(control(Kind::GroupBox, "分组框2", 5, 2, 380, 178, "服务端设置"), p));
  // Sets only the parent, so every control passed through it lands in 分组框2 at page 0, positioned
  // relative to the box.
  auto in = [](ControlSpec s) { return s.on("分组框2"); };
  c.push_back(in(control(Kind::CheckBox, "选择框4", 10, 20, 170, 20, "服务端无人点歌时启用")));
  c.push_back(in(control(Kind::TransparentLabel, "", 185, 22, 55, 18, "随即播放")));
  c.push_back(in(control(Kind::ComboBox, "组合框2", 240, 18, 70, 22)).with_items(texts({"歌库", "列表"})));
  c.push_back(in(control(Kind::TransparentLabel, "", 10, 46, 30, 18, "间隔")));
  c.push_back(in(control(Kind::EditBox, "编辑框7", 40, 43, 50, 22, "60")));
  c.push_back(in(control(Kind::TransparentLabel, "", 94, 46, 30, 18, "/秒")));
  c.push_back(in(control(Kind::CheckBox, "选择框5", 10, 70, 260, 20, "不允许客户端上传歌曲")));
  c.push_back(in(control(Kind::CheckBox, "选择框6", 10, 92, 260, 20, "不允许客户端使用申请加歌功能")));
  c.push_back(in(control(Kind::TransparentLabel, "", 10, 120, 130, 18, "呼叫网管默认间隔时间")));
  c.push_back(in(control(Kind::ComboBox, "组合框3", 140, 116, 60, 22)).with_items(texts({"5", "10", "20", "30"})));
  c.push_back(in(control(Kind::TransparentLabel, "", 204, 120, 30, 18, "/秒")));
  c.push_back(in(control(Kind::TransparentLabel, "", 10, 148, 70, 18, "服务端端口")));
  c.push_back(in(control(Kind::EditBox, "编辑框9", 80, 145, 80, 22)));

  c.push_back(on_page(control(Kind::GroupBox, "分组框3", 5, 182, 380, 72, "呼叫方案"), p));
  // The scheme handler unticks the others itself; 单选框3 sits below the
  // group, so each radio is its own group.
  c.push_back(control(Kind::RadioButton, "单选框1", 10, 20, 365, 20,
                      "简单方案:kl132则播放k l 1 3 2 几个字符(无限制)")
                  .on("分组框3")
                  .in_group("单选框1"));
  c.push_back(control(Kind::RadioButton, "单选框2", 10, 44, 365, 20,
                      "中级方案:kl132则播放一百三十二 不播放前面的字母(最大999)")
                  .on("分组框3")
                  .in_group("单选框2"));
  // 单选框3 is placed on the page, not in 分组框3, so its position is relative to the page; it sits just
  // below the box, which ends at 182 + 72 = 254.
  c.push_back(on_page(control(Kind::RadioButton, "单选框3", 15, 256, 365, 20,
                              "高级方案:kl132则播放K区一百三十二字母只取前一位(最大999)"),
                      p)
                  .in_group("单选框3"));

  c.push_back(on_page(control(Kind::GroupBox, "分组框4", 5, 278, 380, 122, "服务端休息时段设置"), p));
  // One box per hour in six columns 61 apart and four rows 24 apart: hour 14 falls in column 2 and
  // row 2, so left 132 and top 68.
  for (int hour = 0; hour < 24; ++hour) {
    std::string caption = std::to_string(hour) + "点";
    c.push_back(control(Kind::CheckBox, rest_hour_box(hour), 10 + (hour % 6) * 61, 20 + (hour / 6) * 24,
                        58, 20, caption.c_str())
                    .on("分组框4"));
  }
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮20", 5, 406, 110, 28, "保存设置").with_picture("save"), p));

  c.push_back(label(p, 392, 4, 386, "服务器空闲时播放歌曲(添加和删除歌曲可以多选操作!)"));
  c.push_back(on_page(control(Kind::ListView, "超级列表框5", 392, 24, 386, 190), p)
                  .with_columns(columns({{"歌曲名称", 360}}))
                  .with_flags(ui::kMultiSelect));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签72", 392, 222, 180, 18, "共有0歌曲"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮21", 610, 218, 80, 26, "添加").with_picture("add"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮22", 698, 218, 80, 26, "删除").with_picture("delete"), p));
  c.push_back(label(p, 392, 254, 120, "黑名单管理"));
  // blacklist.cpp reads and fills this list under the name 超级列表框3; kNamesOnly shows it as one
  // column with no header.
  c.push_back(on_page(control(Kind::ListView, "超级列表框3", 392, 274, 386, 166), p).with_flags(ui::kNamesOnly));
}

void library_page(std::vector<ControlSpec>& c) {
  const int p = kPageLibrary;
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮28", 9, 45, 150, 30, "刷新歌曲列表").with_picture("refresh"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮15", 169, 45, 150, 30, "本地歌曲管理").with_picture("song-folder"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮11", 329, 45, 150, 30, "申请加歌管理").with_picture("requests"), p));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签8", 15, 115, 203, 16, "用户上传歌曲管理"), p));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签9", 320, 113, 161, 16), p));
  // 超级列表框4 and 超级列表框6 cover nearly the same area, one pixel apart, and both show names only with
  // multi-select.
  c.push_back(on_page(control(Kind::ListView, "超级列表框4", 9, 137, 481, 307), p)
                  .with_flags(ui::kNamesOnly | ui::kMultiSelect));
  c.push_back(on_page(control(Kind::ListView, "超级列表框6", 10, 137, 480, 307), p)
                  .with_flags(ui::kNamesOnly | ui::kMultiSelect));
  c.push_back(on_page(control(Kind::EditBox, "编辑框6", 521, 171, 152, 18), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮19", 677, 169, 96, 24, "搜索").with_picture("search"), p));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签71", 501, 200, 285, 24,
                              "您可以通过Ctrl键或拖拉的方式对多选歌曲进行操作!"),
                      p));
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签4", 512, 238, 56, 24, "歌曲名称:"), p));
  c.push_back(on_page(control(Kind::EditBox, "编辑框10", 570, 242, 192, 18), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮17", 523, 282, 44, 24, "删除").with_picture("delete"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮16", 605, 282, 69, 24, "改名").with_picture("edit"), p));
  c.push_back(on_page(control(Kind::ImageButton, "超级按钮18", 699, 282, 69, 24, "移入歌库").with_picture("move"), p));
  c.push_back(on_page(control(Kind::EditBox, "编辑框16", 485, 83, 144, 64), p)
                  .with_flags(ui::kHidden | ui::kMultiLine));
}

void about_page(std::vector<ControlSpec>& c) {
  const int p = kPageAbout;
  c.push_back(on_page(control(Kind::TransparentLabel, "透明标签90", 20, 10, 740, 24,
                              "Quivelt网吧大厅语音系统-2.0"),
                      p));
  static const char* const lines[] = {
      "1.大厅点歌语音报机号,呼叫网管语音报机号,呼叫网管时歌曲自动暂停,呼叫结束后继续!",
      "2.可自由控制大厅点歌和呼叫网管的开放!及呼叫网管的间隔时间.",
      "3.加入了网吧购物系统,让您的网吧与众不同",
      "4.服务端可以删除客户端点歌请求,可以把某个客户加入黑名单.",
      "5.提示语有手动点击播放,定点播放,以及循环播放功能",
      "6.服务端可以自由设置隐藏客户个别功能.",
      "7.服务端可以设置客户机窗口标题,让您的网吧更显个性!",
      "8.服务端可以自由设置,歌曲音量,和呼叫音量.",
      "9.软件提供提示语功能,为了不增加软件的体积,所以提示语都是经过压缩的(可以自由添加)",
      "10.客户端可以上传歌曲到服务端,服务端可以对上传歌曲管理!(当然服务端可以关闭上传功能)",
      "11.客户端可以对服务端发送申请加歌请求.(当然服务端也可以关闭这个功能)",
      "12.服务端无人点歌时随即播放所有歌曲或者以选好的歌曲,这些都可以在服务端设置",
      "13.服务端端口为:8899,9988其中8899可以自行修改!",
      "14.软件共5种皮肤,都是本人精心挑选出来的哦!",
      "15.其它功能设置自己手动摸索吧,有什么bug请及时联系作者",
  };
  // Fifteen lines, named 透明标签91 to 透明标签105 in order, from top 42 in steps of 25, so the last one
  // sits at 392.
  int top = 42;
  int n = 91;
  for (const char* line : lines) {
    c.push_back(on_page(control(Kind::TransparentLabel, "透明标签" + std::to_string(n++), 20, top, 740, 20, line), p));
    top += 25;
  }
}

// A leaf item with no sub-items and an empty designer name; an empty caption makes a separator, as
// in 功能菜单.
ui::MenuItemSpec item(const char* caption) { return {Text::from_utf8(caption), {}, ""}; }

std::vector<ui::MenuSpec> menus() {
  auto menu = [](const char* name, const char* caption, std::initializer_list<const char*> items,
                 bool in_bar) {
    ui::MenuSpec m;
    m.name = name;
    m.caption = Text::from_utf8(caption);
    for (const char* i : items) m.items.push_back(item(i));
    m.in_bar = in_bar;
    return m;
  };
  // Bar menus appear in the bar in this order; the ones with in_bar false serve as popups.
  // client_admin_wiring.cpp looks up 客户机设置, 菜单 and 菜单四 and their items by these strings.
  return {
      menu("功能菜单", "&F功能菜单",
           {"大厅点歌", "呼叫网管", "网吧提示", "商品管理", "系统设置", "歌曲管理", "", "退出软件"}, true),
      menu("皮肤选择", "&S皮肤选择", {"默认风格", "蓝色海洋", "很黄很黄", "很黑很黑"}, true),
      menu("本地歌曲", "&D本地歌曲", {"刷新歌曲列表", "本地歌曲管理窗口"}, true),
      menu("商品设置", "&R商品设置", {"商品资料管理", "商品销售记录管理"}, true),
      menu("客户机设置", "&K客户机设置", {"客户机隐藏设置", "生成客户机序号", "修改客户端窗品标题"}, true),
      menu("关于软件", "&A关于软件", {"程序说明"}, true),
      menu("菜单一", "菜单一", {"显示", "退出"}, false),
      menu("菜单三", "菜单三", {"清空呼叫列表"}, false),
      menu("菜单", "菜单", {"删除点播请求", "此机加入黑名单"}, false),
      menu("菜单四", "菜单四", {"删除此机"}, false),
      menu("菜单五", "菜单五", {"添加", "删除选中歌曲"}, false),
      menu("菜单六", "菜单六", {"删除此提示语"}, false),
      menu("菜单七", "菜单七", {"删除此设置"}, false),
      menu("商品进入", "商品进入", {"加入以处理", "撤销购买记录"}, false),
      menu("服务器点播", "服务器点播", {"点播选中歌曲"}, false),
      menu("上传菜单", "上传菜单", {"删除上传歌曲"}, false),
  };
}

}  // namespace

// Hour 0 gives 选择框00; any other hour gives 选择框0 followed by its number, so 5 gives 选择框05 and 12
// gives 选择框012.
std::string rest_hour_box(int hour) { return hour == 0 ? "选择框00" : "选择框0" + std::to_string(hour); }

ui::WindowSpec console_window_spec() {
  ui::WindowSpec w;
  w.name = "ConsoleWindow";
  w.caption = Text::from_utf8("Quivelt网吧大厅语音系统-2.0");
  w.left = 50;
  w.top = 50;
  w.width = 788;
  w.height = 517;
  // The tab control goes in first because every page builder names it as parent, and WindowSpec
  // keeps parents before the controls on them.
  ControlSpec tabs = control(Kind::AdvancedTabControl, kTabs, 0, 0, 788, 492);
  // Seven captions, one per page in order; each page builder below places its controls on its own
  // page index.
  tabs.items = texts({"大厅点歌", "呼叫网管", "网吧提示", "商品管理", "系统设置", "歌曲管理", "程序说明"});
  w.controls.push_back(tabs);
  songs_page(w.controls);
  calls_page(w.controls);
  prompts_page(w.controls);
  goods_page(w.controls);
  settings_page(w.controls);
  library_page(w.controls);
  about_page(w.controls);
  w.menus = menus();
  return w;
}

}  // namespace hall

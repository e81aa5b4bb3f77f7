/*
 * Builds the demo window in two steps. First a WindowSpec lists the menus and many kinds of
 * controls with their places, pages and flags. Then a Window is made from it and filled in with
 * list rows, icons, pictures, positions and selections. sample_picture draws the generated PNGs
 * used as list icons and as the contents of the canvas and picture box. A control given .on(name)
 * or .on(name, page) sits inside that group box or tab page; the others sit on the window.
 */
#include "platform/ui/testing/demo_window.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/ui/png_bytes.h"

namespace hall::ui::demo {

Bytes sample_picture(int width, int height, const char* caption, unsigned rgb) {
  QImage img(width, height, QImage::Format_ARGB32);
  // A transparent fill keeps the corners outside the rounded rectangle see-through in the ARGB
  // image.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The alpha byte is forced to opaque, since rgb carries only the colour bits: 0x3a8ee6 becomes
  // 0xFF3a8ee6.
  QColor c(QRgb(rgb | 0xFF000000u));
  // A vertical gradient from a lighter tint at the top to the base colour at the bottom.
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, c.lighter(150));
  g.setColorAt(1, c);
  p.setBrush(g);
  p.setPen(c.darker(130));
  // Inset by one pixel so the outline is not clipped at the image edge: a 16x16 picture draws a
  // 14x14 rectangle from (1,1).
  p.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), 6, 6);
  p.setPen(Qt::white);
  QFont f = p.font();
  // The caption is a third of the picture's height, but never under 9 px: a height of 160 gives 53
  // px, and a height of 16 gives 9.
  f.setPixelSize(std::max(9, height / 3));
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QString::fromUtf8(caption));
  // Painting must end before encoding, since the painter is still active on the image.
  p.end();
  return png_bytes(img);
}

WindowSpec demo_window_spec() {
  WindowSpec w;
  w.name = "DemoWindow";
  // _gbk literals carry the text in the system encoding that Text holds.
  w.caption = "Quivelt网吧大厅语音系统-2.0 控件演示"_gbk;
  w.left = 50;
  w.top = 50;
  w.width = 788;
  w.height = 517;
  w.menus = {
      {"功能菜单", "&F功能菜单"_gbk,
       {{"大厅点歌"_gbk}, {"呼叫网管"_gbk}, {"商品管理"_gbk}, {}, {"退出软件"_gbk}}},
      {"皮肤选择", "&S皮肤选择"_gbk,
       {{"默认风格"_gbk}, {"蓝色海洋"_gbk}, {"很黄很黄"_gbk}, {"很黑很黑"_gbk}}},
      {"关于软件", "&A关于软件"_gbk,
       {{"程序说明"_gbk}, {"更多"_gbk, {{"版本信息"_gbk}, {"联系作者"_gbk}}}}},
      {"菜单一", "菜单一"_gbk, {{"显示"_gbk}, {"退出"_gbk}}, false},
      {"菜单三", "菜单三"_gbk, {{"清空呼叫列表"_gbk}}, false},
  };
  using K = Kind;
  // Coordinates are relative to the parent. 单选框1 at 10,22 is inside 分组框1, while 单选框3 at 526,112 is
  // on the window. For the toolbar, with_items and with_pictures are parallel lists of seven that
  // match by position, empty with empty.
  w.controls = {
      ControlSpec{K::Toolbar, "工具条1", 0, 0, 788, 28}.with_items(
          {"全部商品"_gbk, "饮 料"_gbk, "副 食"_gbk, Text(), "新增商品"_gbk, Text(), "退 出"_gbk})
          .with_pictures({"goods-all", "goods-drinks", "goods-snacks", "", "add", "", "exit"}),
      ControlSpec{K::AdvancedTabControl, "高级选择夹1", 6, 34, 500, 330}.with_items(
          {"大厅点歌"_gbk, "呼叫网管"_gbk, "商品管理"_gbk, "程序说明"_gbk}),
      // Page 0: the request queue and the player.
      ControlSpec{K::ListView, "超级列表框1", 6, 6, 484, 190}
          .on("高级选择夹1", 0)
          .with_flags(kMultiSelect)
          .with_columns({{"机器名"_gbk, 90}, {"歌曲名称"_gbk, 220}, {"点播时间"_gbk, 150}}),
      ControlSpec{K::TransparentLabel, "透明标签1", 8, 202, 470, 18, "正在播放：无人点歌 — 感谢使用Quivelt网吧大厅语音系统"_gbk}
          .on("高级选择夹1", 0),
      ControlSpec{K::Slider, "滑块条1", 8, 224, 470, 22}.on("高级选择夹1", 0).with_range(0, 240),
      ControlSpec{K::ImageButton, "超级按钮25", 8, 256, 90, 28, "播放歌曲"_gbk}.with_picture("play").on("高级选择夹1", 0),
      ControlSpec{K::ImageButton, "超级按钮26", 106, 256, 90, 28, "暂停播放"_gbk}.with_picture("pause").on("高级选择夹1", 0),
      ControlSpec{K::ImageButton, "超级按钮27", 204, 256, 90, 28, "下一首"_gbk}.with_picture("next")
          .on("高级选择夹1", 0)
          .with_flags(kDisabled),
      ControlSpec{K::CheckBox, "选择框1", 310, 260, 180, 22, "不接受任何点播请求"_gbk}.on("高级选择夹1", 0),
      // Page 1: the staff calls.
      ControlSpec{K::ListView, "超级列表框2", 6, 6, 300, 250}.on("高级选择夹1", 1).with_flags(kNamesOnly),
      ControlSpec{K::TransparentLabel, "", 316, 10, 60, 20, "呼叫间隔"_gbk}.on("高级选择夹1", 1),
      ControlSpec{K::ComboBox, "组合框1", 376, 8, 60, 24}
          .on("高级选择夹1", 1)
          .with_flags(kEditable)
          .with_items({"30"_gbk, "60"_gbk, "120"_gbk}),
      ControlSpec{K::TransparentLabel, "", 442, 10, 30, 20, "秒"_gbk}.on("高级选择夹1", 1),
      ControlSpec{K::CheckBox, "选择框3", 316, 40, 170, 22, "不接受任何呼叫请求"_gbk, kTicked}.on("高级选择夹1", 1),
      // Page 2: a product picture.
      ControlSpec{K::Canvas, "画板1", 10, 10, 140, 160}.on("高级选择夹1", 2),
      ControlSpec{K::PictureBox, "图片框1", 170, 10, 140, 160}.on("高级选择夹1", 2),
      // Right column.
      ControlSpec{K::GroupBox, "分组框1", 516, 34, 262, 76, "呼叫方案"_gbk},
      ControlSpec{K::RadioButton, "单选框1", 10, 22, 240, 22, "简单方案：逐字播放机号"_gbk, kTicked}.on("分组框1"),
      ControlSpec{K::RadioButton, "单选框2", 10, 46, 240, 22, "中级方案：播放数字（最大999）"_gbk}.on("分组框1"),
      ControlSpec{K::RadioButton, "单选框3", 526, 112, 250, 22, "高级方案：K区一百三十二"_gbk},
      ControlSpec{K::EditBox, "编辑框21", 516, 140, 180, 24, "周杰伦"_gbk},
      ControlSpec{K::PushButton, "按钮1", 702, 140, 76, 24, "搜索歌曲"_gbk},
      ControlSpec{K::EditBox, "编辑框5", 516, 170, 262, 64,
                  "多行编辑框：\r\n服务器不接受大于10M的文件，\r\n禁止上传不健康歌曲。"_gbk, kMultiLine},
      ControlSpec{K::EditBox, "编辑框6", 516, 240, 262, 24, "mima123"_gbk, kPassword},
      ControlSpec{K::ComboBox, "组合框2", 516, 270, 120, 24}.with_items(
          {"个"_gbk, "瓶"_gbk, "袋"_gbk, "包"_gbk}),
      ControlSpec{K::DateBox, "日期框1", 642, 270, 136, 24},
      ControlSpec{K::TransparentLabel, "透明标签16", 516, 300, 262, 18, "上传进度：正在发送"_gbk},
      ControlSpec{K::ProgressBar, "进度条1", 516, 320, 262, 16},
      ControlSpec{K::EditBox, "编辑框1", 0, 0, 10, 10, {}, kHidden},
      ControlSpec{K::TransparentLabel, "透明标签2", 8, 372, 770, 44,
                  "说明：请将图片放在程序目录下的pic文件夹里(否则无法显示!) 图片格式支持:gif.jpg.bmp等格式,(图片越小越好!)"_gbk},
      ControlSpec{K::FileDialog, "通用对话框1", 0, 0, 0, 0, "请选择文件"_gbk}.with_items({"图片文件|*.bmp;*.jpg;*.gif"_gbk}),
  };
  return w;
}

std::shared_ptr<Window> make_demo_window() {
  // The window is shared-owned, and controls are reached by their designer names.
  auto w = Window::create(demo_window_spec());
  ListView& queue = w->list("超级列表框1");
  // Two 16x16 generated icons, index 0 and index 1, that rows can choose between.
  queue.set_images({sample_picture(16, 16, "", 0x3a8ee6), sample_picture(16, 16, "", 0xe6a23a)});
  const char* rows[][3] = {{"kl001", "七里香.mp3", "2026-12-12 13:07:51"},
                           {"A区12", "青花瓷", "2026-12-12 13:09:02"},
                           {"服务器", "无人点歌时随机播放", "2026-12-12 13:12:40"},
                           {"VIP3", "菊花台", "2026-12-12 13:15:18"}};
  for (int i = 0; i < 4; ++i) {
    // The third argument picks the icon, so only the third row (i == 2) uses icon 1. The cells use
    // the returned index r, so they do not depend on where -1 places the row.
    int r = queue.insert_row(-1, Text::from_utf8(rows[i][0]), i == 2 ? 1 : 0);
    queue.set_cell(r, 1, Text::from_utf8(rows[i][1]));
    queue.set_cell(r, 2, Text::from_utf8(rows[i][2]));
  }
  queue.select_row(1);
  ListView& calls = w->list("超级列表框2");
  for (const char* n : {"kl105 呼叫网管", "A区07 呼叫网管", "包间3 呼叫网管"}) calls.append_row(Text::from_utf8(n));
  // 96 lies within the 0..240 range of the spec; a position set by code raises no event.
  w->slider("滑块条1").set_position(96);
  w->progress("进度条1").set_position(65);
  // Index 1 is the second item: "60" in 组合框1 and "瓶" in 组合框2.
  w->combo("组合框1").set_current(1);
  w->combo("组合框2").set_current(1);
  w->canvas("画板1").set_picture(sample_picture(140, 160, "可乐", 0xd9534f));
  // A 120x120 picture in a 140x160 box, so it does not fill it.
  w->picture("图片框1").set_picture(sample_picture(120, 120, "薯片", 0x5cb85c));
  // The hidden edit box still holds text that code can read.
  w->edit("编辑框1").set_text("√七里香√青花瓷"_gbk);
  return w;
}

}  // namespace hall::ui::demo

// hall_client_screens ASSETS_DIR OUT_DIR
// Renders the windows of callbell, clientsetup, shopmenu and songdesk and songdesk's prompt popup
// to OUT_DIR/<window>-<skin>.png, with no skin and with each shipped skin,
// as the programs show them (without connecting anywhere).
#include <QApplication>
#include <string>
#include <vector>

#include "clients/callbell/call_bell_window.h"
#include "clients/clientsetup/client_setup_window.h"
#include "clients/shopmenu/shop_menu_window.h"
#include "clients/songdesk/prompt_popup.h"
#include "clients/songdesk/song_desk_window.h"
#include "platform/files/files.h"
#include "platform/ui/testing/screen_gallery.h"
#include "platform/ui/window.h"

namespace {

using hall::Text;

// Reads assets/icons/<program>.png whole.
hall::Bytes icon(const QString& assets, const char* program) {
  return hall::file_read_all(Text::from_utf8((assets + "/icons/" + program + ".png").toStdString()));
}

// Each shot pairs an output name with a factory that builds a fresh window. Factories that read
// files capture a copy of assets, so they stay valid however long the gallery keeps them.
std::vector<hall::ui::gallery::Shot> windows(const QString& assets) {
  using namespace hall;
  return {
      {"callbell", [] { return ui::Window::create(callbell::call_bell_window_spec()); }},
      {"callbell-waiter-hidden",
       [] {
         auto w = ui::Window::create(callbell::call_bell_window_spec());
         // The same window as "callbell", with "超级按钮2" hidden, rendered as its own shot.
         w->button("超级按钮2").set_visible(false);
         return w;
       }},
      {"clientsetup",
       [] {
         auto w = ui::Window::create(clientsetup::client_setup_window_spec());
         // A fixed address, port and selection, so the shot shows filled fields.
         w->edit("编辑框2").set_text("192.168.1.10"_gbk);
         w->edit("编辑框1").set_text("8899"_gbk);
         w->combo("组合框8").set_current(0);
         return w;
       }},
      {"shopmenu",
       [assets] {
         auto w = ui::Window::create(shopmenu::shop_menu_window_spec());
         ui::ListView& list = w->list("超级列表框1");
         const char* rows[][4] = {{"可乐", "3", "瓶", "饮料"},   {"冰红茶", "2.5", "瓶", "饮料"},
                                  {"泡面", "4.5", "桶", "快餐"},  {"火腿肠", "2", "根", "副食"},
                                  {"点卡30元", "30", "张", "游戏点卡"}};
         for (auto& r : rows) {
           // Column 0 is the row's own text; columns 1 to 3 are set as cells.
           int row = list.insert_row(-1, Text::from_utf8(r[0]));
           for (int c = 1; c < 4; ++c) list.set_cell(row, c, Text::from_utf8(r[c]));
         }
         ui::ListView& cart = w->list("超级列表框2");
         // The cart row's 2 and 3 agree with the 6 put in 编辑框2: 2 × 3 = 6.
         int row = cart.insert_row(-1, "可乐"_gbk);
         cart.set_cell(row, 1, "2"_gbk);
         cart.set_cell(row, 2, "3"_gbk);
         w->edit("编辑框2").set_text("6"_gbk);
         w->canvas("画板1").set_picture(hall::file_read_all(
             Text::from_utf8((assets + "/images/no_picture.jpg").toStdString())));
         return w;
       }},
      {"songdesk",
       [] {
         auto w = ui::Window::create(songdesk::song_desk_window_spec());
         // Four songs, matching the count written into 透明标签4.
         for (const char* song : {"月亮代表我的心", "后来", "童话", "Yesterday Once More"}) {
           w->list("超级列表框1").append_row(Text::from_utf8(song), 1);
         }
         w->label("透明标签4").set_text("服务器共有4首歌曲."_gbk);
         w->combo("组合框1").add(Text());
         w->combo("组合框1").add("PC01"_gbk);
         return w;
       }},
      {"prompt-popup",
       [assets] {
         auto w = ui::Window::create(songdesk::prompt_popup_spec());
         w->picture("图片框2").set_picture(icon(assets, "songdesk"));
         w->label("透明标签2").set_text("对不起,服务器现在不接受任何点播请\r\n\r\n求!"_gbk);
         // A fixed text rather than the current time, so each render shows the same words.
         w->label("透明标签3").set_text("2026-12-12 13:07:51"_gbk);
         return w;
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen rendering needs no display, and a platform set explicitly is kept. It is set before
  // ensure_app, since Qt picks its platform when the application object is built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  hall::ui::ensure_app();
  // Without arguments, assets/ and build/screens are used, relative to the working folder.
  QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
  std::string out_dir = argc > 2 ? argv[2] : "build/screens";
  // Skins are read from assets/skin, and any nonzero result from render exits 1.
  return hall::ui::gallery::render((assets + "/skin").toStdString(), windows(assets), out_dir) == 0 ? 0 : 1;
}

// hall_client_screens ASSETS_DIR OUT_DIR
// Renders callbell's and clientsetup's windows and songdesk's prompt popup
// to OUT_DIR/<window>-<skin>.png, with no skin and with each shipped skin,
// as the programs show them (without connecting anywhere).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clients/callbell/call_bell_window.h"
#include "clients/clientsetup/client_setup_window.h"
#include "clients/songdesk/prompt_popup.h"
#include "platform/files/files.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/skin.h"
#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/window.h"

namespace {

using hall::Text;
using Maker = std::function<std::shared_ptr<hall::ui::Window>()>;

hall::Bytes icon(const QString& assets, const char* program) {
  return hall::file_read_all(Text::from_utf8((assets + "/icons/" + program + ".png").toStdString()));
}

std::vector<std::pair<std::string, Maker>> windows(const QString& assets) {
  using namespace hall;
  return {
      {"callbell", [] { return ui::Window::create(callbell::call_bell_window_spec()); }},
      {"callbell-waiter-hidden",
       [] {
         auto w = ui::Window::create(callbell::call_bell_window_spec());
         w->button("超级按钮2").set_visible(false);
         return w;
       }},
      {"clientsetup",
       [] {
         auto w = ui::Window::create(clientsetup::client_setup_window_spec());
         w->edit("编辑框2").set_text("192.168.1.10"_gbk);
         w->edit("编辑框1").set_text("8899"_gbk);
         w->combo("组合框8").set_current(0);
         return w;
       }},
      {"prompt-popup",
       [assets] {
         auto w = ui::Window::create(songdesk::prompt_popup_spec());
         w->picture("图片框2").set_picture(icon(assets, "songdesk"));
         w->label("透明标签2").set_text("对不起,服务器现在不接受任何点播请\r\n\r\n求!"_gbk);
         w->label("透明标签3").set_text("2026-12-12 13:07:51"_gbk);
         return w;
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  hall::ui::ensure_app();
  QString assets = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
  QString out_dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("build/screens");
  QDir().mkpath(out_dir);

  std::vector<std::pair<QString, QString>> skins = {{"plain", QString()}};
  for (const QFileInfo& f : QDir(assets + "/skin").entryInfoList({"*.she"}, QDir::Files, QDir::Name)) {
    skins.push_back({f.completeBaseName(), f.absoluteFilePath()});
  }

  int failures = 0;
  for (const auto& [skin, path] : skins) {
    qApp->setStyleSheet(QString());
    if (!path.isEmpty() && !hall::ui::skin_attach(Text::from_utf8(path.toStdString()))) {
      std::fprintf(stderr, "skin %s did not attach\n", qPrintable(skin));
      ++failures;
      continue;
    }
    for (const auto& [name, make] : windows(assets)) {
      auto w = make();
      hall::ui::window_load(w, false);
      hall::ui::drive::settle();
      QString file = out_dir + "/" + QString::fromStdString(name) + "-" + skin + ".png";
      if (hall::ui::save_window_png(*w, file.toStdString())) {
        std::printf("%s\n", qPrintable(file));
      } else {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
      }
      hall::ui::window_destroy(*w);
      hall::ui::drive::settle();
    }
  }
  return failures == 0 ? 0 : 1;
}

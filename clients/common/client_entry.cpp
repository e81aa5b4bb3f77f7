/*
 * Runs any client program from start to exit: the Qt application, the program object, its exit
 * handler, the icon, the main window and the message loop.
 */
#include "clients/common/client_entry.h"

#include <QApplication>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ui/window.h"

namespace hall::client {

void set_program_icon(ui::Window& w, const char* program) {
  bool ok = false;
  Bytes png = file_read_all(program_dir() + "\\icons\\"_gbk + Text::from_gbk(program) + ".png"_gbk, &ok);
  if (ok) w.set_icon(png);
}

int client_entry(int argc, char** argv, const char* program,
                 const std::function<std::unique_ptr<ClientApp>()>& init_globals) {
  // Created first, because the widgets that ensure_app and init_globals set up need the
  // application object to exist.
  QApplication qt_app(argc, argv);
  ui::ensure_app();  // the CJK font
  std::unique_ptr<ClientApp> app = init_globals();
  ClientApp* a = app.get();
  register_exit_handler([a] { a->free_globals_at_exit(); });
  std::shared_ptr<ui::Window> w = a->main_window();
  set_program_icon(*w, program);
  // A handler the program set itself is kept; otherwise closing the main window ends the program.
  if (!w->on_destroyed) w->on_destroyed = [] { program_exit(); };
  run_program([w] { ui::window_load(w, false); });
  program_exit();
}

}  // namespace hall::client

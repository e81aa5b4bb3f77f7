#include "server/core/program_entry.h"

#include <QApplication>

#include "platform/events/program_life.h"
#include "platform/events/serial_jobs.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/songs/song_service.h"

namespace hall {

std::unique_ptr<HallServer> init_globals() { return std::make_unique<HallServer>(); }

void free_globals_at_exit(HallServer& s) {
  s.upload_service.stop();
  // A save or deletion asked for just before the end reaches its file.
  settle_serial_jobs(10000);
  s.g = ServerGlobals{};
  settle_record_keys_ahead();
}

int program_entry(int argc, char** argv) {
  // The record files' keys are derived and the song folder is read while
  // the window is being made, not once the service port is open.
  derive_record_keys_ahead();
  read_song_catalogue_ahead();
  QApplication app(argc, argv);
  // The console lives on in the tray: a message box closed while it is
  // hidden there is no last window that ends the program.
  app.setQuitOnLastWindowClosed(false);
  std::unique_ptr<HallServer> server = init_globals();
  HallServer* s = server.get();
  register_exit_handler([s] { free_globals_at_exit(*s); });
  s->create_console();
  run_program([s] { ui::window_load(s->console, false); });
  server.reset();
  return 0;
}

}  // namespace hall

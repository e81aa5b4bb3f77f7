/*
 * SetUp builds the folder with config port 0 and installs the simulated clock, simulated audio,
 * dialogs and an exit hook. start() creates the HallServer with its fixed ports zeroed and loads
 * the console window. settle and wait_for run Qt events in real time, while finish_announcements
 * only moves the simulated clock.
 */
#include "tests/support/console/console_fixture.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "tests/support/program_folder.h"

namespace hall::testing {

void ConsoleTest::SetUp() {
  ui::ensure_app();
  make_program_folder(dir_.path());
  folder_ = Text::from_utf8(dir_.path().string());
  set_program_dir(folder_);
  // Any free port for the service channel; the test reads it back.
  set_config("config", "port", "0"_gbk);
  clock = std::make_unique<SimulatedClock>();
  audio = use_sim_audio();
  dialogs = std::make_unique<ui::ScriptedDialogs>();
  set_program_exit_hook([this] { program_ended = true; });
}

void ConsoleTest::TearDown() {
  // The server goes first, before the hook, audio backend, clock and program folder it was started
  // with are undone.
  server_.reset();
  set_program_exit_hook({});
  dialogs.reset();
  set_audio_backend(nullptr);
  clock.reset();
  set_program_dir(Text{});
}

void ConsoleTest::set_config(const char* section, const char* key, const Text& value) {
  ini_write(folder_ + "\\config.ini"_gbk, Text::from_gbk(section), Text::from_gbk(key), value);
}

Text ConsoleTest::config(const char* section, const char* key) {
  return ini_read(folder_ + "\\config.ini"_gbk, Text::from_gbk(section), Text::from_gbk(key));
}

void ConsoleTest::start() {
  server_ = std::make_unique<HallServer>();
  // Zeroed before create_console so the system picks these ports too, and no test needs the fixed
  // ones.
  server_->shop_port = 0;
  server_->title_port = 0;
  server_->upload_port = 0;
  server_->create_console();
  HallServer* s = server_.get();
  open_start_window([s] { ui::window_load(s->console, false); });
  // The do-while in settle runs events at least once even for 0 ms, so the work queued by loading
  // the window runs here.
  settle(0);
}

void ConsoleTest::settle(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (t.elapsed() < ms);
}

bool ConsoleTest::wait_for(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    settle(5);
  }
  return true;
}

void ConsoleTest::finish_announcements() {
  // Each step may queue more (a song request's start): bounded all the same.
  for (int steps = 0; steps < 10000 && !server_->announcer.idle(); ++steps) {
    int64_t at = server_->announcer.next_step_at_ms();
    if (at < 0) break;
    // Jumps straight to the next step. With the step at 1200 and the clock at 1000, it advances
    // 200. A step already due (at 900) advances 0 rather than a negative amount.
    clock->advance(std::max<int64_t>(at - clock->elapsed_ms(), 0));
  }
}

}  // namespace hall::testing

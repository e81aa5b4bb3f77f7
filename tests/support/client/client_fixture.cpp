/*
 * Gives each client test a fresh program folder made current with set_program_dir, scripted
 * dialogs, and an exit hook that only sets program_ended, so a client that ends does not end the
 * test process. TearDown undoes these in reverse order, clearing the hook first because its lambda
 * captures this. The helpers read and write client.ini's [config] section, and pump_until drives
 * the event loop by polling a condition.
 */
#include "tests/support/client/client_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/ui_thread.h"
#include "tests/support/program_folder.h"

namespace hall::testing {

ClientTest::ClientTest() { ui::ensure_app(); }

void ClientTest::SetUp() {
  make_program_folder(dir_.path());
  folder_ = Text::from_utf8(dir_.path().string());
  set_program_dir(folder_);
  dialogs = std::make_unique<ui::ScriptedDialogs>();
  set_program_exit_hook([this] { program_ended = true; });
}

void ClientTest::TearDown() {
  set_program_exit_hook({});
  dialogs.reset();
  set_program_dir(Text{});
}

// Joins folder_ with a backslash for the ini functions; remove_client_ini deletes through dir_'s
// std::filesystem path instead.
Text ClientTest::client_ini_path() const { return folder_ + "\\client.ini"_gbk; }

void ClientTest::set_client(const char* key, const Text& value) {
  ini_write(client_ini_path(), "config"_gbk, Text::from_gbk(key), value);
}

void ClientTest::remove_client_ini() { std::filesystem::remove(dir_.path() / "client.ini"); }

Text ClientTest::client_ini(const char* key) const {
  return ini_read(client_ini_path(), "config"_gbk, Text::from_gbk(key));
}

void ClientTest::point_at(int service_port) {
  set_client("serverip", "127.0.0.1"_gbk);
  set_client("serverport", Text::from_gbk(std::to_string(service_port)));
}

bool ClientTest::pump_until(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the deadline, so a condition that becomes true on the last
  // round of events still returns true. The 1 ms sleep keeps the loop from spinning.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    process_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ClientTest::pump(int ms) {
  // The condition is never true, so this always runs the full ms, and the false result is dropped.
  pump_until([] { return false; }, ms);
}

}  // namespace hall::testing

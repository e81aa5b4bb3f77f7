#pragma once
// Client tests: a temp program folder (assembled like build/hall, with the
// shipped client.ini and skins), scripted dialogs, and program_exit turned
// into a flag, so a client can end in the middle of a test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/text/text.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {

class ClientTest : public ::testing::Test {
 protected:
  // The application exists before any socket of the test (a fixture's
  // fake servers are members built before SetUp).
  ClientTest();
  void SetUp() override;
  void TearDown() override;

  // One key of client.ini's [config]; remove_client_ini() deletes the file.
  void set_client(const char* key, const Text& value);
  void remove_client_ini();
  Text client_ini(const char* key) const;
  Text client_ini_path() const;
  // client.ini pointing at 127.0.0.1 and `port`.
  void point_at(int service_port);

  // Lets the event loop run until `done` holds or `ms` pass; true when done.
  bool pump_until(const std::function<bool()>& done, int ms = 3000);
  // Lets the event loop run for `ms`.
  void pump(int ms);

  TempDir dir_;
  Text folder_;
  std::unique_ptr<ui::ScriptedDialogs> dialogs;
  bool program_ended = false;
};

}  // namespace hall::testing

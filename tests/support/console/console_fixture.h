#pragma once
// A hallserver console running offscreen on a temp program folder, with
// the simulated clock, the simulated audio backend and scripted dialogs.
// Ports are chosen free by the system; tests read them from the server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/audio/sim_audio.h"
#include "platform/events/simulated_clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "server/core/hall_server.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes one setting of the folder's config.ini (before or after start).
  void set_config(const char* section, const char* key, const Text& value);
  Text config(const char* section, const char* key);
  // Creates the server and loads ConsoleWindow: start_server runs.
  void start();
  // Lets queued handlers and due network events run (real time, short).
  void settle(int ms = 30);
  // Settles until `done` holds (workers fill lists in real time); false
  // after `ms` without it.
  bool wait_for(const std::function<bool()>& done, int ms = 5000);

  // Plays the announcer's queue to its end on the simulated clock.
  void finish_announcements();

  HallServer& server() { return *server_; }
  ui::Window& win() { return server_->win(); }
  int service_port() { return server_->service_server.port(); }
  Text folder() const { return folder_; }
  std::filesystem::path path() const { return dir_.path(); }

  TempDir dir_;
  Text folder_;
  std::unique_ptr<SimulatedClock> clock;
  std::shared_ptr<SimAudioBackend> audio;
  std::unique_ptr<ui::ScriptedDialogs> dialogs;
  bool program_ended = false;
  std::unique_ptr<HallServer> server_;
};

}  // namespace hall::testing

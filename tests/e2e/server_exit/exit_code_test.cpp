// The real program entry ends with a failure's exit code on a fatal
// start-up error (here: no config.ini), after its exit handler, with the
// window's ports open and Qt alive, so that a script or service manager
// can tell it did not start.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/files.h"
#include "platform/ui/scripted_dialogs.h"
#include "server/core/program_entry.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

void run_without_settings_file(const std::filesystem::path& dir) {
  make_program_folder(dir);
  std::filesystem::remove(dir / "config.ini");
  set_program_dir(Text::from_utf8(dir.string()));
  ui::ScriptedDialogs dialogs;  // the error box is answered at once
  char name[] = "hallserver";
  char* argv[] = {name, nullptr};
  program_entry(1, argv);
  std::exit(3);  // not reached: the program ends inside start-up
}

TEST(ServerExit, FatalStartUpErrorEndsWithAFailureCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(run_without_settings_file(dir.path()), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace hall::testing

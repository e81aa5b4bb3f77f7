/*
 * Tests how the program ends and starts. program_exit() runs the registered exit handlers newest
 * first and ends with code 0, unless a test hook is set. run_program() runs its start-up routine
 * and then the Qt loop, returning that loop's code. thread_start() runs a routine on another
 * thread.
 */
#include "platform/events/program_life.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/events/dispatch.h"
#include "platform/events/thread_start.h"
#include "qt_app.h"

namespace hall {
namespace {

TEST(ProgramExit, RunsTheExitHandlersLastFirstAndEndsWithCodeZero) {
  // The threadsafe style re-runs the test binary for the child, which suits a process that may
  // already hold Qt or worker threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        register_exit_handler([] { std::fputs("first\n", stderr); });
        register_exit_handler([] { std::fputs("second ", stderr); });
        deliver([] { program_exit(); });
        std::fputs("not reached", stderr);
      },
      testing::ExitedWithCode(0), "second first");
}

TEST(ProgramExit, WithATestHookEndsOnlyTheRunningHandler) {
  int hooked = 0;
  std::string log;
  // The hook stands in for ending the process. The exit handlers still run and only the running
  // handler stops, which is why "not reached" never gets logged.
  set_program_exit_hook([&] { ++hooked; });
  register_exit_handler([&] { log += "exit "; });
  deliver([&] {
    program_exit();
    log += "not reached";
  });
  // Clearing the hook lets later tests end the process for real.
  set_program_exit_hook({});
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(log, "exit ");
}

TEST(RunProgram, StartUpRunsFirstAndTheLoopEndsWithItsCode) {
  test_app();
  std::string log;
  bool exit_ran = false;
  register_exit_handler([&] { exit_ran = true; });
  int code = run_program([&] {
    log += "start ";
    // The single shot fires only once the loop runs, so "later" follows "start". The loop's exit
    // code 3 becomes run_program's result.
    QTimer::singleShot(0, [&] { deliver([&] { log += "later"; QCoreApplication::exit(3); }); });
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(log, "start later");
  EXPECT_TRUE(exit_ran);
}

TEST(ThreadStart, RunsTheRoutineOnAnotherThread) {
  std::atomic<bool> done{false};
  std::thread::id id;
  ASSERT_TRUE(thread_start([&] {
    id = std::this_thread::get_id();
    done = true;
    // An exception escaping the routine stays on that thread.
    throw 1;  // does not end the program
  }));
  // Polls for about a second at most: 500 naps of 2 ms each.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(done);
  EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace hall

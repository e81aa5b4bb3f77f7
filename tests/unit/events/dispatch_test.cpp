/*
 * Tests that deliver() runs handlers one at a time. A handler delivered while another runs waits
 * and then runs after it, in arrival order. ModalScope and process_events() let waiting and new
 * handlers run before the running handler resumes. A handler that throws is reported on stderr,
 * and the handlers after it still run.
 */
#include "platform/events/dispatch.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/events/program_life.h"
#include "qt_app.h"

namespace hall {
namespace {

TEST(Deliver, HandlersThatArriveDuringAHandlerRunAfterItInOrder) {
  std::string log;
  deliver([&] {
    log += "a(";
    // Both inner handlers are only queued here: "a()bc" shows they ran after ")" closed the outer
    // handler, in the order delivered.
    deliver([&] { log += "b"; });
    deliver([&] { log += "c"; });
    EXPECT_TRUE(handler_running());
    log += ")";
  });
  EXPECT_EQ(log, "a()bc");
  EXPECT_FALSE(handler_running());
}

TEST(Deliver, AThrowingHandlerDoesNotStopTheNext) {
  std::string log;
  deliver([&] {
    // An int is not a std::exception, yet the handler queued behind it still runs.
    deliver([&] { throw 1; });
    deliver([&] { log += "after"; });
  });
  EXPECT_EQ(log, "after");
}

// A failure is told, not swallowed: one line on stderr with its message; a
// test's program end is no failure.
TEST(Deliver, AThrowingHandlerIsWrittenToStderrWithItsMessage) {
  ::testing::internal::CaptureStderr();
  deliver([] { throw std::runtime_error("record file gone"); });
  deliver([] { throw 7; });
  deliver([] { throw ProgramExit{}; });
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Each thrown value gives at most one line: the std::runtime_error its message, and the int
  // "unknown exception". ProgramExit prints nothing, so the count of line feeds is exactly 2.
  EXPECT_NE(said.find(": 处理事件出错: record file gone\n"), std::string::npos) << said;
  EXPECT_NE(said.find(": 处理事件出错: unknown exception\n"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST(Deliver, AModalDialogLetsHandlersRunWhileItIsOpen) {
  std::string log;
  deliver([&] {
    deliver([&] { log += "queued "; });
    {
      // Opening the scope first runs "queued", which waited for the outer handler. While it is
      // open, handler_running() is false, so "during" runs at once.
      ModalScope box;  // what waited for the opener runs now...
      deliver([&] { log += "during "; });  // ...and new arrivals at once
      EXPECT_FALSE(handler_running());
    }
    // Once the scope closes, the opener counts as running again, so "after" waits until "closed"
    // is logged.
    EXPECT_TRUE(handler_running());
    deliver([&] { log += "after "; });
    log += "closed ";
  });
  EXPECT_EQ(log, "queued during closed after ");
}

TEST(Deliver, NestedModalDialogsRestoreTheirOpeners) {
  std::string log;
  deliver([&] {
    // Under the outer scope the second handler runs at once. Its own scope lets "x" run at once,
    // and after it returns the outer scope still lets "y" run at once.
    ModalScope outer;
    deliver([&] {
      ModalScope inner;
      deliver([&] { log += "x"; });
    });
    deliver([&] { log += "y"; });
  });
  EXPECT_EQ(log, "xy");
  EXPECT_FALSE(handler_running());
}

TEST(Deliver, FromAWorkerThreadRunsOnTheUiThread) {
  test_app();
  std::thread::id ran_on;
  QEventLoop loop;
  std::thread worker([&] {
    deliver([&] {
      ran_on = std::this_thread::get_id();
      loop.quit();
    });
  });
  // If the handler never reaches the UI thread, this 5 s single shot ends the loop, so the test
  // fails instead of hanging.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(ProcessEvents, RunsWhatWaitsForTheRunningHandler) {
  std::string log;
  deliver([&] {
    deliver([&] { log += "waiting "; });
    // "waiting " runs here, inside the running handler, before "back".
    process_events();
    log += "back";
  });
  EXPECT_EQ(log, "waiting back");
}

}  // namespace
}  // namespace hall

#pragma once
// Program life: the start window's start-up routine, the message loop,
// pauses and the end of the program.
#include <functional>

namespace hall {

// Runs at the end of the program (program_exit or the loop's end), the
// last registered first.
void register_exit_handler(std::function<void()> handler);

// Runs the start window's created handler as the first handler of the
// program: what arrives while it runs waits until it returns. The window
// code builds the window and passes its start-up routine here.
void open_start_window(std::function<void()> on_created);
// Runs the Qt event loop until the program ends; then the exit handlers.
// Returns the exit code. Needs the Qt application object to exist.
int run_message_loop();
// open_start_window + run_message_loop.
int run_program(std::function<void()> on_created);

// Handles what is pending once and returns: queued handlers run now, as do
// window events, ticks and arrivals that are due.
void process_events();
// Pauses the calling routine on the current clock. On the user-interface
// thread the windows keep painting and no other handler starts.
void wait_ms(int ms);

// Ends the program at once, after the exit handlers, with exit code 0, or
// with kExitFailed when it ends because it could not do its work (a fatal
// start-up error), so that whoever started it can tell.
constexpr int kExitFailed = 1;
[[noreturn]] void program_exit(int exit_code = 0);

// Tests: instead of ending the process, program_exit runs the exit
// handlers, calls `hook`, and throws ProgramExit, which ends the running
// handler (`deliver` swallows it). An empty hook restores the real exit.
struct ProgramExit {};
void set_program_exit_hook(std::function<void()> hook);

}  // namespace hall

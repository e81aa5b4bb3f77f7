#pragma once
// The entry of every client program (clientsetup's too): the program-level
// values, their release at exit, the main window as start window, the
// message loop, the end.
#include <functional>
#include <memory>

namespace hall::ui {
class Window;
}

namespace hall::client {

// A client program: what init_globals creates. It owns the main window,
// whose on_created runs the program's start-up.
class ClientApp {
 public:
  virtual ~ClientApp() = default;
  virtual std::shared_ptr<ui::Window> main_window() = 0;
  // free_globals_at_exit: releases what the program holds; saves nothing.
  virtual void free_globals_at_exit() {}
};

// client_entry: init_globals (`init_globals`), register_exit_handler with
// free_globals_at_exit, open_start_window with the main window (and its
// icon program_dir\icons\<program>.png), run_message_loop, program_exit.
// Closing the main window ends the program.
int client_entry(int argc, char** argv, const char* program,
                 const std::function<std::unique_ptr<ClientApp>()>& init_globals);

// The window's icon from program_dir\icons\<program>.png, when there is one.
void set_program_icon(ui::Window& w, const char* program);

}  // namespace hall::client

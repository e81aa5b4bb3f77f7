#pragma once
// hallserver's entry and the program-level objects' life.
#include <memory>

namespace hall {

class HallServer;

// Creates the program-level objects: the upload service and the shared
// variables (the scratch arrays of the Parts are locals of their handlers).
std::unique_ptr<HallServer> init_globals();
// The exit handler: frees the shared texts, releases the upload service
// and waits for record keys still being derived ahead (the process's end
// tears down the crypto library under them). It saves nothing: every
// setting was written when it changed.
void free_globals_at_exit(HallServer& s);

// The program: init_globals, the exit handler, ConsoleWindow as the start
// window (its created event runs start_server), the message loop. Returns
// the exit code, 0.
int program_entry(int argc, char** argv);

}  // namespace hall

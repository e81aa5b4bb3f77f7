#pragma once
namespace hall {

class HallServer;

// The created handler of ConsoleWindow: turns the designed window into a
// working server, step by step, or ends the program on a fatal error.
void start_server(HallServer& s);
// The destroyed handler: closes every open file and ends the program.
void end_on_destroy(HallServer& s);

}  // namespace hall

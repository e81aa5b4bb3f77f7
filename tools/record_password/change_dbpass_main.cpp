// change_dbpass <program folder>
// Sets a new record-file password: reads it from standard input (asked twice
// on a terminal, without echo; never on the command line, where other users
// could see it), re-encrypts every record file and stores it in config.ini.
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "tools/record_password/record_password.h"

namespace {

std::string ask(const char* prompt, bool terminal) {
  termios saved{};
  if (terminal) {
    std::cerr << prompt << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: change_dbpass <program folder>   (the new password is read from standard input)\n";
    return 2;
  }
  const bool terminal = isatty(STDIN_FILENO);
  std::string password = ask("new record-file password: ", terminal);
  if (terminal && ask("again: ", terminal) != password) {
    std::cerr << "change_dbpass: the two entries differ; nothing changed\n";
    return 1;
  }
  hall::PasswordChange change = hall::change_record_password(argv[1], hall::Text::from_gbk(password));
  for (const auto& p : change.problems) std::cerr << "change_dbpass: " << p << "\n";
  if (!change.ok()) {
    std::cerr << "change_dbpass: nothing changed\n";
    return 1;
  }
  std::cerr << "change_dbpass: every record file now opens with the new password\n";
  return 0;
}

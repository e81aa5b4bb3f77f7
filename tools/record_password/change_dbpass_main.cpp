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
    std::cerr << "用法: change_dbpass <程序目录>   (新密码从标准输入读取)\n";
    return 2;
  }
  const bool terminal = isatty(STDIN_FILENO);
  std::string password = ask("新的记录文件密码: ", terminal);
  // A faulty entry is told at once, before it is asked again.
  if (std::string fault = hall::record_password_fault(hall::Text::from_gbk(password)); !fault.empty()) {
    std::cerr << "change_dbpass: " << fault << "; 什么也没有改变\n";
    return 1;
  }
  if (terminal && ask("再输入一次: ", terminal) != password) {
    std::cerr << "change_dbpass: 两次输入的密码不一致; 什么也没有改变\n";
    return 1;
  }
  hall::PasswordChange change = hall::change_record_password(argv[1], hall::Text::from_gbk(password));
  for (const auto& p : change.problems) std::cerr << "change_dbpass: " << p << "\n";
  if (change.interfered) {
    // Not a mishap to retry: another login acted in edb/ during the run.
    std::cerr << "change_dbpass: 运行时有人在 edb/ 里换掉了本程序要用的文件 (见上), 已停下; "
                 "这不是偶然的错误, 请告诉管理员, 不要再试\n";
    return 1;
  }
  if (!change.ok()) {
    std::cerr << "change_dbpass: 什么也没有改变\n";
    return 1;
  }
  std::cerr << "change_dbpass: 密码已改好, 每个记录文件都用新密码打开\n";
  return 0;
}

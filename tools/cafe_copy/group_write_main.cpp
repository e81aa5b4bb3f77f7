// give_group_write <café folder>
// Run as the café's system user: gives the staff group write on what this
// user made there and takes off any set-ID bit of its files; see
// group_write.h. Exit status: 0 done; 1 something could not be changed
// (named on standard error).
#include <fcntl.h>

#include <iostream>
#include <string>

#include "tools/cafe_copy/group_write.h"
#include "tools/cafe_copy/safe_open.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: give_group_write <café folder>\n";
    return 2;
  }
  int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (folder < 0) {
    std::cerr << "give_group_write: cannot open " << hall::printable(argv[1]) << "\n";
    return 1;
  }
  const std::vector<std::string> problems = hall::give_group_write(folder);
  for (const std::string& p : problems) std::cerr << "give_group_write: " << hall::printable(std::string(argv[1]) + "/" + p) << "\n";
  return problems.empty() ? 0 : 1;
}

// add_demo_content <source root> <program folder>
// Adds the demo songs, pictures and products to an assembled program folder;
// running it again adds nothing twice.
#include <iostream>

#include "tools/demo_content/demo_content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: add_demo_content <source root> <program folder>\n";
    return 2;
  }
  hall::DemoContentReport report = hall::add_demo_content(argv[1], argv[2]);
  for (const auto& w : report.warnings) std::cerr << "add_demo_content: warning: " << w << "\n";
  for (const auto& e : report.errors) std::cerr << "add_demo_content: " << e << "\n";
  std::cout << "add_demo_content: " << report.songs_added << " songs, " << report.pictures_added
            << " pictures, " << report.products_added << " products added\n";
  return report.ok() ? 0 : 1;
}

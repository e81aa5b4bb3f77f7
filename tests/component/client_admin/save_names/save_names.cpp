// The numbering window's save as a program of its own, for a test that
// kills it half-way: save_names <program folder> <count> writes the names
// PC1 .. PC<count> to the folder's sg.edb, as 保存 writes them.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "server/core/client_numbering_window.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  hall::set_program_dir(hall::Text::from_utf8(argv[1]));
  std::vector<hall::Text> names;
  for (int i = 1, n = std::stoi(argv[2]); i <= n; ++i) names.push_back(hall::Text::from_utf8("PC" + std::to_string(i)));
  return hall::store_client_names(names) ? 0 : 1;
}

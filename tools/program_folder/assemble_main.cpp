// assemble_program_folder <source root> <build dir> <dest>
// Makes <dest> a complete program folder, or refreshes the programs and the
// shipped assets of an existing one without touching its data.
// assemble_program_folder --cafe <source root> <dest>
// Makes only the café's own files in <dest> (what a package never ships).
#include <iostream>
#include <string>

#include "tools/program_folder/program_folder.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: assemble_program_folder <source root> <build dir> <dest>\n"
                 "       assemble_program_folder --cafe <source root> <dest>\n";
    return 2;
  }
  hall::AssemblyReport report = std::string(argv[1]) == "--cafe"
                                    ? hall::assemble_cafe_files(argv[2], argv[3])
                                    : hall::assemble_program_folder(argv[1], argv[2], argv[3]);
  for (const auto& w : report.warnings)
    std::cerr << "assemble_program_folder: warning: " << w << "\n";
  for (const auto& e : report.errors) std::cerr << "assemble_program_folder: " << e << "\n";
  return report.ok() ? 0 : 1;
}

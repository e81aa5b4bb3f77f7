/*
 * Wraps the assembly tool: the source tree supplies templates and assets, and the build tree
 * supplies programs only on request (an empty path otherwise). Each reported error becomes a
 * non-fatal test failure.
 */
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include "tools/program_folder/program_folder.h"
#include "tools/program_folder/template_setting.h"

namespace hall::testing {

std::filesystem::path source_root() { return HALL_SOURCE_DIR; }
std::filesystem::path build_root() { return HALL_BINARY_DIR; }

void make_program_folder(const std::filesystem::path& dest, bool with_programs) {
  AssemblyReport report =
      assemble_program_folder(source_root(), with_programs ? build_root() : "", dest);
  for (const auto& e : report.errors) ADD_FAILURE() << "program folder: " << e;
}

Text shipped_db_password() {
  // A missing file or key yields empty text.
  return Text::from_gbk(
      read_ini_value(source_root() / "assets" / "config.ini", "config", "dbpass").value_or(""));
}

}  // namespace hall::testing

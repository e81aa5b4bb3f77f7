#pragma once
// A complete program folder for a test, assembled as the build assembles
// build/hall/: settings files from the templates, empty record files with
// the shipped password, data files, folders and the shipped assets.
#include <filesystem>

#include "platform/text/text.h"

namespace hall::testing {

// Assembles `dest`; with `with_programs` the built programs are copied in
// too (those that exist in the build tree). Fails the test on an error.
void make_program_folder(const std::filesystem::path& dest, bool with_programs = false);

// The database password the shipped config.ini holds.
Text shipped_db_password();

// The source tree and build tree of this build.
std::filesystem::path source_root();
std::filesystem::path build_root();

}  // namespace hall::testing

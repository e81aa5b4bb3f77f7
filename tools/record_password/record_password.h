#pragma once
// Changes the record-file password of a program folder: every record file
// in edb/ is re-encrypted with the new password and [config] dbpass of
// config.ini is set to it, or, when anything is in the way, nothing changes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace hall {

struct PasswordChange {
  std::vector<std::string> problems;  // why nothing was changed
  bool ok() const { return problems.empty(); }
};

// A password the settings file keeps exactly: printable ASCII, no spaces.
bool acceptable_record_password(const Text& password);

PasswordChange change_record_password(const std::filesystem::path& folder, const Text& new_password);

}  // namespace hall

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
  std::vector<std::string> problems;  // why nothing was changed (UTF-8)
  bool ok() const { return problems.empty(); }
};

// The shortest password taken: as long as the one every installation ships.
constexpr size_t kShortestRecordPassword = 6;
// What is wrong with a new password, in words for the person who typed it
// (UTF-8); empty when it will do. It must be kept exactly by the settings
// file (printable ASCII, no spaces) and be no shorter than the shipped one.
std::string record_password_fault(const Text& password);

PasswordChange change_record_password(const std::filesystem::path& folder, const Text& new_password);

}  // namespace hall

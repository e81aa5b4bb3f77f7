#pragma once
// Changes the record-file password of a program folder: every record file
// in edb/ is re-encrypted with the new password and [config] dbpass of
// config.ini is set to it, or, when anything is in the way, nothing changes.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace hall {

struct PasswordChange {
  std::vector<std::string> problems;  // why nothing was changed (UTF-8)
  // Someone changed edb/ under the run (a name it made or read was
  // swapped): the problems say what was seen, and a retry is no cure.
  bool interfered = false;
  bool ok() const { return problems.empty(); }
};

// The shortest password taken: as long as the one every installation ships.
constexpr size_t kShortestRecordPassword = 6;
// What is wrong with a new password, in words for the person who typed it
// (UTF-8); empty when it will do. It must be kept exactly by the settings
// file (printable ASCII, no spaces) and be no shorter than the shipped one.
std::string record_password_fault(const Text& password);

// Called between the steps of a change, with the step's name: "work folder
// named" (made in edb/, not yet opened), "copy written"
// (after each re-keyed copy is written, before it gets its group and mode),
// "copies ready" (before the first file is replaced) and "files switched"
// (before config.ini is written). Tests act there as another login of the
// group would.
using PasswordChangeStep = std::function<void(std::string_view step)>;

PasswordChange change_record_password(const std::filesystem::path& folder, const Text& new_password,
                                      const PasswordChangeStep& between_steps = {});

}  // namespace hall

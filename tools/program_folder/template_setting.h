#pragma once
// Reads one key of an INI file the simple way a build tool needs: section
// and key names in any ASCII case, surrounding blanks and a trailing CR
// dropped. The program itself reads settings through the platform layer.
#include <filesystem>
#include <optional>
#include <string>

namespace hall {

std::optional<std::string> read_ini_value(const std::filesystem::path& file,
                                          const std::string& section, const std::string& key);

}  // namespace hall

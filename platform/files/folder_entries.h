#pragma once
// Internal to platform/files: a folder's entries read once, answering which
// entry a name finds there as native_path's lookup would (the entry spelled
// so, its GBK spelling, or the one entry equal in any ASCII case), without
// reading the folder again for each name.
#include <map>
#include <set>
#include <string>

namespace hall {

class FolderEntries {
 public:
  explicit FolderEntries(const std::string& native_folder);
  // The entry the UTF-8 `name` finds; empty when none.
  std::string find(const std::string& name) const;
  // An entry made since the folder was read.
  void add(const std::string& entry);

 private:
  std::set<std::string> names_;
  std::map<std::string, std::set<std::string>> by_case_;  // case-free key -> entries
};

}  // namespace hall

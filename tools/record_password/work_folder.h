#pragma once
// A folder of the run's own inside edb/, where the re-keyed copies are
// written and the originals keep a second name until the change is done.
// It is made 0700, so no other login can enter it or put a name in it; but
// edb/ is the group's to write (and has no sticky bit), so another login
// can rename the folder and put one of its own under its name. Everything
// in it is therefore reached through its descriptor, never by its name in
// edb/, and in_place() tells whether that name still holds it.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "tools/record_password/descriptors.h"

namespace hall {

class WorkFolder {
 public:
  // Makes the folder in the open folder `edb`. See made() and swapped().
  // `named` is called between making it and opening it (tests act there).
  explicit WorkFolder(int edb, const std::function<void()>& named = {});
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool made() const { return fd_.valid(); }
  // Not made because the name was taken over between making and opening it.
  bool swapped() const { return swapped_; }
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  // True while edb/<name> is still this folder.
  bool in_place() const;
  // A name of `entry` inside that reaches it through the descriptor,
  // wherever the folder has been moved to: for SQLCipher, which opens by
  // name (and makes its journal beside the file).
  std::string reach(const std::string& entry) const;

  // Removes every entry inside, then the folder itself, under whatever
  // name it now has in edb/. Returns what could not be removed (UTF-8),
  // empty when nothing is left. The destructor removes it too, quietly,
  // unless keep() was called.
  std::string remove();
  // Leaves the folder and its content (originals that could not be put
  // back are there).
  void keep() { kept_ = true; }
  // The name this folder now has in edb/, found by its inode (empty when
  // it is no longer in edb/).
  std::string current_name() const;

 private:
  void remove_entries() const;

  int edb_;
  std::string name_;
  Fd fd_;
  bool swapped_ = false;
  bool kept_ = false;
  bool removed_ = false;
};

}  // namespace hall

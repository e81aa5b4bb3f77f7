#pragma once
// Where a name of the program folder leads. The packages' program folder
// links edb and config.ini into the café's folder, so those links must be
// followed; but a link is only as safe as whoever can change it or any
// folder on its way. So a link is followed only where the folder holding it
// is root's or this login's and no one else may write it, and only through
// folders that are root's or this login's, looked at one by one without
// letting the system follow any link on its own; each link met on the way
// obeys the same rule. The folder named on the command line is the
// person's own choice and is opened as named.
#include <filesystem>
#include <string>

#include "tools/record_password/descriptors.h"

namespace hall {

struct Place {
  Fd folder;                          // the folder holding the entry, open
  std::filesystem::path folder_path;  // its path, for messages
  std::string name;                   // the entry's name in it
  std::string refused;                // why a link was not followed (UTF-8, naming it)
};

// `path` is <named folder>/<entry>. `folder` is not valid when the way was
// refused (`refused` says why) or could not be followed.
Place find_place(const std::filesystem::path& path);

}  // namespace hall

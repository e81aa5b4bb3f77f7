#pragma once
// Demo content that scripts/run adds to a program folder so that a fresh
// build has something to play and sell: the demo songs (歌曲/), the product
// pictures (pic/) and the demo products (edb/sp.edb).
//
// Safe to run again and on a café's own folder: a file already there (any
// ASCII case) is kept as it is, and products are loaded only into an empty
// sp.edb, so nothing is duplicated and a real catalogue is never touched.
#include <filesystem>
#include <string>
#include <vector>

namespace hall {

struct DemoContentReport {
  std::vector<std::string> errors;    // something could not be added
  std::vector<std::string> warnings;  // skipped on purpose, worth a look
  int songs_added = 0;
  int pictures_added = 0;
  int products_added = 0;
  bool ok() const { return errors.empty(); }
};

// `source_root` holds assets/demo/; `folder` is an assembled program folder
// (its config.ini gives the database password).
DemoContentReport add_demo_content(const std::filesystem::path& source_root,
                                   const std::filesystem::path& folder);

}  // namespace hall

#pragma once
// Who opens the marked files and folders while a watch runs. Each open
// waits until the watch has looked at its opener (a fanotify permission
// event), so the opener's ids, session and descriptors are read while it
// still runs, and a test can act at that very point. Needs root.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hall::testing {

struct Opener {
  std::string path;       // what was opened
  int uid = -1;           // real uid of the opener
  int session = -1;       // its session id
  bool no_new_privs = false;
  std::string fd0, fd1;   // what its standard input and output are
};

class OpenWatch {
 public:
  // `on_open` runs for each open, before the opener goes on.
  explicit OpenWatch(std::function<void(const Opener&)> on_open = {});
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool ok() const { return fan_ >= 0 && stop_ >= 0; }
  // A file, or a folder (opening the folder itself is seen).
  bool mark(const std::filesystem::path& p);
  // Ends the watch and its marks; what was seen stays.
  void stop();
  std::vector<Opener> openers();

 private:
  void loop();

  int fan_ = -1;
  int stop_ = -1;
  std::function<void(const Opener&)> on_open_;
  std::mutex mutex_;
  std::vector<Opener> seen_;
  std::thread thread_;
};

}  // namespace hall::testing

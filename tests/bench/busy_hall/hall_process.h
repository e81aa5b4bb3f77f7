#pragma once
// The real hallserver as a process of its own, started afresh for each
// scenario in the benchmark's program folder.
#include <sys/types.h>

#include <filesystem>

namespace busy {

// Products in the bench catalogue; product_name(0 .. kProducts - 1) exist.
constexpr int kProducts = 300;

// The assembled program folder copied to `dest`, with the bench catalogue
// (20,000 songs, kProducts products with 50 KB pictures) and the demo songs,
// which are real MP3s and play when requested.
bool make_bench_folder(const std::filesystem::path& assembled, const std::filesystem::path& dest);

// The three demo songs, as a song request names them (UTF-8, no ".mp3").
const char* demo_song(int i);

class Hall {
 public:
  explicit Hall(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~Hall() { stop(); }
  // Starts it and waits until the service port answers a play list, then
  // lets the start-up settle; false (and stopped) when it does not answer
  // within `timeout_s`.
  bool start(double timeout_s = 60);
  long rss_kb() const;  // VmRSS; -1 when gone
  bool alive() const;
  pid_t pid() const { return pid_; }
  // Its stderr, beside the program folder.
  std::filesystem::path log_path() const { return folder_.parent_path() / "hallserver.log"; }
  void stop();

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
};

}  // namespace busy

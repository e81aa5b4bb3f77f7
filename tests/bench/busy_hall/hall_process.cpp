/*
 * Runs hallserver as a child process in a prepared program folder and watches it from outside.
 * make_bench_folder builds that folder and adds the three demo songs. Hall::start forks and execs
 * the server, then polls the service port until a play-list request is answered. rss_kb and alive
 * read its /proc status and wait state. start calls stop first, so a Hall has at most one server
 * at a time.
 */
#include "tests/bench/busy_hall/hall_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/bench/busy_hall/wire.h"
#include "tests/bench/hall/hall_folder.h"

namespace fs = std::filesystem;

namespace busy {
namespace {

const char* const kDemoSongs[] = {"两只老虎", "小星星", "欢乐颂"};

}  // namespace

// The index wraps onto the three songs, so any non-negative i works; 7 gives 小星星.
const char* demo_song(int i) { return kDemoSongs[i % 3]; }

bool make_bench_folder(const fs::path& assembled, const fs::path& dest) {
  if (!bench::make_hall_folder(assembled, dest, bench::Catalogue{20000, kProducts, 50})) return false;
  std::error_code ec;
  for (const char* song : kDemoSongs) {
    std::string name = std::string(song) + ".mp3";
    fs::copy_file(fs::path(BENCH_SOURCE_DIR) / "assets/demo/歌曲" / name, dest / "歌曲" / name,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "cannot copy the demo song %s: %s\n", name.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

bool Hall::start(double timeout_s) {
  stop();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Its message-box lines go to a log beside the folder, not between the figures.
    int log = ::open(log_path().c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Only fd 2 reaches the server; O_CLOEXEC closes the log's own descriptor at exec.
    if (log >= 0) ::dup2(log, 2);
    std::string exe = (folder_ / "hallserver").string();
    // _exit rather than exit, so the child does not flush stdio buffers copied from the parent.
    if (::chdir(folder_.c_str()) != 0) _exit(127);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  double deadline = now_s() + timeout_s;
  // Stops early if the child has died, instead of waiting out the whole timeout.
  while (now_s() < deadline && alive()) {
    Conn c;
    std::string reply;
    if (c.open(1, kServicePort, 1) && c.send(gbk("播放列表")) &&
        c.read_tagged(gbk("播放列表"), reply, deadline - now_s()) == Conn::Got::message) {
      // The song catalogue is still being built for a moment after the
      // port opens (docs/performance.md): let it finish.
      std::this_thread::sleep_for(std::chrono::seconds(3));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fprintf(stderr, "hallserver did not answer within %g s\n", timeout_s);
  stop();
  return false;
}

long Hall::rss_kb() const {
  if (pid_ <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

bool Hall::alive() const {
  if (pid_ <= 0) return false;
  int status;
  // 0 while running; once it exits, this reaps it and later calls fail, so the result stays false.
  return ::waitpid(pid_, &status, WNOHANG) == 0;
}

void Hall::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // With no pid, stop, alive and rss_kb do nothing until the next start.
  pid_ = -1;
}

}  // namespace busy

// Peers that keep replies waiting, and a full descriptor table: what they
// cost hallserver (its RSS and CPU, read from /proc) and how long another
// PC waits meanwhile.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bench/busy_hall/scenarios.h"

namespace busy {
namespace {

// Samples hallserver's RSS until stopped; the largest seen.
class RssPeak {
 public:
  // The peak starts at the current RSS; the thread samples every 50 ms until done_ is set.
  explicit RssPeak(const Hall& hall) : hall_(hall), peak_(hall.rss_kb()) {
    sampler_ = std::thread([this] {
      while (!done_) {
        peak_ = std::max(peak_.load(), hall_.rss_kb());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  // Safe to call twice: after the first join the thread is no longer joinable, so the destructor's
  // call only returns the peak.
  long stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
    return peak_;
  }
  ~RssPeak() { stop(); }

 private:
  // Held by reference, so the Hall must outlive the sampler.
  const Hall& hall_;
  std::atomic<long> peak_;
  std::atomic<bool> done_{false};
  std::thread sampler_;
};

// Integer division truncates: 1536 KiB prints as "1 MiB".
std::string mib(long kb) { return std::to_string(kb / 1024) + " MiB"; }

// Another PC asks "隐藏歌曲" every 50 ms until `done`; its answer times.
struct OtherPc {
  std::vector<double> waits;
  // -1 means the first connection failed and nothing was asked.
  int unanswered = 0;
  // Each failed round counts one unanswered and reconnects as PC 200; the loop gives up early only
  // when that reconnect fails.
  void run(const std::atomic<bool>& done) {
    Conn c;
    if (!c.open(200, kServicePort)) {
      unanswered = -1;
      return;
    }
    while (!done) {
      const double t = now_s();
      std::string reply;
      if (!c.send(gbk("隐藏歌曲"), 5) || c.read_tagged(gbk("隐藏"), reply, 5) != Conn::Got::message) {
        ++unanswered;
        c.close();
        if (!c.open(200, kServicePort)) return;
        continue;
      }
      waits.push_back(now_s() - t);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string text() {
    if (waits.empty()) return "no answer (" + std::to_string(unanswered) + " unanswered)";
    std::sort(waits.begin(), waits.end());
    char buf[160];
    // With 300 answers, p50 is index 150 and p99 index 297.
    std::snprintf(buf, sizeof buf, "%zu answered: p50 %.1f ms, p99 %.1f ms, worst %.1f ms; %d unanswered within 5 s",
                  waits.size(), waits[waits.size() / 2] * 1000, waits[waits.size() * 99 / 100] * 1000,
                  waits.back() * 1000, unanswered);
    return buf;
  }
};

// `addresses` PCs with 16 service connections each, every connection
// asking 40 song lists and reading nothing.
void never_reading(Hall& hall, const char* S, int addresses) {
  std::atomic<bool> done{false};
  OtherPc other;
  // The asker runs before the sleepers connect, so its waits cover the whole burst.
  std::thread asker([&] { other.run(done); });
  RssPeak peak(hall);
  const long before = hall.rss_kb();
  std::vector<Conn> sleepers(size_t(addresses) * 16);
  int opened = 0;
  for (size_t i = 0; i < sleepers.size(); ++i) {
    // 16 connections per address starting at PC 10; four addresses are PCs 10 to 13.
    if (!sleepers[i].open(int(10 + i / 16), kServicePort)) continue;
    // A 4 KiB receive buffer fills after a few replies, leaving the rest queued on the server's
    // side.
    int small = 4096;
    ::setsockopt(sleepers[i].fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string asks;
    for (int k = 0; k < 40; ++k) asks += frame(gbk("歌曲列表"));
    // Counts connections whose 40 framed requests all left within 2 s.
    opened += sleepers[i].send_raw(asks, 2);
  }
  std::this_thread::sleep_for(std::chrono::seconds(15));
  int closed = 0;
  // pump drains what has arrived and fails once the server has closed.
  for (Conn& c : sleepers) closed += c.is_open() && !c.pump();
  done = true;
  asker.join();
  const long top = peak.stop();
  figure(S, std::to_string(addresses) + " PCs x 16 connections asking 40 song lists each, reading none",
         std::to_string(opened) + " connections asked");
  figure(S, "hallserver RSS before / peak / 15 s on", mib(before) + " / " + mib(top) + " / " + mib(hall.rss_kb()));
  figure(S, "of them closed by the server", std::to_string(closed));
  figure(S, "another PC's 隐藏歌曲 meanwhile", other.text());
}

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name may hold spaces or parentheses, so parsing starts after the last ')'; + 2
  // skips ") ".
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Counting from 3 for the state field, fields 14 and 15 are utime and stime in clock ticks.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// One PC reads steadily (about 6 MB/s) but keeps `unread_mb` of song lists
// asked for and not yet read, for 20 s.
void slow_reader(Hall& hall, const char* S, size_t unread_mb) {
  std::atomic<bool> done{false};
  OtherPc other;
  std::thread asker([&] { other.run(done); });
  RssPeak peak(hall);
  const long before = hall.rss_kb();
  Conn c;
  size_t list = 0, asked = 0, read = 0;
  // The slow reader is PC 2.
  bool dropped = !c.open(2, kServicePort);
  std::string m;
  if (!dropped && c.send(gbk("歌曲列表")) && c.read_tagged(gbk("歌曲列表"), m, 10) == Conn::Got::message)
    list = m.size() + 4;
  asked = read = list;
  const double end = now_s() + 20;
  while (!dropped && list > 0 && now_s() < end) {
    // Requests are added until asked - read reaches unread_mb MiB; with 8 MB and a 100,000-byte
    // list, about 84 are outstanding.
    while (asked - read < (unread_mb << 20) && !dropped) {
      dropped = !c.send(gbk("歌曲列表"), 2);
      asked += list;
    }
    char chunk[64 * 1024];
    // At most 64 KiB every 10 ms is about 6.5 MB/s, the "~6 MB/s" of the label.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The raw nonblocking recv bypasses Conn's frame buffer; only byte counts matter, and
    // would-block leaves everything unchanged.
    const ssize_t n = ::recv(c.fd(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0) dropped = true;
    if (n > 0) read += size_t(n);
  }
  done = true;
  asker.join();
  const long top = peak.stop();
  figure(S, "song list", std::to_string(list) + " bytes framed");
  figure(S, "one PC reading ~6 MB/s, " + std::to_string(unread_mb) + " MB of song lists asked for and unread",
         std::to_string(read >> 20) + " MiB read" + (dropped ? ", then dropped by the server" : ", never dropped"));
  figure(S, "hallserver RSS before / peak", mib(before) + " / " + mib(top));
  figure(S, "another PC's 隐藏歌曲 meanwhile", other.text());
}

}  // namespace

void slow_readers_scenario(Hall& hall) {
  const char* S = "slowread";
  slow_reader(hall, S, 8);
  slow_reader(hall, S, 24);
  never_reading(hall, S, 1);
  never_reading(hall, S, 4);
}

void descriptor_limit_scenario(Hall& hall) {
  const char* S = "fdlimit";
  // The upload port has taken a caller before, as in any café by then: its
  // listener has seen its queue run empty.
  {
    Conn earlier;
    // The 200 ms pause lets the server take this connection before the scope ends.
    earlier.open(2, kUploadPort, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Soft and hard open-file limits of hallserver are set to 256 from outside.
  rlimit tight{256, 256};
  if (::prlimit(hall.pid(), RLIMIT_NOFILE, &tight, nullptr) != 0) {
    figure(S, "setup", "failed: prlimit on hallserver");
    return;
  }
  std::vector<Conn> conns(300);
  int opened = 0;
  // Ten connections per PC from PC 2 on, each with a 1 s connect timeout.
  for (size_t i = 0; i < conns.size(); ++i) opened += conns[i].open(int(2 + i / 10), kTitlePort, 1);
  // Uploads arriving with the table full wait in the kernel's queue too.
  std::vector<Conn> uploads(20);
  int uploads_opened = 0;
  for (size_t i = 0; i < uploads.size(); ++i) uploads_opened += uploads[i].open(int(40 + i), kUploadPort, 1);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long ticks = cpu_ticks(hall.pid());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  // Ticks over 5 s divided by ticks per second and by 5: 250 ticks at 100 Hz gives 0.5, printed as
  // "50 % of a core".
  const double busy = double(cpu_ticks(hall.pid()) - ticks) / double(::sysconf(_SC_CLK_TCK)) / 5;
  // The connections it has are answered; a new one waits in the queue.
  int answered = 0, asked = 0;
  for (Conn& c : conns) {
    // Skips connections already closed; at most 50 open ones are asked.
    if (!c.is_open() || !c.pump()) continue;
    ++asked;
    std::string reply;
    answered += c.send(gbk("发个标题"), 1) && c.read_tagged(gbk("标题来了"), reply, 2) == Conn::Got::message;
    if (asked == 50) break;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d of 300 connected (the kernel queues them)", opened);
  figure(S, "open-file limit 256, 300 title connections", buf);
  std::snprintf(buf, sizeof buf, "%d of 20 connected", uploads_opened);
  figure(S, "then 20 upload connections", buf);
  std::snprintf(buf, sizeof buf, "%.0f %% of a core", busy * 100);
  figure(S, "hallserver CPU over 5 idle seconds", buf);
  figure(S, "title requests on 50 open connections answered", std::to_string(answered) + " of " + std::to_string(asked));
}

}  // namespace busy

// Peers that flood a port or never read, and what another PC waits
// meanwhile: its play list, title and picture asked in turn, quiet and
// during each attack; hallserver's RSS and the host's TCP memory.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bench/busy_hall/flood.h"
#include "tests/bench/busy_hall/scenarios.h"
#include "tests/bench/hall/hall_folder.h"

namespace busy {
namespace {

std::string mib(long kb) { return std::to_string(kb / 1024) + " MiB"; }

// The host's TCP memory in pages (/proc/net/sockstat "TCP: ... mem N"); it
// counts every TCP socket of the machine, whatever its namespace.
long tcp_mem_pages() {
  std::ifstream in("/proc/net/sockstat");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("TCP:", 0) != 0) continue;
    const size_t at = line.find(" mem ");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + 5);
  }
  return -1;
}

// Samples hallserver's RSS and the host's TCP memory until stopped.
class Peaks {
 public:
  explicit Peaks(const Hall& hall) : hall_(hall), rss_(hall.rss_kb()), tcp_(tcp_mem_pages()) {
    sampler_ = std::thread([this] {
      while (!done_) {
        rss_ = std::max(rss_.load(), hall_.rss_kb());
        tcp_ = std::max(tcp_.load(), tcp_mem_pages());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  void stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
  }
  ~Peaks() { stop(); }
  long rss_kb() const { return rss_; }
  long tcp_pages() const { return tcp_; }

 private:
  const Hall& hall_;
  std::atomic<long> rss_, tcp_;
  std::atomic<bool> done_{false};
  std::thread sampler_;
};

// Another PC (pc 2) asks its play list, its title and a picture in turn,
// each once the one before is answered (10 s at most), every 20 ms.
struct Bystander {
  static constexpr int kKinds = 3;
  std::vector<double> waits[kKinds];
  int unanswered[kKinds] = {};
  // Waits over a second: when they began (seconds into the run) and how long.
  std::vector<std::pair<double, double>> slow[kKinds];

  void run(const std::atomic<bool>& done) {
    ClientWindows w;
    if (!w.open(2)) {
      unanswered[0] = -1;
      return;
    }
    const std::string picture = gbk("图片") + bench::product_name(7);
    const double start = now_s();
    for (int turn = 0; !done; ++turn) {
      const int kind = turn % kKinds;
      Ask a = kind == 0   ? Ask("play list", &w.service, gbk("播放列表"), gbk("播放列表"))
              : kind == 1 ? Ask("title", &w.title, gbk("发个标题"), gbk("标题来了"))
                          : Ask("picture", &w.shop, picture, gbk("图片"), true);
      a.sent_at = now_s();
      if (a.conn->send(a.request, 10)) await(a, 10);
      if (!a.latency || *a.latency > 1) slow[kind].emplace_back(a.sent_at - start, a.latency.value_or(10));
      if (a.latency) {
        waits[kind].push_back(*a.latency);
      } else {
        ++unanswered[kind];
        Conn& c = *a.conn;  // opened again: what came late is not taken for the next answer
        c.close();
        c.open(2, kind == 0 ? kServicePort : kind == 1 ? kTitlePort : kShopPort);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void print(const char* S, const std::string& during) {
    const char* names[kKinds] = {"play list", "title", "picture"};
    for (int k = 0; k < kKinds; ++k) {
      std::vector<double>& w = waits[k];
      std::sort(w.begin(), w.end());
      char buf[200];
      if (w.empty()) {
        std::snprintf(buf, sizeof buf, "no answer, %d unanswered", unanswered[k]);
      } else {
        std::snprintf(buf, sizeof buf, "p50 %.1f ms, p99 %.1f ms, worst %.1f ms (%zu answered, %d not within 10 s)",
                      w[w.size() / 2] * 1000, w[w.size() * 99 / 100] * 1000, w.back() * 1000, w.size(),
                      unanswered[k]);
      }
      figure(S, during + ": another PC's " + names[k], buf);
      std::string when;
      for (auto [at, wait] : slow[k]) {
        std::snprintf(buf, sizeof buf, "%s%.0f ms at %.1f s", when.empty() ? "" : ", ", wait * 1000, at);
        when += buf;
      }
      if (!when.empty()) figure(S, during + ": another PC's " + names[k] + " over 1 s", when);
    }
  }
};

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  return ticks;
}

double cpu_seconds(pid_t pid) { return double(cpu_ticks(pid)) / double(::sysconf(_SC_CLK_TCK)); }

struct Attack {
  const char* what;
  int pcs;
  int port;
  const char* request;
  bool close_after = false;  // the attackers close (with unread replies: a reset) halfway
};

void run_attack(Hall& hall, const char* S, const Attack& a, double seconds) {
  std::atomic<bool> done{false};
  Bystander other;
  Peaks peaks(hall);
  const long rss_before = hall.rss_kb();
  const long tcp_before = tcp_mem_pages();
  std::thread asker([&] { other.run(done); });
  std::string request = gbk(a.request);
  if (std::string(a.request) == "图片") request += bench::product_name(3);
  Flood flood(10, a.pcs, 16, a.port, request);
  const double end = now_s() + seconds;
  double closed_at = 0, cpu_at_close = 0;
  while (now_s() < end) {
    if (a.close_after && closed_at == 0 && now_s() > end - seconds / 2) {
      for (Conn& c : flood.conns) c.close();
      closed_at = now_s();
      cpu_at_close = cpu_seconds(hall.pid());
    }
    if (closed_at == 0) flood.top_up();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const size_t open_at_end = closed_at == 0 ? flood.still_open() : 0;
  done = true;
  asker.join();
  peaks.stop();
  figure(S, a.what, std::to_string(flood.opened) + " connections, " + std::to_string(open_at_end) +
                        " still open at the end");
  other.print(S, a.what);
  figure(S, std::string(a.what) + ": hallserver RSS before / peak / after",
         mib(rss_before) + " / " + mib(peaks.rss_kb()) + " / " + mib(hall.rss_kb()));
  figure(S, std::string(a.what) + ": host TCP memory growth, peak",
         std::to_string(peaks.tcp_pages() - tcp_before) + " pages (" +
             std::to_string((peaks.tcp_pages() - tcp_before) * 4 / 1024) + " MiB)");
  if (closed_at > 0) {
    char buf[96];
    const double after = now_s() - closed_at;
    std::snprintf(buf, sizeof buf, "%.0f %% of a core over the %.0f s after", (cpu_seconds(hall.pid()) - cpu_at_close) / after * 100,
                  after);
    figure(S, std::string(a.what) + ": hallserver CPU once they closed", buf);
  }
}

}  // namespace

void attacks_scenario(Hall& hall, double seconds) {
  const char* S = "attacks";
  {
    std::atomic<bool> done{false};
    Bystander quiet;
    std::thread asker([&] { quiet.run(done); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
    done = true;
    asker.join();
    quiet.print(S, "quiet");
  }
  const Attack attacks[] = {
      {"1 PC x 16 flooding titles on 7988", 1, kTitlePort, "发个标题"},
      {"1 PC x 16 flooding play lists on 8899", 1, kServicePort, "播放列表"},
      {"39 PCs x 16 song lists on 8899", 39, kServicePort, "歌曲列表"},
      {"39 PCs x 16 pictures on 7987", 39, kShopPort, "图片"},
      {"39 PCs x 16 titles on 7988", 39, kTitlePort, "发个标题"},
      {"39 PCs x 16 filling 7988, then closing", 39, kTitlePort, "发个标题", true},
  };
  // BUSY_ATTACKS=1,3 runs the first and third only (counted from 1).
  const char* only = std::getenv("BUSY_ATTACKS");
  int n = 0;
  for (const Attack& a : attacks) {
    if (only && ("," + std::string(only) + ",").find("," + std::to_string(++n) + ",") == std::string::npos) continue;
    run_attack(hall, S, a, seconds);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // what is left goes
  }
}

// 12 PCs x 16 connections, each asking 40 song lists and reading none
// (16 KiB receive buffers, as across a LAN): the host's TCP memory and
// hallserver's RSS, and another PC meanwhile.
void storm_scenario(Hall& hall) {
  const char* S = "storm";
  std::atomic<bool> done{false};
  Bystander other;
  Peaks peaks(hall);
  const long rss_before = hall.rss_kb();
  const long tcp_before = tcp_mem_pages();
  std::thread asker([&] { other.run(done); });
  std::vector<Conn> sleepers(12 * 16);
  int asked = 0;
  for (size_t i = 0; i < sleepers.size(); ++i) {
    if (!sleepers[i].open(int(10 + i / 16), kServicePort)) continue;
    int small = 16384;
    ::setsockopt(sleepers[i].fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string asks;
    for (int k = 0; k < 40; ++k) asks += frame(gbk("歌曲列表"));
    asked += sleepers[i].send_raw(asks, 2);
  }
  std::this_thread::sleep_for(std::chrono::seconds(20));
  int closed = 0;
  for (Conn& c : sleepers) closed += c.is_open() && !c.pump();
  done = true;
  asker.join();
  peaks.stop();
  figure(S, "12 PCs x 16 connections asking 40 song lists each, reading none", std::to_string(asked) + " asked");
  figure(S, "host TCP memory before / peak",
         std::to_string(tcp_before) + " / " + std::to_string(peaks.tcp_pages()) + " pages (growth " +
             std::to_string((peaks.tcp_pages() - tcp_before) * 4 / 1024) + " MiB)");
  figure(S, "hallserver RSS before / peak", mib(rss_before) + " / " + mib(peaks.rss_kb()));
  figure(S, "of them closed by the server", std::to_string(closed));
  other.print(S, "storm");
}

// The song list (1.18 MB with the bench catalogue) asked 50 times in turn
// by one PC on loopback: the time until the last byte is in.
void song_list_scenario(Hall& hall) {
  const char* S = "songlist";
  Conn c;
  if (!c.open(2, kServicePort)) {
    figure(S, "connect", "failed");
    return;
  }
  std::vector<double> waits;
  size_t size = 0;
  for (int i = 0; i < 51; ++i) {
    const double t = now_s();
    std::string m;
    if (!c.send(gbk("歌曲列表")) || c.read_tagged(gbk("歌曲列表"), m, 10) != Conn::Got::message) break;
    if (i > 0) waits.push_back(now_s() - t);  // the first warms the list
    size = m.size();
  }
  if (waits.empty()) {
    figure(S, "song list", "no answer");
    return;
  }
  std::sort(waits.begin(), waits.end());
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu bytes: p50 %.2f ms, p99 %.2f ms (%zu asked in turn)", size,
                waits[waits.size() / 2] * 1000, waits[waits.size() * 99 / 100] * 1000, waits.size());
  figure(S, "song list on loopback, asked to its last byte", buf);
}

}  // namespace busy

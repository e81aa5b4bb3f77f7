// Runs the real hallserver as a process and measures it from outside, next
// to a minimal framed server that answers with replies of the same sizes:
//  - time from start until the service port answers, and the service
//    replies while the library of 20,000 songs is being listed;
//  - with 1, 50, 200 and 1,000 connections: p50/p99 of the play list, the
//    song list (20,000 songs), the product list and picture requests
//    (1,000 products, 50 KB pictures), their ratio to the floor, and
//    hallserver's CPU time per request;
//  - the first request of every picture, then a play-list request while
//    10 clients browse pictures (and the pictures they get a second);
//    hallserver's CPU time per warm picture request and per request for a
//    product without a usable picture;
//  - 2,000 song applications pipelined on one connection, and another
//    client's play list sent right behind them;
//  - 16 MiB uploads as songdesk makes them (name checked, then the call).
// Usage: bench_hall <assembled program folder> [connection counts...]
// Run it in a private network namespace: the ports are the fixed ones.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/text.h"
#include "tests/bench/hall/echo_server.h"
#include "tests/bench/hall/hall_folder.h"
#include "tests/bench/hall/load_client.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int kServicePort = 8899;  // the shipped config.ini
constexpr int kShopPort = 7987;
constexpr int kUploadPort = 9988;
constexpr int kEchoPort = 9199;

std::string gbk(const char* utf8) { return hall::Text::from_utf8(utf8).gbk(); }

pid_t start_hallserver(const fs::path& folder) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string exe = (folder / "hallserver").string();
    if (::chdir(folder.c_str()) != 0) _exit(127);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

struct Kind {
  const char* label;
  int port;
  std::function<std::string(size_t)> request;
  size_t at_least;  // requests per run
};

// `cpu_us`: hallserver's CPU time per request of the row (0: not taken).
void print_row(const char* label, int n, const Latencies& hall, const Latencies& floor, double cpu_us = 0) {
  if (!hall.ok || !floor.ok) {
    std::printf("%-14s %5d  failed (hall %s, floor %s)\n", label, n, hall.ok ? "ok" : "failed",
                floor.ok ? "ok" : "failed");
    return;
  }
  std::printf("%-14s %5d  %9.0f %9.0f   %9.0f %9.0f   %6.1fx %6.1fx  %8zu", label, n,
              hall.p(0.5), hall.p(0.99), floor.p(0.5), floor.p(0.99), hall.p(0.5) / floor.p(0.5),
              hall.p(0.99) / floor.p(0.99), hall.reply_bytes);
  if (cpu_us > 0) std::printf("  %7.2f", cpu_us);
  std::printf("\n");
}

std::vector<int> open_connections(int port, int n) {
  std::vector<int> c;
  for (int i = 0; i < n; ++i) {
    int fd = connect_local(port);
    if (fd < 0) break;
    c.push_back(fd);
  }
  return c;
}

// The play list asked every 2 ms on one connection for `seconds`.
Latencies probe_service(double seconds) {
  std::vector<int> one{connect_local(kServicePort)};
  Latencies all;
  double until = now_us() + seconds * 1e6;
  while (now_us() < until && one[0] >= 0) {
    Latencies l = closed_loop(one, [](size_t) { return gbk("播放列表"); }, 1);
    if (!l.ok) break;
    all.us.push_back(l.us[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close_all(one);
  return all;
}

// 2,000 song applications ("申请加歌", each stored in Music.edb) sent at
// once on one connection, and a play list from another client right after.
void pipelined_applications() {
  int c = connect_local(kServicePort);
  int other = connect_local(kServicePort);
  if (c < 0 || other < 0) return;
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += frame(gbk("申请加歌") + "song" + std::to_string(i));
  double t0 = now_us();
  std::thread sender([&] {
    size_t done = 0;
    while (done < burst.size()) {
      ssize_t n = ::send(c, burst.data() + done, burst.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += size_t(n);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<int> one{other};
  Latencies behind = closed_loop(one, [](size_t) { return gbk("播放列表"); }, 1);
  // Every application is answered: read 2,000 frames.
  std::string in;
  size_t frames = 0, at = 0;
  char buf[65536];
  while (frames < 2000) {
    ssize_t n = ::recv(c, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, size_t(n));
    while (in.size() - at >= 4) {
      uint32_t len;
      std::memcpy(&len, in.data() + at, 4);
      len = ntohl(len);
      if (in.size() - at < 4 + size_t(len)) break;
      at += 4 + len;
      ++frames;
    }
  }
  double all_ms = (now_us() - t0) / 1000.0;
  sender.join();
  ::close(c);
  ::close(other);
  std::printf("2,000 pipelined song applications: %zu answered after %.0f ms; a play list sent 5 ms "
              "after them by another client answered after %.1f ms\n\n",
              frames, all_ms, behind.ok && !behind.us.empty() ? behind.us[0] / 1000.0 : -1.0);
}

// One request on `fd`, blocking; the whole reply ("" when the connection
// ends first).
std::string ask_once(int fd, const std::string& request) {
  const std::string framed = frame(request);
  for (size_t done = 0; done < framed.size();) {
    ssize_t n = ::send(fd, framed.data() + done, framed.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return "";
    done += size_t(n);
  }
  std::string in;
  char buf[65536];
  while (in.size() < 4 || in.size() < 4 + size_t(ntohl(*reinterpret_cast<const uint32_t*>(in.data())))) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return "";
    in.append(buf, size_t(n));
  }
  return in.substr(4);
}

// Uploads of `bytes` (the whole call: its name and the file) as songdesk
// makes them: 能上传不 and the name on the service port, then the call
// "upload" on the upload port; the time from the call's first byte to its
// answer ("DGF"), one upload after the other.
void uploads(size_t bytes, int count) {
  Latencies l;
  int stored = 0;
  const std::string song(bytes - 8, 'u');
  for (int i = 0; i < count; ++i) {
    int service = connect_local(kServicePort);
    // From the same PC: the server keeps the checked name for that PC.
    sockaddr_in pc{};
    socklen_t len = sizeof pc;
    ::getsockname(service, reinterpret_cast<sockaddr*>(&pc), &len);
    int upload = connect_local_from(kUploadPort, pc.sin_addr.s_addr);
    const std::string name = "bench-" + std::to_string(bytes) + "-" + std::to_string(i) + ".mp3";
    const bool named = ask_once(service, gbk("能上传不")) == gbk("可以上传") &&
                       ask_once(service, gbk("是否存在") + name) == gbk("歌不存在");
    const std::string call = std::string("\x00\x06upload", 8) + song;  // name length, name, the file
    const double t0 = now_us();
    const std::string reply = named ? ask_once(upload, call) : "";
    if (reply == std::string("\x00\x06uploadDGF", 11)) {
      l.us.push_back(now_us() - t0);
      ++stored;
    } else {
      std::printf("upload %d: %s after %.1f ms\n", i,
                  !named ? "name not taken" : reply.empty() ? "no answer" : ("answered " + reply.substr(2)).c_str(),
                  (now_us() - t0) / 1000.0);
    }
    ::close(service);
    ::close(upload);
  }
  std::printf("upload call of %zu MiB (the cap), one at a time: %d of %d answered DGF; p50 %.1f ms, "
              "max %.1f ms\n\n",
              bytes >> 20, stored, count, l.p(0.5) / 1000.0, l.p(1.0) / 1000.0);
}

// The play list sent as soon as the service port takes a connection after
// exec: when the first reply comes (ms after exec).
double first_reply_ms(double exec_us) {
  std::vector<int> one;
  while (now_us() - exec_us < 60e6) {
    int fd = connect_local(kServicePort);
    if (fd >= 0) {
      one.push_back(fd);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (one.empty()) return -1;
  Latencies l = closed_loop(one, [](size_t) { return gbk("播放列表"); }, 1);
  close_all(one);
  return l.ok ? (now_us() - exec_us) / 1000.0 : -1;
}

// Waits until the server has closed its side of every connection to
// `port` that the bench closed (none left established or half closed), so
// that the next phase's connections do not meet its cap.
void wait_for_server_closes(int port) {
  char local[16];
  std::snprintf(local, sizeof local, ":%04X ", port);
  double until = now_us() + 30e6;
  while (now_us() < until) {
    int open = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      FILE* f = std::fopen(table, "r");
      if (f == nullptr) continue;
      char line[512];
      while (std::fgets(line, sizeof line, f) != nullptr) {
        // "  sl  local_address rem_address   st ...": the local address ends in :PORT.
        char laddr[64], raddr[64], st[8];
        if (std::sscanf(line, "%*s %63s %63s %7s", laddr, raddr, st) != 3) continue;
        std::string l = std::string(laddr) + " ";
        bool ours = l.size() >= 6 && l.compare(l.size() - 6, 6, local) == 0;
        if (ours && (std::strcmp(st, "01") == 0 || std::strcmp(st, "08") == 0)) ++open;
      }
      std::fclose(f);
    }
    if (open == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// hallserver's own CPU time (all its threads, from the scheduler's
// nanoseconds: clock ticks are too coarse for a few microseconds a request)
// and context switches of all its threads (each a wake-up or a preemption).
struct ProcessUse {
  double cpu_s = 0;
  long switches = 0;
};
ProcessUse process_use(pid_t pid) {
  ProcessUse u;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      if (std::fscanf(f, "%llu", &ns) == 1) u.cpu_s += double(ns) / 1e9;
      std::fclose(f);
    }
    FILE* f = std::fopen((task.path() / "status").c_str(), "r");
    if (f == nullptr) continue;
    char line[256];
    long v;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1 ||
          std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &v) == 1)
        u.switches += v;
    }
    std::fclose(f);
  }
  return u;
}

// hallserver left alone for `seconds`: its CPU share and wake-ups per second.
void idle_use(pid_t pid, double seconds) {
  ProcessUse a = process_use(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  ProcessUse b = process_use(pid);
  std::printf("hallserver idle %.0f s: CPU %.3f %%, %.1f wake-ups/s (all threads)\n", seconds,
              100.0 * (b.cpu_s - a.cpu_s) / seconds, double(b.switches - a.switches) / seconds);
}

// One client asking for pictures as fast as they come: hallserver's CPU
// time per request (what every other client's request waits behind).
void cpu_per_picture(pid_t pid, const char* what, const std::function<std::string(size_t)>& picture,
                     size_t n) {
  std::vector<int> one{connect_local(kShopPort)};
  ProcessUse a = process_use(pid);
  Latencies l = closed_loop(one, picture, n);
  ProcessUse b = process_use(pid);
  close_all(one);
  std::printf("%s, one client: p50 %.0f us; hallserver CPU %.0f us a request\n", what, l.p(0.5),
              1e6 * (b.cpu_s - a.cpu_s) / double(n));
}

// `probe` asked every 2 ms on its own connection to `port` for `seconds`
// while `browsers` ask `browse` the whole time (closed loop: each sends
// again as soon as its reply is in); `browsed` gets the browsers' requests
// answered per second.
Latencies probe_while_browsing(int port, const std::function<std::string(size_t)>& probe,
                               std::vector<int>& browsers,
                               const std::function<std::string(size_t)>& browse, double seconds,
                               double* browsed) {
  std::atomic<bool> done{false};
  size_t answered = 0;
  const double from = now_us();
  std::thread load([&] {
    while (!done) answered += closed_loop(browsers, browse, browsers.size() * 20).us.size();
  });
  std::vector<int> one{connect_local(port)};
  Latencies all;
  double until = now_us() + seconds * 1e6;
  while (now_us() < until && one[0] >= 0) {
    Latencies l = closed_loop(one, probe, 1);
    if (!l.ok) break;
    all.us.push_back(l.us[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close_all(one);
  done = true;
  load.join();
  *browsed = double(answered) / ((now_us() - from) / 1e6);
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_hall <assembled program folder> [connections...]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1, 50, 200, 1000};
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &r);

  char tmpl[] = "/tmp/bench_hall.XXXXXX";
  fs::path folder = fs::path(::mkdtemp(tmpl)) / "hall";
  Catalogue cat;
  if (!make_hall_folder(argv[1], folder, cat)) return 1;
  pid_t echo = start_echo_server(kEchoPort);

  double t0 = now_us();
  pid_t hall = start_hallserver(folder);
  double first_ms = first_reply_ms(t0);
  int probe = -1;
  while ((probe = connect_local(kServicePort)) < 0 && now_us() - t0 < 60e6)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (probe < 0) {
    std::fprintf(stderr, "hallserver did not open its service port\n");
    stop(hall);
    stop(echo);
    return 1;
  }
  ::close(probe);
  double open_ms = (now_us() - t0) / 1000.0;
  Latencies early = probe_service(3.0);
  std::printf("start-up with %d songs: first play list answered %.0f ms after exec (the port took a "
              "connection by %.0f ms)\n",
              cat.songs, first_ms, open_ms);
  std::printf("play list every 2 ms for the next 3 s (library being listed): p50 %.0f us, p99 %.0f us, "
              "max %.0f us over %zu\n\n",
              early.p(0.5), early.p(0.99), early.p(1.0), early.us.size());

  std::mt19937 rng(1);
  auto picture = [&](size_t) {
    return gbk("图片") + product_name(int(rng() % unsigned(cat.products)));
  };
  std::vector<Kind> kinds = {
      {"play list", kServicePort, [](size_t) { return gbk("播放列表"); }, 20000},
      {"song list", kServicePort, [](size_t) { return gbk("歌曲列表"); }, 300},
      {"product list", kShopPort, [](size_t) { return gbk("商品列表"); }, 10000},
      {"picture", kShopPort, picture, 10000},
  };
  // Every picture asked for once: the first request of each converts it.
  // Then every picture again: still warm when the memo holds them all.
  for (const char* pass : {"first", "second"}) {
    std::vector<int> one{connect_local(kShopPort)};
    Latencies l = closed_loop(
        one, [&](size_t i) { return gbk("图片") + product_name(int(i)); }, size_t(cat.products));
    close_all(one);
    std::printf("%s request of each of %d pictures: p50 %.0f us, p99 %.0f us\n", pass,
                cat.products, l.p(0.5), l.p(0.99));
  }
  cpu_per_picture(hall, "warm picture requests", picture, 5000);
  cpu_per_picture(
      hall, "requests for a product without a usable picture (\"无找\")",
      [&](size_t i) { return gbk("图片") + product_name(cat.products + int(i % 2)); }, 5000);
  // Ten shopmenus browsing pictures the whole time; one service request
  // every 2 ms. The floor: the same against the minimal server.
  {
    size_t picture_size = reply_size(kShopPort, picture(0));
    size_t list_size = reply_size(kServicePort, gbk("播放列表"));
    std::vector<int> browsers = open_connections(kShopPort, 10);
    double pictures_per_s = 0, floor_per_s = 0;
    Latencies hall_l = probe_while_browsing(
        kServicePort, [](size_t) { return gbk("播放列表"); }, browsers, picture, 2.0, &pictures_per_s);
    close_all(browsers);
    browsers = open_connections(kEchoPort, 10);
    Latencies floor_l = probe_while_browsing(
        kEchoPort, [&](size_t) { return echo_request(list_size); }, browsers,
        [&](size_t) { return echo_request(picture_size); }, 2.0, &floor_per_s);
    close_all(browsers);
    std::printf("play list every 2 ms while 10 clients ask for pictures all the time: p50 %.0f us, "
                "p99 %.0f us, max %.0f us; floor p50 %.0f us, p99 %.0f us (%.1fx, %.1fx)\n",
                hall_l.p(0.5), hall_l.p(0.99), hall_l.p(1.0), floor_l.p(0.5), floor_l.p(0.99),
                hall_l.p(0.5) / floor_l.p(0.5), hall_l.p(0.99) / floor_l.p(0.99));
    std::printf("pictures answered to those 10 clients meanwhile: %.0f a second (floor %.0f)\n\n",
                pictures_per_s, floor_per_s);
  }
  wait_for_server_closes(kShopPort);
  idle_use(hall, 5.0);

  pipelined_applications();
  uploads(16u << 20, 5);

  std::printf("%-14s %5s  %9s %9s   %9s %9s   %7s %7s  %8s  %7s\n", "request", "conns", "p50 us",
              "p99 us", "floor p50", "floor p99", "p50", "p99", "bytes", "cpu us");
  for (int n : counts) {
    for (const Kind& k : kinds) {
      size_t size = reply_size(k.port, k.request(0));
      size_t total = std::max(k.at_least, size_t(n) * 2);
      wait_for_server_closes(k.port);  // reply_size's and the last phase's
      // Each connection's first request also waits for the server to take
      // the new connections in; the PCs of a café stay connected, so the
      // rows after it are of connections that have been answered once.
      std::vector<int> c = open_connections(k.port, n);
      Latencies h_first = closed_loop(c, k.request, c.size());
      const ProcessUse before = process_use(hall);
      Latencies h = closed_loop(c, k.request, total);
      const double cpu_us = 1e6 * (process_use(hall).cpu_s - before.cpu_s) / double(total);
      close_all(c);
      auto echo = [&](size_t) { return echo_request(size); };
      std::vector<int> f = open_connections(kEchoPort, n);
      Latencies e_first = closed_loop(f, echo, f.size());
      Latencies e = closed_loop(f, echo, total);
      close_all(f);
      print_row(k.label, n, h, e, cpu_us);
      print_row("  first", n, h_first, e_first);
    }
  }

  stop(hall);
  stop(echo);
  std::error_code ec;
  fs::remove_all(folder.parent_path(), ec);
  return 0;
}

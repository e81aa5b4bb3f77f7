// Scenarios of many connections: stalled uploads in front of a real one,
// and a whole café's PCs connected at once.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/text/text.h"
#include "tests/bench/busy_hall/scenarios.h"

namespace busy {
namespace {

// songdesk's two steps on the service port before an upload; "" when the
// name was accepted, else what went wrong.
std::string check_upload_name(Conn& service, const std::string& name) {
  // Each step sends one GBK request and waits up to 10 s for one frame; a failed send, close or
  // timeout ends the check with that step's name.
  std::string reply;
  if (!service.send(gbk("能上传不")) || service.read(reply, 10) != Conn::Got::message)
    return "no answer to 能上传不";
  // Replies are compared as GBK bytes and converted to UTF-8 only for the error text.
  if (reply != gbk("可以上传")) return "能上传不 answered " + hall::gbk_to_utf8(reply);
  if (!service.send(gbk("是否存在") + name) || service.read(reply, 10) != Conn::Got::message)
    return "no answer to 是否存在";
  if (reply != gbk("歌不存在")) return "是否存在 answered " + hall::gbk_to_utf8(reply);
  return "";
}

// One upload of `bytes` from PC `pc`, its name checked first; the time until
// the upload port answers.
Ask timed_upload(const char* what, Conn& service, Conn& upload, const std::string& name, size_t bytes,
                 double cap_s) {
  // The request is `bytes` copies of 'u'; the tag is the call encoded with an empty file, and
  // await takes the first reply beginning with those bytes.
  Ask a{what, &upload, upload_call(std::string(bytes, 'u')), upload_call("")};
  std::string refused = check_upload_name(service, name);
  if (!refused.empty()) {
    a.what += " (" + refused + ")";
    // A refusal is reported as closed with no latency, so print_asks shows "connection closed, no
    // answer" and result_of gives "-".
    a.got = Conn::Got::closed;
    return a;
  }
  // Sent from a thread of its own: a server that does not read holds the send.
  a.sent_at = now_s();
  // The thread uses `a` and `upload` by reference; the join below keeps both alive until it ends.
  std::thread send([&] { upload.send(a.request, cap_s); });
  await(a, cap_s);
  send.join();
  return a;
}

// "-" when no tagged reply came in time; otherwise the decoded rpc body, or "malformed reply" when
// it does not decode.
std::string result_of(const Ask& a) {
  if (!a.latency) return "-";
  auto r = upload_result(a.answer);
  return r ? *r : "malformed reply";
}

}  // namespace

void uploads_scenario(Hall&) {
  const char* S = "uploads";
  constexpr double kCap = 30;
  constexpr size_t kMiB = 1 << 20;
  // The pid-and-time tag keeps file names unique between runs, so 是否存在 should be answered 歌不存在.
  std::string tag = std::to_string(::getpid()) + "-" + std::to_string(long(now_s()));
  Conn service, upload;
  // Both connections come from PC 7, address 127.0.0.8.
  if (!service.open(7, kServicePort) || !upload.open(7, kUploadPort)) {
    figure(S, "setup", "failed: a connection was refused");
    return;
  }
  Ask alone = timed_upload("PC F's 3 MiB upload, nothing else uploading", service, upload,
                           "bench-alone-" + tag + ".mp3", 3 * kMiB, kCap);
  print_asks(S, {alone}, kCap);
  figure(S, "PC F's upload answer", result_of(alone));

  // Four connections of 127.0.0.2 and one of each of PCs 2-5 start a 1 MiB
  // upload and send 1 KiB; PCs 2 and 3 then stop, the rest send one byte every 2 s.
  std::string call = upload_call(std::string(kMiB, 's'));
  // The length prefix announces the whole 1 MiB call, but only the prefix and the first 8 + 1024
  // bytes are sent, leaving the server with a partial message.
  std::string start = frame(call).substr(0, 4 + 8 + 1024);
  std::vector<Conn> slow(8);
  std::vector<int> pcs{1, 1, 1, 1, 2, 3, 4, 5};
  int opened = 0;
  for (size_t i = 0; i < slow.size(); ++i)
    if (slow[i].open(pcs[i], kUploadPort) && slow[i].send_raw(start, 2)) ++opened;
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (size_t i = 0; i < slow.size(); ++i)
        if (pcs[i] != 2 && pcs[i] != 3 && slow[i].is_open()) slow[i].send_raw("s", 0.1);
      // Sleeping in 100 ms steps lets `stop` end the thread within about 0.1 s instead of 2 s.
      for (int k = 0; k < 20 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The first run's upload connection is replaced, so the second upload starts on a connection
  // opened after the eight slow ones.
  upload.close();
  upload.open(7, kUploadPort);
  Ask behind = timed_upload("0.5 s after 8 slow uploads: PC F's 3 MiB upload", service, upload,
                            "bench-behind-" + tag + ".mp3", 3 * kMiB, kCap);
  stop = true;
  trickle.join();
  int closed = 0;
  for (Conn& c : slow)
    if (!c.is_open() || !c.pump()) ++closed;
  figure(S, "slow uploads started (4 from 127.0.0.2, 1 each from .3-.6)", std::to_string(opened) + " of 8");
  print_asks(S, {behind}, kCap);
  figure(S, "PC F's upload answer", result_of(behind));
  figure(S, "slow upload connections closed by the server by then", std::to_string(closed) + " of 8");
}

// Each PC opens six connections in the order of `ports`; connecting stops after pcs × 6 tries or
// 120 s, whichever comes first.
void many_pcs_scenario(Hall& hall, int pcs) {
  const char* S = "manypcs";
  constexpr double kConnectBudget = 120, kCap = 30;
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  // The soft descriptor limit is raised to the hard one, since pcs × 6 sockets can pass the
  // default.
  r.rlim_cur = r.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &r);
  // songdesk: title + service, shopmenu: title + shop, callbell: title + service.
  const int ports[] = {kTitlePort, kTitlePort, kTitlePort, kServicePort, kServicePort, kShopPort};
  struct PerPort {
    const char* name;
    int port;
    int tried = 0, refused = 0, closed_before = 0, closed_after = 0, answered = 0, silent = 0;
  };
  PerPort per[] = {{"title (7988)", kTitlePort}, {"service", kServicePort}, {"shop (7987)", kShopPort}};
  // Any port other than title and service counts as shop.
  auto port_of = [&](int port) -> PerPort& { return port == kTitlePort ? per[0] : port == kServicePort ? per[1] : per[2]; };
  size_t n = size_t(pcs) * 6;
  std::vector<Conn> conns(n);
  double t0 = now_s();
  size_t tried = 0;
  for (; tried < n && now_s() - t0 < kConnectBudget; ++tried) {
    PerPort& p = port_of(ports[tried % 6]);
    ++p.tried;
    // open returns false on timeout, reset or bind failure alike, so all of these count as
    // refused.
    if (!conns[tried].open(int(tried / 6) + 1, p.port, 2)) ++p.refused;
  }
  double connect_s = now_s() - t0;
  // The pause lets the server close connections it will not keep; pump below finds them.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // One request on every connection still open.
  enum State { gone, waiting, answered };
  std::vector<State> state(n, gone);
  std::vector<double> sent(n, 0);
  for (size_t i = 0; i < tried; ++i) {
    PerPort& p = port_of(ports[i % 6]);
    if (!conns[i].is_open()) continue;
    if (!conns[i].pump()) {
      ++p.closed_before;
      conns[i].close();
      continue;
    }
    const char* req = p.port == kTitlePort ? "发个标题" : p.port == kServicePort ? "播放列表" : "商品列表";
    sent[i] = now_s();
    // A send not finished within 1 s counts as closed after asking.
    if (conns[i].send(gbk(req), 1)) state[i] = waiting;
    else ++p.closed_after;
  }
  double deadline = now_s() + kCap;
  std::vector<double> latency;
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < tried; ++i)
      if (state[i] == waiting) {
        fds.push_back({conns[i].fd(), POLLIN, 0});
        which.push_back(i);
      }
    // The poll set is rebuilt each round from connections still waiting; the loop ends when none
    // wait, the 30 s deadline passes, or poll times out or fails.
    int left = int((deadline - now_s()) * 1000);
    if (fds.empty() || left <= 0 || ::poll(fds.data(), fds.size(), left) <= 0) break;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      size_t i = which[k];
      PerPort& p = port_of(ports[i % 6]);
      bool open = conns[i].pump();
      std::string m;
      // The first whole frame counts as the answer; its content is not checked.
      if (conns[i].take_buffered(m)) {
        state[i] = answered;
        ++p.answered;
        latency.push_back(now_s() - sent[i]);
      } else if (!open) {
        state[i] = gone;
        ++p.closed_after;
      }
    }
  }
  int whole_pcs = 0;
  for (size_t pc = 0; pc < size_t(pcs); ++pc) {
    bool all = true;
    // A PC is whole only if all six of its connections were tried and answered; if connecting
    // stopped at 597 tries, the last PC cannot be.
    for (size_t k = 0; k < 6; ++k) all = all && pc * 6 + k < tried && state[pc * 6 + k] == answered;
    whole_pcs += all;
  }
  for (size_t i = 0; i < tried; ++i)
    if (state[i] == waiting) ++port_of(ports[i % 6]).silent;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu of %zu in %.1f s", tried, n, connect_s);
  figure(S, std::to_string(pcs) + " PCs x 6 connections: connects tried", buf);
  for (const PerPort& p : per) {
    std::snprintf(buf, sizeof buf,
                  "%d tried, %d refused, %d closed before asking, %d closed after, %d answered, %d "
                  "not answered within %g s",
                  p.tried, p.refused, p.closed_before, p.closed_after, p.answered, p.silent, kCap);
    figure(S, p.name, buf);
  }
  figure(S, "PCs answered on all 6 connections", std::to_string(whole_pcs) + " of " + std::to_string(pcs));
  if (!latency.empty()) {
    std::sort(latency.begin(), latency.end());
    // p50 is element size / 2 and p99 element size × 99 / 100, kept within range; with 250 answers
    // these are indexes 125 and 247.
    std::snprintf(buf, sizeof buf, "p50 %.1f ms, p99 %.1f ms, worst %.1f ms", latency[latency.size() / 2] * 1000,
                  latency[std::min(latency.size() - 1, latency.size() * 99 / 100)] * 1000, latency.back() * 1000);
    figure(S, "answer time of those answered", buf);
  }
  figure(S, "hallserver RSS with them connected", std::to_string(hall.rss_kb()) + " KiB");
  figure(S, "hallserver still running", hall.alive() ? "yes" : "no");
}

}  // namespace busy

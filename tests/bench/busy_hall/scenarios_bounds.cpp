// The network bounds tried as an attacker on the LAN would: a PC that
// resets and reconnects from the same port, thousands of addresses filling
// the per-PC tables, upload callers that never read, PCs sending the
// largest calls back to back, one PC's flood of bad orders, and the memory
// hallserver keeps after a flood.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/bench/busy_hall/flood.h"
#include "tests/bench/busy_hall/scenarios.h"
#include "platform/text/text.h"
#include "tests/bench/hall/hall_folder.h"

namespace busy {
namespace {

std::string mib(long kb) { return std::to_string(kb / 1024) + " MiB"; }

// A request on `port` and the tag of its answer (shop answers are packed).
struct PortAsk {
  const char* name;
  int port;
  std::string request;
  std::string tag;
  bool packed = false;
};

std::vector<PortAsk> port_asks() {
  return {{"8899", kServicePort, gbk("播放列表"), gbk("播放列表")},
          {"7988", kTitlePort, gbk("发个标题"), gbk("标题来了")},
          {"7987", kShopPort, gbk("商品列表"), gbk("列表"), true},
          {"9988", kUploadPort, upload_call("x"), ""}};
}

bool answered(Conn& c, const PortAsk& a, double timeout_s) {
  if (!c.send(a.request, timeout_s)) return false;
  std::string m;
  if (c.read(m, timeout_s) != Conn::Got::message) return false;
  if (a.packed) {
    auto plain = unpack(m);
    return plain && plain->compare(0, a.tag.size(), a.tag) == 0;
  }
  return m.compare(0, a.tag.size(), a.tag) == 0;
}

// The lines of hallserver's stderr so far that hold `what`.
int log_lines(const Hall& hall, const std::string& what) {
  std::ifstream in(hall.log_path());
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
  return n;
}

}  // namespace

// Each round: a request answered, the connection reset, and at once a new
// connection from the same address and port asks again.
void reconnect_scenario(Hall&) {
  const char* S = "reconnect";
  for (const PortAsk& a : port_asks()) {
    int first = 0, again = 0, closed = 0;
    for (int round = 0; round < 200; ++round) {
      const int local_port = 41000 + round;
      Conn c;
      if (!c.open(5, a.port, 2, local_port) || !answered(c, a, 5)) continue;
      ++first;
      c.reset();
      Conn back;
      if (!back.open(5, a.port, 2, local_port)) continue;
      if (answered(back, a, 5)) {
        ++again;
      } else {
        ++closed;
      }
      back.reset();
    }
    figure(S, std::string("port ") + a.name + ": reconnected from the same ip:port after a reset",
           std::to_string(again) + " of " + std::to_string(first) + " answered, " + std::to_string(closed) +
               " closed");
  }
}

// `pcs` addresses each store a 64 KiB upload, make a staff call and an
// application; then a PC never heard before does the same.
void newcomer_scenario(Hall&, int pcs) {
  const char* S = "newcomer";
  const std::string file(64 * 1024, 'u');
  struct Tally {
    std::map<std::string, int> answers;
    void add(const std::string& what, const std::string& answer) { ++answers[what + " " + answer]; }
  };
  // PC n's three steps; the answers, in UTF-8 where they are text.
  auto pc_steps = [&](int pc, const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> out;
    Conn service, upload;
    if (!service.open(pc, kServicePort, 5)) return out;
    std::string m;
    auto ask = [&](const std::string& request, const char* what) {
      std::string reply = service.send(request) && service.read(m, 10) == Conn::Got::message
                              ? hall::Text::from_gbk(m).to_utf8()
                              : "<none>";
      out.emplace_back(what, reply);
    };
    const std::string name = tag + std::to_string(pc);
    ask(gbk("是否存在") + name + ".mp3", "name check");
    std::string stored = "<none>";
    if (upload.open(pc, kUploadPort, 5) && upload.send(upload_call(file), 10) &&
        upload.read(m, 15) == Conn::Got::message)
      stored = upload_result(m).value_or("<bad>");
    out.emplace_back("upload", stored);
    ask(gbk("呼叫机名") + name, "caller name");
    ask(gbk("呼叫网管"), "staff call");
    ask(gbk("申请加歌") + name, "application");
    return out;
  };
  const double t0 = now_s();
  std::vector<Tally> tallies(8);
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      for (int pc = 10 + w; pc < 10 + pcs; pc += 8)
        for (auto& [what, answer] : pc_steps(pc, "pc")) tallies[size_t(w)].add(what, answer);
    });
  }
  for (std::thread& t : workers) t.join();
  std::map<std::string, int> all;
  for (Tally& t : tallies)
    for (auto& [k, n] : t.answers) all[k] += n;
  char took[32];
  std::snprintf(took, sizeof took, "%.0f s", now_s() - t0);
  figure(S, std::to_string(pcs) + " addresses, three steps each", took);
  for (auto& [k, n] : all) figure(S, "  " + k, std::to_string(n));
  for (auto& [what, answer] : pc_steps(10 + pcs + 100, "newcomer")) figure(S, "a new PC then: " + what, answer);
}

namespace {

// What hallserver's sockets on `port` hold unread in the kernel: the bytes
// (Recv-Q) and the memory (skmem r), summed, with the largest buffer set.
struct ReceiveQueues {
  long bytes = 0, memory = 0, largest_buffer = 0, sockets = 0;
};

ReceiveQueues receive_queues(int port) {
  ReceiveQueues q;
  const std::string cmd = "ss -tmnH state established '( sport = :" + std::to_string(port) + " )' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return q;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    const std::string l(line);
    if (l.find("skmem:(") != std::string::npos) {
      const size_t r = l.find("skmem:(r");
      q.memory += std::atol(l.c_str() + r + 8);
      const size_t rb = l.find(",rb");
      if (rb != std::string::npos) q.largest_buffer = std::max(q.largest_buffer, std::atol(l.c_str() + rb + 3));
    } else {
      ++q.sockets;
      q.bytes += std::atol(l.c_str());  // Recv-Q, the first column with no state
    }
  }
  ::pclose(p);
  return q;
}

}  // namespace

// `pcs` PCs x 16 connections on the upload port, each writing 1 MiB calls
// back to back and reading nothing, for 40 s: what waits in the kernel.
void receive_memory_scenario(Hall& hall, int pcs) {
  const char* S = "rcvmem";
  Flood callers(10, pcs, 16, kUploadPort, upload_call(std::string((1 << 20) - 16, 'c')));
  ReceiveQueues peak;
  const long rss_before = hall.rss_kb();
  long rss_peak = rss_before;
  const double end = now_s() + 40;
  double next_look = 0;
  while (now_s() < end) {
    callers.top_up();
    if (now_s() >= next_look) {
      next_look = now_s() + 0.5;
      const ReceiveQueues q = receive_queues(kUploadPort);
      if (q.memory > peak.memory) peak = q;
      rss_peak = std::max(rss_peak, hall.rss_kb());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  figure(S, std::to_string(pcs) + " PCs x 16 upload callers, 1 MiB calls, reading nothing",
         std::to_string(callers.opened) + " connections");
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.1f MiB unread, %.1f MiB of memory on %ld sockets; largest buffer %.0f KiB",
                double(peak.bytes) / (1 << 20), double(peak.memory) / (1 << 20), peak.sockets,
                double(peak.largest_buffer) / 1024);
  figure(S, "hallserver's receive queues at their peak", buf);
  figure(S, "hallserver RSS before / peak", mib(rss_before) + " / " + mib(rss_peak));
}

// `pcs` PCs each sending `mb`-MiB upload calls back to back for `seconds`
// (no name check: each is answered "ERR" once read whole), each call on a
// connection of its own as songdesk makes it (BUSY_UPLOAD_CONNECT=once:
// every call on one connection): the calls each PC had answered, how long
// each waited, and those dropped unanswered.
void big_upload_scenario(Hall&, double seconds) {
  const char* S = "bigupload";
  const int pcs = 40;
  const double mb = std::getenv("BUSY_UPLOAD_MB") ? std::atof(std::getenv("BUSY_UPLOAD_MB")) : 16;
  const size_t size = std::min<size_t>(size_t(mb * (1 << 20)), (16u << 20) - 16);
  const std::string call = upload_call(std::string(size, 'b'));
  const bool one_connection = std::getenv("BUSY_UPLOAD_CONNECT") && std::string(std::getenv("BUSY_UPLOAD_CONNECT")) == "once";
  std::vector<int> answered(pcs, 0), dropped(pcs, 0);
  std::vector<std::vector<double>> waits(pcs);
  std::vector<double> drop_after;
  std::mutex mu;
  const double end = now_s() + seconds;
  std::vector<std::thread> callers;
  for (int p = 0; p < pcs; ++p) {
    callers.emplace_back([&, p] {
      Conn c;
      while (now_s() < end) {
        if (!c.is_open() && !c.open(10 + p, kUploadPort, 5)) continue;
        const double t = now_s();
        std::string m;
        if (c.send(call, 15) && c.read(m, 15) == Conn::Got::message) {
          ++answered[size_t(p)];
          waits[size_t(p)].push_back(now_s() - t);
          if (!one_connection) c.close();
        } else {
          ++dropped[size_t(p)];
          std::lock_guard<std::mutex> lock(mu);
          drop_after.push_back(now_s() - t);
          c.close();
        }
      }
    });
  }
  for (std::thread& t : callers) t.join();
  std::vector<int> turns = answered;
  std::sort(turns.begin(), turns.end());
  std::vector<double> all;
  for (auto& w : waits) all.insert(all.end(), w.begin(), w.end());
  std::sort(all.begin(), all.end());
  std::sort(drop_after.begin(), drop_after.end());
  char buf[240];
  std::snprintf(buf, sizeof buf, "%d PCs, %.1f MiB calls back to back for %.0f s, %s", pcs,
                double(size) / (1 << 20), seconds, one_connection ? "all on one connection" : "a connection each");
  figure(S, "callers", buf);
  int total_dropped = 0;
  for (int d : dropped) total_dropped += d;
  std::snprintf(buf, sizeof buf, "min %d, median %d, max %d (%zu in all)", turns.front(), turns[turns.size() / 2],
                turns.back(), all.size());
  figure(S, "calls answered per PC", buf);
  if (!all.empty()) {
    std::snprintf(buf, sizeof buf, "p50 %.2f s, p99 %.2f s, max %.2f s", all[all.size() / 2],
                  all[all.size() * 99 / 100], all.back());
    figure(S, "a call's wait, first byte sent to answer", buf);
  }
  std::snprintf(buf, sizeof buf, "%d (after %.1f - %.1f s)", total_dropped, drop_after.empty() ? 0 : drop_after.front(),
                drop_after.empty() ? 0 : drop_after.back());
  figure(S, "calls dropped unanswered", buf);
}

// One PC sends orders whose fields are too long (a 100-byte machine name)
// as fast as the shop port takes them, for `seconds`: the lines stderr got.
void order_flood_scenario(Hall& hall, double seconds) {
  const char* S = "orderflood";
  const int before = log_lines(hall, "订单");  // stderr is UTF-8
  Conn c;
  if (!c.open(5, kShopPort)) {
    figure(S, "connect", "failed");
    return;
  }
  const std::string bad = frame(gbk("购买√") + std::string(100, 'm') + gbk("√") + bench::product_name(1) + gbk("√1"));
  std::string block;
  while (block.size() < 64 * 1024) block += bad;
  size_t sent = 0;
  const double end = now_s() + seconds;
  while (now_s() < end && c.send_raw(block, 5)) sent += block.size() / bad.size();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  figure(S, "one PC's orders with a 100-byte machine name", std::to_string(sent) + " sent in " +
                                                                   std::to_string(int(seconds)) + " s");
  figure(S, "stderr lines about orders", std::to_string(log_lines(hall, "订单") - before));
}

// RSS before, during and 60 s after a 39-PC picture flood on the shop port,
// then after each of three play-list floods on the service port.
void give_back_scenario(Hall& hall) {
  const char* S = "giveback";
  auto flood = [&](int port, const std::string& request, double seconds) {
    Flood attack(10, 39, 16, port, request);
    long peak = hall.rss_kb();
    const double end = now_s() + seconds;
    while (now_s() < end) {
      attack.top_up();
      peak = std::max(peak, hall.rss_kb());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    attack.close();
    return peak;
  };
  const long before = hall.rss_kb();
  const long peak = flood(kShopPort, gbk("图片") + bench::product_name(3), 20);
  std::this_thread::sleep_for(std::chrono::seconds(60));
  figure(S, "39 PCs x 16 pictures for 20 s: RSS before / peak / 60 s after",
         mib(before) + " / " + mib(peak) + " / " + mib(hall.rss_kb()));
  std::string after;
  for (int round = 0; round < 3; ++round) {
    flood(kServicePort, gbk("播放列表"), 10);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    after += (after.empty() ? "" : " -> ") + mib(hall.rss_kb());
  }
  figure(S, "then 3 x 39 PCs x 16 play lists for 10 s: RSS 10 s after each", after);
}

}  // namespace busy

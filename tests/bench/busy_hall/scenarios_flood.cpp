// One PC flooding the service port for 30 s from one address over 16
// connections (staff calls, song requests, long song names, applications),
// while another PC polls the play list: how many of the flood's messages
// were taken, hallserver's RSS after it, and the other PC's waits.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/text.h"
#include "tests/bench/busy_hall/scenarios.h"

namespace busy {
namespace {

// Each of the 16 flood threads opens a connection of its own, all from the flood PC's single
// address, so the server sees one PC with 16 connections.
constexpr int kConnections = 16;
constexpr double kFloodSeconds = 30;
constexpr int kFloodPc = 5;    // 127.0.0.6
constexpr int kPollingPc = 6;  // 127.0.0.7
constexpr int kPlayingPc = 7;  // 127.0.0.8

// Integer division truncates: 2047 KB prints as "1 MiB".
std::string mib(long kb) { return std::to_string(kb / 1024) + " MiB"; }

// One step of a flood on connection `conn`, round `i`: the messages it sends,
// each answered by one message; `taken` says whether an answer took it in.
struct Flood {
  const char* name;
  // Called with the connection index and the round number; each message it returns is sent and
  // must be answered before the next is sent.
  std::function<std::vector<std::string>(int conn, long i)> messages;
  // Matched as a prefix of each reply.
  std::string taken;  // the answer that means "taken in"
};

// Asks the play list every 100 ms until `done`; its answer times.
struct PlayListPoller {
  std::vector<double> waits;
  int unanswered = 0;
  void run(const std::atomic<bool>& done) {
    Conn c;
    if (!c.open(kPollingPc, kServicePort)) {
      // -1 marks a poller that never connected, so it is not mistaken for zero failures.
      unanswered = -1;
      return;
    }
    while (!done) {
      const double t = now_s();
      std::string reply;
      // A send or answer missing within 5 s counts as unanswered and the connection is opened
      // afresh; if that reopening fails the poller stops, keeping the waits gathered so far.
      if (!c.send(gbk("播放列表"), 5) || c.read_tagged(gbk("播放列表"), reply, 5) != Conn::Got::message) {
        ++unanswered;
        c.close();
        if (!c.open(kPollingPc, kServicePort)) return;
        continue;
      }
      waits.push_back(now_s() - t);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::string text() {
    if (waits.empty()) return "no answer (" + std::to_string(unanswered) + " unanswered)";
    // Percentiles are taken by index into the sorted waits: with 250 answers, p50 is waits[125]
    // and p99 is waits[247].
    std::sort(waits.begin(), waits.end());
    char buf[160];
    std::snprintf(buf, sizeof buf, "%zu answered: p50 %.1f ms, p99 %.1f ms, worst %.1f ms; %d unanswered within 5 s",
                  waits.size(), waits[waits.size() / 2] * 1000, waits[waits.size() * 99 / 100] * 1000,
                  waits.back() * 1000, unanswered);
    return buf;
  }
};

// Returns -1 when stat fails, for example when there is no Music.edb; run_flood then leaves out
// the Music.edb figure.
long file_bytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// A song of another PC plays meanwhile, so that the queue holds what comes.
void start_a_song() {
  Conn c;
  std::string reply;
  // The song request is sent only after the 机名 message is answered; whether the request itself
  // succeeds is not checked.
  if (c.open(kPlayingPc, kServicePort) && c.send(gbk("机名PLAYING")) && c.read(reply, 5) == Conn::Got::message)
    c.send(gbk("点播歌名") + gbk(demo_song(0)) + gbk("√√")) && c.read(reply, 5) == Conn::Got::message;
}

void run_flood(Hall& hall, const Flood& f, const std::string& music_edb) {
  // The song is started before the RSS and file-size baselines are taken, so they already include
  // it.
  start_a_song();
  const long rss_before = hall.rss_kb();
  const long music_before = file_bytes(music_edb);
  std::atomic<bool> done{false};
  PlayListPoller poller;
  std::thread poll([&] { poller.run(done); });
  // Atomic because all 16 flood threads update these counters at once.
  std::atomic<long> sent{0}, taken{0}, dropped{0};
  std::vector<std::thread> conns;
  const double end = now_s() + kFloodSeconds;
  for (int k = 0; k < kConnections; ++k) {
    conns.emplace_back([&, k] {
      Conn c;
      if (!c.open(kFloodPc, kServicePort)) {
        ++dropped;
        return;
      }
      for (long i = 0; now_s() < end; ++i) {
        for (const std::string& m : f.messages(k, i)) {
          std::string reply;
          // One failed send or read ends that connection's thread for the rest of the flood;
          // dropped thus counts connections ended early or never opened.
          if (!c.send(m, 5) || c.read(reply, 5) != Conn::Got::message) {
            ++dropped;
            return;
          }
          ++sent;
          // The comparison yields a bool, so this adds 1 only when the reply starts with the taken
          // answer.
          taken += reply.compare(0, f.taken.size(), f.taken) == 0;
        }
      }
    });
  }
  for (std::thread& t : conns) t.join();
  // The poller is stopped only after every flood thread has ended, so its waits cover the whole
  // flood.
  done = true;
  poll.join();
  const char* S = f.name;
  // The taken answer is held in GBK and converted to UTF-8 for the printed label.
  figure(S, "messages answered / taken in (" + ::hall::gbk_to_utf8(f.taken) + ")",
         std::to_string(sent.load()) + " / " + std::to_string(taken.load()) +
             (dropped ? ", " + std::to_string(dropped.load()) + " connections ended early" : ""));
  figure(S, "hallserver RSS before / after", mib(rss_before) + " / " + mib(hall.rss_kb()));
  if (music_before >= 0)
    figure(S, "Music.edb before / after", std::to_string(music_before) + " / " +
                                              std::to_string(file_bytes(music_edb)) + " bytes");
  figure(S, "another PC's play list meanwhile", poller.text());
}

std::string name_of(char c, size_t n) { return std::string(n, c); }

}  // namespace

// A kind matching none of the branches runs nothing and prints nothing.
void flood_scenario(Hall& hall, const std::string& kind, const std::string& music_edb) {
  // Each name is 60 × 1024 = 61,440 bytes.
  const std::string big_a = name_of('a', 60 * 1024), big_b = name_of('b', 60 * 1024);
  const std::string tick = gbk("√");
  if (kind == "floodcalls") {
    run_flood(hall, {"floodcalls (60 KB names A, B in turn)",
                     [&](int, long i) {
                       // An odd round sends name A and an even round sends name B, so the caller
                       // name changes before every staff call.
                       return std::vector<std::string>{gbk("呼叫机名") + (i % 2 ? big_a : big_b), gbk("呼叫网管")};
                     },
                     gbk("呼叫成功")},
              music_edb);
  } else if (kind == "floodshortcalls") {
    run_flood(hall, {"floodshortcalls (names A, B in turn)",
                     [&](int, long i) {
                       return std::vector<std::string>{gbk("呼叫机名") + (i % 2 ? "A" : "B"), gbk("呼叫网管")};
                     },
                     gbk("呼叫成功")},
              music_edb);
  } else if (kind == "floodqueue") {
    run_flood(hall, {"floodqueue (short requests, past the 机名 question)",
                     [&](int k, long i) {
                       // The name is unique per connection and round: connection 3 in round 12
                       // requests "s3_12" followed by two ticks.
                       return std::vector<std::string>{
                           gbk("点播歌名") + "s" + std::to_string(k) + "_" + std::to_string(i) + tick + tick};
                     },
                     gbk("点播成功")},
              music_edb);
  } else if (kind == "floodnames") {
    run_flood(hall, {"floodnames (60 KB song names)",
                     [&](int k, long i) {
                       // The number prefix keeps each 60 KB name distinct, so no two requests
                       // repeat.
                       return std::vector<std::string>{gbk("点播歌名") + std::to_string(k) + "_" +
                                                       std::to_string(i) + big_a + tick + tick};
                     },
                     gbk("点播成功")},
              music_edb);
  } else if (kind == "floodapps") {
    run_flood(hall, {"floodapps (60 KB applications)",
                     [&](int k, long i) {
                       return std::vector<std::string>{gbk("申请加歌") + std::to_string(k) + "_" +
                                                       std::to_string(i) + big_a};
                     },
                     gbk("申请成功")},
              music_edb);
  } else if (kind == "floodshortapps") {
    run_flood(hall, {"floodshortapps (short applications)",
                     [&](int k, long i) {
                       return std::vector<std::string>{gbk("申请加歌") + std::to_string(k) + "_" + std::to_string(i)};
                     },
                     gbk("申请成功")},
              music_edb);
  }
}

}  // namespace busy

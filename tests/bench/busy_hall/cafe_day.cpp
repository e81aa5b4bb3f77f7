// A café day: 60 PCs, each with songdesk's, shopmenu's and callbell's
// connections, doing what customers do at random moments, with abrupt
// disconnects, for a number of minutes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

#include "tests/bench/busy_hall/scenarios.h"
#include "tests/bench/hall/hall_folder.h"

namespace busy {
namespace {

constexpr int kPcs = 60;
constexpr double kThinkMeanS = 20;  // per PC: 3 operations a second in the hall
constexpr double kOpCap = 30;       // an operation waits at most this long in all

enum Kind { play_list, song_list, title, product_list, picture, song_request, staff_call, order_taken, upload, disconnect, kinds };
struct KindInfo {
  const char* name;
  int weight;   // per 1000 operations
  bool totals;  // counted in the "not answered within" totals
};
const KindInfo kKinds[kinds] = {
    {"play list", 300, true},
    {"song list (20,000 songs)", 30, true},
    {"title", 60, true},
    {"product list", 120, true},
    {"picture", 300, true},
    {"song request (机名 + 点播歌名)", 40, true},
    {"staff call (呼叫机名 + call)", 10, true},
    // The list behind an order may wait for the order's own announcement.
    {"order (+ list behind it on its connection)", 20, false},
    {"upload 100 KiB (check + call)", 20, true},
    {"abrupt disconnect and reconnect", 100, false},
};

struct Record {
  Kind kind;
  std::optional<double> seconds;  // nothing: not answered within the cap
};

struct Day {
  std::mutex m;
  std::vector<Record> records;
  std::atomic<bool> over{false};
  void add(Kind k, std::optional<double> s) {
    std::lock_guard<std::mutex> l(m);
    records.push_back({k, s});
  }
};

class Pc {
 public:
  Pc(int pc, Day& day) : pc_(pc), name_(std::to_string(pc)), day_(day), rng_(unsigned(pc)) {}

  // Every picture and both lists once, so that the day's RSS figures tell
  // growth from the caches of what a café browses filling up.
  void warm_up() {
    connect();
    const double deadline = now_s() + 120;
    for (int i = 0; i < kProducts; ++i) ask(shop_, gbk("图片") + bench::product_name(i), "", true, deadline);
    ask(shop_, gbk("商品列表"), gbk("列表"), true, deadline);
    ask(songdesk_, gbk("歌曲列表"), gbk("歌曲列表"), false, deadline);
    // The voice clips are decoded once, when first heard: names that speak
    // every digit, 十 and 百, both calls, a purchase and a song request.
    int n = 0;
    for (const char* name : {"19", "28", "37", "46", "50", "100"}) {
      ask(callbell_, gbk("呼叫机名") + name, gbk("可以呼叫"), false, deadline);
      ask(callbell_, gbk(n++ % 2 ? "呼叫网管" : "呼叫服务员"), "", false, deadline);
      std::this_thread::sleep_for(std::chrono::seconds(6));  // one waits per PC
    }
    shop_.send(gbk("购买√19√") + bench::product_name(0) + gbk("√1√"), kOpCap);
    std::string tick = gbk("√");
    ask(songdesk_, gbk("机名19"), "", false, deadline);
    ask(songdesk_, gbk("点播歌名") + gbk(demo_song(0)) + tick + tick, "", false, deadline);
    std::this_thread::sleep_for(std::chrono::seconds(15));  // both announced
    drop_all();
  }

  void run() {
    connect();
    std::exponential_distribution<double> think(1 / kThinkMeanS);
    std::uniform_int_distribution<int> pick(0, 999);
    while (!day_.over) {
      double until = now_s() + think(rng_);
      while (!day_.over && now_s() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (day_.over) break;
      int roll = pick(rng_), k = 0;
      while (roll >= kKinds[k].weight) roll -= kKinds[k++].weight;
      operate(Kind(k));
    }
  }

 private:
  // Waits for the first message that is not "您的歌曲" (this PC's song
  // starting, which comes whenever it comes) and starts with `tag`.
  std::optional<std::string> answer(Conn& c, const std::string& tag, bool packed, double deadline) {
    std::string m;
    for (;;) {
      if (c.read(m, deadline - now_s()) != Conn::Got::message) return std::nullopt;
      if (packed) {
        auto plain = unpack(m);
        if (!plain) continue;
        m = *plain;
      }
      if (m.compare(0, your_song_.size(), your_song_) == 0) continue;
      if (m.compare(0, tag.size(), tag) == 0) return m;
    }
  }
  std::optional<std::string> ask(Conn& c, const std::string& request, const std::string& tag, bool packed,
                                 double deadline) {
    if (!c.send(request, std::max(0.0, deadline - now_s()))) return std::nullopt;
    return answer(c, tag, packed, deadline);
  }

  void connect() {
    for (Conn* c : {&title_[0], &title_[1], &title_[2]}) c->open(pc_, kTitlePort);
    songdesk_.open(pc_, kServicePort);
    callbell_.open(pc_, kServicePort);
    shop_.open(pc_, kShopPort);
    // Each program asks for its window title when it starts.
    double t0 = now_s();
    bool ok = true;
    for (Conn& t : title_) ok = ask(t, gbk("发个标题"), gbk("标题来了"), false, t0 + kOpCap).has_value() && ok;
    day_.add(title, ok ? std::optional<double>(now_s() - t0) : std::nullopt);
  }

  void drop_all() {
    for (Conn* c : {&title_[0], &title_[1], &title_[2], &songdesk_, &callbell_, &shop_}) c->reset();
  }

  void operate(Kind k) {
    double t0 = now_s(), deadline = t0 + kOpCap;
    bool ok = false;
    std::uniform_int_distribution<int> product(0, kProducts - 1);
    switch (k) {
      case play_list: ok = ask(songdesk_, gbk("播放列表"), gbk("播放列表"), false, deadline).has_value(); break;
      case song_list: ok = ask(songdesk_, gbk("歌曲列表"), gbk("歌曲列表"), false, deadline).has_value(); break;
      case title: ok = ask(title_[rng_() % 3], gbk("发个标题"), gbk("标题来了"), false, deadline).has_value(); break;
      case product_list: ok = ask(shop_, gbk("商品列表"), gbk("列表"), true, deadline).has_value(); break;
      case picture:
        ok = ask(shop_, gbk("图片") + bench::product_name(product(rng_)), "", true, deadline).has_value();
        break;
      case song_request: {
        auto queued = ask(songdesk_, gbk("机名") + name_, "", false, deadline);
        if (queued && *queued == gbk("点过歌曲")) {
          ok = true;  // songdesk requests nothing while its song waits
        } else if (queued) {
          std::string tick = gbk("√");
          ok = ask(songdesk_, gbk("点播歌名") + gbk(demo_song(int(rng_()))) + tick + tick, "", false, deadline)
                   .has_value();
        }
        break;
      }
      case staff_call:
        ok = ask(callbell_, gbk("呼叫机名") + name_, gbk("可以呼叫"), false, deadline) &&
             ask(callbell_, gbk(rng_() % 2 ? "呼叫网管" : "呼叫服务员"), "", false, deadline);
        break;
      case order_taken: {
        int lines = 1 + int(rng_() % 3);
        std::string o = gbk("购买");
        for (int i = 0; i < lines; ++i)
          o += gbk("√") + name_ + gbk("√") + bench::product_name(product(rng_)) + gbk("√") + "1";
        ok = shop_.send(o + gbk("√"), kOpCap) && ask(shop_, gbk("商品列表"), gbk("列表"), true, deadline);
        break;
      }
      case upload: {
        std::string file = "cafe-" + name_ + "-" + std::to_string(++uploads_) + "-" +
                           std::to_string(long(t0 * 1000)) + ".mp3";
        auto can = ask(songdesk_, gbk("能上传不"), "", false, deadline);
        auto free = can && *can == gbk("可以上传")
                        ? ask(songdesk_, gbk("是否存在") + file, "", false, deadline)
                        : std::nullopt;
        Conn up;
        if (free && *free == gbk("歌不存在") && up.open(pc_, kUploadPort, 5)) {
          auto reply = ask(up, upload_call(std::string(100 * 1024, 'c')), "", false, deadline);
          ok = reply && upload_result(*reply) == std::optional<std::string>("DGF");
        } else {
          ok = free.has_value();  // answered, though not with a free name
        }
        break;
      }
      case disconnect: {
        // Sometimes in the middle of a request, as a PC switched off.
        if (rng_() % 2) songdesk_.send(gbk("播放列表"), 1);
        drop_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 + rng_() % 4000));
        day_.add(disconnect, 0.0);
        connect();
        return;
      }
      default: return;
    }
    day_.add(k, ok ? std::optional<double>(now_s() - t0) : std::nullopt);
    if (!ok) {  // a broken or silent connection: start the programs again
      drop_all();
      connect();
    }
  }

  int pc_;
  std::string name_;
  Day& day_;
  std::mt19937 rng_;
  Conn title_[3], songdesk_, callbell_, shop_;
  std::string your_song_ = gbk("您的歌曲");
  int uploads_ = 0;
};

std::string ms(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f ms", s * 1000);
  return buf;
}

}  // namespace

void cafe_day_scenario(Hall& hall, double minutes) {
  const char* S = "cafeday";
  Day day;
  std::vector<std::pair<double, long>> rss;  // (seconds from start, KiB)
  {
    Day warm;
    Pc(kPcs + 1, warm).warm_up();
  }
  figure(S, "before the day", "every picture, both lists and every voice clip once (caches warm)");
  double t0 = now_s(), length = minutes * 60;
  std::vector<std::thread> pcs;
  for (int pc = 1; pc <= kPcs; ++pc) pcs.emplace_back([&day, pc] { Pc(pc, day).run(); });
  while (now_s() - t0 < length) {
    rss.push_back({now_s() - t0, hall.rss_kb()});
    std::this_thread::sleep_for(std::chrono::seconds(5));
  }
  day.over = true;
  for (std::thread& t : pcs) t.join();
  rss.push_back({now_s() - t0, hall.rss_kb()});

  char buf[128];
  std::snprintf(buf, sizeof buf, "%d PCs, %.1f min (+%.0f s for the last answers), think time mean %.0f s", kPcs,
                minutes, now_s() - t0 - length, kThinkMeanS);
  figure(S, "day", buf);
  size_t late1 = 0, late10 = 0, counted = 0;
  for (const Record& r : day.records) {
    if (!kKinds[r.kind].totals) continue;
    ++counted;
    late1 += !r.seconds || *r.seconds > 1;
    late10 += !r.seconds || *r.seconds > 10;
  }
  figure(S, "operations counted (orders and disconnects apart)", std::to_string(counted));
  figure(S, "not answered within 1 s", std::to_string(late1));
  figure(S, "not answered within 10 s", std::to_string(late10));
  for (int k = 0; k < kinds; ++k) {
    std::vector<double> s;
    size_t missing = 0;
    for (const Record& r : day.records)
      if (r.kind == k) r.seconds ? s.push_back(*r.seconds) : void(++missing);
    std::string name = kKinds[k].name;
    figure(S, name + ": count", std::to_string(s.size() + missing));
    if (k == disconnect) continue;
    if (missing) figure(S, name + ": not answered within 30 s", std::to_string(missing));
    if (s.empty()) continue;
    std::sort(s.begin(), s.end());
    figure(S, name + ": p50", ms(s[s.size() / 2]));
    figure(S, name + ": p99", ms(s[std::min(s.size() - 1, s.size() * 99 / 100)]));
    figure(S, name + ": worst", missing ? "> 30 s" : ms(s.back()));
  }
  // RSS growth over the second half: a least-squares line through the samples.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int n = 0;
  for (auto [t, kb] : rss)
    if (t >= length / 2 && kb > 0) {
      double x = t / 60;
      sx += x, sy += double(kb), sxx += x * x, sxy += x * double(kb), ++n;
    }
  figure(S, "hallserver RSS at the start", std::to_string(rss.front().second) + " KiB");
  figure(S, "hallserver RSS at the end", std::to_string(rss.back().second) + " KiB");
  if (n >= 2 && n * sxx - sx * sx > 0) {
    std::snprintf(buf, sizeof buf, "%+.0f KiB/min", (n * sxy - sx * sy) / (n * sxx - sx * sx));
    figure(S, "hallserver RSS growth over the second half", buf);
  }
  figure(S, "hallserver still running", hall.alive() ? "yes" : "no");
}

}  // namespace busy

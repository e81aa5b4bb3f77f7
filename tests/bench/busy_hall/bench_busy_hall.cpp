// Runs the real hallserver as a process and measures from outside, over
// real TCP, how it serves a busy hall: requests during an announcement,
// orders, stalled uploads, very large orders, a thousand PCs, a café day.
// Every PC connects from its own loopback address (127.0.0.2, .3, ...).
// Each scenario gets a hallserver started afresh and prints its figures,
// one per line; every wait has a cap, so a server that never answers
// costs a bounded time.
//
// Usage: bench_busy_hall <assembled program folder> [scenario...]
//   staffcall secondcall orders uploads bigorders manypcs [N] cafeday [minutes]
//   slowread fdlimit floodcalls floodshortcalls floodqueue floodnames floodapps floodshortapps
//   attacks [seconds each] storm songlist
//   reconnect newcomer [N] rcvmem [PCs] bigupload [seconds] orderflood [seconds] giveback
//   (none: all of them, manypcs 1000, cafeday 10, attacks 20, newcomer 4200,
//   rcvmem 39, bigupload 40 (BUSY_UPLOAD_MB sets the call's size, 16), orderflood 30)
// Run it in a private network namespace: the ports are the fixed ones.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "tests/bench/busy_hall/scenarios.h"

namespace fs = std::filesystem;
using namespace busy;

namespace {

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

struct Run {
  std::string name;
  double arg;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: bench_busy_hall <assembled program folder> [staffcall] [secondcall] [orders] "
                 "[uploads] [bigorders] [manypcs [N]] [cafeday [minutes]] [slowread] [fdlimit] [floodcalls] "
                 "[floodshortcalls] [floodqueue] [floodnames] [floodapps] [floodshortapps] "
                 "[attacks [seconds]] [storm] [songlist] [reconnect] [newcomer [N]] [rcvmem [PCs]] "
                 "[bigupload [seconds]] [orderflood [seconds]] [giveback]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come
  const std::map<std::string, double> defaults = {{"staffcall", 0}, {"secondcall", 0}, {"orders", 0},
                                                  {"uploads", 0},   {"bigorders", 0},  {"manypcs", 1000},
                                                  {"cafeday", 10},  {"slowread", 0},   {"fdlimit", 0},
                                                  {"floodcalls", 0}, {"floodshortcalls", 0}, {"floodqueue", 0},
                                                  {"floodnames", 0}, {"floodapps", 0}, {"floodshortapps", 0},
                                                  {"attacks", 20},  {"storm", 0},      {"songlist", 0},
                                                  {"reconnect", 0}, {"newcomer", 4200}, {"rcvmem", 39},
                                                  {"bigupload", 40}, {"orderflood", 30}, {"giveback", 0}};
  std::vector<Run> runs;
  for (int i = 2; i < argc; ++i) {
    auto d = defaults.find(argv[i]);
    if (d == defaults.end()) {
      std::fprintf(stderr, "unknown scenario %s\n", argv[i]);
      return 2;
    }
    Run r{d->first, d->second};
    if (r.arg > 0 && i + 1 < argc && std::atof(argv[i + 1]) > 0) r.arg = std::atof(argv[++i]);
    runs.push_back(r);
  }
  if (runs.empty())
    for (const char* n : {"staffcall", "secondcall", "orders", "uploads", "bigorders", "manypcs", "cafeday",
                          "slowread", "fdlimit", "floodcalls", "floodshortcalls", "floodqueue", "floodnames",
                          "floodapps", "floodshortapps", "attacks", "storm", "songlist", "reconnect", "newcomer",
                          "rcvmem", "bigupload", "orderflood", "giveback"})
      runs.push_back({n, defaults.at(n)});

  std::printf("machine: %u cores, %s\n", std::thread::hardware_concurrency(), cpu_model().c_str());
  char tmpl[] = "/tmp/bench_busy_hall.XXXXXX";
  fs::path folder = fs::path(::mkdtemp(tmpl)) / "hall";
  if (!make_bench_folder(argv[1], folder)) return 1;
  std::printf("program folder: %s (hallserver's stderr: hallserver.log beside it)\n", folder.c_str());

  std::map<std::string, std::function<void(Hall&, double)>> scenarios = {
      {"staffcall", [](Hall& h, double) { staff_call_scenario(h); }},
      {"secondcall", [](Hall& h, double) { second_call_scenario(h); }},
      {"orders", [](Hall& h, double) { orders_scenario(h); }},
      {"uploads", [](Hall& h, double) { uploads_scenario(h); }},
      {"bigorders", [](Hall& h, double) { big_orders_scenario(h); }},
      {"manypcs", [](Hall& h, double n) { many_pcs_scenario(h, int(n)); }},
      {"cafeday", [](Hall& h, double m) { cafe_day_scenario(h, m); }},
      {"slowread", [](Hall& h, double) { slow_readers_scenario(h); }},
      {"fdlimit", [](Hall& h, double) { descriptor_limit_scenario(h); }},
      {"attacks", [](Hall& h, double s) { attacks_scenario(h, s); }},
      {"storm", [](Hall& h, double) { storm_scenario(h); }},
      {"songlist", [](Hall& h, double) { song_list_scenario(h); }},
      {"reconnect", [](Hall& h, double) { reconnect_scenario(h); }},
      {"newcomer", [](Hall& h, double n) { newcomer_scenario(h, int(n)); }},
      {"rcvmem", [](Hall& h, double n) { receive_memory_scenario(h, int(n)); }},
      {"bigupload", [](Hall& h, double s) { big_upload_scenario(h, s); }},
      {"orderflood", [](Hall& h, double s) { order_flood_scenario(h, s); }},
      {"giveback", [](Hall& h, double) { give_back_scenario(h); }},
  };
  const std::string music_edb = (folder / "edb" / "Music.edb").string();
  for (const char* kind : {"floodcalls", "floodshortcalls", "floodqueue", "floodnames", "floodapps",
                           "floodshortapps"})
    scenarios.emplace(kind, [kind, music_edb](Hall& h, double) { flood_scenario(h, kind, music_edb); });
  int failed = 0;
  for (const Run& r : runs) {
    Hall hall(folder);
    std::printf("\n");
    if (!hall.start()) {
      figure(r.name.c_str(), "hallserver", "did not start");
      ++failed;
      continue;
    }
    double t0 = now_s();
    scenarios.at(r.name)(hall, r.arg);
    char took[32];
    std::snprintf(took, sizeof took, "%.0f s", now_s() - t0);
    figure(r.name.c_str(), "scenario took", took);
  }
  std::error_code ec;
  fs::remove_all(folder.parent_path(), ec);
  return failed ? 1 : 0;
}

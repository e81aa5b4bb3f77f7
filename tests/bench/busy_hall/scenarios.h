#pragma once
// The scenarios of the busy-hall benchmark. Each runs against a hallserver
// started afresh for it and prints its figures, one per line.
#include <optional>
#include <string>
#include <vector>

#include "tests/bench/busy_hall/hall_process.h"
#include "tests/bench/busy_hall/wire.h"

namespace busy {

// A request whose answer is timed: sent on `conn`, answered by the first
// message starting with `tag` (after unpacking, for `packed` shop replies).
struct Ask {
  Ask(std::string what_, Conn* conn_, std::string request_, std::string tag_, bool packed_ = false)
      : what(std::move(what_)), conn(conn_), request(std::move(request_)), tag(std::move(tag_)), packed(packed_) {}
  std::string what;
  Conn* conn;
  std::string request;
  std::string tag;
  bool packed = false;
  // Filled in by ask_all:
  double sent_at = 0;
  std::optional<double> latency;
  std::string answer;  // the answering message (unpacked)
  Conn::Got got = Conn::Got::timeout;
};

// Sends every request at once, then waits for every answer, at most `cap_s`.
void ask_all(std::vector<Ask>& asks, double cap_s);
// Waits for one answer to a request already sent at `sent_at`.
void await(Ask& a, double cap_s);
void print_asks(const char* scenario, const std::vector<Ask>& asks, double cap_s);

// The three requests of PC `pc`'s windows: play list (service), title, product list.
struct ClientWindows {
  Conn service, title, shop;
  bool open(int pc);
  std::vector<Ask> asks(const char* prefix);
};

void staff_call_scenario(Hall& hall);
void second_call_scenario(Hall& hall);
void orders_scenario(Hall& hall);
void uploads_scenario(Hall& hall);
void big_orders_scenario(Hall& hall);
void many_pcs_scenario(Hall& hall, int pcs);
void cafe_day_scenario(Hall& hall, double minutes);
void slow_readers_scenario(Hall& hall);
void descriptor_limit_scenario(Hall& hall);
// `kind`: floodcalls floodshortcalls floodqueue floodnames floodapps floodshortapps.
void flood_scenario(Hall& hall, const std::string& kind, const std::string& music_edb);
void attacks_scenario(Hall& hall, double seconds);
void storm_scenario(Hall& hall);
void song_list_scenario(Hall& hall);
void reconnect_scenario(Hall& hall);
void newcomer_scenario(Hall& hall, int pcs);
void receive_memory_scenario(Hall& hall, int pcs);
void big_upload_scenario(Hall& hall, double seconds);
void order_flood_scenario(Hall& hall, double seconds);
void give_back_scenario(Hall& hall);

// "购买√machine√product√quantity√..." with `lines` lines.
std::string order(const std::string& machine, const std::string& product, int lines = 1);

}  // namespace busy

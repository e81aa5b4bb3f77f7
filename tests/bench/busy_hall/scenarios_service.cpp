// Scenarios around one announcement: a staff call, a second call behind it,
// ten orders, twenty 64 KiB orders.
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/text/text.h"
#include "tests/bench/busy_hall/scenarios.h"
#include "tests/bench/hall/hall_folder.h"

namespace busy {

void await(Ask& a, double cap_s) {
  // The deadline runs from sent_at, so time spent sending counts against cap_s.
  double deadline = a.sent_at + cap_s;
  std::string m;
  for (;;) {
    a.got = a.conn->read(m, deadline - now_s());
    if (a.got != Conn::Got::message) return;
    // Packed replies are decompressed first; ones that fail to unpack are skipped.
    if (a.packed) {
      auto plain = unpack(m);
      if (!plain) continue;
      m = *plain;
    }
    // Frames without the tag are skipped; latency is set only on a match, so a timeout or close
    // leaves it empty.
    if (m.compare(0, a.tag.size(), a.tag) == 0) {
      a.answer = m;
      a.latency = now_s() - a.sent_at;
      return;
    }
  }
}

// Requests are sent in order on this thread, then each reply is awaited on its own thread so
// replies on different connections are timed together. The threads hold references into `asks`,
// which must not change until they are joined.
void ask_all(std::vector<Ask>& asks, double cap_s) {
  std::vector<std::thread> waits;
  for (Ask& a : asks) {
    a.sent_at = now_s();
    // A failed send marks the ask closed and starts no thread for it.
    if (!a.conn->send(a.request, cap_s)) {
      a.got = Conn::Got::closed;
      continue;
    }
    waits.emplace_back([&a, cap_s] { await(a, cap_s); });
  }
  for (std::thread& t : waits) t.join();
}

void print_asks(const char* scenario, const std::vector<Ask>& asks, double cap_s) {
  for (const Ask& a : asks) figure(scenario, a.what, seconds_text(a.latency, cap_s, a.got));
}

bool ClientWindows::open(int pc) {
  // Short-circuits: when one window fails, later ones are not opened.
  return service.open(pc, kServicePort) && title.open(pc, kTitlePort) && shop.open(pc, kShopPort);
}

std::vector<Ask> ClientWindows::asks(const char* prefix) {
  auto what = [&](const char* w) { return std::string(prefix) + w; };
  return {
      {what("play list (service port)"), &service, gbk("播放列表"), gbk("播放列表")},
      {what("title (7988)"), &title, gbk("发个标题"), gbk("标题来了")},
      {what("product list (7987)"), &shop, gbk("商品列表"), gbk("列表"), true},
  };
}

std::string order(const std::string& machine, const std::string& product, int lines) {
  std::string tick = gbk("√");
  std::string out = gbk("购买") + tick;
  // Each line is machine√product√1√; order("11", p, 1) is 购买√11√p√1√ in GBK.
  for (int i = 0; i < lines; ++i) out += machine + tick + product + tick + "1" + tick;
  return out;
}

namespace {

std::string utf8(const std::string& gbk_bytes) { return hall::gbk_to_utf8(gbk_bytes); }

// Names the caller on `c`; true when the server answered "可以呼叫".
bool name_caller(Conn& c, const char* name) {
  std::string reply;
  // Other messages are skipped for up to 10 s.
  return c.send(gbk("呼叫机名") + name) &&
         c.read_tagged(gbk("可以呼叫"), reply, 10) == Conn::Got::message;
}

}  // namespace

void staff_call_scenario(Hall&) {
  const char* S = "staffcall";
  constexpr double kCap = 20;
  ClientWindows b;
  Conn a;
  if (!b.open(3) || !a.open(2, kServicePort) || !name_caller(a, "11")) {
    figure(S, "setup", "failed: a connection or the caller's name was refused");
    return;
  }
  std::vector<Ask> idle = b.asks("idle: PC B ");
  // PC 3's three windows are timed first with nothing else going on, as a baseline.
  ask_all(idle, kCap);
  print_asks(S, idle, kCap);

  Ask call{"PC A's staff call: 呼叫成功 after", &a, gbk("呼叫网管"), gbk("呼叫成功")};
  std::vector<Ask> calls{call};
  // ask_all returns only after 呼叫成功 or 20 s, so the asks below start after that.
  ask_all(calls, kCap);
  print_asks(S, calls, kCap);
  std::vector<Ask> during = b.asks("during A's announcement: PC B ");
  ask_all(during, kCap);
  print_asks(S, during, kCap);
}

void second_call_scenario(Hall&) {
  const char* S = "secondcall";
  constexpr double kCap = 30;
  Conn a, b;
  if (!a.open(2, kServicePort) || !b.open(3, kServicePort) || !name_caller(a, "11") ||
      !name_caller(b, "12")) {
    figure(S, "setup", "failed: a connection or a caller's name was refused");
    return;
  }
  Ask first{"PC A's staff call: 呼叫成功 after", &a, gbk("呼叫网管"), gbk("呼叫成功")};
  first.sent_at = now_s();
  a.send(first.request);
  // The first call is awaited on another thread while this one sends the second 300 ms later.
  std::thread wait_first([&] { await(first, kCap); });
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
  // The empty tag matches any frame, so the first reply of any kind ends the wait.
  Ask second{"PC B's staff call 0.3 s later: any answer after", &b, gbk("呼叫网管"), std::string()};
  second.sent_at = now_s();
  b.send(second.request);
  await(second, kCap);
  wait_first.join();
  print_asks(S, {first, second}, kCap);
  if (second.latency) figure(S, "PC B's answer", utf8(second.answer));
}

void orders_scenario(Hall&) {
  const char* S = "orders";
  constexpr double kCap = 20;
  constexpr double kOwnCap = 70;
  Conn a;
  ClientWindows b;
  if (!a.open(2, kShopPort) || !b.open(3)) {
    figure(S, "setup", "failed: a connection was refused");
    return;
  }
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += frame(order("11", bench::product_name(i)));
  // A's own product list right behind its orders shows when all ten are taken.
  Ask own{"PC A's product list sent behind its ten orders", &a, gbk("商品列表"), gbk("列表"), true};
  own.sent_at = now_s();
  // Ten framed orders and the list request go out in one write, so the server sees them back to
  // back.
  if (!a.send_raw(ten + frame(own.request), kCap)) {
    figure(S, "setup", "failed: the ten orders did not leave within 20 s");
    return;
  }
  // The longer 70 s cap covers the time all ten orders take before the list is answered.
  std::thread own_wait([&] { await(own, kOwnCap); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<Ask> behind = b.asks("5 ms behind them: PC B ");
  ask_all(behind, kCap);
  print_asks(S, behind, kCap);
  own_wait.join();
  print_asks(S, {own}, kOwnCap);
}

void big_orders_scenario(Hall& hall) {
  const char* S = "bigorders";
  constexpr int kOrders = 20;
  constexpr int kLines = 4095;
  constexpr double kCap = 90;
  // Machine "1": 16 bytes a line, so 4,095 lines fill a 64 KiB message.
  std::string big = order("1", bench::product_name(1), kLines);
  if (big.size() > 65536) {
    figure(S, "setup", "failed: the order does not fit a 64 KiB message");
    return;
  }
  Conn a, b, c;
  if (!a.open(2, kShopPort) || !b.open(3, kShopPort) || !c.open(4, kShopPort)) {
    figure(S, "setup", "failed: a connection was refused");
    return;
  }
  long rss_before = hall.rss_kb();
  std::atomic<long> rss_peak{rss_before};
  std::atomic<bool> done{false};
  // The sampler keeps the largest RSS seen every 100 ms until `done`.
  std::thread sampler([&] {
    while (!done) {
      long r = hall.rss_kb();
      if (r > rss_peak) rss_peak = r;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  double t0 = now_s();
  Ask own{"PC A's product list sent behind its 20 orders", &a, gbk("商品列表"), gbk("列表"), true};
  int sent = 0;
  double own_cap = kCap;
  // Each order must leave by t0 + 30 s; `sent` counts whole orders. own.sent_at is set only when
  // all 20 left, and its cap is what remains of 90 s since t0.
  std::thread sender([&] {
    for (; sent < kOrders; ++sent)
      if (!a.send(big, t0 + 30 - now_s())) return;
    own.sent_at = now_s();
    own_cap = kCap - (own.sent_at - t0);
    if (a.send(own.request, t0 + 30 - now_s())) await(own, own_cap);
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // B orders one line and asks the list behind it: answered once its order is
  // taken. C asks the product list at the same moment.
  Ask b_order{"1 s later: PC B's one-line order taken (its list behind it)", &b, gbk("商品列表"),
              gbk("列表"), true};
  Ask c_list{"1 s later: PC C's product list", &c, gbk("商品列表"), gbk("列表"), true};
  // B and C share one start time, 1 s after the orders began.
  c_list.sent_at = b_order.sent_at = now_s();
  std::thread c_wait([&] {
    if (c.send(c_list.request)) await(c_list, 20);
    else c_list.got = Conn::Got::closed;
  });
  // B's order goes first, then its list; the list is answered once the order is taken, within 89
  // s.
  if (b.send(order("12", bench::product_name(2))) && b.send(b_order.request)) await(b_order, kCap - 1);
  else b_order.got = Conn::Got::closed;
  c_wait.join();
  sender.join();
  done = true;
  sampler.join();
  long rss_after = hall.rss_kb();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d of %d (%zu bytes, %d lines each)", sent, kOrders, big.size(), kLines);
  figure(S, "orders sent whole within 30 s", buf);
  print_asks(S, {b_order}, kCap - 1);
  print_asks(S, {c_list}, 20);
  // own.sent_at stays 0 when an order failed to leave within 30 s.
  if (own.sent_at > 0) print_asks(S, {own}, own_cap);
  else figure(S, own.what, "not sent: the server stopped reading");
  figure(S, "hallserver RSS before", std::to_string(rss_before) + " KiB");
  figure(S, "hallserver RSS peak", std::to_string(rss_peak.load()) + " KiB");
  figure(S, "hallserver RSS at the end", std::to_string(rss_after) + " KiB (after " +
                std::to_string(int(now_s() - t0)) + " s)");
  figure(S, "order rows added", "not observable from outside (console list)");
}

}  // namespace busy

// Staff calls from callbell: "呼叫机名" names the caller, "呼叫网管" or
// "呼叫服务员" calls. The caller's name is the one its own connection
// announced; the interval rule keeps one machine from calling again and
// again within the interval chosen in 组合框1, and a PC's calls per minute
// are bounded beside it, whatever names it takes in turn.
#include "platform/events/clock.h"
#include "platform/net/client_address.h"
#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/core/service_bounds.h"
#include "server/core/service_intakes.h"
#include "server/voice/voice.h"

namespace hall {
namespace {

constexpr int kCallRowImage = 8;

// Answers a call that one PC may not make, and says so once a minute.
void refuse_call(HallServer& s, const Text& addr, const Text& answer, const char* why) {
  s.service_bounds.refusals.say(client_of_peer(addr).gbk(), why, current_clock().elapsed_ms());
  reply_on_service(s, answer);
}

}  // namespace

void take_caller_name(HallServer& s, const Text& name) {
  const Text& peer = tcp_server_peer(s.service_server);
  // A name no machine can have is kept as refused: the connection's next
  // call is turned away, never booked under an earlier name.
  if (name.size() > kMaxMachineNameBytes) {
    s.caller_names.refuse(peer);
  } else {
    s.caller_names.remember(peer, name);
    s.g.caller_machine_name = name;
  }
  // Refusals come with the call itself.
  reply_on_service(s, "可以呼叫"_gbk);
}

void take_staff_call(HallServer& s, int kind) {
  ui::Window& w = s.win();
  if (w.check("选择框3").ticked()) {
    reply_on_service(s, "不能呼叫"_gbk);
    return;
  }
  const Text addr = tcp_server_peer(s.service_server);
  if (s.caller_names.refused(addr)) return refuse_call(s, addr, "不能呼叫"_gbk, "呼叫机名过长");
  const Text caller = s.caller_names.name_of(addr);
  const DateTime now = time_now();
  ui::ComboBox& interval_box = w.combo("组合框1");
  long long interval = interval_box.current() < 0
                           ? 0
                           : to_int(interval_box.item_text(interval_box.current()));
  long long elapsed = time_diff(s.g.last_call_time, now);
  // The announcement reads the caller's name from here.
  s.g.caller_machine_name = caller;
  if (caller == s.g.last_caller_name && elapsed <= interval) {
    reply_on_service(s, "呼叫间隔"_gbk);
    return;
  }
  if (s.g.rest_hour_flag == 1) {
    reply_on_service(s, "呼叫休息"_gbk);
    return;
  }
  // Too many calls from one PC are too soon, whichever names they carry.
  if (!s.service_bounds.calls.take(client_of_peer(addr).gbk(), current_clock().elapsed_ms()))
    return refuse_call(s, addr, "呼叫间隔"_gbk, "一分钟内呼叫过多");
  ui::ListView& calls = w.list("超级列表框2");
  // The list is for the staff's eyes: it keeps its newest rows.
  while (calls.row_count() >= kCallListRows) calls.delete_row(0);
  int row = calls.insert_row(-1, caller, kCallRowImage);
  calls.set_cell(row, 1, addr);
  calls.set_cell(row, 2, time_to_text(now));
  calls.set_cell(row, 3, kind == 0 ? "呼叫网管"_gbk : "呼叫服务员"_gbk);
  s.g.last_call_kind = kind;
  s.g.last_caller_name = caller;
  s.g.last_call_time = now;
  // The answer is on its way before the announcement starts.
  reply_on_service(s, "呼叫成功"_gbk);
  announce_staff_call(s, addr);
}

}  // namespace hall

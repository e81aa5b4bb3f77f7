// Song requests from songdesk: "机名" asks whether the machine already has a
// song queued, "点播歌名" queues one. Each is booked under the name its own
// connection announced (SenderNames), never under another client's.
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/core/service_intakes.h"
#include "server/songs/song_service.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

constexpr int kQueueRowImage = 8;

// 9:05 is written 9时5分: no leading zeros.
Text queue_time_text(DateTime t) {
  return to_text(hour_of(t)) + "时"_gbk + to_text(minute_of(t)) + "分"_gbk;
}

}  // namespace

void take_requester_name(HallServer& s, const Text& name) {
  const Text& peer = tcp_server_peer(s.service_server);
  s.requester_names.remember(peer, name);
  s.g.request_machine_name = name;
  // The row found (the playing row 0 counts) is shown selected on the console.
  ui::ListView& queue = s.win().list("超级列表框1");
  int row = queue.find_row(name, 0);
  queue.select_row(row);
  reply_on_service(s, row >= 0 ? "点过歌曲"_gbk : "没有点过"_gbk);
}

void take_song_request(HallServer& s, const Text& payload) {
  // Song name + "√" + dedication target + "√". Clients always send both
  // fields; a payload without them is dropped unanswered.
  std::vector<Text> fields = tick_list_pieces(payload);
  if (fields.size() < 2 || fields[0].empty()) return;
  const Text& song = fields[0];
  const Text& target = fields[1];

  ui::Window& w = s.win();
  // The name becomes a file of the song folder (song_file_of): one with a
  // folder part or a control byte could reach any ".mp3" on the machine,
  // an unreviewed upload among them. It queues nothing.
  if (!is_bare_name(song) || w.check("选择框1").ticked()) {
    reply_on_service(s, "不许点歌"_gbk);
    return;
  }
  if (s.g.rest_hour_flag == 1) {
    reply_on_service(s, "点歌休息"_gbk);
    return;
  }
  const Text& peer = tcp_server_peer(s.service_server);
  Text machine = s.requester_names.name_of(peer);
  s.g.request_machine_name = machine;
  if (w.list("超级列表框3").find_row(machine, 0) >= 0) {
    reply_on_service(s, "黑名单"_gbk);
    return;
  }
  ui::ListView& queue = w.list("超级列表框1");
  int row = queue.insert_row(-1, machine, kQueueRowImage);
  queue.set_cell(row, 1, song);
  queue.set_cell(row, 2, queue_time_text(time_now()));
  queue.set_cell(row, 3, peer);
  queue.set_cell(row, 4, target);
  reply_on_service(s, "点播成功"_gbk);
  play_next_request(s);
}

}  // namespace hall

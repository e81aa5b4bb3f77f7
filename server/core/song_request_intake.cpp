// Song requests from songdesk: "机名" asks whether the machine already has a
// song queued, "点播歌名" queues one. Each is booked under the name its own
// connection announced (SenderNames), never under another client's. Beside
// the one-song-per-name rule, one PC (client address) has a few rows in the
// queue at most, and the customers' rows fill it to a bound.
#include "platform/events/clock.h"
#include "platform/files/files.h"
#include "platform/net/client_address.h"
#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/core/service_bounds.h"
#include "server/core/service_intakes.h"
#include "server/songs/song_service.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

constexpr int kQueueRowImage = 8;
constexpr int kQueueAddressColumn = 3;

// 9:05 is written 9时5分: no leading zeros.
Text queue_time_text(DateTime t) {
  return to_text(hour_of(t)) + "时"_gbk + to_text(minute_of(t)) + "分"_gbk;
}

// Rows of the queue this PC's connections asked for (the playing row counts).
int rows_of_pc(ui::ListView& queue, const Text& pc) {
  int n = 0;
  for (int row = 0; row < queue.row_count(); ++row)
    n += client_of_peer(queue.cell(row, kQueueAddressColumn)) == pc;
  return n;
}

// Answers a request one PC may not make, and says so once a minute.
void refuse_request(HallServer& s, const Text& pc, const Text& answer, const char* why) {
  s.service_bounds.refusals.say(pc.gbk(), why, current_clock().elapsed_ms());
  reply_on_service(s, answer);
}

}  // namespace

void take_requester_name(HallServer& s, const Text& name) {
  const Text& peer = tcp_server_peer(s.service_server);
  const Text pc = client_of_peer(peer);
  // A name no machine can have: the connection's request is refused, never
  // booked under an earlier name.
  if (name.size() > kMaxMachineNameBytes) {
    s.requester_names.refuse(peer);
    return refuse_request(s, pc, "不许点歌"_gbk, "机名过长");
  }
  s.requester_names.remember(peer, name);
  s.g.request_machine_name = name;
  // The row found (the playing row 0 counts) is shown selected on the console.
  ui::ListView& queue = s.win().list("超级列表框1");
  int row = queue.find_row(name, 0);
  queue.select_row(row);
  if (row >= 0) return reply_on_service(s, "点过歌曲"_gbk);
  // A PC with its few rows queued has a song waiting, whatever name it gives.
  if (rows_of_pc(queue, pc) >= kQueuedRequestsPerPc)
    return refuse_request(s, pc, "点过歌曲"_gbk, "点歌过多");
  reply_on_service(s, "没有点过"_gbk);
}

void take_song_request(HallServer& s, const Text& payload) {
  // Song name + "√" + dedication target + "√". Clients always send both
  // fields; a payload without them is dropped unanswered.
  std::vector<Text> fields = tick_list_pieces(payload);
  if (fields.size() < 2 || fields[0].empty()) return;
  const Text& song = fields[0];
  const Text& target = fields[1];

  ui::Window& w = s.win();
  const Text& peer = tcp_server_peer(s.service_server);
  const Text pc = client_of_peer(peer);
  // The name becomes a file of the song folder (song_file_of): one with a
  // folder part or a control byte could reach any ".mp3" on the machine,
  // an unreviewed upload among them. It queues nothing.
  if (!is_bare_name(song) || w.check("选择框1").ticked()) {
    reply_on_service(s, "不许点歌"_gbk);
    return;
  }
  // Longer than any song file or machine can be named: refused whole, as a
  // name cut short would be another name.
  if (song.size() > kMaxSongNameBytes || target.size() > kMaxMachineNameBytes ||
      s.requester_names.refused(peer))
    return refuse_request(s, pc, "不许点歌"_gbk, "歌名或机名过长");
  if (s.g.rest_hour_flag == 1) {
    reply_on_service(s, "点歌休息"_gbk);
    return;
  }
  Text machine = s.requester_names.name_of(peer);
  s.g.request_machine_name = machine;
  if (w.list("超级列表框3").find_row(machine, 0) >= 0) {
    reply_on_service(s, "黑名单"_gbk);
    return;
  }
  ui::ListView& queue = w.list("超级列表框1");
  if (rows_of_pc(queue, pc) >= kQueuedRequestsPerPc)
    return refuse_request(s, pc, "点过歌曲"_gbk, "点歌过多");
  if (queue.row_count() >= kQueuedRequests) return refuse_request(s, pc, "不许点歌"_gbk, "点歌列表已满");
  int row = queue.insert_row(-1, machine, kQueueRowImage);
  queue.set_cell(row, 1, song);
  queue.set_cell(row, 2, queue_time_text(time_now()));
  queue.set_cell(row, kQueueAddressColumn, peer);
  queue.set_cell(row, 4, target);
  reply_on_service(s, "点播成功"_gbk);
  play_next_request(s);
}

}  // namespace hall

// "申请加歌" (a song the library lacks, stored for the staff in Music.edb)
// and the two service-channel steps before an upload. One PC's applications
// per minute are bounded, and so is the length of the name it applies for.
#include "platform/events/clock.h"
#include "platform/files/files.h"
#include "platform/net/client_address.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "server/core/service_bounds.h"
#include "server/core/service_intakes.h"

namespace hall {
namespace {

// Answers an application one PC may not make, and says so once a minute.
void refuse_application(HallServer& s, const Text& pc, const char* why) {
  s.service_bounds.refusals.say(pc.gbk(), why, current_clock().elapsed_ms());
  reply_on_service(s, "不让申请"_gbk);
}

}  // namespace

void take_song_application(HallServer& s, const Text& name) {
  if (s.win().check("选择框6").ticked()) {
    reply_on_service(s, "不让申请"_gbk);
    return;
  }
  const Text pc = client_of_peer(tcp_server_peer(s.service_server));
  if (name.size() > kMaxApplicationNameBytes) return refuse_application(s, pc, "申请的歌名过长");
  if (!s.service_bounds.applications.take(pc.gbk(), current_clock().elapsed_ms()))
    return refuse_application(s, pc, "一分钟内申请加歌过多");
  // The same date text the song-add window searches for.
  Text date = to_text(date_of(time_now()));
  RecordFile music = open_record_file("Music.edb"_gbk);
  bool stored = db_append(music, {name, date});
  db_close(music);
  // A request that was not stored is not reported as stored: the client
  // is told it cannot apply now instead.
  reply_on_service(s, stored ? "申请成功!"_gbk : "不让申请"_gbk);
}
void answer_upload_permission(HallServer& s) {
  reply_on_service(s, s.win().check("选择框5").ticked() ? "不能上传"_gbk : "可以上传"_gbk);
}

void check_upload_name(HallServer& s, const Text& name) {
  bool allowed = !s.win().check("选择框5").ticked();
  s.refuse_uploads = !allowed;  // the upload thread's copy of the box
  Text client = client_of_peer(tcp_server_peer(s.service_server));
  Text folder = program_dir() + "\\上传歌曲"_gbk;
  Text answer = s.upload_targets.check_name(client, folder, name, allowed);
  reply_on_service(s, answer);
}

}  // namespace hall

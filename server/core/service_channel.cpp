#include "server/core/service_channel.h"

#include <vector>

#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "server/core/hall_server.h"
#include "server/core/service_intakes.h"
#include "shared/hall_message.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

// "1" only for a stored value of exactly "1"; a missing file or key is "0".
Text hide_flags(const char* first_key, const char* second_key) {
  Text file = program_dir() + "\\config.ini"_gbk;
  auto flag = [&](const char* key) {
    return ini_read(file, "yincang"_gbk, Text::from_gbk(key)) == "1"_gbk ? "1"_gbk : "0"_gbk;
  };
  return flag(first_key) + flag(second_key);
}

struct ServiceRequest {
  const char* tag;  // as written here (UTF-8 source)
  size_t width;     // bytes compared
  bool reply_only;  // its reply is all it does: not built for a peer that has gone
  void (*handle)(HallServer& s, const Text& payload);
};

// In the order they are tested; the first match is handled.
const ServiceRequest kRequests[] = {
    {"送歌机号", 8, true, [](HallServer& s, const Text&) { reply_on_service(s, "我来送歌"_gbk, s.g.client_pc_list.gbk()); }},
    {"隐藏歌曲", 8, true, [](HallServer& s, const Text&) { reply_on_service(s, "隐藏"_gbk, hide_flags("sc", "sq").gbk()); }},
    {"隐藏呼叫", 8, true, [](HallServer& s, const Text&) { reply_on_service(s, "隐藏"_gbk, hide_flags("hw", "hf").gbk()); }},
    {"歌曲列表", 8, true, [](HallServer& s, const Text&) { reply_on_service(s, "歌曲列表"_gbk, s.win().edit("编辑框1").text().gbk()); }},
    {"机名", 4, false, [](HallServer& s, const Text& p) { take_requester_name(s, p); }},
    {"呼叫机名", 8, false, [](HallServer& s, const Text& p) { take_caller_name(s, p); }},
    {"点播歌名", 8, false, [](HallServer& s, const Text& p) { take_song_request(s, p); }},
    {"播放列表", 8, true, [](HallServer& s, const Text&) { send_play_list(s); }},
    {"呼叫网管", 8, false, [](HallServer& s, const Text&) { take_staff_call(s, 0); }},
    // Tested wider than the tag: only the 10 bytes alone match.
    {"呼叫服务员", 12, false, [](HallServer& s, const Text&) { take_staff_call(s, 1); }},
    {"申请加歌", 8, false, [](HallServer& s, const Text& p) { take_song_application(s, p); }},
    {"能上传不", 8, true, [](HallServer& s, const Text&) { answer_upload_permission(s); }},
    {"是否存在", 8, false, [](HallServer& s, const Text& p) { check_upload_name(s, p); }},
};

// The tags in GBK, converted once.
const std::vector<Text>& request_tags() {
  static const std::vector<Text> tags = [] {
    std::vector<Text> t;
    for (const ServiceRequest& r : kRequests) t.push_back(Text::from_utf8(r.tag));
    return t;
  }();
  return tags;
}

}  // namespace

void reply_on_service(HallServer& s, const Text& tag, const Bytes& payload) {
  tcp_server_send(s.service_server, tcp_server_peer(s.service_server), make_message(tag, payload));
}

void handle_service_request(HallServer& s) {
  const Bytes& arrival = tcp_server_data(s.service_server);
  const std::vector<Text>& tags = request_tags();
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!match_tag(arrival, tags[i], kRequests[i].width)) continue;
    // A peer dropped for leaving its replies unread may have dozens of
    // song lists asked for: none is built.
    if (kRequests[i].reply_only && !s.service_server.connected(tcp_server_peer(s.service_server))) return;
    kRequests[i].handle(s, message_text_payload(arrival, tags[i]));
    return;
  }
  // Anything else: no answer, nothing changes.
}

void service_client_connected(HallServer& s) { (void)tcp_server_peer(s.service_server); }

void service_client_disconnected(HallServer& s, const Text& peer) {
  // A client that reset and came back from the same address and port is
  // already a new connection: the names are its own now.
  if (s.service_server.connected(peer)) return;
  s.requester_names.forget(peer);
  s.caller_names.forget(peer);
}

void send_play_list(HallServer& s) {
  // 编辑框2 is the console's scratch box for the list.
  ui::EditBox& scratch = s.win().edit("编辑框2");
  ui::ListView& queue = s.win().list("超级列表框1");
  scratch.set_text(Text{});
  for (int row = 0; row < queue.row_count(); ++row)
    scratch.append(tick_separator() + queue.cell(row, 0) + "号机点播的→“"_gbk + queue.cell(row, 1) +
                   "”"_gbk);
  reply_on_service(s, "播放列表"_gbk, scratch.text().gbk());
}

}  // namespace hall

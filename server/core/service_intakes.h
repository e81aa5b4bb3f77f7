#pragma once
// The parts of the service channel that change state, each run from
// handle_service_request for the arrival being handled on 服务器1.
#include "platform/text/text.h"

namespace hall {

class HallServer;

// Answers one arrival on 服务器1 (the reply goes to its sender).
void reply_on_service(HallServer& s, const Text& tag, const Bytes& payload = {});

// Song requests: "机名" then "点播歌名".
void take_requester_name(HallServer& s, const Text& name);
void take_song_request(HallServer& s, const Text& payload);

// Staff calls: "呼叫机名" then "呼叫网管" (kind 0) or "呼叫服务员" (kind 1).
void take_caller_name(HallServer& s, const Text& name);
void take_staff_call(HallServer& s, int kind);

// "申请加歌": a song the library lacks, stored in Music.edb.
void take_song_application(HallServer& s, const Text& name);

// "能上传不" and "是否存在".
void answer_upload_permission(HallServer& s);
void check_upload_name(HallServer& s, const Text& name);

}  // namespace hall

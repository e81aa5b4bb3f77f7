#pragma once
// The title channel (服务器3) and the upload service (port 9988).
#include <optional>

#include "platform/net/rpc_server.h"

namespace hall {

class HallServer;

void handle_title_request(HallServer& s);
// Runs on the upload service's thread; touches only UploadTargets and files.
std::optional<Bytes> take_upload_call(HallServer& s, const RpcCall& call);

}  // namespace hall

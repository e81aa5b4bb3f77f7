#pragma once
// The title channel (服务器3) and the upload service (port 9988).
#include <optional>

#include "platform/net/rpc_server.h"

namespace hall {

class HallServer;

void handle_title_request(HallServer& s);
// The upload service's routine for each call: runs on the service's
// thread and touches only UploadTargets, an atomic flag and files.
std::optional<Bytes> take_upload_call(HallServer& s, const RpcCall& call);
// Writes the call's bytes to its client's upload target: "DGF" when the
// file was written whole, "ERR" otherwise (no target, uploads switched off,
// the name taken meanwhile, the write failed).
Bytes store_uploaded_song(HallServer& s, const RpcCall& call);

}  // namespace hall

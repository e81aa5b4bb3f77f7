#pragma once
// The service channel (服务器1): song lists, requests, calls, uploads.
#include "platform/text/text.h"

namespace hall {

class HallServer;

void handle_service_request(HallServer& s);
void service_client_connected(HallServer& s);
// Forgets the names a closed connection announced.
void service_client_disconnected(HallServer& s, const Text& peer);
void send_play_list(HallServer& s);

}  // namespace hall

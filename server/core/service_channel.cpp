#include "server/core/service_channel.h"

#include "server/core/hall_server.h"

namespace hall {

void handle_service_request(HallServer&) {}
void service_client_connected(HallServer& s) { (void)tcp_server_peer(s.service_server); }
void send_play_list(HallServer&) {}

}  // namespace hall

#pragma once
// The service channel (服务器1): song lists, requests, calls, uploads.
namespace hall {

class HallServer;

void handle_service_request(HallServer& s);
void service_client_connected(HallServer& s);
void send_play_list(HallServer& s);

}  // namespace hall

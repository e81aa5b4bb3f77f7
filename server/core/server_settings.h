#pragma once
// The settings page: saving it, and the rest-hour flag.
namespace hall {

class HallServer;

void save_server_settings(HallServer& s);
void update_rest_flag(HallServer& s);

}  // namespace hall

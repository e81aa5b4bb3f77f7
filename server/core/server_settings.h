#pragma once
// The settings page: saving it, and the rest-hour flag.
namespace hall {

class HallServer;

void save_server_settings(HallServer& s);
void update_rest_flag(HallServer& s);
// "配置文件读写出错!": a setting of config.ini could not be written. Every
// settings write that fails says so; none is confirmed.
void report_settings_write_failed();

}  // namespace hall

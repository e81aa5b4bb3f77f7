/*
 * Keeps the three scheme radios exclusive and maps the ticked one to an AnnouncementScheme. At
 * start-up, [config] plan "1", "2" or "3" picks the radio, and any other value ends the program.
 */
#include "server/voice/scheme_radios.h"

#include "platform/events/program_life.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "server/core/hall_server.h"

namespace hall {
namespace {

constexpr const char* kRadios[] = {"单选框1", "单选框2", "单选框3"};

void tick_only(HallServer& s, std::string_view radio) {
  // Sets every radio explicitly, so afterwards only the named radio is ticked.
  for (const char* r : kRadios) s.win().radio(r).set_ticked(radio == r);
}

}  // namespace

AnnouncementScheme scheme_in_force(HallServer& s) {
  if (s.win().radio(kRadios[0]).ticked()) return AnnouncementScheme::by_byte;
  if (s.win().radio(kRadios[1]).ticked()) return AnnouncementScheme::as_number;
  // Start-up always ticks one; with none ticked the last radio stands.
  return AnnouncementScheme::zone_and_number;
}

void select_announcement_scheme(HallServer& s, std::string_view radio) {
  // A click that leaves the radio unticked changes nothing.
  if (s.win().radio(radio).ticked()) tick_only(s, radio);
}

void load_announcement_scheme(HallServer& s) {
  Text plan = ini_read(s.g.config_file_path, "config"_gbk, "plan"_gbk);
  for (int i = 0; i < 3; ++i) {
    // For example, plan "2" matches i = 1 and ticks 单选框2.
    if (plan == Text::from_gbk(std::string(1, static_cast<char>('1' + i)))) {
      tick_only(s, kRadios[i]);
      return;
    }
  }
  ui::message_box("读取配置文件出错!"_gbk, ui::kErrorBox, "失败!"_gbk);
  program_exit(kExitFailed);
}

}  // namespace hall

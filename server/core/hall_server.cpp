/*
 * Builds the hall server's program state and its console. The constructor sizes and configures the
 * four network components and makes the named timers, and create_console then builds the window
 * from its design. It hooks every menu, list, control, timer and network event to free functions
 * of the subsystems, then starts listening and sets the timers that run from the start. All
 * handlers capture a raw HallServer pointer, so the destructor unhooks the timers and the
 * console's destroy handler before tearing things down. create_console must run after
 * construction, since it looks up timers the constructor made.
 */
#include "server/core/hall_server.h"

#include "server/core/client_admin.h"
#include "server/core/console_layout.h"
#include "server/core/console_shell.h"
#include "server/core/port_settings.h"
#include "server/core/server_settings.h"
#include "server/core/service_channel.h"
#include "server/core/start_server.h"
#include "server/core/title_upload_channels.h"
#include "server/goods/goods_service.h"
#include "server/goods/order_list.h"
#include "server/songs/local_song_window.h"
#include "server/songs/song_library.h"
#include "server/songs/song_playback.h"
#include "server/songs/song_service.h"
#include "server/songs/uploaded_songs.h"
#include "server/voice/scheme_radios.h"
#include "server/voice/voice.h"
#include "server/voice/volume.h"

namespace hall {

HallServer::HallServer()
    : service_server(kRequestCap),
      shop_server(kRequestCap),
      title_server(kRequestCap),
      upload_service(kUploadCallCap),
      song_player(PlayerKind::song, "song"),
      file_player(PlayerKind::announcement, "file") {
  // Timers start here with no handler; timer() throws std::out_of_range for any name not in this
  // list, so a timer that create_console wires must be added here too.
  for (const char* name : {"时钟1", "时钟3", "时钟4", "时钟5", "时钟6", "时钟7", "时钟9", "时钟10", "时钟11"})
    timers_.emplace(name, std::make_unique<Timer>());
  // Every number of every port, with its reason: server/core/port_settings.h.
  service_server.configure(request_port_settings(kServiceConnections));
  title_server.configure(request_port_settings(kTitleConnections));
  shop_server.configure(request_port_settings(kShopConnections));
  upload_service.configure(upload_port_settings());
  upload_service.set_call_rules(upload_call_rules());
}

// Timer handlers are cleared first, so a later tick calls nothing that reaches into this object
// while it is destroyed.
HallServer::~HallServer() {
  for (auto& [name, t] : timers_) t->on_tick = nullptr;
  upload_service.stop();
  // console is null when create_console never ran; on_destroyed is cleared so that destroying the
  // window here does not run end_on_destroy.
  if (console && !console->destroyed()) {
    console->on_destroyed = nullptr;
    ui::window_destroy(*console);
  }
}

// The std::less<> comparator lets a string_view be looked up without building a std::string; one
// is made only for the exception message.
Timer& HallServer::timer(std::string_view designer_name) {
  auto it = timers_.find(designer_name);
  if (it == timers_.end()) throw std::out_of_range(std::string(designer_name));
  return *it->second;
}

void HallServer::create_console() {
  console = ui::Window::create(console_window_spec());
  ui::Window& w = *console;
  // Every handler below holds this raw pointer, so the window and timers must not fire after
  // HallServer is gone, which the destructor arranges.
  HallServer* s = this;

  w.set_icon(console_icon());
  w.on_created = [s] { start_server(*s); };
  // close_to_tray always returns 0, so the window's close button never closes the program; only
  // the 退出 items reach confirm_exit.
  w.on_query_close = [s] { return close_to_tray(*s); };
  w.on_resized = [s] { minimize_to_tray(*s); };
  w.on_tray_event = [s](int type) { handle_tray_event(*s, type); };
  w.on_destroyed = [s] { end_on_destroy(*s); };

  // Menu bar.
  const char* pages[] = {"大厅点歌", "呼叫网管", "网吧提示", "商品管理", "系统设置", "歌曲管理"};
  // pages[] follows the ConsolePage order, so item i switches to page i (0..5); page 6,
  // kPageAbout, is wired from 关于软件 instead.
  for (int page = 0; page < 6; ++page)
    w.menu("功能菜单").item(pages[page]).on_chosen = [s, page] { switch_main_tab(*s, page); };
  w.menu("功能菜单").item("退出软件").on_chosen = [s] { confirm_exit(*s, false); };
  const std::pair<const char*, const char*> skins[] = {
      {"默认风格", "skoh"}, {"蓝色海洋", "skinh"}, {"很黄很黄", "elegance"}, {"很黑很黑", "ouframe"}};
  for (auto& [item, name] : skins) {
    Text skin = Text::from_gbk(name);
    w.menu("皮肤选择").item(item).on_chosen = [s, skin] { apply_skin(*s, skin); };
  }
  w.menu("关于软件").item("程序说明").on_chosen = [s] { switch_main_tab(*s, kPageAbout); };
  w.menu("菜单一").item("显示").on_chosen = [s] { show_console(*s); };
  w.menu("菜单一").item("退出").on_chosen = [s] { confirm_exit(*s, true); };
  w.menu("菜单三").item("清空呼叫列表").on_chosen = [s] { clear_staff_calls(*s); };
  wire_client_admin(*s);  // 客户机设置, 此机加入黑名单, 删除此机

  // List popups.
  for (const char* list : {"超级列表框1", "超级列表框2", "超级列表框3", "超级列表框4", "超级列表框5",
                           "超级列表框6", "超级列表框7", "超级列表框8", "超级列表框9", "超级列表框10",
                           "超级列表框11"}) {
    std::string name = list;
    w.list(list).on_right_click = [s, name] { show_list_popup(*s, name); };
  }

  // Goods: the catalogue window, the order list and the sales window.
  wire_goods(*s);
  wire_goods_orders(*s);

  // Settings page.
  w.button("超级按钮20").on_click = [s] { save_server_settings(*s); };
  // The box's state is copied into an atomic so the upload thread can read it without touching the
  // window.
  w.check("选择框5").on_click = [s] { s->refuse_uploads = s->win().check("选择框5").ticked(); };

  // Song catalogue and library list.
  wire_song_library(*this);
  wire_local_songs(*this);  // LocalSongWindow: 超级按钮15, 本地歌曲管理窗口
  // Uploaded songs (page 5).
  wire_uploaded_songs(*this);

  // Volumes and the announcement scheme.
  w.slider("滑块条2").on_position_changed = [s] { save_song_volume(*s); };
  w.slider("滑块条3").on_position_changed = [s] { save_call_volume(*s); };
  for (const char* radio : {"单选框1", "单选框2", "单选框3"})
    w.radio(radio).on_click = [s, radio] { select_announcement_scheme(*s, radio); };

  // Announcement files and prompts.
  wire_prompts(*s);
  // Song queue, player controls and idle play.
  wire_songs(*s);

  // Designed selections of the combos.
  for (const char* combo : {"组合框1", "组合框2", "组合框3", "组合框4", "组合框5"})
    w.combo(combo).set_current(0);

  // Timers and their handlers.
  timer("时钟1").on_tick = [s] { check_queue_empty(*s); };
  timer("时钟3").on_tick = [s] { idle_play_tick(*s); };
  timer("时钟4").on_tick = [s] { watch_song_end(*s); };
  timer("时钟5").on_tick = [s] { check_daily_prompts(*s); };
  timer("时钟6").on_tick = [s] { rearm_daily_prompt_check(*s); };
  timer("时钟7").on_tick = [s] { count_down_interval_prompts(*s); };
  timer("时钟9").on_tick = [s] { update_rest_flag(*s); };
  timer("时钟10").on_tick = [s] { resume_after_announcement(*s); };
  timer("时钟11").on_tick = [s] { track_playback(*s); };

  // Network components.
  service_server.on_data_arrived = [s](const Bytes&, const Text&) { handle_service_request(*s); };
  service_server.on_client_connected = [s](const Text&) { service_client_connected(*s); };
  service_server.on_client_disconnected = [s](const Text& peer) { service_client_disconnected(*s, peer); };
  shop_server.on_data_arrived = [s](const Bytes&, const Text&) { handle_shop_request(*s); };
  title_server.on_data_arrived = [s](const Bytes&, const Text&) { handle_title_request(*s); };

  // What the design starts: the shop and title ports (a second instance
  // cannot take them and says nothing), and the running timers.
  shop_server.listen(shop_port);
  title_server.listen(title_port);
  // Only 时钟5, 时钟7 and 时钟9 get an interval here, each ticking once a second (1000 ms).
  timer("时钟5").set_interval(1000);
  timer("时钟7").set_interval(1000);
  timer("时钟9").set_interval(1000);
}

}  // namespace hall

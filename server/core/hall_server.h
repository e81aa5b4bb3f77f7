#pragma once
// hallserver's program-level state: the console window, its network and
// audio components, its timers and the few variables the subsystems share.
// Everything here lives on the user-interface thread, except what the
// upload routine touches (UploadTargets guards itself).
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/media_player.h"
#include "platform/audio/volume_control.h"
#include "platform/events/timer.h"
#include "platform/net/rpc_server.h"
#include "platform/net/tcp_server.h"
#include "platform/text/date_time.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "server/core/sender_names.h"
#include "server/core/service_bounds.h"
#include "server/core/upload/upload_targets.h"
#include "server/goods/order_bounds.h"
#include "server/voice/announcer.h"

namespace hall {

// Variables several subsystems read or write.
struct ServerGlobals {
  Text config_file_path;     // program folder + "\config.ini"
  int volume_base_level = 0;
  Text skin_name;
  Text upload_folder_path;   // program folder + "\上传歌曲"
  Text song_folder_path;     // program folder + "\歌曲"; "\" added by the catalogue build
  Text client_pc_list;       // TickList of computer names
  int rest_hour_flag = 0;
  Text request_machine_name;
  Text caller_machine_name;
  Text last_caller_name;
  DateTime last_call_time{INT64_MIN / 2};  // the zero date-time: far in the past
  int last_call_kind = 0;    // 0 呼叫网管, 1 呼叫服务员
  Text purchase_machine_name;
  int idle_seconds = 0;
  Text last_fired_prompt_key;
  Text scheduled_prompt_name;
  Text edited_product_name;  // the product 保存修改记录 rewrites
  // Interval prompts: clock time counted towards the next minute, and the
  // clock at 时钟7's last tick (-1: none yet).
  int64_t interval_counted_ms = 0;
  int64_t interval_last_tick_ms = -1;
};

class HallServer {
 public:
  HallServer();  // init_globals
  ~HallServer();
  HallServer(const HallServer&) = delete;
  HallServer& operator=(const HallServer&) = delete;

  // Builds ConsoleWindow from its design and wires its events; the shop
  // and title ports listen and the design's running timers start.
  void create_console();
  ui::Window& win() { return *console; }

  std::shared_ptr<ui::Window> console;  // ConsoleWindow
  std::shared_ptr<ui::Window> sales_window;  // SalesWindow, once opened
  ServerGlobals g;

  TcpServer service_server;  // 服务器1: service channel, port from the settings
  TcpServer shop_server;     // 服务器2: shop channel, 7987
  TcpServer title_server;    // 服务器3: title channel, 7988
  RpcServer upload_service;  // upload channel, 9988
  // The names each service connection announced ("机名", "呼叫机名").
  SenderNames requester_names;
  SenderNames caller_names;
  // What one PC may still add through the service channel this minute.
  ServiceBounds service_bounds;
  UploadTargets upload_targets;
  // What each PC may still add to the order list.
  OrderBounds order_bounds;
  // 选择框5 as the upload thread may read it: kept in step with the box.
  std::atomic<bool> refuse_uploads{false};
  bool refuse_uploads_now() const { return refuse_uploads.load(); }

  MediaPlayer song_player;   // 媒体播放1
  MediaPlayer file_player;   // 媒体播放2: announcement files
  VolumeControl volume;      // 系统音量1
  // The hall's one voice: spoken announcements, one after another.
  Announcer announcer;
  // The head request from the queuing of its start until the start has run
  // (announced, or waiting for its turn), and whether 超级按钮27 was pressed
  // meanwhile: the skip is that request's and acts once its song has started.
  bool head_start_queued = false;
  bool skip_when_started = false;
  bool volume_opened = false;
  // A volume that could not be saved was reported; the next failure in a
  // row (the slider is still moving) is not reported again.
  bool volume_save_failed = false;

  // The console sits in the tray (closed or minimised into it) until
  // 显示 brings it back; a size change meanwhile is not the user's minimise.
  bool hidden_in_tray = false;

  std::shared_ptr<ui::Window> product_window;  // 商品资料管理, while open
  // The 客户机设置 windows while open (a second opening brings them forward).
  std::shared_ptr<ui::Window> numbering_window, hide_window, client_title_window;

  // Timers by designer name: 时钟1, 时钟3, 时钟4, 时钟5, 时钟6, 时钟7, 时钟9,
  // 时钟10, 时钟11.
  Timer& timer(std::string_view designer_name);

  // Ports of the components that listen from the design (tests move them).
  int shop_port = 7987;
  int title_port = 7988;
  int upload_port = 9988;

 private:
  std::map<std::string, std::unique_ptr<Timer>, std::less<>> timers_;
};

}  // namespace hall

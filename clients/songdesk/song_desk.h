#pragma once
// songdesk: the customer's song-request client. At start it receives the
// server's whole song list, the switched-off features and the PCs a song
// can be dedicated to; the customer searches, requests (the server is asked
// first whether this PC already has a song queued), watches the play list,
// applies for new songs and uploads MP3 files of their own.
#include <memory>
#include <vector>

#include "clients/common/client_entry.h"
#include "clients/common/client_frame.h"
#include "clients/songdesk/prompt_popup.h"
#include "platform/events/timer.h"
#include "platform/net/rpc_client.h"
#include "platform/ui/window.h"

namespace hall::songdesk {

// The port of the server's upload service.
constexpr int kUploadPort = 9988;
// How long one upload call may wait for the server's answer.
constexpr int kUploadWaitMs = 10000;
// Host and path of the outside music-search page.
extern const char* const kWebSearchHost;

class SongDesk : public client::ClientApp {
 public:
  SongDesk();  // init_globals: builds SongDeskWindow and wires its events
  ~SongDesk() override;

  std::shared_ptr<ui::Window> main_window() override { return window_; }
  void free_globals_at_exit() override;
  ui::Window& win() { return *window_; }

  // 客户1's arrival: every service-channel answer.
  void handle_song_message();

  // Song pages (song_requests.cpp).
  // Worker thread; each fill gets its own copy of the list it shows.
  void fill_song_list(const Bytes& payload);
  void request_selected_song();
  void send_song_request();  // on NotQueued
  void search_songs();       // worker thread
  void show_list_popup(const char* list);
  void search_song_on_web();
  void request_play_list();
  void refresh_play_list();
  void switch_song_page(int page);
  void fill_play_list(const Text& payload);
  void apply_hide_flags(const Text& flags);

  // Application and upload (song_upload.cpp).
  void apply_for_song();
  void choose_upload_file();
  void start_upload();
  void animate_upload_progress();
  void send_song_file();  // worker thread

  client::ClientFrame frame{client::ClientProgram::songdesk};
  Prompts prompts;
  Timer upload_timer;  // 时钟1: progress animation
  RpcClient upload_client;
  int upload_port = kUploadPort;

  Bytes song_list_payload;  // the last song list arrived
  Text upload_file_path;
  Text upload_file_name;

 private:
  void wire_events();
  // The list a request or web search takes its song from: the full list
  // until the first search has ended, the result list afterwards.
  ui::ListView& list_of_last_search();

  std::shared_ptr<ui::Window> window_;
};

}  // namespace hall::songdesk

// The upload list (超级列表框4) and its search results (超级列表框6) are
// filled on worker threads. Each job gets its number on the user-interface
// thread before the caller empties the list, so a superseded job's late
// writes (still queued) are dropped and two jobs never mix rows.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/events/serial_jobs.h"
#include "platform/events/thread_start.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/row_batches.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "server/core/hall_server.h"
#include "server/songs/song_library.h"
#include "server/songs/uploaded_songs.h"

namespace hall {
namespace {

using WindowRef = std::shared_ptr<ui::Window>;

constexpr const char* kUploads = "超级列表框4";
constexpr const char* kResults = "超级列表框6";

std::atomic<unsigned> latest_scan{0};
std::atomic<unsigned> latest_search{0};

// Posts a write that runs only while its job is still the latest one and
// the window is still there.
template <class F>
void post_if_latest(const WindowRef& w, const std::atomic<unsigned>& latest, unsigned job, F f) {
  post_to_ui_thread([w, &latest, job, f = std::move(f)] {
    if (job == latest && !w->destroyed()) f(*w);
  });
}

// scan_uploaded_songs (show_list) and rescan_uploaded_songs.
void scan_uploads_into(const WindowRef& w, const Text& folder, unsigned job, bool show_list) {
  if (show_list)
    post_if_latest(w, latest_scan, job, [](ui::Window& win) {
      win.list(kResults).set_visible(false);
      win.list(kUploads).set_visible(true);
    });
  ui::RowBatches rows([&](ui::RowBatches::Rows slice) {
    post_if_latest(w, latest_scan, job, [slice = std::move(slice)](ui::Window& win) {
      win.list(kUploads).append_rows(slice);
    });
  });
  for (Text f = file_find(folder + "*.mp3"_gbk); !f.empty(); f = file_find_next()) {
    if (job != latest_scan) break;
    rows.add({f});
  }
  file_find_end();
  rows.flush();
  if (show_list)
    post_if_latest(w, latest_scan, job, [](ui::Window& win) {
      win.label("透明标签8").set_text("用户上传歌曲管理共有"_gbk + to_text(win.list(kUploads).row_count()) +
                                     "首歌曲!"_gbk);
    });
}

void search_uploads_into(const WindowRef& w, unsigned job) {
  post_if_latest(w, latest_search, job, [](ui::Window& win) {
    win.list(kResults).clear();
    win.list(kUploads).set_visible(false);
    win.list(kResults).set_visible(true);
  });
  Text needle = ui::read_on_ui<Text>([&w] { return w->edit("编辑框6").text(); });
  // One snapshot of the full list: a scan still filling it gives what it
  // has so far.
  std::vector<Text> titles = w->list(kUploads).column_cells(0);
  ui::RowBatches::Rows found;
  for (auto& t : titles)
    if (gbk_contains(t, needle)) found.push_back({std::move(t)});
  post_if_latest(w, latest_search, job, [found = std::move(found)](ui::Window& win) {
    win.list(kResults).append_rows(found);
    win.label("透明标签9").set_text("共找到"_gbk + to_text(win.list(kResults).row_count()) + "首歌曲!"_gbk);
  });
}

// The folder the workers read; only this thread writes it.
Text upload_folder(HallServer& s) {
  Text& p = s.g.upload_folder_path;
  if (!text_ends_with(p, "\\"_gbk)) p = p + "\\"_gbk;
  return p;
}

void start_scan(HallServer& s, bool show_list) {
  unsigned job = ++latest_scan;
  // A full scan shows the full list again: a search still running is over.
  if (show_list) ++latest_search;
  s.win().list(kUploads).clear();
  upload_folder_job([w = s.console, folder = upload_folder(s), job, show_list] {
    scan_uploads_into(w, folder, job, show_list);
  });
}

}  // namespace

void upload_folder_job(std::function<void()> job) {
  static SerialJobs& jobs = *new SerialJobs;
  jobs.add(std::move(job));
}

void start_upload_scan(HallServer& s) { start_scan(s, true); }
void start_upload_rescan(HallServer& s) { start_scan(s, false); }

void start_upload_search(HallServer& s) {
  unsigned job = ++latest_search;
  thread_start([w = s.console, job] { search_uploads_into(w, job); });
}

void show_upload_page(HallServer& s) {
  if (s.win().tabs("高级选择夹1").current_page() != 5) return;
  s.win().label("透明标签9").set_text(Text());
  start_upload_scan(s);
}

}  // namespace hall

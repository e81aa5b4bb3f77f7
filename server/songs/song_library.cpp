// The console's song library list (超级列表框10) and its search results
// (超级列表框11). Scans and searches may run on worker threads: they read
// files and lists there and hand every write to the user-interface thread.
// A newer job on a list supersedes an older one still running, whose late
// writes are dropped, so two jobs never mix rows in one list.
#include "server/songs/song_library.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/events/thread_start.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "platform/ui/row_batches.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "server/core/hall_server.h"
#include "server/songs/id3v1_tag.h"
#include "server/songs/song_applications_window.h"
#include "server/songs/song_service.h"

namespace hall {
namespace {

using WindowRef = std::shared_ptr<ui::Window>;

constexpr const char* kLibraryList = "超级列表框10";
constexpr const char* kResultsList = "超级列表框11";
constexpr size_t kTagReaders = 4;

// The latest scan and search of the library lists; a job writes only while
// it is the latest of its kind.
std::atomic<unsigned> latest_scan{0};
std::atomic<unsigned> latest_search{0};

// `job` is taken on the user-interface thread when the scan is asked for,
// so a scan asked for later is the latest whichever thread starts first.
void scan_library_into(const WindowRef& w, const Text& folder, unsigned job) {
  post_to_ui_thread([w, job] {
    if (job != latest_scan) return;
    w->list(kResultsList).set_visible(false);
    w->list(kLibraryList).set_visible(true);
    w->list(kLibraryList).clear();
    w->list(kResultsList).clear();
  });

  ui::RowBatches rows([&w, job](ui::RowBatches::Rows slice) {
    post_to_ui_thread([w, job, slice = std::move(slice)]() mutable {
      if (job == latest_scan) w->list(kLibraryList).append_rows(std::move(slice));
    });
  });
  std::vector<Text> files;
  for (Text f = file_find(folder + "*.mp3"_gbk); !f.empty(); f = file_find_next()) files.push_back(f);
  file_find_end();
  // The tags are read by a few threads, a stretch of the list each (each
  // read is a handful of system calls); the rows go to the list in order.
  const std::string native_folder = native_path(folder);
  const size_t stretch = std::max<size_t>(1, (files.size() + kTagReaders - 1) / kTagReaders);
  std::vector<std::future<std::vector<Text>>> artists;
  for (size_t from = 0; from < files.size(); from += stretch) {
    artists.push_back(std::async(std::launch::async, [&files, &native_folder, job, from, stretch] {
      std::vector<Text> out;
      for (size_t i = from; i < std::min(files.size(), from + stretch) && job == latest_scan; ++i) {
        std::optional<Id3v1Tag> tag = read_id3v1_tag_native(native_path_in(native_folder, files[i]));
        out.push_back(tag ? tag->artist : Text());
      }
      return out;
    }));
  }
  for (size_t k = 0; k < artists.size(); ++k) {
    std::vector<Text> got = artists[k].get();
    for (size_t i = 0; i < got.size(); ++i) rows.add({song_name_of(files[k * stretch + i]), std::move(got[i])});
  }
  rows.flush();
}

Text library_folder() { return program_dir() + "\\歌曲\\"_gbk; }

void search_library_into(const WindowRef& w) {
  unsigned job = ++latest_search;
  post_to_ui_thread([w] {
    w->list(kResultsList).clear();
    w->list(kLibraryList).set_visible(false);
    w->list(kResultsList).set_visible(true);
    w->button("超级按钮23").set_disabled(true);
  });
  Text needle = w->edit("编辑框21").text();
  // One snapshot of the full list (reads wait for the user-interface thread).
  ui::ListView& library = w->list(kLibraryList);
  std::vector<Text> titles, artists;
  ui::run_read([&] {
    titles = library.column_cells(0);
    artists = library.column_cells(1);
  });
  ui::RowBatches::Rows found;
  for (size_t r = 0; r < titles.size() && r < artists.size(); ++r)
    if (gbk_contains(titles[r], needle)) found.push_back({titles[r], artists[r]});
  post_to_ui_thread([w, job, found = std::move(found)]() mutable {
    if (job == latest_search) w->list(kResultsList).append_rows(std::move(found));
    w->button("超级按钮23").set_disabled(false);
  });
}

}  // namespace

bool gbk_contains(const Text& hay, const Text& needle) {
  // text_find matches whole characters only: the trail byte of one
  // character and the lead byte of the next are no character of their own.
  return needle.empty() || text_find(hay, needle) != 0;
}

void start_song_library_scan(HallServer& s) {
  unsigned job = ++latest_scan;
  ++latest_search;  // a search still running would fill the emptied results
  thread_start([w = s.console, folder = library_folder(), job] { scan_library_into(w, folder, job); });
}

void search_song_library(HallServer& s) {
  thread_start([w = s.console] { search_library_into(w); });
}

void wire_song_library(HallServer& s) {
  ui::Window& w = s.win();
  HallServer* server = &s;
  w.button("超级按钮28").on_click = [server] { refresh_song_library(*server); };
  w.menu("本地歌曲").item("刷新歌曲列表").on_chosen = [server] { refresh_song_library(*server); };
  w.button("超级按钮23").on_click = [server] { search_song_library(*server); };
  w.edit("编辑框21").on_key_down = [server](int key) {
    if (key == 13) search_song_library(*server);
  };
  w.button("超级按钮11").on_click = [server] { open_song_applications_window(*server); };
}

}  // namespace hall

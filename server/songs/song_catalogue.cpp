// The song catalogue: data.dat and 编辑框1 from the song folder, and the
// announcement-file combos of the prompt page. Start-up builds it on the
// user-interface thread (from a read made ahead); a refresh reads the
// folder on a worker and hands the result over, so that a library of tens
// of thousands of songs never holds the hall's replies.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/events/dispatch.h"
#include "platform/events/serial_jobs.h"
#include "platform/files/file_stamp.h"
#include "platform/files/files.h"
#include "platform/text/text_ops.h"
#include "server/core/hall_server.h"
#include "server/songs/song_library.h"
#include "server/songs/song_service.h"
#include "shared/tick_list.h"

namespace hall {
namespace {

// The name without a final extension of `ext` (given in lower case),
// matched in any case.
Text without_extension(const Text& name, const Text& ext) {
  long n = static_cast<long>(ext.size());
  if (text_ends_with(text_lower(name), ext))
    return text_left(name, static_cast<long>(name.size()) - n);
  return name;
}

Text with_backslash(Text folder) {
  if (!text_ends_with(folder, "\\"_gbk)) folder += "\\"_gbk;
  return folder;
}

// 组合框6 (daily prompts) and 组合框7 (interval prompts) offer the same
// announcement files; the second item is the one preselected.
void fill_announcement_combos(ui::Window& console) {
  ui::ComboBox& daily = console.combo("组合框6");
  ui::ComboBox& interval = console.combo("组合框7");
  daily.clear();
  interval.clear();
  Text folder = with_backslash(program_dir() + "\\sound\\定时播音"_gbk);
  for (Text f = file_find(folder + "*.wav"_gbk); !f.empty(); f = file_find_next()) {
    Text name = without_extension(f, ".wav"_gbk);
    daily.add(name);
    interval.add(name);
  }
  file_find_end();
  if (daily.count() >= 1) {
    daily.set_current(1);
    interval.set_current(1);
  }
}

}  // namespace

Text song_name_of(const Text& file_name) { return without_extension(file_name, ".mp3"_gbk); }

Text song_names_of_catalogue(const Text& file_list) {
  Text names;
  for (const Text& element : tick_list_read(file_list)) tick_list_append(names, song_name_of(element));
  return names;
}

namespace {

// The catalogue as read from a folder: the file list (data.dat) and the
// song names (编辑框1).
struct CatalogueRead {
  Text folder;
  std::string stamp;  // of the folder, taken before it was read
  Text file_list;
  Text names;
};

CatalogueRead read_catalogue(const Text& folder) {
  CatalogueRead r;
  r.folder = folder;
  for (Text f = file_find(folder + "*.mp3"_gbk); !f.empty(); f = file_find_next())
    tick_list_append(r.file_list, f);
  file_find_end();
  r.names = song_names_of_catalogue(r.file_list);
  return r;
}

// The folder's stamp, when it stands for its entries (the last change is
// a while old); empty otherwise.
std::string settled_stamp(const Text& folder) {
  FileStamp stamp;
  return file_stamp(native_path(folder), &stamp) && stamp.settled ? stamp.bytes : std::string();
}

// A read of the song folder started with the program, for start-up's
// catalogue build. Never destroyed: the process may end while it runs.
struct ReadAhead {
  std::mutex m;
  std::condition_variable done_cv;
  bool started = false;
  bool done = false;
  std::optional<CatalogueRead> read;
};
ReadAhead& read_ahead = *new ReadAhead;

// What was read ahead of `folder`, if the folder has not changed since.
std::optional<CatalogueRead> take_read_ahead(const Text& folder) {
  std::unique_lock<std::mutex> lock(read_ahead.m);
  if (!read_ahead.started) return std::nullopt;
  read_ahead.done_cv.wait(lock, [] { return read_ahead.done; });
  std::optional<CatalogueRead> r = std::move(read_ahead.read);
  read_ahead.read.reset();
  if (!r || r->folder != folder || r->stamp != settled_stamp(folder)) return std::nullopt;
  return r;
}

}  // namespace

void read_song_catalogue_ahead() {
  Text folder = program_dir() + "\\歌曲\\"_gbk;
  {
    std::lock_guard<std::mutex> lock(read_ahead.m);
    if (read_ahead.started) return;
    read_ahead.started = true;
  }
  std::thread([folder] {
    std::optional<CatalogueRead> r;
    std::string stamp = settled_stamp(folder);
    // A folder changed just now is read at start-up's step, not ahead.
    if (!stamp.empty()) {
      r = read_catalogue(folder);
      r->stamp = stamp;
    }
    std::lock_guard<std::mutex> lock(read_ahead.m);
    read_ahead.read = std::move(r);
    read_ahead.done = true;
    read_ahead.done_cv.notify_all();
  }).detach();
}

namespace {

// data.dat is replaced whole (never left half written), and only when it
// holds another list. The catalogue is what the folder holds even when the
// file cannot be written.
void write_data_dat(const CatalogueRead& r) {
  Text data_dat = program_dir() + "\\edb\\data.dat"_gbk;
  bool same = false;
  Bytes before = file_read_all(data_dat, &same);
  if (!same || before != to_bytes(r.file_list)) file_write_all(data_dat, to_bytes(r.file_list));
}

// The end of a build: the song list the service channel sends, the
// announcement combos, the refresh button back.
void show_catalogue(ui::Window& console, const Text& names) {
  console.edit("编辑框1").set_text(names);
  fill_announcement_combos(console);
  console.button("超级按钮28").set_disabled(false);
}

// Refreshes read the folder one after another; the latest one's result is
// the one shown.
struct Refreshes {
  SerialJobs reads;
  std::atomic<unsigned> latest{0};
};
Refreshes& refreshes() {
  static Refreshes& r = *new Refreshes;
  return r;
}

}  // namespace

void build_song_catalogue(HallServer& s) {
  Text& folder = s.g.song_folder_path;
  folder = with_backslash(folder);
  std::optional<CatalogueRead> ahead = take_read_ahead(folder);
  CatalogueRead r = ahead ? std::move(*ahead) : read_catalogue(folder);
  write_data_dat(r);
  show_catalogue(s.win(), r.names);
}

void refresh_song_library(HallServer& s) {
  s.win().button("超级按钮28").set_disabled(true);
  s.win().tabs("高级选择夹1").set_current_page(0);
  Text& folder = s.g.song_folder_path;
  folder = with_backslash(folder);
  unsigned job = ++refreshes().latest;
  refreshes().reads.add([console = s.console, folder, job] {
    CatalogueRead r = read_catalogue(folder);
    write_data_dat(r);
    post_to_ui_thread([console, job, names = std::move(r.names)] {
      if (job == refreshes().latest && !console->destroyed()) show_catalogue(*console, names);
    });
  });
  start_song_library_scan(s);
}

}  // namespace hall

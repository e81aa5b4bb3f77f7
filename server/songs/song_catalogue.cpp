// The song catalogue: data.dat and 编辑框1 from the song folder, and the
// announcement-file combos of the prompt page.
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
void fill_announcement_combos(HallServer& s) {
  ui::ComboBox& daily = s.win().combo("组合框6");
  ui::ComboBox& interval = s.win().combo("组合框7");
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

void build_song_catalogue(HallServer& s) {
  Text& folder = s.g.song_folder_path;
  folder = with_backslash(folder);

  Text file_list;
  for (Text f = file_find(folder + "*.mp3"_gbk); !f.empty(); f = file_find_next())
    tick_list_append(file_list, f);
  file_find_end();

  // data.dat is replaced whole (never left half written). The catalogue is
  // what the folder holds even when the file cannot be written.
  file_write_all(program_dir() + "\\edb\\data.dat"_gbk, to_bytes(file_list));
  s.win().edit("编辑框1").set_text(song_names_of_catalogue(file_list));

  fill_announcement_combos(s);
  s.win().button("超级按钮28").set_disabled(false);
}

void refresh_song_library(HallServer& s) {
  s.win().button("超级按钮28").set_disabled(true);
  s.win().tabs("高级选择夹1").set_current_page(0);
  build_song_catalogue(s);
  scan_song_library(s);
}

}  // namespace hall

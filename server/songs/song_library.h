#pragma once
// The song catalogue (data.dat, 编辑框1, the announcement combos) and the
// console's library list with its search. build_song_catalogue is declared
// in song_service.h.
#include "platform/text/text.h"

namespace hall {

class HallServer;

// A song's name: the file name without its final ".mp3" (any case).
Text song_name_of(const Text& file_name);
// The catalogue text for the text of data.dat: every element loses its
// final ".mp3"; the "√" separators stay.
Text song_names_of_catalogue(const Text& file_list);

// 超级按钮28 and 本地歌曲 > 刷新歌曲列表: the catalogue again and the library
// list, both read from the folder on workers; 超级按钮28 is enabled again
// once the new catalogue is in place.
void refresh_song_library(HallServer& s);
// Start-up and refreshes: 歌曲 -> 超级列表框10 on a worker thread.
void start_song_library_scan(HallServer& s);
// 超级按钮23 and Enter in 编辑框21: 超级列表框10 rows whose name contains
// 编辑框21 go to 超级列表框11, on a worker thread.
void search_song_library(HallServer& s);

// Whole-character substring test for GBK text; the empty needle matches.
bool gbk_contains(const Text& hay, const Text& needle);

// Wires the catalogue and library controls of the console and the
// song-add requests button.
void wire_song_library(HallServer& s);

}  // namespace hall

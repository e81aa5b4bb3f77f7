#pragma once
// Page 5 (歌曲管理) of the console: the songs customers uploaded, listed
// from the upload folder, searched, renamed, deleted or moved into the
// song library.
#include <functional>

#include "platform/text/text.h"

namespace hall {

class HallServer;

// 高级选择夹1 page changed: on page 5, the upload list is read again.
void show_upload_page(HallServer& s);
// 超级列表框4 / 超级列表框6 row selected: 编辑框10 takes its title.
void echo_selected_title(HallServer& s, const char* list_name);
// Worker starters (the lists are filled through posted writes).
void start_upload_scan(HallServer& s);    // scan_uploaded_songs
void start_upload_rescan(HallServer& s);  // rescan_uploaded_songs
void start_upload_search(HallServer& s);  // search_uploaded_songs
// Work on the upload folder off the user-interface thread: the deletes and
// moves of the page and its scans run one after another, in the order asked
// for, so a scan never lists a file a move asked for earlier is taking away.
void upload_folder_job(std::function<void()> job);
// The page's buttons.
void rename_uploaded_song(HallServer& s);
void delete_uploaded_songs(HallServer& s);
void move_uploads_to_library(HallServer& s);

// A new file name the rename accepts: a bare name (is_bare_name: no folder
// part, no control byte), so the file stays in the upload folder.
bool is_bare_file_name(const Text& name);

void wire_uploaded_songs(HallServer& s);

}  // namespace hall

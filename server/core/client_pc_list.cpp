// The dedication targets songdesk offers: built once from sg.edb at
// start-up; a list saved from the numbering window counts from the next start.
#include "server/core/client_admin.h"
#include "server/core/hall_server.h"
#include "server/core/record_files.h"
#include "shared/tick_list.h"

namespace hall {

void load_client_pc_list(HallServer& s) {
  RecordFile f = open_record_file("sg.edb"_gbk);
  db_first(f);
  for (int64_t n = db_record_count(f); n > 0 && !db_at_end(f); --n) {
    tick_list_append(s.g.client_pc_list, db_read_field(f, "计算机名"_gbk));
    db_skip(f);
  }
  db_close(f);
}

}  // namespace hall

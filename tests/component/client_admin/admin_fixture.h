#pragma once
// A running console with helpers for the record files sg.edb and edb.edb
// and the 客户机设置 windows. Texts are compared as UTF-8.
#include <string>
#include <vector>

#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/window.h"
#include "server/core/client_admin.h"
#include "server/core/record_files.h"
#include "tests/component/service_channel/service_fixture.h"

namespace hall::testing {

class ClientAdminTest : public ServiceChannelTest {
 protected:
  // Appends records (计算机名) to a record file of the program folder.
  void add_records(const char* file, std::vector<std::string> names) {
    RecordFile f = open_record_file(Text::from_utf8(file));
    ASSERT_TRUE(f.is_open());
    for (auto& n : names) ASSERT_TRUE(db_append(f, {Text::from_utf8(n)}));
  }
  std::vector<std::string> records(const char* file) {
    RecordFile f = open_record_file(Text::from_utf8(file));
    std::vector<std::string> out;
    for (db_first(f); !db_at_end(f); db_skip(f)) out.push_back(db_read_field(f, "计算机名"_gbk).to_utf8());
    return out;
  }
  static std::vector<std::string> rows(ui::ListView& l) {
    std::vector<std::string> out;
    for (int r = 0; r < l.row_count(); ++r) out.push_back(l.cell(r, 0).to_utf8());
    return out;
  }
  void choose(const char* menu, const char* item) {
    ui::drive::choose(win().menu(menu).item(item));
    settle(0);
  }
  std::string last_box() {
    auto b = dialogs->last();
    return b.text.to_utf8() + "|" + b.title.to_utf8() + "|" + std::to_string(b.style);
  }
};

}  // namespace hall::testing

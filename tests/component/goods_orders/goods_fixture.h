/*
 * Fills sp.edb with a small catalogue and writes one product picture before the console starts,
 * then opens the 商品管理 page, so each test begins on the order list. The free helpers move rows
 * between UTF-8 strings and record files or list views. GoodsTest::SetUp keeps its order: the base
 * setup first, then the records and the picture, then start() and the menu choice.
 */
#pragma once
// A console with products in sp.edb and helpers to read and fill the
// record files and the order list.
#include <string>
#include <vector>

#include "platform/db/record_file.h"
#include "platform/files/files.h"
#include "platform/text/date_time.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/record_files.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {

namespace drive = ui::drive;

using Row = std::vector<std::string>;  // UTF-8 cells or fields

inline Text gbk(const std::string& utf8) { return Text::from_utf8(utf8); }

// Each row becomes one appended record, its cells converted field by field. A failed ASSERT
// returns from this helper, so the records after a failed one are not appended.
inline void append_records(const char* file, const std::vector<Row>& records) {
  RecordFile f = open_record_file(gbk(file));
  ASSERT_TRUE(f.is_open()) << file;
  for (const Row& r : records) {
    std::vector<Text> values;
    for (const auto& v : r) values.push_back(gbk(v));
    ASSERT_TRUE(db_append(f, values));
  }
}

// Walks the file from its first record to the end, in file order, reading every field named by
// fields() into UTF-8; an empty file gives an empty vector.
inline std::vector<Row> read_records(const char* file) {
  RecordFile f = open_record_file(gbk(file));
  std::vector<Row> out;
  for (db_first(f); !db_at_end(f); db_skip(f)) {
    Row r;
    for (const Text& field : f.fields()) r.push_back(db_read_field(f, field).to_utf8());
    out.push_back(r);
  }
  return out;
}

// Takes only the first `columns` cells of each row, so callers choose how much of a row to
// compare.
inline std::vector<Row> rows_of(ui::ListView& l, int columns) {
  std::vector<Row> out;
  for (int r = 0; r < l.row_count(); ++r) {
    Row row;
    for (int c = 0; c < columns; ++c) row.push_back(l.cell(r, c).to_utf8());
    out.push_back(row);
  }
  return out;
}

class GoodsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Two records are named 可乐 with different price, unit and picture, and 泡面 names no picture, so
    // tests can see which record wins and what an empty name does.
    append_records("sp.edb", {{"可乐", "饮料", "3", "瓶", "cola.jpg"},
                              {"薯片", "副食", "2.5", "袋", "chips.jpg"},
                              {"泡面", "快餐", "4", "桶", ""},
                              {"可乐", "饮料", "9", "箱", "other.jpg"}});
    // Only cola.jpg is written; any other picture a test needs must be written by that test.
    ASSERT_TRUE(file_write_all(folder() + "\\pic\\cola.jpg"_gbk, cola_picture()));
    start();
    drive::choose(win().menu("功能菜单").item("商品管理"));
  }
  static Bytes cola_picture() { return "cola picture bytes"; }
  ui::ListView& orders() { return win().list("超级列表框7"); }
};

}  // namespace hall::testing

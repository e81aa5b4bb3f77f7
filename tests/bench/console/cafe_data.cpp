/*
 * Fills a program folder with a year of café data. Song, upload and picture files are written
 * through the bench helpers, and rows go straight into the encrypted record files through SQLite,
 * keyed with the dbpass from config.ini. insert_rows does all record writing from one row
 * generator per file. fill_cafe calls it for products, applications, prompts and the blacklist,
 * goes through add_sales for sales, and stops at the first failure. day_text gives the date
 * strings that sales and applications share, so the console's date queries match them.
 */
#include "tests/bench/console/cafe_data.h"

#ifndef SQLITE_HAS_CODEC
// Defined before sqlite3.h so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include "platform/ini/ini.h"
#include "platform/text/date_time.h"
#include "platform/text/text.h"
#include "tests/bench/hall/hall_folder.h"

namespace fs = std::filesystem;

namespace console_bench {
namespace {

using hall::operator""_gbk;

std::string gbk(const std::string& utf8) { return hall::Text::from_utf8(utf8).gbk(); }

using bench::picture_jpeg;
using bench::song_file;
using bench::write_file;

std::string password(const fs::path& folder) {
  hall::Text ini = hall::Text::from_utf8(folder.string()) + "\\config.ini"_gbk;
  // The key dbpass under section config is returned as raw GBK bytes and used as the database key
  // as it stands.
  return hall::ini_read(ini, "config"_gbk, "dbpass"_gbk).gbk();
}

// Rows put into one record file in one transaction: the bench's data
// filler, not the program's way of writing.
bool insert_rows(const fs::path& folder, const char* file, int columns, int n,
                 const std::function<std::vector<std::string>(int)>& row) {
  fs::path path = folder / "edb" / file;
  sqlite3* db = nullptr;
  // The file is opened read-write without create, so it must already exist with a records table.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    sqlite3_close(db);
    return false;
  }
  std::string pass = password(folder);
  sqlite3_key(db, pass.data(), int(pass.size()));
  std::string params;
  // With columns = 3 this gives "?,?,?"; the generator must return at least `columns` values per
  // row.
  for (int c = 0; c < columns; ++c) params += c == 0 ? "?" : ",?";
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, ("INSERT INTO records VALUES (" + params + ")").c_str(), -1, &s, nullptr) ==
                SQLITE_OK;
  // After the first failed step the loop stops and COMMIT is skipped; closing with the transaction
  // still open discards all its rows.
  for (int i = 0; ok && i < n; ++i) {
    std::vector<std::string> values = row(i);
    for (int c = 0; c < columns; ++c)
      sqlite3_bind_text(s, c + 1, values[size_t(c)].data(), int(values[size_t(c)].size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
  }
  sqlite3_finalize(s);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "cannot fill %s: %s\n", file, sqlite3_errmsg(db));
  sqlite3_close(db);
  return ok;
}

std::string product(int i) {
  char n[32];
  // Names take four digits, 商品0000 to 商品0999 for 1,000 products; sales use product(i % 1000), so
  // they name the same products.
  std::snprintf(n, sizeof n, "%04d", i);
  return gbk("商品" + std::string(n));
}

}  // namespace

std::string day_text(int d) {
  hall::DateTime first = hall::DateTime::from_local(2026, 1, 1);
  // Day d is taken an hour after midnight of 2026-01-01 plus d days and reduced to its date, so
  // only the date reaches the text.
  return hall::to_text(hall::date_of(hall::time_add_ms(first, int64_t(d) * 86400000 + 3600000))).gbk();
}

bool add_sales(const fs::path& folder, int n, int days) {
  std::vector<std::string> dates;
  for (int d = 0; d < days; ++d) dates.push_back(day_text(d));
  return insert_rows(folder, "xs.edb", 6, n, [&](int i) {
    // For example, sale 20,000 of 100,000 over 365 days goes to dates[73]; the index product is
    // computed in 64 bits.
    return std::vector<std::string>{"PC" + std::to_string(i % 200), product(i % 1000), std::to_string(3 + i % 7),
                                    std::to_string(1 + i % 3), gbk("瓶"), dates[size_t(int64_t(i) * days / n)]};
  });
}

void add_uploads(const fs::path& folder, int n, const std::string& prefix) {
  fs::create_directories(folder / "上传歌曲");
  for (int i = 0; i < n; ++i) write_file(folder / "上传歌曲" / (prefix + std::to_string(i) + ".mp3"), song_file(i));
}

int uploads_in(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  // In the error_code form, a missing folder or a failed step ends the count instead of throwing,
  // so a missing folder gives 0.
  for (fs::directory_iterator it(folder / "上传歌曲", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

bool fill_cafe(const fs::path& folder, const CafeSize& size) {
  fs::create_directories(folder / "歌曲");
  for (int i = 0; i < size.songs; ++i) write_file(folder / "歌曲" / ("歌曲" + std::to_string(i) + ".mp3"), song_file(i));
  add_uploads(folder, size.uploads, "上传");

  fs::create_directories(folder / "pic");
  // One picture is made and written under each product's name p<i>.jpg, the name the product rows
  // store.
  std::string jpeg = picture_jpeg(50);
  for (int i = 0; i < size.products; ++i) write_file(folder / "pic" / ("p" + std::to_string(i) + ".jpg"), jpeg);
  const char* categories[] = {"饮料", "副食", "香烟", "游戏点卡", "快餐", "其它"};
  bool ok = insert_rows(folder, "sp.edb", 5, size.products, [&](int i) {
    return std::vector<std::string>{product(i), gbk(categories[i % 6]), std::to_string(3 + i % 7), gbk("瓶"),
                                    "p" + std::to_string(i) + ".jpg"};
  });

  ok = ok && add_sales(folder, size.sales, size.sale_days);
  ok = ok && insert_rows(folder, "Music.edb", 2, size.applications, [&](int i) {
    return std::vector<std::string>{gbk("想听的歌") + std::to_string(i),
                                    day_text(i * size.application_days / size.applications)};
  });
  // Daily prompts at distinct minutes of the night; interval prompts each
  // with a file and an interval of its own.
  ok = ok && insert_rows(folder, "out.edb", 2, size.daily_prompts, [](int i) {
    // Daily prompt i gets hour i/60 and minute i%60; with 50 prompts all fall in hour 0, minutes 0
    // to 49.
    return std::vector<std::string>{std::to_string(i / 60) + gbk("时") + std::to_string(i % 60) + gbk("分"),
                                    gbk("提示") + std::to_string(i)};
  });
  ok = ok && insert_rows(folder, "ouot.edb", 2, size.interval_prompts, [](int i) {
    return std::vector<std::string>{std::to_string(100 + i), gbk("间隔提示") + std::to_string(i)};
  });
  ok = ok && insert_rows(folder, "edb.edb", 1, size.blacklist,
                         [](int i) { return std::vector<std::string>{"black" + std::to_string(i)}; });
  return ok;
}

}  // namespace console_bench

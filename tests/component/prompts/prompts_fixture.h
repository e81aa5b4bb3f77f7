#pragma once
// A started console (song volume 50, call volume 20: levels 32767 and
// 13107), announcement files of known lengths, the prompt combos filled as
// the catalogue build fills them, and helpers to read the record files.
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/ui/testing/ui_driver.h"
#include "server/core/record_files.h"
#include "tests/support/console/console_fixture.h"

namespace hall::testing {

class PromptTest : public ConsoleTest {
 protected:
  static constexpr int kSongLevel = 32767;
  static constexpr int kCallLevel = 13107;

  void SetUp() override {
    ConsoleTest::SetUp();
    set_config("shengyin", "dt", "50"_gbk);
    set_config("shengyin", "hj", "20"_gbk);
    // Every announcement file lasts 3 s unless a test says otherwise.
    for (const char* f : {"促销网吧商品", "请网管到服务台", "请主管到服务台", "请清洁工到服务台",
                          "向工作人员问好", "打烊提醒", "禁止吸烟提醒", "保管财物提醒"})
      audio->set_length(f, 3000);
  }

  // Records written before start, as a file shipped that way.
  void seed(const char* file, std::vector<std::pair<const char*, const char*>> records) {
    RecordFile f = open_record_file(Text::from_utf8(file));
    ASSERT_TRUE(f.is_open());
    for (auto& [a, b] : records) f.append({Text::from_utf8(a), Text::from_utf8(b)});
  }

  // The file's records in order, "时间/提示语" each.
  std::vector<std::string> records(const char* file) {
    std::vector<std::string> out;
    RecordFile f = open_record_file(Text::from_utf8(file));
    for (f.first(); !f.at_end(); f.skip())
      out.push_back(f.read_field("时间"_gbk).to_utf8() + "/" + f.read_field("提示语"_gbk).to_utf8());
    return out;
  }

  // The rows of a list, cells joined by "/".
  std::vector<std::string> rows(const char* list, int columns) {
    std::vector<std::string> out;
    ui::ListView& l = win().list(list);
    for (int r = 0; r < l.row_count(); ++r) {
      std::string row;
      for (int c = 0; c < columns; ++c) row += (c ? "/" : "") + l.cell(r, c).to_utf8();
      out.push_back(row);
    }
    return out;
  }

  void start_console() {
    start();
    ASSERT_FALSE(program_ended);
    for (const char* combo : {"组合框6", "组合框7"}) {
      ui::ComboBox& c = win().combo(combo);
      for (const char* f : {"保管财物提醒", "打烊提醒", "禁止吸烟提醒"}) c.add(Text::from_utf8(f));
      c.set_current(1);
    }
  }

  // The combos' item for a file name.
 public:
  void pick_file(const char* combo, const char* item) { pick(combo, item); }

 protected:
  void pick(const char* combo, const char* item) {
    ui::ComboBox& c = win().combo(combo);
    for (int i = 0; i < c.count(); ++i)
      if (c.item_text(i) == Text::from_utf8(item)) c.set_current(i);
  }

  MediaPlayer& song() { return server().song_player; }

  // A five-minute song, playing for `played_ms`; the timeline then starts
  // from zero.
  void play_song(int played_ms = 1200) {
    audio->set_length("song.mp3", 300000);
    ASSERT_TRUE(song().media_open(native_path(folder() + "\\歌曲\\song.mp3"_gbk)));
    song().media_play(0);
    clock->advance(played_ms);
    audio->timeline().restart();
  }

  std::string heard() { return audio->timeline().text(); }
};

}  // namespace hall::testing

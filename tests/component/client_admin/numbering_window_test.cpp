// ClientNumberingWindow: the working copy of sg.edb, generated names, and
// saving that rewrites the file.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "admin_fixture.h"
#include "platform/files/files.h"
#include "server/core/client_numbering_window.h"

namespace hall::testing {
namespace {

using ui::drive::click;

// Drives the 生成客户机序号 window, whose list starts as a working copy of sg.edb.
class Numbering : public ClientAdminTest {
 protected:
  // Chooses the menu item and returns the console's numbering window. Choosing it again while the
  // window is open returns the same window.
  ui::Window& open() {
    choose("客户机设置", "生成客户机序号");
    EXPECT_TRUE(server().numbering_window && server().numbering_window->loaded());
    return *server().numbering_window;
  }
  // 编辑框1 takes the prefix, 编辑框2 and 编辑框3 the range, 选择框1 the zero fill and 编辑框5 the width. 按钮1
  // generates.
  void generate(ui::Window& w, const char* prefix, const char* from, const char* to, bool zero_fill = false,
                const char* width = "") {
    w.edit("编辑框1").set_text(Text::from_utf8(prefix));
    w.edit("编辑框2").set_text(Text::from_utf8(from));
    w.edit("编辑框3").set_text(Text::from_utf8(to));
    // A click toggles the box, so it is clicked only when the tick differs from zero_fill.
    if (w.check("选择框1").ticked() != zero_fill) click(w.check("选择框1"));
    w.edit("编辑框5").set_text(Text::from_utf8(width));
    click(w.button("按钮1"));
    settle(0);
  }
  ui::ListView& names(ui::Window& w) { return w.list("超级列表框1"); }
  // 保存, and the box that ends it (the file is written off the
  // user-interface thread).
  void save(ui::Window& w) {
    size_t before = dialogs->boxes().size();
    click(w.button("按钮2"));
    // The box, whether success or failure, is the only sign that the save has ended.
    EXPECT_TRUE(wait_for([&] { return dialogs->boxes().size() > before; }, 30000));
  }
};

// Returns PC1 to PCn in order, the names that generating "PC" from 1 to n gives without zero fill.
std::vector<std::string> pc_names(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("PC" + std::to_string(i));
  return out;
}

TEST_F(Numbering, WindowAsDesigned) {
  start();
  ui::Window& w = open();
  EXPECT_EQ(w.caption().to_utf8(), "生成客户机");
  EXPECT_EQ(w.width(), 427);
  EXPECT_EQ(w.height(), 250);
  EXPECT_FALSE(w.check("选择框1").ticked());
  // Not modal: it is open and the console still takes a menu choice.
  EXPECT_FALSE(w.modal());
  // A menu choice reaching the console, here moving to tab page 2, shows that the console was not
  // blocked.
  choose("功能菜单", "网吧提示");
  EXPECT_EQ(win().tabs("高级选择夹1").current_page(), 2);
  EXPECT_FALSE(w.destroyed());
}

struct GenerateCase {
  const char* prefix;
  const char* from;
  const char* to;
  bool zero_fill;
  const char* width;
  std::vector<std::string> rows;
};

// Zero fill pads the number's text to the width and never cuts it: 9 with width 2 gives 09, 105
// stays 105, and "-1" with width 3 gives 0-1, counting the sign.
TEST_F(Numbering, GeneratesNamesFromPrefixRangeAndZeroFill) {
  const GenerateCase cases[] = {
      {"kl", "1", "3", true, "3", {"kl001", "kl002", "kl003"}},
      {"kl", "1", "3", false, "3", {"kl1", "kl2", "kl3"}},
      {"kl", "105", "105", true, "2", {"kl105"}},      // never cut
      {"kl", "9", "10", true, "2", {"kl09", "kl10"}},
      {"A区", "5", "5", false, "", {"A区5"}},          // prefix as typed
      {"kl", "", "", false, "", {"kl0"}},               // empty boxes read as 0
      {"kl", "", "", true, "3", {"kl000"}},
      {"", "7", "8", true, "0", {"7", "8"}},            // width 0: no zeros
      {"kl", "-1", "0", true, "3", {"kl0-1", "kl000"}},
  };
  start();
  ui::Window& w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + c.from + ".." + c.to + " width " + c.width);
    // 按钮3 clears all rows first, so each case's rows stand alone.
    click(w.button("按钮3"));
    generate(w, c.prefix, c.from, c.to, c.zero_fill, c.width);
    EXPECT_EQ(rows(names(w)), c.rows);
  }
  EXPECT_TRUE(dialogs->boxes().empty());
}

// A refused range leaves the rows as they were, and the error uses style 48.
TEST_F(Numbering, LastBelowFirstIsRefused) {
  start();
  ui::Window& w = open();
  generate(w, "kl", "1", "2");
  generate(w, "kl", "5", "4");
  EXPECT_EQ(last_box(), "开始机号,不能大于结束机号!|错误|48");
  EXPECT_EQ(rows(names(w)), (std::vector<std::string>{"kl1", "kl2"}));
}

// More names than a café has, or a fill width no computer name can have,
// is a typo: refused before a single row is built.
TEST_F(Numbering, RangesAndWidthsNoCafeHasAreRefused) {
  // 1 to 10001 is 10001 names, one over 10000, while 1 to 10000 passes. A fill width of 64 passes
  // and 65 does not. An oversized width without fill is not checked.
  struct Case {
    const char* from;
    const char* to;
    bool zero_fill;
    const char* width;
    const char* box;  // "" when accepted
  } cases[] = {
      {"1", "10001", false, "", "一次最多生成10000个机号!|错误|48"},
      {"-99999999999999999", "99999999999999999", false, "", "一次最多生成10000个机号!|错误|48"},
      {"1", "3", true, "65", "补足的位数不能超过64位!|错误|48"},
      {"1", "3", true, "100000000000", "补足的位数不能超过64位!|错误|48"},
      {"1", "3", false, "100000000000", ""},  // no fill: the width is not used
      {"1", "2", true, "64", ""},
      {"1", "10000", false, "", ""},
  };
  start();
  ui::Window& w = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " width " + c.width);
    // Each case starts from kl7 alone, so a refused case must leave exactly kl7.
    click(w.button("按钮3"));
    generate(w, "kl", "7", "7");
    dialogs->clear();
    generate(w, "kl", c.from, c.to, c.zero_fill, c.width);
    if (*c.box) {
      EXPECT_EQ(last_box(), c.box);
      EXPECT_EQ(rows(names(w)), std::vector<std::string>{"kl7"});
    } else {
      EXPECT_TRUE(dialogs->boxes().empty());
      EXPECT_GT(names(w).row_count(), 1);
    }
  }
  // The last case added kl1 to kl10000 except kl7, which was already present: 1 + 9999 rows, with
  // kl10000 last.
  EXPECT_EQ(names(w).row_count(), 10000);  // kl7 was there already
  EXPECT_EQ(names(w).cell(9999, 0), "kl10000"_gbk);
}

// The list shows the file reversed (kl1, kl3). The range 2 to 4 adds only kl2 and kl4, after them,
// skipping kl3.
TEST_F(Numbering, OverlappingRangeAddsOnlyNewNamesAfterExistingRows) {
  add_records("sg.edb", {"kl3", "kl1"});
  start();
  ui::Window& w = open();  // kl1, kl3
  generate(w, "kl", "2", "4");
  EXPECT_EQ(rows(names(w)), (std::vector<std::string>{"kl1", "kl3", "kl2", "kl4"}));
  EXPECT_EQ(records("sg.edb"), (std::vector<std::string>{"kl3", "kl1"}));  // rows only, until saved
}

// 按钮4 deletes the selected rows. Ctrl-clicks on rows 0, 2 and 4 select n1, n3 and n5.
TEST_F(Numbering, DeletesExactlyTheSelectedRows) {
  start();
  ui::Window& w = open();
  click(w.button("按钮4"));
  settle(0);
  EXPECT_EQ(last_box(), "请先选择您要删除的机器号!|失败!|16");

  generate(w, "n", "1", "5");
  ui::drive::click_row(names(w), 0);
  ui::drive::click_row(names(w), 2, ui::drive::Mod::ctrl);
  ui::drive::click_row(names(w), 4, ui::drive::Mod::ctrl);
  click(w.button("按钮4"));
  settle(0);
  EXPECT_EQ(rows(names(w)), (std::vector<std::string>{"n2", "n4"}));
}

// Saving writes the rows in list order, so a file loaded reversed is saved reversed. The running
// console's targets change only at the next start.
TEST_F(Numbering, SavingUnchangedReversesFileAndTargetsFollowAtNextStart) {
  add_records("sg.edb", {"A", "B", "C"});
  start();
  ui::Window& w = open();
  EXPECT_EQ(rows(names(w)), (std::vector<std::string>{"C", "B", "A"}));
  save(w);
  EXPECT_EQ(last_box(), "保存成功!|成功!|64");
  EXPECT_FALSE(w.destroyed());
  EXPECT_EQ(records("sg.edb"), (std::vector<std::string>{"C", "B", "A"}));
  // This run keeps the targets it loaded.
  EXPECT_EQ(server().g.client_pc_list.to_utf8(), "√A√B√C");

  // Dropping the console makes start() build a new one that reads sg.edb again.
  server_.reset();
  start();
  EXPECT_EQ(server().g.client_pc_list.to_utf8(), "√C√B√A");
}

// Generated rows are ascending and are saved in that order.
TEST_F(Numbering, GeneratedIntoEmptyListAreSavedAscending) {
  add_records("sg.edb", {"old"});
  start();
  ui::Window& w = open();
  click(w.button("按钮3"));  // 删除全部: no question
  EXPECT_TRUE(dialogs->boxes().empty());
  generate(w, "kl", "1", "3", true, "2");
  save(w);
  EXPECT_EQ(records("sg.edb"), (std::vector<std::string>{"kl01", "kl02", "kl03"}));
}

// An empty saved list leaves no targets, so the answer is the bare 我来送歌.
TEST_F(Numbering, ClearAndSaveEmptiesFileAndTargetsAfterRestart) {
  add_records("sg.edb", {"A", "B"});
  start();
  ui::Window& w = open();
  click(w.button("按钮3"));
  save(w);
  EXPECT_TRUE(records("sg.edb").empty());
  server_.reset();
  start();
  auto c = client();
  EXPECT_EQ(ask(*c, "送歌机号"), "我来送歌");
}

TEST_F(Numbering, ClosingWithoutSaveDropsChangesAndReopeningListsAfresh) {
  add_records("sg.edb", {"A"});
  start();
  ui::Window& w = open();
  generate(w, "kl", "1", "1");
  // Choosing the item again returns the same window with its unsaved row, giving A and kl1.
  EXPECT_EQ(&open(), &w);  // still open: only brought forward, rows kept
  EXPECT_EQ(names(w).row_count(), 2);
  ui::drive::close(w);
  settle(0);
  EXPECT_EQ(records("sg.edb"), (std::vector<std::string>{"A"}));
  // This is a new window, filled afresh from the unchanged file.
  ui::Window& again = open();
  EXPECT_NE(&again, &w);
  EXPECT_EQ(rows(names(again)), (std::vector<std::string>{"A"}));
}

// 保存 of the window's most names: the hall answers a PC all along. The
// save here waits for another holder of sg.edb; a save that held the
// hall's thread would answer nobody until it had given up.
TEST_F(Numbering, TheHallAnswersWhileTenThousandNamesAreSaved) {
  add_records("sg.edb", {"old"});
  start();
  ui::Window& w = open();
  click(w.button("按钮3"));
  generate(w, "PC", "1", "10000");
  auto c = client();
  size_t boxes = dialogs->boxes().size();
  {
    // A RecordBatch on a second handle holds sg.edb. began() confirms the hold took effect before
    // the save starts.
    RecordFile holder = open_record_file("sg.edb"_gbk);
    RecordBatch hold(holder);
    ASSERT_TRUE(hold.began());
    click(w.button("按钮2"));
    int answered = 0;
    // Each of five 播放列表 requests made during the held save must get an answer.
    for (int i = 0; i < 5; ++i) answered += ask(*c, "播放列表") != kNoAnswer;
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(dialogs->boxes().size(), boxes) << "the save ended while the file was held";
  }
  // The holder is released at the end of the block above, which lets the save finish.
  ASSERT_TRUE(wait_for([&] { return dialogs->boxes().size() > boxes; }, 30000));
  EXPECT_EQ(last_box(), "保存成功!|成功!|64");
  EXPECT_EQ(records("sg.edb"), pc_names(10000));
}

// 保存 killed half-way, at several moments (the save as a child process):
// sg.edb holds the old list or the new one, whole, never a part.
TEST_F(Numbering, AKilledSaveLeavesTheOldListOrTheNewOneWhole) {
  // 3000 old records, so the old and new lists differ in both size and content.
  std::vector<std::string> old_names(3000, "old");
  add_records("sg.edb", old_names);
  const std::vector<std::string> new_names = pc_names(10000);
  const std::filesystem::path journal = native_path(folder() + "\\edb\\sg.edb-journal"_gbk);
  const std::string folder_utf8 = folder().to_utf8();
  // Spawns HALL_SAVE_NAMES with the program folder and a count of 10000. Returns true when the
  // spawn succeeded.
  auto run_child = [&](pid_t* pid) {
    char* argv[] = {const_cast<char*>(HALL_SAVE_NAMES), const_cast<char*>(folder_utf8.c_str()),
                    const_cast<char*>("10000"), nullptr};
    return posix_spawn(pid, HALL_SAVE_NAMES, nullptr, nullptr, argv, environ) == 0;
  };
  // Each round kills the child 0, 30 or 300 ms after its first write.
  for (int after_ms : {0, 30, 300}) {
    SCOPED_TRACE("killed " + std::to_string(after_ms) + " ms after its first write");
    // Read again each round, since an earlier round may already have left the new list.
    std::vector<std::string> before = records("sg.edb");
    pid_t pid = 0;
    ASSERT_TRUE(run_child(&pid));
    // Its first write leaves the journal beside the file.
    int status = 0;
    bool ended = false;
    // Polls every 100 microseconds for up to 30 seconds. A child that exits first is reaped here
    // and not killed.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !std::filesystem::exists(journal) && std::chrono::steady_clock::now() < until;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
      kill(pid, SIGKILL);
      // Reaps the killed child so that it leaves no zombie.
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    std::vector<std::string> now = records("sg.edb");
    // The file must hold the whole old list or the whole new one, so any partial list fails here.
    EXPECT_TRUE(now == before || now == new_names) << now.size() << " names";
  }
  // A final uninterrupted run must exit with 0 and leave exactly PC1 to PC10000.
  pid_t pid = 0;
  ASSERT_TRUE(run_child(&pid));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(records("sg.edb"), new_names);
}

TEST_F(Numbering, ASaveThatCannotBeWrittenSaysSo) {
  start();
  ui::Window& w = open();
  generate(w, "n", "1", "3");
  // Deleting sg.edb under the open window makes the save fail, and the failure box uses style 16.
  ASSERT_TRUE(file_delete(folder() + "\\edb\\sg.edb"_gbk));
  save(w);
  EXPECT_EQ(last_box(), "客户机文件sg.edb无法写入,原有的客户机列表没有改变.|失败!|16");
}

}  // namespace
}  // namespace hall::testing

// The blacklist: loaded reversed at start-up, changed from the two popups,
// edb.edb written at once, and the service channel following at once.
#include <filesystem>

#include "admin_fixture.h"

namespace hall::testing {
namespace {

// 超级列表框3 is the blacklist and 超级列表框1 is the queue of requests.
class Blacklist : public ClientAdminTest {
 protected:
  ui::ListView& blacklist() { return win().list("超级列表框3"); }
  ui::ListView& queue() { return win().list("超级列表框1"); }
  // Adds a queue row directly, with no client request behind it.
  void queue_row(const char* machine) { queue().append_row(Text::from_utf8(machine)); }
};

// Records A01, Tarnholm, B07 in edb.edb show as B07, Tarnholm, A01. sg.edb, read in file order,
// gives the targets √A√B√C. A client naming itself B07 has its song request answered 黑名单.
TEST_F(Blacklist, StartUpListsFileReversedAndBuildsDedicationTargetsInFileOrder) {
  add_records("edb.edb", {"A01", "Tarnholm", "B07"});
  add_records("sg.edb", {"A", "B", "C"});
  start();
  EXPECT_EQ(rows(blacklist()), (std::vector<std::string>{"B07", "Tarnholm", "A01"}));
  EXPECT_EQ(server().g.client_pc_list.to_utf8(), "√A√B√C");
  auto c = client();
  EXPECT_EQ(ask(*c, "送歌机号"), "我来送歌√A√B√C");
  EXPECT_EQ(ask(*c, "机名B07"), "没有点过");
  EXPECT_EQ(ask(*c, "点播歌名月亮√√"), "黑名单");
}

TEST_F(Blacklist, EmptyFilesGiveEmptyListAndNoTargets) {
  start();
  EXPECT_EQ(blacklist().row_count(), 0);
  auto c = client();
  EXPECT_EQ(ask(*c, "送歌机号"), "我来送歌");
}

// Duplicates are checked against the list, whether the entry came from the file (A01) or was just
// added (B07).
TEST_F(Blacklist, AddFromQueueWritesFileAtOnceAndRefusesDuplicates) {
  add_records("edb.edb", {"A01"});
  start();
  queue_row("A01");
  queue_row("服务器");  // a request made at the console itself
  queue_row("B07");

  choose("菜单", "此机加入黑名单");  // nothing selected
  EXPECT_EQ(last_box(), "请选择要加入黑名单的机器|错误!|64");

  queue().select_row(2);
  choose("菜单", "此机加入黑名单");
  EXPECT_EQ(last_box(), "B07被您加入黑名单|成功!|64");
  queue().select_row(1);
  choose("菜单", "此机加入黑名单");
  EXPECT_EQ(last_box(), "服务器被您加入黑名单|成功!|64");
  // Added entries go at the end in the order added, unlike the reversed load at start-up.
  EXPECT_EQ(rows(blacklist()), (std::vector<std::string>{"A01", "B07", "服务器"}));
  EXPECT_EQ(records("edb.edb"), (std::vector<std::string>{"A01", "B07", "服务器"}));
  EXPECT_EQ(queue().row_count(), 3);  // the queued requests stay

  for (int row : {0, 2}) {
    queue().select_row(row);
    choose("菜单", "此机加入黑名单");
    EXPECT_EQ(last_box(), "黑名单中以有此机.|重复|64");
  }
  // A refused duplicate writes no record.
  EXPECT_EQ(records("edb.edb").size(), 3u);
  EXPECT_EQ(blacklist().row_count(), 3);

  // The next request of that machine is refused at once.
  auto c = client();
  EXPECT_EQ(ask(*c, "机名B07"), "点过歌曲");  // its queued request
  EXPECT_EQ(ask(*c, "点播歌名月亮√√"), "黑名单");
}

TEST_F(Blacklist, FailedAppendIsReportedAndNotListed) {
  start();
  // The file is removed after start, so the append fails.
  std::filesystem::remove(path() / "edb" / "edb.edb");
  queue_row("C03");
  queue().select_row(0);
  choose("菜单", "此机加入黑名单");
  // This failure uses style 16, while a success uses 64.
  EXPECT_EQ(last_box(), "C03加入失败!|失败!|16");
  EXPECT_EQ(blacklist().row_count(), 0);
}

// Start-up order puts B07 at row 1 and Tarnholm at row 2. edb.edb keeps the remaining records in
// file order.
TEST_F(Blacklist, RemoveDeletesFirstMatchingRecordButNeverTarnholm) {
  add_records("edb.edb", {"A01", "Tarnholm", "B07", "C03"});
  start();  // rows: C03, B07, Tarnholm, A01

  choose("菜单四", "删除此机");
  EXPECT_EQ(last_box(), "请选择您要删除的计算机名!|删除失败!|16");

  blacklist().select_row(2);
  choose("菜单四", "删除此机");
  EXPECT_EQ(last_box(), "不可删除.|失败!|64");
  EXPECT_EQ(blacklist().row_count(), 4);

  blacklist().select_row(1);
  choose("菜单四", "删除此机");
  EXPECT_EQ(last_box(), "删除成功!|成功!|64");
  EXPECT_EQ(rows(blacklist()), (std::vector<std::string>{"C03", "Tarnholm", "A01"}));
  EXPECT_EQ(records("edb.edb"), (std::vector<std::string>{"A01", "Tarnholm", "C03"}));

  auto c = client();
  EXPECT_EQ(ask(*c, "机名B07"), "没有点过");
  // The removal takes effect for the very next request, which no longer gets 黑名单.
  EXPECT_NE(ask(*c, "点播歌名月亮√√"), "黑名单");
}

// D04 is in the list but not in edb.edb, and its removal still succeeds.
TEST_F(Blacklist, EntryMissingFromFileIsStillTakenOffTheList) {
  start();
  blacklist().append_row("D04"_gbk);
  blacklist().select_row(0);
  choose("菜单四", "删除此机");
  EXPECT_EQ(last_box(), "删除成功!|成功!|64");
  EXPECT_EQ(blacklist().row_count(), 0);
}

// Right-clicking an empty area, with no row selected, still shows 菜单四.
TEST_F(Blacklist, RightClickPopsItsMenuAlsoWithoutSelection) {
  start();
  ui::drive::right_click_empty(blacklist());
  settle(0);
  ui::Menu* shown = ui::drive::shown_popup(win());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, &win().menu("菜单四"));
}

}  // namespace
}  // namespace hall::testing

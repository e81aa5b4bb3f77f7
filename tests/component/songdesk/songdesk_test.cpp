// songdesk against a scripted server: the start-up exchange, the answers
// and their prompts, the request road, search, play list, the song
// application and the upload with its checks and its remote call.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "clients/songdesk/song_desk.h"
#include "platform/files/files.h"
#include "platform/net/host_name.h"
#include "platform/net/rpc_server.h"
#include "platform/ui/testing/picture_check.h"
#include "platform/ui/testing/ui_driver.h"
#include "platform/ui/url.h"
#include "tests/support/client/client_fixture.h"
#include "tests/support/client/fake_server.h"

namespace hall::testing {
namespace {

using songdesk::SongDesk;
namespace drive = ui::drive;

class SongDeskTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    point_at(service.port());
    title.on_message = [this](const Bytes&) { title.reply("标题来了"_gbk); };
    desk = std::make_unique<SongDesk>();
    desk->frame.title_port = title.port();
    ui::window_load(desk->main_window(), false);
    ASSERT_TRUE(pump_until([&] { return service.received().size() == 1; }));
    ASSERT_FALSE(program_ended);
  }
  void TearDown() override {
    ui::set_url_opener(nullptr);
    desk.reset();
    ClientTest::TearDown();
  }

  // The server sends `message`; returns once songdesk has answered, shown a
  // box or prompt, or 150 ms have passed.
  void arrive(const Text& message) {
    size_t boxes = dialogs->boxes().size();
    size_t received = service.received().size();
    Text prompt = prompt_text();
    service.reply(message);
    pump_until(
        [&] {
          return dialogs->boxes().size() > boxes || service.received().size() > received || prompt_text() != prompt;
        },
        150);
  }
  // Runs the start-up exchange with these songs and dedication targets.
  void start_with(const char* songs, const char* hide = "00", const char* targets = "√PC01√PC02") {
    arrive("歌曲列表"_gbk + Text::from_utf8(songs));
    arrive("隐藏"_gbk + Text::from_utf8(hide));
    arrive("我来送歌"_gbk + Text::from_utf8(targets));
    pump_until([&] { return !w().label("透明标签4").text().empty(); });
  }

  ui::Window& w() { return desk->win(); }
  Text prompt_text() {
    songdesk::PromptPopup* p = desk->prompts.shown();
    return p ? p->win().label("透明标签2").text() : Text();
  }
  Text last_sent() { return service.received_texts().back(); }
  std::vector<Text> rows(const char* list) {
    std::vector<Text> r;
    for (int i = 0; i < w().list(list).row_count(); ++i) r.push_back(w().list(list).cell(i, 0));
    return r;
  }
  void search(const char* text) {
    w().edit("编辑框2").set_text(Text::from_utf8(text));
    Text before = w().label("透明标签5").text();
    w().label("透明标签5").set_text(Text());
    drive::click(w().button("超级按钮1"));
    ASSERT_TRUE(pump_until([&] { return !w().label("透明标签5").text().empty(); }));
    (void)before;
  }

  FakeServer service, title;
  std::unique_ptr<SongDesk> desk;
};

std::vector<Text> texts(std::initializer_list<const char*> utf8) {
  std::vector<Text> r;
  for (const char* s : utf8) r.push_back(Text::from_utf8(s));
  return r;
}

// Before start_with only the start-up request has gone out, the search result list is hidden and
// the request button is disabled; the answers then fill the song list, the count label and the
// dedication box.
TEST_F(SongDeskTest, StartUpExchangeFillsListHidesAndTargets) {
  EXPECT_EQ(service.received_texts(), texts({"歌曲列表"}));
  EXPECT_FALSE(w().list("超级列表框2").visible());
  EXPECT_TRUE(w().button("超级按钮8").disabled());
  start_with("√月亮代表我的心√Yesterday", "11");
  EXPECT_EQ(rows("超级列表框1"), texts({"月亮代表我的心", "Yesterday"}));
  EXPECT_TRUE(ui::seen::row_shows_picture(w().list("超级列表框1"), 1));
  EXPECT_EQ(w().label("透明标签4").text(), "服务器共有2首歌曲."_gbk);
  // Each answer of the exchange draws the next request: the song list is followed by 隐藏歌曲, and the
  // hide flags by 送歌机号, so exactly three texts have been sent.
  EXPECT_EQ(service.received_texts(), texts({"歌曲列表", "隐藏歌曲", "送歌机号"}));
  ui::ComboBox& targets = w().combo("组合框1");
  // The two targets of "√PC01√PC02" follow an empty first item, which gives a count of 3; the
  // empty item means no dedication.
  ASSERT_EQ(targets.count(), 3);
  EXPECT_EQ(targets.item_text(0), Text());
  EXPECT_EQ(targets.item_text(2), "PC02"_gbk);
}

// A bare 歌曲列表 with nothing after it still completes the fill, with no rows and a count of zero in
// the label.
TEST_F(SongDeskTest, EmptySongListCountsZero) {
  start_with("");
  EXPECT_EQ(w().list("超级列表框1").row_count(), 0);
  EXPECT_EQ(w().label("透明标签4").text(), "服务器共有0首歌曲."_gbk);
}

// A second list while the first is still being filled: each fill works on
// its own titles, so every title of both lists is there exactly once.
TEST_F(SongDeskTest, TwoSongListsAtOnceEachFillTheirOwnTitles) {
  std::string first, second;
  std::multiset<std::string> expected;
  // Distinct prefixes 甲 and 乙 with running numbers make every title unique, so the multiset shows
  // any lost, doubled or mixed-up title; 2 × 40000 = 80000 rows are expected.
  for (int i = 0; i < 40000; ++i) {
    first += "√甲" + std::to_string(i);
    second += "√乙" + std::to_string(i);
    expected.insert("甲" + std::to_string(i));
    expected.insert("乙" + std::to_string(i));
  }
  // Both lists are sent back to back without pumping, so the second one arrives while the first
  // fill can still be running.
  service.reply("歌曲列表"_gbk + Text::from_utf8(first));
  service.reply("歌曲列表"_gbk + Text::from_utf8(second));
  ui::ListView& list = w().list("超级列表框1");
  // 80000 rows may take a while to fill, so the wait is given up to 20 s.
  pump_until([&] { return list.row_count() >= 80000; }, 20000);
  pump_until([] { return false; }, 300);  // nothing more may come
  std::multiset<std::string> shown;
  // A multiset compares the titles regardless of the order in which the two fills put their rows.
  for (int i = 0; i < list.row_count(); ++i) shown.insert(list.cell(i, 0).to_utf8());
  EXPECT_EQ(shown, expected);
}

// The cases show a flag hides only when its character is exactly "1" and the string is exactly two
// characters long: "110" and "" hide nothing; the first character governs the upload page (2) and
// button 3, the second the application page (1).
TEST_F(SongDeskTest, HideFlagsHideOnlyOnTheirExactValues) {
  struct Case {
    const char* flags;
    bool upload_shown, application_shown;
  } cases[] = {{"11", false, false}, {"10", false, true}, {"01", true, false},
               {"00", true, true},   {"", true, true},    {"110", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Counted before the window loads: its first request may be handled
    // while the window is still being made.
    size_t before = service.received().size();
    // Each case builds a fresh desk and loads it again, so flags from an earlier case cannot
    // linger in the window.
    desk = std::make_unique<SongDesk>();
    desk->frame.title_port = title.port();
    ui::window_load(desk->main_window(), false);
    ASSERT_TRUE(pump_until([&] { return service.received().size() > before; }));
    arrive("隐藏"_gbk + Text::from_utf8(c.flags));
    // Whatever the flags are, the answer to 隐藏 is always the 送歌机号 request.
    EXPECT_EQ(last_sent(), "送歌机号"_gbk);
    ui::TabControl& pages = w().tabs("高级选择夹2");
    EXPECT_EQ(pages.page_visible(2), c.upload_shown);
    EXPECT_EQ(w().button("超级按钮3").visible(), c.upload_shown);
    // 超级按钮4 moves up from 287 to 231 when the upload button above it is hidden.
    EXPECT_EQ(w().button("超级按钮4").top(), c.upload_shown ? 287 : 231);
    EXPECT_EQ(pages.page_visible(1), c.application_shown);
  }
}

// Each recognised arrival shows its own prompt text and no box; 黑名单xx getting the same prompt as
// 黑名单 shows that an arrival is matched by how it begins.
TEST_F(SongDeskTest, EachRefusalAndConfirmationHasItsPrompt) {
  struct Case {
    const char* arrival;
    const char* prompt;
  } cases[] = {
      {"点歌休息", "现在时段服务端不允许点播歌曲!"},
      {"黑名单", "您以被服务端禁止点歌!"},
      {"黑名单xx", "您以被服务端禁止点歌!"},
      {"不许点歌", "对不起,服务器现在不接受任何点播请\r\n\r\n求!"},
      {"点过歌曲", "您点播的歌曲还没有播放完毕,请不要\r\n\r\n重复点播.您可以查看“播放列表”来\r\n\r\n查看"},
      {"点播成功", "点播成功,您可以点击“播放列表”来\r\n\r\n查看播放情况!"},
      {"您的歌曲", "服务器正在播放您点播的歌曲,请您欣\r\n\r\n赏,谢谢使用!"},
      {"不让申请", "服务器没有开启申请加歌的功能!"},
      {"不能上传", "服务器没有开启上传歌曲的功能!"},
      {"歌名存在", "您上传的歌曲服务器上以有,请修改歌名后在上传"},
      {"歌名无效", "歌名里有服务器不能保存的字符,请修改歌名后再上传"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrival);
    arrive(Text::from_utf8(c.arrival));
    EXPECT_EQ(prompt_text(), Text::from_utf8(c.prompt));
    // A prompt is never paired with a box.
    EXPECT_TRUE(dialogs->boxes().empty());
    // The next prompt must change the text to be seen.
    desk->prompts.ShowPrompt(Text());
  }
}

// Unrecognised arrivals, 黑名 among them (a shortened 黑名单), each open one box with empty text and
// style 0.
TEST_F(SongDeskTest, UnknownArrivalShowsAnEmptyBox) {
  for (const char* other : {"黑名", "播放", "随便什么"}) {
    SCOPED_TRACE(other);
    dialogs->clear();
    arrive(Text::from_utf8(other));
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    EXPECT_EQ(dialogs->last().text, Text());
    EXPECT_EQ(dialogs->last().style, 0);
  }
  // None of these arrivals makes songdesk send anything, so the start-up request stays the only
  // one received.
  EXPECT_EQ(service.received().size(), 1u);
}

// A request goes in two steps: the click sends 机名 plus the local host name, and only the 没有点过
// answer makes songdesk send 点播歌名, the title, √, the target and a closing √.
TEST_F(SongDeskTest, RequestAsksFirstThenSendsSongAndTarget) {
  start_with("√歌一√歌二");
  drive::click_row(w().list("超级列表框1"), 1);
  // Selecting a row enables the request button that the start-up left disabled.
  EXPECT_FALSE(w().button("超级按钮8").disabled());
  drive::click(w().button("超级按钮8"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "机名"_gbk + local_host_name(); }));
  arrive("没有点过"_gbk);
  EXPECT_EQ(last_sent(), "点播歌名歌二√√"_gbk);  // the empty first target: no dedication

  // Item 2 of the dedication box is PC02; a double click on a row requests that song the same way
  // the button does.
  drive::choose(w().combo("组合框1"), 2);
  drive::double_click_row(w().list("超级列表框1"), 0);
  ASSERT_TRUE(pump_until([&] { return last_sent() == "机名"_gbk + local_host_name(); }));
  arrive("没有点过"_gbk);
  EXPECT_EQ(last_sent(), "点播歌名歌一√PC02√"_gbk);
}

// Calling request_selected_song with no row selected shows the failure box and sends nothing.
TEST_F(SongDeskTest, RequestWithoutSelectionSendsNothing) {
  start_with("√歌一");
  size_t sent = service.received().size();
  desk->request_selected_song();
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "请先选择您要点播的歌曲!"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  // The 50 ms pump gives a late send the time to show up before the count is compared.
  pump(50);
  EXPECT_EQ(service.received().size(), sent);
}

// The search matches case-sensitively: "love story" is left out of the results for "Love". The
// search shows the result list in place of the song list and re-enables its button when it is
// done.
TEST_F(SongDeskTest, SearchIsCaseSensitiveAndFeedsTheRequest) {
  start_with("√Love Me√love story√Only Love");
  search("Love");
  EXPECT_FALSE(w().list("超级列表框1").visible());
  EXPECT_TRUE(w().list("超级列表框2").visible());
  EXPECT_EQ(rows("超级列表框2"), texts({"Love Me", "Only Love"}));
  EXPECT_TRUE(ui::seen::row_shows_picture(w().list("超级列表框2"), 0));
  EXPECT_EQ(w().label("透明标签5").text(), "共找到2首歌曲!"_gbk);
  EXPECT_FALSE(w().button("超级按钮1").disabled());

  // A later search refills the results; the request takes the result row.
  w().edit("编辑框2").set_text("Only"_gbk);
  // Pressing Enter in the search box runs the search just as the button does.
  drive::press_enter(w().edit("编辑框2"));
  ASSERT_TRUE(pump_until([&] { return w().label("透明标签5").text() == "共找到1首歌曲!"_gbk; }));
  // While the result list is shown, the request takes its title from the selected row of that
  // list.
  drive::click_row(w().list("超级列表框2"), 0);
  drive::click(w().button("超级按钮8"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "机名"_gbk + local_host_name(); }));
  arrive("没有点过"_gbk);
  EXPECT_EQ(last_sent(), "点播歌名Only Love√√"_gbk);

  // An empty search term matches every title, so all 3 songs are listed.
  search("");
  EXPECT_EQ(rows("超级列表框2").size(), 3u);
}

// The title holds a space; the opened URL must equal the search host followed by this exact query
// string.
TEST_F(SongDeskTest, WebSearchOpensTheTitlePercentEncoded) {
  start_with("√歌 一");
  std::string opened;
  // The opener records the URL and returns true in place of opening a browser; TearDown removes
  // it, because it captures a local variable by reference.
  ui::set_url_opener([&](const std::string& url) {
    opened = url;
    return true;
  });
  drive::click_row(w().list("超级列表框1"), 0);
  desk->search_song_on_web();
  EXPECT_EQ(opened, std::string(songdesk::kWebSearchHost) +
                        "/m?f=ms&tn=baidump3&ct=134217728&lf=&rn=&word=%B8%E8%20%D2%BB&lm=-1");
}

// 超级按钮9 switches to page 3 and asks for the play list; each row of the reply fills one line, and
// the label counts the rows.
TEST_F(SongDeskTest, PlayListIsAskedForOnItsPageAndFilled) {
  drive::click(w().button("超级按钮9"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "播放列表"_gbk; }));
  EXPECT_EQ(w().tabs("高级选择夹2").current_page(), 3);
  arrive("播放列表"_gbk + "√PC01 正在播放 歌一√PC02 点播 歌二"_gbk);
  EXPECT_EQ(rows("超级列表框3"), texts({"PC01 正在播放 歌一", "PC02 点播 歌二"}));
  EXPECT_TRUE(ui::seen::row_shows_picture(w().list("超级列表框3"), 0));
  EXPECT_EQ(w().label("透明标签6").text(), "目前有2位顾客在点播歌曲!"_gbk);

  size_t sent = service.received().size();
  drive::click(w().button("超级按钮10"));
  // The refresh button 超级按钮10 must send exactly one more message, and that message is 播放列表.
  ASSERT_TRUE(pump_until([&] { return service.received().size() == sent + 1; }));
  EXPECT_EQ(last_sent(), "播放列表"_gbk);
  // A bare 播放列表 with no rows empties the list and sets the count to 0.
  arrive("播放列表"_gbk);
  EXPECT_EQ(w().list("超级列表框3").row_count(), 0);
  EXPECT_EQ(w().label("透明标签6").text(), "目前有0位顾客在点播歌曲!"_gbk);
}

// A box opened by an arrival holds no later arrival: the play list comes in
// while "申请成功" is still on screen.
TEST_F(SongDeskTest, APlayListArrivingWhileABoxIsOpenIsShownAtOnce) {
  // Stays at -1 until the callback has run, which the wait below relies on.
  int rows_while_open = -1;
  // The callback is given with the answer for the next box; it sends a play list and waits up to 3
  // s for its row, so the count is read while that box is still being answered.
  dialogs->answer_next(ui::kOk, [&] {
    service.reply("播放列表"_gbk + "√PC01 正在播放 只有一首"_gbk);
    pump_until([&] { return w().list("超级列表框3").row_count() == 1; }, 3000);
    rows_while_open = w().list("超级列表框3").row_count();
  });
  arrive("申请成功"_gbk);
  ASSERT_TRUE(pump_until([&] { return rows_while_open >= 0; }));
  EXPECT_EQ(rows_while_open, 1);
  EXPECT_EQ(rows("超级列表框3"), texts({"PC01 正在播放 只有一首"}));
}

// An empty name opens the 歌曲名称不能为空 box; a name made only of blanks is sent as it stands after
// 申请加歌.
TEST_F(SongDeskTest, SongApplication) {
  drive::click(w().button("超级按钮5"));
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "歌曲名称不能为空!"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);

  w().edit("编辑框4").set_text("  "_gbk);  // blanks are a name
  drive::click(w().button("超级按钮5"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "申请加歌  "_gbk; }));
  // A refusal leaves the typed name in the box; only a success answer clears it.
  arrive("不让申请"_gbk);
  EXPECT_EQ(w().edit("编辑框4").text(), "  "_gbk);
  // The success answer here ends in "!", and it clears the name box and opens the success box.
  arrive("申请成功!"_gbk);
  EXPECT_EQ(w().edit("编辑框4").text(), Text());
  EXPECT_EQ(dialogs->last().text, "申请成功,我们为进快为您处理!"_gbk);
  EXPECT_EQ(dialogs->last().style, 64);
  EXPECT_EQ(dialogs->last().title, "成功"_gbk);
}

// Real titles: in 小太阳 (D0 A1 | CC AB), 小甜甜, 选题 and 病态 the bytes A1 CC
// of "√" straddle two characters; 誠 (D5 5C) and 謀 (D6 5C) end in the byte
// of "\\". Every "√" list of songdesk takes "√" only at a character boundary.
const char* const kHardTitles[] = {"小太阳", "小甜甜", "选题", "病态", "真誠", "謀略"};

// Builds a √ list in which every title, the first one included, is preceded by "√".
std::string tick_list_of(std::initializer_list<const char*> titles) {
  std::string list;
  for (const char* t : titles) list += std::string("√") + t;
  return list;
}

TEST_F(SongDeskTest, HardTitlesMakeOneRowEachInEveryList) {
  std::string songs;
  for (const char* t : kHardTitles) songs += std::string("√") + t;
  // Two of the hard titles also serve as the dedication targets.
  start_with(songs.c_str(), "00", "√小太阳√病态");
  std::vector<Text> want;
  for (const char* t : kHardTitles) want.push_back(Text::from_utf8(t));
  EXPECT_EQ(rows("超级列表框1"), want);
  EXPECT_EQ(w().label("透明标签4").text(), "服务器共有6首歌曲."_gbk);
  // The dedication targets (the client list).
  ui::ComboBox& targets = w().combo("组合框1");
  // The count of 3 is the empty first item plus the two targets.
  ASSERT_EQ(targets.count(), 3);
  EXPECT_EQ(targets.item_text(1), "小太阳"_gbk);
  EXPECT_EQ(targets.item_text(2), "病态"_gbk);

  // A search finds whole characters: 鹛 (CC F0) is the tail of 甜 and the
  // head of the next 甜, 嬲 (E6 D5) the tail of 真 and the head of 誠.
  search("鹛");
  // An empty result means the search did not match bytes that run across two characters.
  EXPECT_EQ(rows("超级列表框2"), texts({}));
  search("嬲");
  EXPECT_EQ(rows("超级列表框2"), texts({}));
  search("太阳");
  EXPECT_EQ(rows("超级列表框2"), texts({"小太阳"}));

  // The request sends the whole title and the whole target.
  drive::click_row(w().list("超级列表框2"), 0);
  // Item 2 of the dedication box is 病态.
  drive::choose(w().combo("组合框1"), 2);
  drive::click(w().button("超级按钮8"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "机名"_gbk + local_host_name(); }));
  arrive("没有点过"_gbk);
  EXPECT_EQ(last_sent(), "点播歌名小太阳√病态√"_gbk);

  // The play list.
  arrive("播放列表"_gbk +
         Text::from_utf8(tick_list_of({"小甜甜号机点播的→“选题”", "A02号机点播的→“謀略”"})));
  // Each play-list entry keeps its own "√"-free text whole, so the two entries make exactly two
  // rows.
  EXPECT_EQ(rows("超级列表框3"), texts({"小甜甜号机点播的→“选题”", "A02号机点播的→“謀略”"}));
  EXPECT_EQ(w().label("透明标签6").text(), "目前有2位顾客在点播歌曲!"_gbk);
}

// The upload page against a scripted upload service.
class SongUploadTest : public SongDeskTest {
 protected:
  // The upload service records each remote call under the mutex and answers with whatever answer
  // holds at that moment; a failed start ends the test.
  void SetUp() override {
    SongDeskTest::SetUp();
    ASSERT_TRUE(upload.start(0, [this](const RpcCall& call) -> std::optional<Bytes> {
      // The handler can run off the test thread; the test reads calls under the same lock.
      std::lock_guard lock(m);
      calls.push_back(call);
      return answer;
    }));
    // The port is set on the desk that the base SetUp has already built and loaded.
    desk->upload_port = upload.port();
  }
  // Writes size bytes of 'x' into folder_ joined by a backslash, so the file name is what follows
  // the last "\\".
  Text make_file(const char* name, size_t size) {
    Text path = folder_ + "\\"_gbk + Text::from_utf8(name);
    file_write_all(path, Bytes(size, 'x'));
    return path;
  }
  // Queues the path for the next file dialog, then clicks 超级按钮6, which opens that dialog.
  void choose(const Text& path) {
    dialogs->choose_next({path});
    drive::click(w().button("超级按钮6"));
  }

  // 16u << 20 is 16777216.
  RpcServer upload{16u << 20};
  std::mutex m;
  std::vector<RpcCall> calls;
  // The upload test treats "DGF" as the answer that means success; any other answer, such as
  // "DGFx", ends in the error box.
  std::optional<Bytes> answer = Bytes("DGF");
};

// Pressing 超级按钮7 with no file chosen opens the 请先选择要上传的文件 box. 11010047 is one byte below 10.5 ×
// 1048576 and is accepted, with a size label of 10M; the larger file and the empty one are refused
// before anything is sent.
TEST_F(SongUploadTest, ChecksBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    size_t size;
    const char* box;  // nullptr: accepted
    const char* title;
  } cases[] = {
      {"empty.mp3", 0, "不能上传空文件!", "失败"},
      {"big.mp3", 11114906, "您上传的文件大于10M请重新选择上传,谢谢", "失败!"},
      {"just.mp3", 11010047, nullptr, nullptr},
  };
  drive::click(w().button("超级按钮7"));
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "请先选择要上传的文件!"_gbk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs->clear();
    size_t sent = service.received().size();
    choose(make_file(c.name, c.size));
    drive::click(w().button("超级按钮7"));
    if (c.box != nullptr) {
      ASSERT_EQ(dialogs->boxes().size(), 1u);
      EXPECT_EQ(dialogs->last().text, Text::from_utf8(c.box));
      EXPECT_EQ(dialogs->last().style, 16);
      EXPECT_EQ(dialogs->last().title, Text::from_utf8(c.title));
      pump(30);
      // After a refusal nothing reaches the service, even after a 30 ms pump.
      EXPECT_EQ(service.received().size(), sent);
    } else {
      EXPECT_TRUE(dialogs->boxes().empty());
      // An accepted file opens no box; songdesk first asks the service 能上传不.
      ASSERT_TRUE(pump_until([&] { return last_sent() == "能上传不"_gbk; }));
      EXPECT_EQ(desk->upload_file_name, "just.mp3"_gbk);
      EXPECT_EQ(w().label("透明标签11").text(), "10M"_gbk);
      EXPECT_EQ(w().label("透明标签16").text(), "准备发送"_gbk);
    }
  }
}

// The upload service is stopped after the file is chosen, so the connection attempt on pressing
// the button fails before any protocol message is sent.
TEST_F(SongUploadTest, UnreachableUploadServiceSendsNothing) {
  choose(make_file("a.mp3", 100));
  upload.stop();
  size_t sent = service.received().size();
  drive::click(w().button("超级按钮7"));
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "连接服务端失败,请联系管理员!"_gbk);
  pump(30);
  EXPECT_EQ(service.received().size(), sent);
}

// 3 × 1048576 + 400000 = 3545728 bytes, which reads as 3M. The path is 能上传不, then 可以上传, then 是否存在
// with the name, then 歌不存在, then one upload call carrying the whole file, and finally the success
// box.
TEST_F(SongUploadTest, AcceptedUploadSendsTheWholeFile) {
  Text path = make_file("我的歌.mp3", 3 * 1048576 + 400000);
  choose(path);
  EXPECT_EQ(w().label("透明标签11").text(), "3M"_gbk);
  drive::click(w().button("超级按钮7"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "能上传不"_gbk; }));
  // After the 不能上传 refusal a second press reconnects and asks 能上传不 again.
  arrive("不能上传"_gbk);  // refused: a second press reconnects and asks again
  drive::click(w().button("超级按钮7"));
  // At least three texts: the start-up request and two 能上传不.
  ASSERT_TRUE(pump_until([&] { return service.received().size() >= 3 && last_sent() == "能上传不"_gbk; }));
  arrive("可以上传"_gbk);
  EXPECT_EQ(last_sent(), "是否存在我的歌.mp3"_gbk);
  arrive("歌不存在"_gbk);
  // The remote call and its answer can take some time, so the wait allows up to 5 s.
  ASSERT_TRUE(pump_until([&] { return !dialogs->boxes().empty(); }, 5000));
  EXPECT_EQ(dialogs->last().text, "发送成功!服务端审核通过后会加入歌库!"_gbk);
  EXPECT_EQ(dialogs->last().style, 64);
  EXPECT_EQ(dialogs->last().title, "成功!"_gbk);
  {
    std::lock_guard lock(m);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "upload"_gbk);
    // The call argument is the file's full 3545728 bytes.
    EXPECT_EQ(calls[0].argument.size(), size_t(3 * 1048576 + 400000));
  }
  pump(120);  // the stopped timer no longer moves the bar
  // On completion the bar stays at 100 and the label reads 发送完成.
  EXPECT_EQ(w().progress("进度条1").position(), 100);
  EXPECT_EQ(w().label("透明标签16").text(), "发送完成"_gbk);
  EXPECT_FALSE(desk->upload_timer.running());
}

TEST_F(SongUploadTest, AnAnswerOtherThanTheAckIsAFailure) {
  // Set before the upload starts, so the single call gets "DGFx" and not the acknowledgement.
  answer = Bytes("DGFx");
  choose(make_file("song.mp3", 10));
  drive::click(w().button("超级按钮7"));
  ASSERT_TRUE(pump_until([&] { return last_sent() == "能上传不"_gbk; }));
  arrive("可以上传"_gbk);
  arrive("歌不存在"_gbk);
  ASSERT_TRUE(pump_until([&] { return !dialogs->boxes().empty(); }, 5000));
  EXPECT_EQ(dialogs->last().text, "发送出错!请联系作管理员"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
}

// With no backslash in the path, upload_file_name is the whole path as typed into 编辑框6.
TEST_F(SongUploadTest, PathWithoutBackslashIsTheName) {
  Text path = folder_ + "/x.mp3"_gbk;
  file_write_all(path, "x");
  w().edit("编辑框6").set_text(path);
  desk->start_upload();
  EXPECT_EQ(desk->upload_file_name, path);
}

// The file name is what follows the last "\\" that is a character of its
// own: the trail byte 5C of 誠 and 謀 is not one.
TEST_F(SongUploadTest, NameAfterTheLastBackslashKeepsWholeCharacters) {
  // For each name, the name is taken whole and sent after 是否存在. The 歌名存在 answer then ends that
  // attempt, and the boxes are cleared before the next name.
  for (const char* name : {"真誠.mp3", "謀略.mp3", "小太阳.mp3"}) {
    SCOPED_TRACE(name);
    choose(make_file(name, 10));
    size_t sent = service.received().size();
    drive::click(w().button("超级按钮7"));
    // The count check makes the wait see a new 能上传不 rather than the one left over from the
    // previous iteration.
    ASSERT_TRUE(pump_until(
        [&] { return service.received().size() > sent && last_sent() == "能上传不"_gbk; }));
    EXPECT_EQ(desk->upload_file_name, Text::from_utf8(name));
    arrive("可以上传"_gbk);
    EXPECT_EQ(last_sent(), "是否存在"_gbk + Text::from_utf8(name));
    arrive("歌名存在"_gbk);
    dialogs->clear();
  }
}

}  // namespace
}  // namespace hall::testing

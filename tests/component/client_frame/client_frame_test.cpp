// The frame every connected client shares: client.ini, the skin, the two
// connections, the title, and the program's end.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "clients/common/client_frame.h"
#include "platform/files/files.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "tests/support/client/client_fixture.h"
#include "tests/support/client/fake_server.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

using client::ClientFrame;
using client::ClientProgram;

// Each test has three fake servers. service is reached through client.ini, via point_at. title and
// shop are set on the frame directly in start.
class ClientFrameTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    point_at(service.port());
    // skoh is also the sheet every unrecognised value falls back to (see
    // SkinIsChosenByItsExactName).
    set_client("skin", "skoh"_gbk);
    // Every title request is answered at once, as hallserver does.
    title.on_message = [this](const Bytes& m) {
      // The part after the tag becomes the caption, so tests that wait for 网吧标题 in the caption
      // know this reply has been handled.
      if (Text::from_gbk(m) == "发个标题"_gbk) title.reply("标题来了"_gbk + title_text);
    };
  }
  void TearDown() override {
    // A test may have destroyed the window itself, so it is destroyed here only if still alive,
    // and before the frame that points at it.
    if (window && !window->destroyed()) ui::window_destroy(*window);
    frame.reset();
    ClientTest::TearDown();
  }

  // Runs the frame's start-up as a client's main window does.
  void start(ClientProgram program) {
    // The frame and its ports are set up before the window exists, because connect_at_startup runs
    // from on_created inside window_load.
    frame = std::make_unique<ClientFrame>(program);
    frame->title_port = title.port();
    frame->shop_port = shop.port();
    frame->connect_wait_ms = 2000;
    ui::WindowSpec spec;
    spec.name = "ClientMainWindow";
    spec.caption = client::client_profile(program).caption;
    window = ui::Window::create(spec);
    // The frame must hold the window before loading, since connecting and setting the caption
    // happen during the load.
    frame->set_main_window(window.get());
    window->on_created = [this] { frame->connect_at_startup(); };
    // Tests check program_ended right after start returns, so a failed connect is shown and ends
    // the program before window_load returns.
    ui::window_load(window, false);
  }

  // Exactly one box is required, so a second dialog also fails this check.
  bool shows_connection_failure() const {
    return dialogs->boxes().size() == 1 && dialogs->last().text == "连接服务器失败.请于管理员联系!"_gbk &&
           dialogs->last().style == 16 && dialogs->last().title == "连接失败"_gbk;
  }

  // Puts a known sheet in force, so the next skin_attach is seen.
  void reset_skin() {
    // A sentinel sheet is attached first. If the next start attached nothing, this sheet would
    // remain and the comparison with the skin file would fail.
    write_file(dir_.path() / "sentinel.she", "QLabel { color: #123456; }");
    ASSERT_TRUE(ui::skin_attach(folder_ + "\\sentinel.she"_gbk));
  }
  // The expected sheet: the bytes of skin/<name>.she in the test folder.
  std::string skin_file(const char* name) {
    return read_file(dir_.path() / "skin" / (std::string(name) + ".she"));
  }

  FakeServer service, title, shop;
  Text title_text = "网吧标题"_gbk;
  std::unique_ptr<ClientFrame> frame;
  std::shared_ptr<ui::Window> window;
};

// Waiting for the caption proves the title reply was handled. Each connection must have received
// exactly its one start-up request.
TEST_F(ClientFrameTest, StartsBothConnectionsWithTheirFirstRequests) {
  start(ClientProgram::callbell);
  ASSERT_TRUE(pump_until([&] { return window->caption() == "网吧标题"_gbk; }));
  EXPECT_FALSE(program_ended);
  EXPECT_TRUE(dialogs->boxes().empty());
  EXPECT_EQ(service.received_texts(), std::vector<Text>{"隐藏呼叫"_gbk});
  EXPECT_EQ(title.received_texts(), std::vector<Text>{"发个标题"_gbk});
  EXPECT_EQ(frame->config().server_address, "127.0.0.1"_gbk);
  EXPECT_EQ(frame->config().service_port, service.port());
}

// Built by hand, without start, to pass a callback. The callback sees 0 service connections, so
// songdesk's own steps run before it connects.
TEST_F(ClientFrameTest, SongdeskAsksForTheSongListAndRunsItsOwnStepsBeforeConnecting) {
  frame = std::make_unique<ClientFrame>(ClientProgram::songdesk);
  frame->title_port = title.port();
  int connections_at_own_steps = -1;
  ui::WindowSpec spec;
  window = ui::Window::create(spec);
  window->on_created = [&] {
    frame->connect_at_startup([&] { connections_at_own_steps = int(service.connections()); });
  };
  ui::window_load(window, false);
  ASSERT_TRUE(pump_until([&] { return !service.received().empty(); }));
  EXPECT_EQ(connections_at_own_steps, 0);
  EXPECT_EQ(service.received_texts(), std::vector<Text>{"歌曲列表"_gbk});
}

// Only the exact lower-case names select their sheet. A change of case, a trailing space, an empty
// value or an unknown name all give skoh.
TEST_F(ClientFrameTest, SkinIsChosenByItsExactName) {
  struct Case {
    Text value;
    const char* file;
  } cases[] = {
      {"ouframe"_gbk, "ouframe"},  {"skinh"_gbk, "skinh"},    {"elegance"_gbk, "elegance"},
      {"OUFRAME"_gbk, "skoh"},     {"ouframe "_gbk, "skoh"},  {"Skinh"_gbk, "skoh"},
      {""_gbk, "skoh"},            {"blue"_gbk, "skoh"},
  };
  // Every pass rewrites the skin key and builds a fresh frame and window. The window is destroyed
  // so the next start does not meet the old one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.to_utf8());
    reset_skin();
    set_client("skin", c.value);
    start(ClientProgram::callbell);
    EXPECT_EQ(ui::current_skin_sheet(), skin_file(c.file));
    ui::window_destroy(*window);
  }
}

// Even without client.ini the default skin is attached, but the connection fails: one dialog, no
// title connection, and the caption stays the profile caption.
TEST_F(ClientFrameTest, WithoutClientIniTheDefaultSkinIsAttachedAndTheProgramEnds) {
  remove_client_ini();
  reset_skin();
  start(ClientProgram::callbell);
  EXPECT_EQ(ui::current_skin_sheet(), skin_file("skoh"));
  EXPECT_TRUE(program_ended);
  EXPECT_TRUE(shows_connection_failure());
  EXPECT_EQ(title.connections(), 0u);
  EXPECT_EQ(window->caption(), "Quivelt呼叫系统-2.0"_gbk);
}

// An empty serverport stops callbell before any request. shopmenu, with program_ended and the
// dialogs reset, still reaches its shop and title servers.
TEST_F(ClientFrameTest, WithoutServerPortCallbellEndsButShopmenuUsesItsFixedPort) {
  set_client("serverport", Text());
  start(ClientProgram::callbell);
  EXPECT_TRUE(program_ended);
  EXPECT_TRUE(shows_connection_failure());
  EXPECT_TRUE(service.received().empty());

  ui::window_destroy(*window);
  program_ended = false;
  dialogs->clear();
  start(ClientProgram::shopmenu);
  ASSERT_TRUE(pump_until([&] { return !shop.received().empty() && !title.received().empty(); }));
  EXPECT_FALSE(program_ended);
  EXPECT_TRUE(dialogs->boxes().empty());
  EXPECT_EQ(shop.received_texts(), std::vector<Text>{"商品列表"_gbk});
}

// The failure is shown and the program ended before start returns, yet the service still receives
// 隐藏呼叫, so that request went out before the title connection failed.
TEST_F(ClientFrameTest, TitlePortClosedEndsTheProgramAfterTheFirstRequest) {
  title.close();
  start(ClientProgram::callbell);
  EXPECT_TRUE(program_ended);
  EXPECT_TRUE(shows_connection_failure());
  ASSERT_TRUE(pump_until([&] { return !service.received().empty(); }));
  EXPECT_EQ(service.received_texts(), std::vector<Text>{"隐藏呼叫"_gbk});
}

// 标题来了 is 4 GBK characters, 8 bytes. 标题来 is 6 bytes, too short for the tag. The 10-byte reply
// starts with 8 zero bytes, so its tag does not match.
TEST_F(ClientFrameTest, TitleRepliesSetTheCaption) {
  struct Case {
    Bytes reply;
    const char* caption;  // nullptr: the caption does not change
  } cases[] = {
      {("标题来了"_gbk + "星空网吧"_gbk).gbk(), "星空网吧"},
      {"标题来了"_gbk.gbk(), ""},                          // only the tag: empty caption
      {"标题来"_gbk.gbk(), nullptr},                        // shorter than 8 bytes: ignored
      {("标题来啦"_gbk + "x"_gbk).gbk(), nullptr},          // another tag: ignored
      {Bytes("\0\0\0\0\0\0\0\0ab", 10), nullptr},
  };
  // Without the automatic answer, only the replies sent in the loop below can change the caption.
  title.on_message = nullptr;
  start(ClientProgram::callbell);
  ASSERT_TRUE(pump_until([&] { return !title.received().empty(); }));
  // Every caption the window takes, in order: a reply that changes nothing
  // is told from one not yet handled by the marker that follows it.
  std::vector<std::string> captions;
  // Connected after start-up, so only captions taken during the loop are recorded. The "before"
  // caption is set ahead of the clear and so is not in the list.
  QObject::connect(window->qt_widget(), &QWidget::windowTitleChanged,
                   [&](const QString& t) { captions.push_back(t.toStdString()); });
  for (const Case& c : cases) {
    SCOPED_TRACE(Text::from_gbk(c.reply).to_utf8());
    window->set_caption("before"_gbk);
    captions.clear();
    title.reply(c.reply);
    // Replies are handled in order, so once "end" is in the caption, the case's reply has been
    // dealt with.
    title.reply(("标题来了"_gbk + "end"_gbk).gbk());  // handled after the reply
    ASSERT_TRUE(pump_until([&] { return window->caption() == "end"_gbk; }));
    std::vector<std::string> expected{"end"};
    // The expected list is the case's caption, if any, then "end". For the tag-only reply that is
    // {"", "end"}.
    if (c.caption) expected.insert(expected.begin(), c.caption);
    EXPECT_EQ(captions, expected);
  }
}

// Losing the service connection after start-up ends the program silently, unlike a failed connect
// at start-up.
TEST_F(ClientFrameTest, ServerGoneEndsTheProgramWithoutAMessage) {
  start(ClientProgram::callbell);
  ASSERT_TRUE(pump_until([&] { return window->caption() == "网吧标题"_gbk; }));
  service.close();
  EXPECT_TRUE(pump_until([&] { return program_ended; }));
  EXPECT_TRUE(dialogs->boxes().empty());
}

// Closing the title port after the title has arrived changes neither the program nor its caption.
TEST_F(ClientFrameTest, TitlePortGoneChangesNothing) {
  start(ClientProgram::callbell);
  ASSERT_TRUE(pump_until([&] { return window->caption() == "网吧标题"_gbk; }));
  title.close();
  pump(200);
  EXPECT_FALSE(program_ended);
  EXPECT_EQ(window->caption(), "网吧标题"_gbk);
  // The first connection still serves.
  Text seen;
  // Set after start-up. It reads what client1 received when the service's first message arrives.
  frame->on_first_message = [&] { seen = Text::from_gbk(tcp_client_data(frame->client1)); };
  service.reply("隐藏00"_gbk);
  EXPECT_TRUE(pump_until([&] { return seen == "隐藏00"_gbk; }));
}

}  // namespace
}  // namespace hall::testing

// The title channel, the upload name check and the upload service.
#include <gtest/gtest.h>

#include "platform/ui/testing/ui_driver.h"

#include <QTcpServer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/events/program_life.h"
#include "platform/files/files.h"
#include "platform/net/rpc_client.h"
#include "platform/ui/window.h"
#include "service_fixture.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

class TitleAndUploads : public ServiceChannelTest {
 protected:
  int title_port() { return server().title_server.port(); }
  int upload_port() { return server().upload_service.port(); }
  fs::path upload_folder() { return path() / "上传歌曲"; }

  // One upload call in the upload port's wire format (a frame holding the
  // 2-byte name length, the name and the file), made from `c`.
  static std::string upload_over(WireClient& c, const Bytes& file) {
    const Bytes name = "upload";
    Bytes call{'\0', static_cast<char>(name.size())};
    if (!c.send(call + name + file)) return "<send failed>";
    auto reply = c.receive(5000);
    if (!reply || reply->size() < 2) return kNoAnswer;
    size_t n = (static_cast<unsigned char>((*reply)[0]) << 8) | static_cast<unsigned char>((*reply)[1]);
    return reply->substr(2 + n);
  }

  // The same through the program's own remote-call client, as songdesk
  // makes it (on a worker thread, the console running meanwhile).
  std::string upload_with_rpc_client(const Bytes& file) {
    RpcClient rpc;
    std::optional<Bytes> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      if (rpc.connect("127.0.0.1"_gbk, upload_port(), 3000))
        result = rpc.call("upload"_gbk, file, 10000);
      done = true;
    });
    while (!done) settle(5);
    worker.join();
    return result ? *result : std::string(kNoAnswer);
  }

  static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t uploaded_files() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(upload_folder())) ++n;
    return n;
  }
};

TEST_F(TitleAndUploads, TitleIsAnsweredAndReadAtEveryRequest) {
  set_config("bt", "bt", "星光网吧"_gbk);
  start();
  auto c = client(nullptr, title_port());
  EXPECT_EQ(ask(*c, "发个标题"), "标题来了星光网吧");
  EXPECT_EQ(ask(*c, "发个标题吧"), "标题来了星光网吧");  // extra bytes are fine
  EXPECT_EQ(ask(*c, "发个标", 300), kNoAnswer);
  EXPECT_EQ(ask(*c, "隐藏歌曲", 300), kNoAnswer);
  // Changed on the console: the next client sees it without a restart.
  set_config("bt", "bt", "月光网吧"_gbk);
  auto next = client(nullptr, title_port());
  EXPECT_EQ(ask(*next, "发个标题"), "标题来了月光网吧");
  set_config("bt", "bt", Text{});
  EXPECT_EQ(ask(*next, "发个标题"), "标题来了");
}

TEST_F(TitleAndUploads, CheckedNameReceivesTheUploadOnce) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "能上传不"), "可以上传");
  ASSERT_EQ(ask(*c, "是否存在新歌.mp3"), "歌不存在");
  EXPECT_EQ(upload_with_rpc_client("ID3 first"), "DGF");
  EXPECT_EQ(read_file(upload_folder() / "新歌.mp3"), "ID3 first");
  // The name is now taken, and the target was used up by the call.
  EXPECT_EQ(ask(*c, "是否存在新歌.mp3"), "歌名存在");
  EXPECT_EQ(ask(*c, "是否存在新歌.MP3"), "歌名存在");  // in any case
  EXPECT_EQ(upload_with_rpc_client("ID3 second"), "ERR");
  EXPECT_EQ(read_file(upload_folder() / "新歌.mp3"), "ID3 first");
}

TEST_F(TitleAndUploads, UploadWithoutNameCheckStoresNothing) {
  start();
  EXPECT_EQ(upload_with_rpc_client("ID3 data"), "ERR");
  EXPECT_EQ(uploaded_files(), 0u);
}

TEST_F(TitleAndUploads, NamesThatLeaveTheFolderAreRefused) {
  start();
  const char* names[] = {"..\\逃出.mp3", "../逃出.mp3", "子目录\\逃出.mp3", "C:逃出.mp3",
                         "\\逃出.mp3",   "..",          ".",                ""};
  auto c = client();
  auto wire = client(nullptr, upload_port());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ask(*c, (std::string("是否存在") + name).c_str()), "歌名存在");
    EXPECT_EQ(upload_over(*wire, "ID3 escape"), "ERR");
  }
  EXPECT_EQ(uploaded_files(), 0u);
  EXPECT_FALSE(fs::exists(path() / "逃出.mp3"));
}

// Bytes that are not GBK would be stored under another name ('?' in their
// place): such a name is refused as not valid. Real GBK names, with a 5C
// trail byte or the tick's bytes across two characters, keep their bytes.
TEST_F(TitleAndUploads, NamesThatAreNotGbkAreRefusedAsInvalid) {
  start();
  auto c = client();
  auto up = client(nullptr, upload_port());
  for (const std::string& name : {std::string("\x80song.mp3"), std::string("song\xB8"),
                                  std::string("\xFFsong.mp3")}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_EQ(ask_bytes(*c, "是否存在"_gbk.gbk() + name), "歌名无效");
    EXPECT_EQ(upload_over(*up, "ID3 stray"), "ERR");
  }
  EXPECT_EQ(uploaded_files(), 0u);

  for (const char* name : {"小太阳.mp3", "真誠.mp3"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(ask(*c, (std::string("是否存在") + name).c_str()), "歌不存在");
    EXPECT_EQ(upload_over(*up, name), "DGF");
    EXPECT_EQ(read_file(upload_folder() / name), name);
  }
  EXPECT_EQ(uploaded_files(), 2u);
}

// One PC's uploads of one day stop at [upload] pcdaymb; another PC keeps
// its own share. A refusal is the "ERR" songdesk shows as a failed upload.
TEST_F(TitleAndUploads, OnePcStoresNoMoreThanItsDailyShare) {
  set_config("upload", "pcdaymb", "1"_gbk);
  start();
  auto a = client("127.0.0.1");
  auto a_up = client("127.0.0.1", upload_port());
  auto b = client("127.0.0.2");
  auto b_up = client("127.0.0.2", upload_port());
  const Bytes kb600(600 * 1024, 'a'), kb400(400 * 1024, 'b');
  ASSERT_EQ(ask(*a, "是否存在一.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*a_up, kb600), "DGF");
  ASSERT_EQ(ask(*a, "是否存在二.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*a_up, kb600), "ERR");  // 1200 KB would pass 1 MB
  EXPECT_FALSE(fs::exists(upload_folder() / "二.mp3"));
  ASSERT_EQ(ask(*a, "是否存在三.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*a_up, kb400), "DGF");  // 1000 KB fits
  ASSERT_EQ(ask(*b, "是否存在四.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*b_up, kb600), "DGF");
  EXPECT_EQ(uploaded_files(), 3u);
}

// The upload folder holds at most [upload] foldermb, staff's own files
// counted, and an upload never leaves less than [upload] keepfreemb free on
// its disk. Both are read at every upload.
TEST_F(TitleAndUploads, TheUploadFolderAndTheDiskKeepTheirBounds) {
  set_config("upload", "foldermb", "1"_gbk);
  start();
  fs::create_directories(upload_folder());
  std::ofstream(upload_folder() / "店员.mp3", std::ios::binary) << std::string(800 * 1024, 's');
  auto c = client();
  auto up = client(nullptr, upload_port());
  ASSERT_EQ(ask(*c, "是否存在大.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*up, Bytes(300 * 1024, 'x')), "ERR");
  ASSERT_EQ(ask(*c, "是否存在小.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*up, Bytes(200 * 1024, 'x')), "DGF");

  set_config("upload", "foldermb", "100"_gbk);
  const auto free_mb = fs::space(upload_folder()).available >> 20;
  set_config("upload", "keepfreemb", Text::from_gbk(std::to_string(free_mb + 1024)));
  ASSERT_EQ(ask(*c, "是否存在满.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*up, Bytes(1000, 'x')), "ERR");
  set_config("upload", "keepfreemb", "0"_gbk);
  ASSERT_EQ(ask(*c, "是否存在空.mp3"), "歌不存在");
  EXPECT_EQ(upload_over(*up, Bytes(1000, 'x')), "DGF");
  EXPECT_EQ(uploaded_files(), 3u);
}

TEST_F(TitleAndUploads, SwitchedOffUploadsTakeNoFile) {
  start();
  ASSERT_FALSE(win().check("选择框5").ticked());
  ui::drive::click(win().check("选择框5"));  // as the operator does: its handler runs
  settle();
  ASSERT_TRUE(win().check("选择框5").ticked());
  auto c = client();
  EXPECT_EQ(ask(*c, "能上传不"), "不能上传");
  EXPECT_EQ(ask(*c, "是否存在新歌.mp3"), "歌不存在");
  EXPECT_EQ(upload_with_rpc_client("ID3 data"), "ERR");
  EXPECT_EQ(uploaded_files(), 0u);
}

TEST_F(TitleAndUploads, TwoMachinesUploadingAtOnceKeepTheirOwnNames) {
  start();
  auto a = client("127.0.0.1");
  auto b = client("127.0.0.2");
  ASSERT_EQ(ask(*a, "是否存在甲.mp3"), "歌不存在");
  ASSERT_EQ(ask(*b, "是否存在乙.mp3"), "歌不存在");
  auto a_up = client("127.0.0.1", upload_port());
  auto b_up = client("127.0.0.2", upload_port());
  // B's call first: each file still lands under its own client's name.
  EXPECT_EQ(upload_over(*b_up, "ID3 from B"), "DGF");
  EXPECT_EQ(upload_over(*a_up, "ID3 from A"), "DGF");
  EXPECT_EQ(read_file(upload_folder() / "甲.mp3"), "ID3 from A");
  EXPECT_EQ(read_file(upload_folder() / "乙.mp3"), "ID3 from B");
}

TEST_F(TitleAndUploads, ConnectionsFromOneAddressShareOneTarget) {
  // The upload port and the service port share nothing but the client's IP
  // address, so two programs on one machine are one client: the later
  // check wins, and the first upload call takes it.
  start();
  auto first = client();
  auto second = client();
  ASSERT_EQ(ask(*first, "是否存在甲.mp3"), "歌不存在");
  ASSERT_EQ(ask(*second, "是否存在乙.mp3"), "歌不存在");
  auto up = client(nullptr, upload_port());
  EXPECT_EQ(upload_over(*up, "ID3 data"), "DGF");
  EXPECT_FALSE(fs::exists(upload_folder() / "甲.mp3"));
  EXPECT_EQ(read_file(upload_folder() / "乙.mp3"), "ID3 data");
  EXPECT_EQ(upload_over(*up, "ID3 more"), "ERR");
}

TEST_F(TitleAndUploads, SameNameFromTwoMachinesIsWrittenOnce) {
  start();
  auto a = client("127.0.0.1");
  auto b = client("127.0.0.2");
  ASSERT_EQ(ask(*a, "是否存在同名.mp3"), "歌不存在");
  ASSERT_EQ(ask(*b, "是否存在同名.mp3"), "歌不存在");
  auto a_up = client("127.0.0.1", upload_port());
  auto b_up = client("127.0.0.2", upload_port());
  EXPECT_EQ(upload_over(*a_up, "ID3 from A"), "DGF");
  EXPECT_EQ(upload_over(*b_up, "ID3 from B"), "ERR");  // never overwritten
  EXPECT_EQ(read_file(upload_folder() / "同名.mp3"), "ID3 from A");
}

// The next start removes the temp files that killed writes left in the
// upload folder: no name an upload may take looks like one, so every song
// answered "DGF" is still there afterwards (and a write leaves nothing).
TEST_F(TitleAndUploads, EveryAcceptedNameSurvivesARestart) {
  start();
  const char* names[] = {".hidden.mp3.ABCDEF", ".x.mp3.Zz9Zz9",   ".新歌.mp3.aB3dE5", ".a.000000",
                         "..b.abcdef",         ".hidden",         "新歌.mp3.aB3dE5",  "歌.mp3",
                         ".c.mp3 ABCDEF",      ".d.mp3~ABCDEF"};
  auto c = client();
  auto up = client(nullptr, upload_port());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(ask(*c, (std::string("是否存在") + name).c_str()), "歌不存在");
    ASSERT_EQ(upload_over(*up, name), "DGF");
  }
  EXPECT_EQ(uploaded_files(), std::size(names));
  start();
  for (const char* name : names) EXPECT_EQ(read_file(upload_folder() / name), name) << name;
  EXPECT_EQ(uploaded_files(), std::size(names));
}

TEST_F(TitleAndUploads, FailedWriteIsNotAnsweredDgf) {
  start();
  auto c = client();
  ASSERT_EQ(ask(*c, "是否存在新歌.mp3"), "歌不存在");
  fs::remove_all(upload_folder());  // the folder goes away before the call
  EXPECT_EQ(upload_with_rpc_client("ID3 data"), "ERR");
  EXPECT_FALSE(fs::exists(upload_folder() / "新歌.mp3"));
  // With the folder gone the name check still answers, and finds no file.
  EXPECT_EQ(ask(*c, "是否存在新歌.mp3"), "歌不存在");
}

TEST_F(TitleAndUploads, UploadPortTakenEndsTheStart) {
  QTcpServer blocker;
  ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
  server_ = std::make_unique<HallServer>();
  server_->shop_port = 0;
  server_->title_port = 0;
  server_->upload_port = blocker.serverPort();
  server_->create_console();
  HallServer* s = server_.get();
  open_start_window([s] { ui::window_load(s->console, false); });
  settle(0);
  EXPECT_TRUE(program_ended);
  ASSERT_FALSE(dialogs->boxes().empty());
  EXPECT_EQ(dialogs->last().text, "服务未能启动,可能端口被占用,请不要重复开启服务端!"_gbk);
  EXPECT_EQ(dialogs->last().title, "启动失败"_gbk);
  EXPECT_EQ(service_port(), 0);  // the service port comes after
}

}  // namespace
}  // namespace hall::testing

// Every request of the service channel and every reply, byte for byte.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/ui/testing/picture_check.h"
#include "server/core/record_files.h"
#include "service_fixture.h"

namespace hall::testing {
namespace {

using ServiceMessages = ServiceChannelTest;

struct Exchange {
  const char* send;
  const char* reply;
};

TEST_F(ServiceMessages, OneClientWalksThroughEveryRequest) {
  set_config("yincang", "sc", "1"_gbk);
  set_config("yincang", "sq", "0"_gbk);
  set_config("yincang", "hw", " 1"_gbk);  // only exactly "1" is a set flag
  set_config("yincang", "hf", "1"_gbk);
  start();
  server().g.client_pc_list = "√A01√A02"_gbk;
  win().edit("编辑框1").set_text("√歌一√歌二"_gbk);
  auto c = client();

  // In the order the server tests them, with what real clients send.
  const Exchange script[] = {
      {"送歌机号", "我来送歌√A01√A02"},
      {"隐藏歌曲", "隐藏10"},
      {"隐藏呼叫", "隐藏01"},
      {"歌曲列表", "歌曲列表√歌一√歌二"},
      {"机名A01", "没有点过"},
      {"呼叫机名A01", "可以呼叫"},
      {"点播歌名歌一√B07√", "点播成功"},
      {"播放列表", "播放列表√A01号机点播的→“歌一”"},
      {"呼叫网管", "呼叫成功"},
      {"申请加歌新歌", "申请成功!"},
      {"能上传不", "可以上传"},
      {"是否存在新歌.mp3", "歌不存在"},
      // The same machine asks again: its song is queued.
      {"机名A01", "点过歌曲"},
      // Bytes after a tag without payload are ignored...
      {"送歌机号xyz", "我来送歌√A01√A02"},
      {"隐藏歌曲\x01", "隐藏10"},
      // ...and anything unknown, or too short to hold its tag, goes unanswered.
      {"你好你好", kNoAnswer},
      {"机", kNoAnswer},
      {"", kNoAnswer},
  };
  for (const Exchange& e : script) {
    SCOPED_TRACE(e.send);
    EXPECT_EQ(ask(*c, e.send, e.reply == kNoAnswer ? 300 : 2000), e.reply);
  }
  ASSERT_EQ(win().list("超级列表框1").row_count(), 1);
  EXPECT_EQ(cell("超级列表框1", 0, 4), "B07");
  EXPECT_TRUE(ui::seen::row_shows_picture(win().list("超级列表框1"), 0));
  EXPECT_EQ(win().list("超级列表框2").row_count(), 1);
}

TEST_F(ServiceMessages, EmptyListsAnswerTheTagAlone) {
  start();
  auto c = client();
  EXPECT_EQ(ask(*c, "送歌机号"), "我来送歌");
  EXPECT_EQ(ask(*c, "歌曲列表"), "歌曲列表");
  EXPECT_EQ(ask(*c, "播放列表"), "播放列表");
}

TEST_F(ServiceMessages, HideFlagsAreReadAtEveryRequest) {
  start();
  auto c = client();
  EXPECT_EQ(ask(*c, "隐藏呼叫"), "隐藏00");
  set_config("yincang", "hw", "1"_gbk);
  EXPECT_EQ(ask(*c, "隐藏呼叫"), "隐藏10");
  ASSERT_TRUE(file_delete(folder() + "\\config.ini"_gbk));
  EXPECT_EQ(ask(*c, "隐藏歌曲"), "隐藏00");
  EXPECT_EQ(ask(*c, "隐藏呼叫"), "隐藏00");
}

struct Switch {
  const char* box;
  const char* send;
  const char* reply;
};

TEST_F(ServiceMessages, EachSwitchRefusesItsRequest) {
  start();
  const Switch cases[] = {
      {"选择框1", "点播歌名歌一√√", "不许点歌"},
      {"选择框3", "呼叫网管", "不能呼叫"},
      {"选择框3", "呼叫服务员", "不能呼叫"},
      {"选择框6", "申请加歌新歌", "不让申请"},
      {"选择框5", "能上传不", "不能上传"},
  };
  auto c = client();
  ASSERT_EQ(ask(*c, "呼叫机名A01"), "可以呼叫");
  for (const Switch& k : cases) {
    SCOPED_TRACE(k.send);
    win().check(k.box).set_ticked(true);
    EXPECT_EQ(ask(*c, k.send), k.reply);
    win().check(k.box).set_ticked(false);
  }
  // Nothing was queued, called or stored.
  EXPECT_EQ(win().list("超级列表框1").row_count(), 0);
  EXPECT_EQ(win().list("超级列表框2").row_count(), 0);
  RecordFile music = open_record_file("Music.edb"_gbk);
  EXPECT_EQ(music.record_count(), 0);
}

TEST_F(ServiceMessages, SongApplicationsAreStoredWithTodaysDate) {
  start();
  clock->set_now(DateTime::from_local(2026, 12, 13, 9, 30, 0));
  auto c = client();
  EXPECT_EQ(ask(*c, "申请加歌新歌"), "申请成功!");
  EXPECT_EQ(ask(*c, "申请加歌新歌"), "申请成功!");  // no duplicate test
  RecordFile music = open_record_file("Music.edb"_gbk);
  ASSERT_EQ(music.record_count(), 2);
  EXPECT_EQ(music.read_field("歌曲名称"_gbk), "新歌"_gbk);
  // The date alone, as the song-add window compares it.
  EXPECT_EQ(music.read_field("日期"_gbk), to_text(date_of(time_now())));
  EXPECT_EQ(music.read_field("日期"_gbk), "2026-12-13"_gbk);
}

TEST_F(ServiceMessages, ApplicationThatCannotBeStoredIsNotReportedStored) {
  start();
  ASSERT_TRUE(file_delete(folder() + "\\edb\\Music.edb"_gbk));
  auto c = client();
  EXPECT_EQ(ask(*c, "申请加歌新歌"), "不让申请");
  EXPECT_FALSE(program_ended);
}

TEST_F(ServiceMessages, OversizedFrameClosesOnlyThatConnection) {
  start();
  auto bad = client();
  // A length one byte over the server's 64 KiB cap, then some of the body.
  Bytes header("\x00\x01\x00\x01", 4);
  ASSERT_TRUE(bad->send(Bytes()));  // an empty message is harmless
  ASSERT_EQ(::send(bad->fd(), header.data(), header.size(), MSG_NOSIGNAL), 4);
  EXPECT_FALSE(bad->receive(500));
  EXPECT_EQ(bad->fd(), -1) << "the server should have closed the connection";
  auto good = client();
  EXPECT_EQ(ask(*good, "隐藏歌曲"), "隐藏00");
}

}  // namespace
}  // namespace hall::testing

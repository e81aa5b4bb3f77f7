// clientsetup: client.ini shown, written as typed, and the program ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "clients/clientsetup/client_setup.h"
#include "platform/files/files.h"
#include "platform/ui/testing/ui_driver.h"
#include "tests/support/client/client_fixture.h"

namespace hall::testing {
namespace {

using clientsetup::ClientSetup;
namespace drive = ui::drive;

// open builds a new ClientSetup and loads its main window. save clicks 按钮1. retype empties an edit
// box before typing into it.
class ClientSetupTest : public ClientTest {
 protected:
  void TearDown() override {
    // The setup window goes before the base fixture clears its folder and dialog state.
    setup.reset();
    ClientTest::TearDown();
  }
  void open() {
    setup = std::make_unique<ClientSetup>();
    ui::window_load(setup->main_window(), false);
  }
  void save() { drive::click(setup->win().button("按钮1")); }
  Text box(const char* name) { return setup->win().edit(name).text(); }
  void retype(const char* name, const Text& text) {
    // Emptied first, so the typed text replaces the shown value instead of being added to it.
    setup->win().edit(name).set_text(Text());
    drive::type(setup->win().edit(name), text);
  }

  std::unique_ptr<ClientSetup> setup;
};

// With no client.ini, both boxes are empty and the combo is at item 0. Saving still writes all
// three keys: an empty port and skoh.
TEST_F(ClientSetupTest, FirstRunWithoutClientIniWritesAllThreeKeys) {
  remove_client_ini();
  open();
  EXPECT_EQ(box("编辑框2"), Text());
  EXPECT_EQ(box("编辑框1"), Text());
  EXPECT_EQ(setup->win().combo("组合框8").current(), 0);
  retype("编辑框2", "192.168.1.9"_gbk);
  save();
  ASSERT_TRUE(file_exists(client_ini_path()));
  EXPECT_EQ(client_ini("serverip"), "192.168.1.9"_gbk);
  EXPECT_EQ(client_ini("serverport"), Text());
  EXPECT_EQ(client_ini("skin"), "skoh"_gbk);
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "修改完成!"_gbk);
  EXPECT_EQ(dialogs->last().style, 64);
  EXPECT_EQ(dialogs->last().title, "完成!"_gbk);
  EXPECT_TRUE(program_ended);
}

// The stored skin is not shown: the combo reads 默认皮肤 whatever client.ini says, so a save without
// choosing writes skoh.
TEST_F(ClientSetupTest, ShowsTheStoredServerButNotTheStoredSkin) {
  set_client("serverip", "hall-pc"_gbk);
  set_client("serverport", "8899"_gbk);
  set_client("skin", "ouframe"_gbk);
  open();
  EXPECT_EQ(box("编辑框2"), "hall-pc"_gbk);
  EXPECT_EQ(box("编辑框1"), "8899"_gbk);
  EXPECT_EQ(setup->win().combo("组合框8").text(), "默认皮肤"_gbk);
  // Saving without touching the combo writes the default skin.
  save();
  EXPECT_EQ(client_ini("skin"), "skoh"_gbk);
  EXPECT_EQ(client_ini("serverip"), "hall-pc"_gbk);
  EXPECT_TRUE(program_ended);
}

TEST_F(ClientSetupTest, EachSkinItemWritesItsName) {
  // The names are in combo order, item 0 to 3.
  const char* names[] = {"skoh", "skinh", "elegance", "ouframe"};
  // Runs from 3 down, so each pass writes a value different from the one the previous pass left.
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(names[i]);
    open();
    drive::choose(setup->win().combo("组合框8"), i);
    save();
    EXPECT_EQ(client_ini("skin"), Text::from_gbk(names[i]));
    // Each pass needs a fresh window, since a save ends the program.
    setup.reset();
  }
}

// No trimming or number check: spaces and letters in the port are kept, and an empty server
// address is written empty.
TEST_F(ClientSetupTest, WhatIsTypedIsWrittenUnchecked) {
  open();
  retype("编辑框1", " 88a9 "_gbk);
  retype("编辑框2", ""_gbk);
  save();
  EXPECT_EQ(client_ini("serverport"), " 88a9 "_gbk);
  EXPECT_EQ(client_ini("serverip"), Text());
  EXPECT_EQ(dialogs->boxes().size(), 1u);
}

// client.ini that cannot be written (here a link into a folder that is not
// there, as a customer-PC login outside the staff group meets a folder it
// may not write): the failure is shown with the file's path, nothing is
// confirmed or written, and the window stays for another try.
TEST_F(ClientSetupTest, AFailedWriteIsReportedAndNeverConfirmed) {
  namespace fs = std::filesystem;
  fs::remove(dir_.path() / "client.ini");
  // client.ini becomes a link to a file inside a folder that does not exist, so writing through it
  // fails.
  fs::create_symlink(dir_.path() / "gone" / "client.ini", dir_.path() / "client.ini");
  open();
  retype("编辑框2", "10.0.0.1"_gbk);
  save();
  ASSERT_EQ(dialogs->boxes().size(), 1u);
  EXPECT_EQ(dialogs->last().text, "配置文件读写出错!\r\n"_gbk + Text::from_utf8(dir_.path().string()) + "/client.ini"_gbk);
  EXPECT_EQ(dialogs->last().style, 16);
  EXPECT_EQ(dialogs->last().title, "失败!"_gbk);
  EXPECT_FALSE(program_ended);
  // The failed write neither creates the missing folder nor replaces the link.
  EXPECT_FALSE(fs::exists(dir_.path() / "gone"));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "client.ini"));
}

// Closing the window after typing leaves client.ini byte for byte as it was, and shows nothing.
TEST_F(ClientSetupTest, ClosingWithoutSavingWritesNothing) {
  std::string before = read_file(dir_.path() / "client.ini");
  open();
  retype("编辑框2", "10.0.0.1"_gbk);
  drive::close(setup->win());
  EXPECT_EQ(read_file(dir_.path() / "client.ini"), before);
  EXPECT_TRUE(dialogs->boxes().empty());
}

}  // namespace
}  // namespace hall::testing

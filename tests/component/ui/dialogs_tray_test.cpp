// Message boxes and file dialogs through the scripted service, and the
// tray icon with its fallback where no system tray exists.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <memory>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <string>
#include <vector>

#include "platform/events/dispatch.h"
#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_box_buttons.h"
#include "platform/ui/path_text.h"
#include "tests/component/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace hall::ui::testing {
namespace {

// Answers queued with answer_next are used one per box, in order. Once the queue is empty, a
// question box gets kNo and an information box gets kOk. Every box is recorded in dialogs.boxes()
// with its text, style and title, whether or not an answer was waiting for it.
TEST_F(UiTest, MessageBoxesAreRecordedAndAnsweredAhead) {
  // The single queued answer goes to the first box below, so the information box after it already
  // finds the queue empty.
  dialogs.answer_next(kYes);
  EXPECT_EQ(message_box("您是否要退出Quivelt大厅语音系统?"_gbk, kQuestionBox, "确认"_gbk), kYes);
  EXPECT_EQ(message_box("保存成功!"_gbk, kInformationBox, "成功!"_gbk), kOk);
  EXPECT_EQ(message_box("再问一次?"_gbk, kQuestionBox, "确认"_gbk), kNo);  // nothing queued
  ASSERT_EQ(dialogs.boxes().size(), 3u);
  EXPECT_EQ(dialogs.boxes()[0].text, "您是否要退出Quivelt大厅语音系统?"_gbk);
  // A kQuestionBox is recorded with style 36. last() reads this same entry while it is still the
  // newest one.
  EXPECT_EQ(dialogs.boxes()[0].style, 36);
  EXPECT_EQ(dialogs.boxes()[0].title, "确认"_gbk);
  EXPECT_EQ(dialogs.last().style, 36);
  // An empty text with style 0 is still recorded, so last() now reads this box rather than the
  // third one.
  message_box(Text(), 0);  // the empty box of an unknown message
  EXPECT_EQ(dialogs.last().text, Text());
  EXPECT_EQ(dialogs.last().style, 0);
}

TEST_F(UiTest, HandlersRunWhileABoxIsOpen) {
  std::vector<std::string> log;
  auto w = open(one(ControlSpec{Kind::PushButton, "按钮1", 10, 10, 80, 24, "删除"_gbk}));
  // The callback given with answer_next runs while the box is waiting, before message_box returns.
  // Anything delivered inside it is therefore handled in the middle of the click handler, not
  // after it.
  dialogs.answer_next(kNo, [&] {
    // A network arrival while the question waits: served at once.
    hall::deliver([&] { log.push_back("client answered"); });
  });
  w->button("按钮1").on_click = [&] {
    log.push_back("asking");
    // The click handler stops here until the scripted kNo comes back; by then the queued callback
    // has already logged its line.
    int a = message_box("您确定要删除这3歌曲?"_gbk, kQuestionBox, "确定?"_gbk);
    log.push_back(a == kYes ? "yes" : "no");
  };
  drive::click(w->button("按钮1"));
  EXPECT_EQ(log, (std::vector<std::string>{"asking", "client answered", "no"}));
}

// choose_next queues one list of paths. The first open() takes it and returns true. The second
// open() finds nothing queued, counts as a cancel and returns false, yet file_name() keeps the
// earlier path. Each open is recorded with the control's filter items and the folder set
// beforehand.
TEST_F(UiTest, FileDialogControlKeepsItsNameAfterACancel) {
  auto w = open(one(ControlSpec{Kind::FileDialog, "通用对话框1", 0, 0, 0, 0}.with_items({"音乐文件|*.mp3"_gbk})));
  FileDialog& fd = w->file_dialog("通用对话框1");
  fd.set_folder("C:\\hall\\pic"_gbk);
  dialogs.choose_next({"\\home\\kl\\歌曲\\七里香.mp3"_gbk});
  EXPECT_TRUE(fd.open());
  EXPECT_EQ(fd.file_name(), "\\home\\kl\\歌曲\\七里香.mp3"_gbk);
  EXPECT_FALSE(fd.open());  // cancelled
  EXPECT_EQ(fd.file_name(), "\\home\\kl\\歌曲\\七里香.mp3"_gbk);
  ASSERT_EQ(dialogs.file_requests().size(), 2u);
  EXPECT_EQ(dialogs.file_requests()[0].filter, "音乐文件|*.mp3"_gbk);
  EXPECT_EQ(dialogs.file_requests()[0].folder, "C:\\hall\\pic"_gbk);
  // After open() returns, the control is not left showing.
  EXPECT_FALSE(fd.visible());
}

// Qt reads a name on disk that is not UTF-8 as replacement characters (and
// the 5C of 誠 as a backslash); the path a file dialog gives back is found
// again on disk and read as the file layer reads it (GB18030).
TEST(DialogPaths, GbkNamesOnDiskComeBackAsTheFileLayerReadsThem) {
  hall::testing::TempDir dir;
  const std::string folder = ("誠品"_gbk).gbk();
  const std::string name = ("真誠.mp3"_gbk).gbk();
  hall::testing::write_file(dir.path() / folder / name, "Z");
  hall::testing::write_file(dir.path() / folder / "七里香.mp3", "Q");
  // These are the raw GBK bytes of the path, exactly as they sit on disk.
  std::string raw = (dir.path() / folder / name).string();
  QString from_qt = QFile::decodeName(QByteArray(raw.data(), qsizetype(raw.size())));
  // This guard means the test only proves anything when Qt really did lose characters of the name.
  ASSERT_TRUE(from_qt.contains(QChar(0xFFFD)));
  // The expected root is the temporary folder in Windows form: its GBK bytes with every '/' turned
  // into '\'.
  std::string windows_form = Text::from_utf8(dir.path().string()).gbk();
  for (char& c : windows_form)
    if (c == '/') c = '\\';
  Text root = Text::from_gbk(windows_form);
  Text got = system_path(from_qt);
  EXPECT_EQ(got, root + "\\誠品\\真誠.mp3"_gbk);
  // Reading through the returned path gives "Z", so the path names the real file and not just a
  // similar string.
  EXPECT_EQ(file_read_all(got), "Z");
  // A name that Qt decodes without loss also comes back through system_path to a file that can be
  // read.
  std::string plain = (dir.path() / folder / "七里香.mp3").string();
  EXPECT_EQ(file_read_all(
                system_path(QFile::decodeName(QByteArray(plain.data(), qsizetype(plain.size()))))),
            "Q");
}

// The queued paths come back in the order they were queued, and the request is marked multi. With
// nothing queued, both the multi and the single dialog return empty results.
TEST_F(UiTest, MultiFileDialogReturnsPathsInOrder) {
  dialogs.choose_next({"\\a\\1.mp3"_gbk, "\\a\\2.mp3"_gbk});
  std::vector<Text> got = multi_file_dialog("请选择文件"_gbk, "音乐文件（*.mp3）|*.mp3"_gbk, "\\歌曲"_gbk);
  EXPECT_EQ(got, (std::vector<Text>{"\\a\\1.mp3"_gbk, "\\a\\2.mp3"_gbk}));
  EXPECT_TRUE(dialogs.file_requests().back().multi);
  EXPECT_TRUE(multi_file_dialog("请选择文件"_gbk, Text(), Text()).empty());
  EXPECT_EQ(file_dialog_open(Text(), Text(), Text()), Text());
}

// Qt's own texts speak Chinese whatever the locale: the file dialog's
// buttons and columns and an edit box's right-click menu (the file list's
// cells: file_dialog_look_test.cpp).
TEST_F(UiTest, QtsOwnTextsAreChinese) {
  QFileDialog dialog;
  // Without the native dialog, Qt builds its own widget dialog, whose children findChild can then
  // look up by object name.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  auto* new_folder = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"));
  ASSERT_NE(new_folder, nullptr);
  EXPECT_EQ(new_folder->toolTip(), QStringLiteral("新建文件夹"));
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  // Column 0 is the name and column 3 is the modification date.
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
  EXPECT_EQ(view->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
  QLineEdit edit;
  // createStandardContextMenu leaves the menu to the caller, so unique_ptr deletes it.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_TRUE(menu->actions().front()->text().startsWith(QStringLiteral("撤消"))) << menu->actions().front()->text().toStdString();
}

TEST(DialogFilter, WindowsFilterBecomesQtFilter) {
  // "|" splits a description from its patterns. ";" between patterns becomes a space inside the
  // parentheses, and each further description-pattern pair is joined with ";;". An empty filter
  // gives an empty string.
  EXPECT_EQ(qt_filter("图片文件|*.bmp;*.jpg;*.gif"_gbk), "图片文件 (*.bmp *.jpg *.gif)");
  EXPECT_EQ(qt_filter("音乐文件|*.mp3|所有文件|*.*"_gbk), "音乐文件 (*.mp3);;所有文件 (*.*)");
  EXPECT_EQ(qt_filter(Text()), "");
}

// Each tray test starts with a one-button window and a 32×32 sample picture to use as the icon.
class TrayTest : public UiTest {
 protected:
  void SetUp() override {
    w = open(one(ControlSpec{Kind::PushButton, "按钮1", 10, 10, 80, 24}));
    icon = demo::sample_picture(32, 32, "Q", 0x3366cc);
  }
  std::shared_ptr<Window> w;
  Bytes icon;
};

TEST_F(TrayTest, DoubleClickIsTypeTwoAndRightClickTypeThree) {
  std::vector<int> types;
  w->on_tray_event = [&](int t) { types.push_back(t); };
  w->tray_icon_set(icon, "Quivelt大厅语音系统-2.0"_gbk);
  EXPECT_TRUE(w->tray_icon_shown());
  EXPECT_EQ(w->tray_tip(), "Quivelt大厅语音系统-2.0"_gbk);
  drive::tray(*w, kTrayDoubleClick);
  drive::tray(*w, kTrayRightClick);
  // Tray events reach on_tray_event as plain numbers: a double click is 2 and a right click is 3.
  EXPECT_EQ(types, (std::vector<int>{2, 3}));
  // Setting the icon without a tip clears the earlier tip rather than keeping it.
  w->tray_icon_set(icon);  // again without a tip
  EXPECT_EQ(w->tray_tip(), Text());
  w->tray_icon_set(Bytes());  // without an icon: removed
  EXPECT_FALSE(w->tray_icon_shown());
}

// This runs only where no system tray exists. There, hiding a window that has a tray icon leaves
// it visible and minimised instead, so it can still be reached.
TEST_F(TrayTest, WithoutASystemTrayHidingMinimisesInstead) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a system tray exists here";
  w->tray_icon_set(icon);
  w->set_window_state(kMinimised);
  w->set_visible(false);  // what closing to the tray does
  // Lets pending window state changes take effect before the checks below.
  drive::settle();
  EXPECT_TRUE(w->visible());  // still reachable from the task bar
  EXPECT_EQ(w->window_state(), kMinimised);
  w->set_visible(true);
  w->set_window_state(kNormal);
  EXPECT_EQ(w->window_state(), kNormal);
}

// With no tray icon set, set_visible(false) really hides the window.
TEST_F(TrayTest, WithoutATrayIconHidingHides) {
  w->set_visible(false);
  EXPECT_FALSE(w->visible());
}

TEST_F(TrayTest, TrayMenuPopsUp) {
  WindowSpec s = one(ControlSpec{Kind::PushButton, "按钮1", 10, 10, 80, 24});
  s.menus = {{"菜单一", "菜单一"_gbk, {{"显示"_gbk}, {"退出"_gbk}}, false}};
  auto c = open(s);
  c->tray_icon_set(icon);
  c->on_tray_event = [&](int t) {
    // The menu is named by its designer name, and tray_menu_popup shows that window menu.
    if (t == kTrayRightClick) c->tray_menu_popup("菜单一");
  };
  drive::tray(*c, kTrayRightClick);
  // Needed before shown() can report the popup as open.
  drive::settle();
  EXPECT_TRUE(c->menu("菜单一").shown());
  // Closes the popup so it does not stay open after the test.
  c->menu("菜单一").qt_menu()->close();
}

}  // namespace
}  // namespace hall::ui::testing

namespace hall::ui::testing {
namespace {

TEST_F(UiTest, RealBoxesSpeakChineseAndTellStderr) {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  // Relabels the box's standard buttons in Chinese: 确定, 取消, 是, 否.
  name_buttons_in_chinese(box);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否"));

  ::testing::internal::CaptureStderr();
  message_box("保存成功!\r\n下次见"_gbk, kInformationBox, "成功!"_gbk);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Besides showing the box, message_box writes title and text to stderr, with the text's CR LF
  // turned into a single space.
  EXPECT_NE(err.find(": 成功!: 保存成功! 下次见\n"), std::string::npos) << err;
}

// Without a display nobody can answer: the real service answers at once.
TEST_F(UiTest, WithoutADisplayTheRealServiceAnswersAtOnce) {
  // Removing the scripted service leaves the real one. With no display it answers at once: kOk for
  // an error box, kYes for a question, and an empty path for a file dialog.
  set_dialog_service(nullptr);
  EXPECT_EQ(message_box("服务未能启动"_gbk, kErrorBox, "启动失败"_gbk), kOk);
  EXPECT_EQ(message_box("退出?"_gbk, kQuestionBox, "确认"_gbk), kYes);
  EXPECT_TRUE(file_dialog_open("选择"_gbk, "所有文件|*.*"_gbk, Text()).empty());
  // Puts the fixture's scripted service back before the test ends.
  set_dialog_service(&dialogs);
}

}  // namespace
}  // namespace hall::ui::testing

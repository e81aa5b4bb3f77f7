// The programs' file dialog reads Chinese and stays readable whatever the
// session's locale (a fresh Debian's is C.UTF-8; CMakeLists runs these
// again under C.UTF-8 and en_US.UTF-8) and whatever the skin.
#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ui/skin.h"
#include "platform/ui/testing/demo_file_dialog.h"
#include "tests/component/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace hall::ui::testing {
namespace {

namespace fs = std::filesystem;
const fs::path kSkinDir = fs::path(__FILE__).parent_path() / "../../../assets/skin";
const QLocale kChina(QLocale::Chinese, QLocale::China);

class FileDialogLook : public UiTest {
 protected:
  void SetUp() override { demo::make_song_folder(folder.path().string()); }
  // Rows by their name.
  static std::map<std::string, int> rows(QTreeView& view) {
    std::map<std::string, int> out;
    for (int r = 0; r < view.model()->rowCount(view.rootIndex()); ++r) out[cell(view, r, 0)] = r;
    return out;
  }
  // UTF-8, which a failure prints readably.
  static std::string cell(QTreeView& view, int row, int column) {
    return view.model()->index(row, column, view.rootIndex()).data().toString().toStdString();
  }
  hall::testing::TempDir folder;
  hall::testing::TempDir settings;
  demo::FreshDialogSettings fresh{QString::fromStdString(settings.path().string())};
};

TEST_F(FileDialogLook, TypesSizesAndDatesReadAsInChina) {
  std::unique_ptr<QFileDialog> dialog = demo::show_song_dialog(folder.path().string());
  ASSERT_NE(dialog, nullptr);
  QTreeView& view = *dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  std::map<std::string, int> row = rows(view);
  ASSERT_EQ(row.size(), 5u);
  const int sub = row.at("上传歌曲");
  const int song = row.at("七里香.mp3");
  const int ring = row.at("铃声.mp3");
  EXPECT_EQ(cell(view, sub, 2), "文件夹");
  EXPECT_EQ(cell(view, song, 2), "MP3 音频");
  EXPECT_EQ(cell(view, sub, 1), "");
  EXPECT_EQ(cell(view, song, 1), kChina.formattedDataSize(4562911).toStdString());
  EXPECT_EQ(cell(view, ring, 1), "512 字节");
  const std::string date =
      kChina.toString(demo::song_folder_date(), QLocale::ShortFormat).toStdString();
  EXPECT_EQ(date, "2026/12/28 23:59");
  for (const auto& [name, r] : row) EXPECT_EQ(cell(view, r, 3), date) << name;
}

// The list the dialog shows is written anew for the café (sizes, types,
// dates): picking in it still opens folders and gives back the file.
TEST_F(FileDialogLook, PickingInTheListStillWorks) {
  std::unique_ptr<QFileDialog> dialog = demo::show_song_dialog(folder.path().string());
  ASSERT_NE(dialog, nullptr);
  QTreeView& view = *dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  const QModelIndex song_row =
      view.model()->index(rows(view).at("七里香.mp3"), 0, view.rootIndex());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(song_row).center());
  auto* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text().toStdString(), "打开");
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  EXPECT_EQ(dialog->selectedFiles().front().toStdString(), (folder.path() / "七里香.mp3").string());

  dialog = demo::show_song_dialog(folder.path().string());
  ASSERT_NE(dialog, nullptr);
  QTreeView& again = *dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  const QModelIndex sub = again.model()->index(rows(again).at("上传歌曲"), 0, again.rootIndex());
  // A double click is a click and a second press within the double-click time.
  QTest::mouseClick(again.viewport(), Qt::LeftButton, {}, again.visualRect(sub).center());
  QTest::mouseDClick(again.viewport(), Qt::LeftButton, {}, again.visualRect(sub).center());
  EXPECT_EQ(dialog->directory().dirName().toStdString(), "上传歌曲");
}

// WCAG's contrast ratio of two colours: 1 (the same) to 21 (black on white).
double contrast(QRgb a, QRgb b) {
  auto luminance = [](QRgb c) {
    auto lin = [](int v) {
      double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
  };
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text of a drawn area against its background (its commonest colour).
double text_contrast(const QImage& img, const QRect& area) {
  std::map<QRgb, int> seen;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++seen[img.pixel(x, y) & 0xffffff];
  QRgb background = 0;
  int most = 0;
  for (auto [c, n] : seen) {
    if (n > most) most = n, background = c;
  }
  double best = 1;
  for (auto [c, n] : seen) best = std::max(best, contrast(c, background));
  return best;
}

// How wide the drawing of a button is: what differs from its corner.
int ink_width(QWidget& w) {
  QImage img = w.grab().toImage();
  const QRgb corner = img.pixel(0, 0);
  auto differs = [corner](QRgb c) {
    const int distance = std::abs(qRed(c) - qRed(corner)) + std::abs(qGreen(c) - qGreen(corner)) +
                         std::abs(qBlue(c) - qBlue(corner));
    return distance > 60;
  };
  int left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (differs(img.pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < left ? 0 : right - left + 1;
}

TEST_F(FileDialogLook, ReadableInEverySkin) {
  for (const char* skin : {"", "skoh", "skinh", "elegance", "ouframe"}) {
    SCOPED_TRACE(*skin ? skin : "no skin");
    qApp->setStyleSheet(QString());
    if (*skin) {
      ASSERT_TRUE(skin_attach(Text::from_utf8((kSkinDir / (std::string(skin) + ".she")).string())));
    }
    std::unique_ptr<QFileDialog> dialog = demo::show_song_dialog(folder.path().string());
    ASSERT_NE(dialog, nullptr);

    // Size, type and date whole in their columns, and the columns inside the
    // list: nothing to scroll sideways for.
    QTreeView& view = *dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    const int margin =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int r = 0; r < view.model()->rowCount(view.rootIndex()); ++r) {
      for (int c = 1; c <= 3; ++c) {
        const std::string text = cell(view, r, c);
        EXPECT_LE(view.fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margin,
                  view.columnWidth(c))
            << text;
        EXPECT_LE(view.visualRect(view.model()->index(r, c, view.rootIndex())).right(),
                  view.viewport()->width())
            << text;
      }
    }

    // The toolbar's pictures drawn whole (16 pixels wide), not squeezed to a dot.
    for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                             "listModeButton", "detailModeButton"}) {
      auto* button = dialog->findChild<QToolButton*>(QString::fromLatin1(name));
      ASSERT_NE(button, nullptr) << name;
      EXPECT_FALSE(button->icon().isNull()) << name;
      EXPECT_GE(ink_width(*button), 12)
          << name << " " << button->width() << "x" << button->height();
    }

    // The places on the left: their names stand out from their background.
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    ASSERT_GT(places->model()->rowCount(), 0);
    QImage shot = places->viewport()->grab().toImage();
    for (int r = 0; r < places->model()->rowCount(); ++r) {
      const QModelIndex place = places->model()->index(r, 0);
      // Where the item's text goes, as the list lays it out beside its picture.
      QStyleOptionViewItem item;
      item.initFrom(places->viewport());
      item.rect = places->visualRect(place);
      item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
      const int small = places->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, places);
      item.decorationSize = places->iconSize().isValid() ? places->iconSize() : QSize(small, small);
      item.decorationPosition = QStyleOptionViewItem::Left;
      item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      item.text = place.data().toString();
      QRect text =
          places->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, places) & shot.rect();
      ASSERT_FALSE(text.isEmpty());
      EXPECT_GE(text_contrast(shot, text), 4.5) << item.text.toStdString();
    }
  }
}

}  // namespace
}  // namespace hall::ui::testing

#pragma once
// The file dialog as the programs show it, open on a folder of songs with
// Chinese names and one sub-folder, all dated 2026-12-28 23:59:59 (the
// widest date of the year): for the screenshot tool and the dialog's tests.
// User-interface thread only.
#include <QDateTime>
#include <QFileDialog>
#include <QString>
#include <memory>
#include <string>

namespace hall::ui::demo {

// Fills `folder` (a disk path, UTF-8) with 上传歌曲/ and four songs, one of
// them 512 bytes small.
void make_song_folder(const std::string& folder);
QDateTime song_folder_date();
// The programs' dialog for a song upload, shown on `folder` (made by
// make_song_folder) once its list is complete; nullptr when it never is.
std::unique_ptr<QFileDialog> show_song_dialog(const std::string& folder);
// The same on a folder of its own (歌曲/ in a fresh folder), which goes with
// the dialog, and with fresh dialog settings.
std::unique_ptr<QWidget> song_dialog_with_its_folder();

// Qt's file dialog keeps what a person last did (column widths, view mode,
// folders) in the user's QtProject.conf and starts from it. While this
// lives, dialogs keep them in `folder` instead and start as a café's first
// one does.
class FreshDialogSettings {
 public:
  explicit FreshDialogSettings(const QString& folder);
  ~FreshDialogSettings();
  FreshDialogSettings(const FreshDialogSettings&) = delete;
  FreshDialogSettings& operator=(const FreshDialogSettings&) = delete;
};

}  // namespace hall::ui::demo

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/events/dispatch.h"
#include "platform/ui/path_text.h"
#include "platform/ui/ui_thread.h"

namespace hall::ui {
namespace {

QMessageBox::Icon icon_of(int style) {
  switch (style & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

class QtDialogs : public DialogService {
 public:
  int message_box(const Text& text, int style, const Text& title) override {
    ensure_app();
    QMessageBox box(icon_of(style), qs(title), qs_display(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    bool yes_no = (style & 0x0F) == 4;
    if (yes_no) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    ModalScope modal;
    int r = box.exec();
    if (yes_no) return r == QMessageBox::Yes ? kYes : kNo;
    return kOk;
  }

  std::vector<Text> choose_files(const FileRequest& rq) override {
    ensure_app();
    QString filter = QString::fromUtf8(qt_filter(rq.filter));
    QString folder = disk_path(rq.folder);
    QWidget* parent = QApplication::activeWindow();
    ModalScope modal;
    QStringList chosen;
    if (rq.multi) {
      chosen = QFileDialog::getOpenFileNames(parent, qs(rq.title), folder, filter);
    } else if (rq.save) {
      QString f = QFileDialog::getSaveFileName(parent, qs(rq.title), folder, filter);
      if (!f.isEmpty()) chosen << f;
    } else {
      QString f = QFileDialog::getOpenFileName(parent, qs(rq.title), folder, filter);
      if (!f.isEmpty()) chosen << f;
    }
    std::vector<Text> out;
    for (const QString& f : chosen) out.push_back(system_path(f));
    return out;
  }
};

DialogService* g_service = nullptr;

}  // namespace

void set_dialog_service(DialogService* service) { g_service = service; }

DialogService& dialog_service() {
  static QtDialogs real;
  return g_service != nullptr ? *g_service : real;
}

int message_box(const Text& text, int style, const Text& title) {
  return dialog_service().message_box(text, style, title);
}

Text file_dialog_open(const Text& title, const Text& filter, const Text& folder) {
  std::vector<Text> r = dialog_service().choose_files({title, filter, folder, false, false});
  return r.empty() ? Text() : r.front();
}

std::vector<Text> multi_file_dialog(const Text& title, const Text& filter, const Text& folder) {
  return dialog_service().choose_files({title, filter, folder, true, false});
}

std::string qt_filter(const Text& filter) {
  QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")");
  }
  if (parts.size() % 2 == 1 && !parts.back().isEmpty() && out.isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;")).toStdString();
}

}  // namespace hall::ui

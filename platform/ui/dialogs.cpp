/*
 * Holds the Qt dialog service and the free functions that route message boxes and file dialogs
 * through whichever service is installed. message_box first logs one line to stderr and then asks
 * the service. The Qt service shows a modal QMessageBox or QFileDialog inside a ModalScope, or
 * answers at once on the offscreen platform. qt_filter rewrites the pipe-separated filter form
 * into Qt's filter format.
 */
#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

#include "platform/events/dispatch.h"
#include "platform/ui/message_box_buttons.h"
#include "platform/ui/path_text.h"
#include "platform/ui/qt_file_dialog.h"
#include "platform/ui/ui_thread.h"

namespace hall::ui {
namespace {

QMessageBox::Icon icon_of(int style) {
  // Bits 0x70 pick the icon. For example, kQuestionBox 36 & 0x70 = 32 gives the question icon, and
  // 36 & 0x0F = 4 gives the Yes/No buttons.
  switch (style & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Only a low nibble of 4 gives Yes and No; every other style shows a single OK button.
bool is_question(int style) { return (style & 0x0F) == 4; }

// Without a display nobody can see a dialog, let alone answer it.
bool nobody_can_see() {
  return QGuiApplication::platformName() == QLatin1String("offscreen");
}

class QtDialogs : public DialogService {
 public:
  int message_box(const Text& text, int style, const Text& title) override {
    ensure_app();
    const bool yes_no = is_question(style);
    // Answered at once with the default button, so that a fatal error at
    // start-up ends the program instead of waiting for ever.
    if (nobody_can_see()) return yes_no ? kYes : kOk;
    // The parent is the active window, which may be null.
    QMessageBox box(icon_of(style), qs(title), qs_display(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (yes_no) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    // Must follow setStandardButtons, because box.button finds only buttons already set.
    name_buttons_in_chinese(box);
    ModalScope modal;
    int r = box.exec();
    // A question closed any way other than Yes, for example with Escape, counts as kNo; a plain
    // box always reports kOk.
    if (yes_no) return r == QMessageBox::Yes ? kYes : kNo;
    return kOk;
  }

  std::vector<Text> choose_files(const FileRequest& rq) override {
    ensure_app();
    if (nobody_can_see()) return {};  // as if cancelled
    std::unique_ptr<QFileDialog> dialog = make_file_dialog(rq, QApplication::activeWindow());
    ModalScope modal;
    std::vector<Text> out;
    // A rejected dialog returns the empty list that callers treat as cancelled.
    if (dialog->exec() != QDialog::Accepted) return out;
    // system_path turns each chosen path into the system text form.
    for (const QString& f : dialog->selectedFiles()) out.push_back(system_path(f));
    return out;
  }
};

// Not owned; while it is null, dialog_service returns the static Qt service.
DialogService* g_service = nullptr;

}  // namespace

void set_dialog_service(DialogService* service) { g_service = service; }

DialogService& dialog_service() {
  // Built on the first call and shared by every later call.
  static QtDialogs real;
  return g_service != nullptr ? *g_service : real;
}

void name_buttons_in_chinese(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, const char*> names[] = {
      {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"},
      {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
  for (const auto& [which, name] : names)
    if (QAbstractButton* b = box.button(which)) b->setText(QString::fromUtf8(name));
}

int message_box(const Text& text, int style, const Text& title) {
  // One line on stderr for each box: a server without a display still tells
  // its operator what it would have shown.
  QString line = qs(title) + QStringLiteral(": ") + qs_display(text);
  // Newlines become spaces, so each box stays on a single stderr line.
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // applicationName needs an application instance; without one the line uses the fixed name
  // "hall".
  const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                       : QStringLiteral("hall");
  std::fprintf(stderr, "%s: %s\n", program.toUtf8().constData(), line.toUtf8().constData());
  std::fflush(stderr);
  return dialog_service().message_box(text, style, title);
}

Text file_dialog_open(const Text& title, const Text& filter, const Text& folder) {
  std::vector<Text> r = dialog_service().choose_files({title, filter, folder, false, false});
  // Only the first path is kept; an empty list (a cancelled dialog) gives an empty Text.
  return r.empty() ? Text() : r.front();
}

std::vector<Text> multi_file_dialog(const Text& title, const Text& filter, const Text& folder) {
  return dialog_service().choose_files({title, filter, folder, true, false});
}

std::string qt_filter(const Text& filter) {
  QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  // Walks the parts as description/pattern pairs. For example, "图片文件|*.bmp;*.jpg" becomes "图片文件
  // (*.bmp *.jpg)". A trailing part without a partner is dropped here.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")");
  }
  // A single non-empty part with no pairs, such as "*.txt", is passed on as the whole filter.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty() && out.isEmpty()) out << parts.back();
  // Joins the entries with Qt's ";;" separator and returns them as a UTF-8 string.
  return out.join(QStringLiteral(";;")).toStdString();
}

}  // namespace hall::ui

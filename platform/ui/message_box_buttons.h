#pragma once
// Internal (Qt): the standard buttons of a message box in Chinese, as the
// café's staff and customers read them: 确定, 取消, 是, 否.
#include <QFileDialog>
#include <QMessageBox>

namespace hall::ui {

void name_buttons_in_chinese(QMessageBox& box);
// A file dialog's date column as wide as the longest date the session's
// locale writes there (Qt's own width cuts the C locale's "28 Dec 2026
// 23:59:59").
void fit_date_column(QFileDialog& dialog);

}  // namespace hall::ui

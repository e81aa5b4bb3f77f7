#pragma once
// Internal (Qt): the standard buttons of a message box in Chinese, as the
// café's staff and customers read them: 确定, 取消, 是, 否.
#include <QMessageBox>

namespace hall::ui {

void name_buttons_in_chinese(QMessageBox& box);

}  // namespace hall::ui

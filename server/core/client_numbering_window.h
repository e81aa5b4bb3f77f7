#pragma once
// ClientNumberingWindow ("生成客户机"): the working copy of sg.edb, the
// computer names songdesk offers as dedication targets.
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/window_spec.h"

namespace hall {

namespace ui {
class Window;
}

ui::WindowSpec client_numbering_window_spec();

// prefix + number, the number filled with leading zeros up to `width`
// bytes when zero_fill is on (never cut when longer).
Text client_pc_name(const Text& prefix, long long number, bool zero_fill, long long width);

void list_client_names(ui::Window& w);      // sg.edb -> rows, last record on top
void generate_client_names(ui::Window& w);  // 按钮1 生成
void delete_client_names(ui::Window& w);    // 按钮4 删除
void clear_client_names(ui::Window& w);     // 按钮3 删除全部
// 按钮2 保存: rows top to bottom -> sg.edb, written on a worker; "保存成功!"
// once the file holds them.
void save_client_names(ui::Window& w);
// sg.edb := these names in order, as one commit: true when the file holds
// them all; otherwise it still holds its old list whole.
bool store_client_names(const std::vector<Text>& computer_names);

}  // namespace hall

#pragma once
// SalesWindow (商品销售记录管理): the sales of xs.edb over a period of
// days, optionally of one product, with their count and money taken; and
// deleting the sales of such a period.
#include <memory>

#include "platform/ui/window.h"

namespace hall {

class HallServer;

ui::WindowSpec sales_window_spec();

// The menu item: opens the window, not modal (brings an open one forward).
void open_sales_window(HallServer& s);

// Handlers of the window's events. The listing and the deletion read and
// write xs.edb on a worker, one after another in the order asked for; the
// rows, the totals and the deletion's box follow on the user-interface
// thread.
void init_sales_dates(ui::Window& w);      // both dates := today
void list_sales_records(ui::Window& w);    // 按钮1 查寻记录
void delete_sales_records(ui::Window& w);  // 按钮2 删除记录
// True until the window shows the result of every listing and deletion
// asked for (tests and benchmarks wait for it).
bool sales_records_under_way();

}  // namespace hall

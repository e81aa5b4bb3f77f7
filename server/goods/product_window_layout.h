#pragma once
// ProductWindow (商品资料管理): its design.
#include <vector>

#include "platform/ui/window_spec.h"

namespace hall {

ui::WindowSpec product_window_spec();
// Items of the category combo 组合框1 and the unit combo 组合框2, in order.
const std::vector<Text>& product_categories();
const std::vector<Text>& product_units();

}  // namespace hall

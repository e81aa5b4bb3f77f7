#pragma once
// Internal to platform/db: how field names meet column names.
#include <string>
#include <string_view>
#include <vector>

namespace hall::db_detail {

// Column names are compared as SQL compares them: ASCII letters in any
// case. Done on UTF-8, where no multibyte character holds an ASCII byte
// (in GBK a second byte may look like a letter).
bool same_column_name(std::string_view a, std::string_view b);

// Names that SQL reserves for the row number; a field may not take them.
bool is_rowid_alias(std::string_view name);

// The position of `name` in `columns`, or -1.
int column_index(const std::vector<std::string>& columns, std::string_view name);

}  // namespace hall::db_detail

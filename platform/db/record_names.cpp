/*
 * Compares column names byte by byte, folding only ASCII letters, so "Name" and "NAME" match while
 * other bytes must be equal; the rowid-alias check and column lookup both rest on this comparison.
 */
#include "platform/db/record_names.h"

namespace hall::db_detail {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_column_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_rowid_alias(std::string_view name) {
  return same_column_name(name, "rowid") || same_column_name(name, "oid") ||
         same_column_name(name, "_rowid_");
}

// Returns the first matching position, for example 1 for "NAME" in {"id", "name"}.
int column_index(const std::vector<std::string>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (same_column_name(columns[i], name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace hall::db_detail

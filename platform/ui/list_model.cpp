/*
 * Holds the rows of a list as vectors of Text cells plus an image index, and serves them to Qt
 * views through QAbstractTableModel; a cell becomes a QString only inside data(), when a view asks
 * for it. Every change to the rows is wrapped in a reset, insert or remove pair, or is announced
 * by dataChanged, so attached views and selection models stay in step. A cell past a row's stored
 * vector reads empty, and set_cell grows the vector. The number of columns shown comes from
 * set_headers, not from the cells.
 */
#include "platform/ui/list_model.h"

#include "platform/ui/qt_text.h"

namespace hall::ui {

void ListModel::set_headers(const QStringList& titles, int columns) {
  beginResetModel();
  headers_ = titles;
  // A list without headers still shows one column of titles: set_headers({}, 0) gives 1.
  columns_ = std::max(1, columns);
  endResetModel();
}

void ListModel::set_icons(QList<QIcon> icons) {
  icons_ = std::move(icons);
  // Icons show in column 0 only, so only that column is refreshed; with no rows there is nothing
  // to refresh.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ListModel::data(const QModelIndex& index, int role) const {
  // An index that points past the end of the rows gets no data.
  if (!index.isValid() || index.row() >= count()) return {};
  const Row& r = rows_[size_t(index.row())];
  if (role == Qt::DisplayRole) return qs(cell(index.row(), index.column()));
  // An image of -1, or one beyond the picture set (image 3 with two icons), shows no icon.
  if (role == Qt::DecorationRole && index.column() == 0 && r.image >= 0 && r.image < icons_.size())
    return icons_[r.image];
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  return {};
}

Text ListModel::cell(int row, int column) const {
  if (row < 0 || row >= count() || column < 0) return {};
  const std::vector<Text>& cells = rows_[size_t(row)].cells;
  // A row stores only the cells up to the last one set, so a column beyond them reads empty.
  return size_t(column) < cells.size() ? cells[size_t(column)] : Text();
}

void ListModel::set_cell(int row, int column, const Text& t) {
  if (row < 0 || row >= count() || column < 0) return;
  std::vector<Text>& cells = rows_[size_t(row)].cells;
  // Growing the vector fills the gap with empty texts: setting column 3 on a row with one cell
  // leaves columns 1 and 2 empty.
  if (size_t(column) >= cells.size()) cells.resize(size_t(column) + 1);
  cells[size_t(column)] = t;
  // A cell beyond the shown columns is stored, and no view needs telling.
  if (column < columns_) emit dataChanged(index(row, column), index(row, column));
}

void ListModel::set_image(int row, int image) {
  if (row < 0 || row >= count()) return;
  rows_[size_t(row)].image = image;
  emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

int ListModel::insert(int at, Row row) {
  // An out-of-range position appends: at = -1 with 5 rows inserts at 5.
  if (at < 0 || at > count()) at = count();
  beginInsertRows({}, at, at);
  rows_.insert(rows_.begin() + at, std::move(row));
  endInsertRows();
  return at;
}

void ListModel::append(std::vector<Row> rows) {
  if (rows.empty()) return;
  // The new rows take indices count() through count()+size-1: 3 rows added to 5 become rows 5 to
  // 7.
  beginInsertRows({}, count(), count() + int(rows.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
}

void ListModel::remove(int first, int n) {
  // A range that reaches past the end removes nothing, not even its rows that are in range.
  if (first < 0 || n <= 0 || first + n > count()) return;
  beginRemoveRows({}, first, first + n - 1);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + n);
  endRemoveRows();
}

void ListModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

std::vector<Text> ListModel::column(int column) const {
  std::vector<Text> out;
  out.reserve(rows_.size());
  for (int r = 0; r < count(); ++r) out.push_back(cell(r, column));
  return out;
}

int ListModel::find(const Text& t, int column, int from) const {
  // A negative start searches from row 0, and whole texts are compared.
  for (int r = std::max(0, from); r < count(); ++r)
    if (cell(r, column) == t) return r;
  return -1;
}

}  // namespace hall::ui

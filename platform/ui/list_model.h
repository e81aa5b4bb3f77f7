#pragma once
// Internal to platform/ui: the rows of a ListView, held as GBK cells and
// shown through Qt's model/view, so that a view of 20,000 rows costs what
// its visible rows cost. Texts are converted for the screen only when a
// row is drawn.
#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <vector>

#include "platform/text/text.h"

namespace hall::ui {

class ListModel : public QAbstractTableModel {
 public:
  struct Row {
    std::vector<Text> cells;  // from the first column on; missing ones read empty
    int image = -1;
  };

  explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}

  void set_headers(const QStringList& titles, int columns);
  void set_icons(QList<QIcon> icons);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

  int count() const { return int(rows_.size()); }
  Text cell(int row, int column) const;
  void set_cell(int row, int column, const Text& t);
  void set_image(int row, int image);
  int insert(int index, Row row);  // -1 or past the end: at the end
  void append(std::vector<Row> rows);
  void remove(int first, int n = 1);  // rows first .. first+n-1
  void clear();
  std::vector<Text> column(int column) const;
  int find(const Text& t, int column, int from) const;

 private:
  std::vector<Row> rows_;
  QStringList headers_;
  int columns_ = 1;
  QList<QIcon> icons_;
};

}  // namespace hall::ui

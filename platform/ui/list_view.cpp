/*
 * ListView creates a Tree (a QTreeView with its own ListModel) in make_widget, then reaches its
 * rows only through that widget: tree_of and rows_of cast qt_widget() back to Tree. Reads go
 * through read and changes through write. Each change that can move the selection raises
 * code_change_ while it runs, so the selectionChanged connection raises on_row_selected for user
 * actions only. Mouse handlers pass events on to QTreeView first and raise the control's events
 * after.
 */
#include "platform/ui/list_view.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>

#include "platform/ui/list_model.h"
#include "platform/ui/pictures.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {

// The picture set lives on the model, so that it goes with the widget.
// Mouse events of the rows are raised after the view has handled them, so
// the handler sees the selection the click made.
class Tree : public QTreeView {
 public:
  // The model is parented to the tree, so it is destroyed with the widget.
  Tree(ListView* list, QWidget* parent) : QTreeView(parent), list_(list), model_(new ListModel(this)) {
    setModel(model_);
  }
  ListModel* rows() const { return model_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The base handler runs first, so a click's new selection is in place before the handler sees
    // it.
    QTreeView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) fire(list_->on_left_button_up);
    if (e->button() == Qt::RightButton) fire(list_->on_right_click);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) fire(list_->on_double_click);
  }

 private:
  ListView* list_;
  ListModel* model_;
};

// The cast holds only for widgets that make_widget created.
Tree* tree_of(QWidget* w) { return static_cast<Tree*>(w); }
ListModel* rows_of(QWidget* w) { return tree_of(w)->rows(); }

}  // namespace

QWidget* ListView::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* t = new Tree(this, parent);
  // A flat list: no expand decorations, and whole rows are selected by a click.
  t->setRootIsDecorated(false);
  t->setItemsExpandable(false);
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  // kMultiSelect allows Ctrl and Shift selection; without it one row at most is selected.
  t->setSelectionMode((spec.flags & kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (!spec.pictures.empty()) {
    QList<QIcon> icons;
    for (const std::string& name : spec.pictures) icons << picture_icon(name);
    t->rows()->set_icons(icons);
  }
  // With names only, or with no columns in the spec, a single headerless column is stretched to
  // the full width.
  if ((spec.flags & kNamesOnly) || spec.columns.empty()) {
    t->rows()->set_headers({}, 1);
    t->setHeaderHidden(true);
    t->header()->setStretchLastSection(true);
  } else {
    QStringList titles;
    for (const Column& c : spec.columns) titles << qs(c.title);
    t->rows()->set_headers(titles, int(spec.columns.size()));
    for (size_t i = 0; i < spec.columns.size(); ++i) t->setColumnWidth(int(i), spec.columns[i].width);
    // With stretch off, the last column keeps the width the spec gives it.
    t->header()->setStretchLastSection(false);
  }
  // Qt raises this for selection changes by code too; the counter holds those back.
  QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, t, [this] {
    if (code_change_ == 0) fire(on_row_selected);
  });
  return t;
}

int ListView::row_count() const {
  return read<int>([this] { return rows_of(qt_widget())->count(); });
}

Text ListView::cell(int row, int column) const {
  return read<Text>([this, row, column] { return rows_of(qt_widget())->cell(row, column); });
}

void ListView::set_cell(int row, int column, const Text& t) {
  write([this, row, column, t] {
    // The increment and decrement bracket a model change that can move the selection, as in every
    // mutator here.
    ++code_change_;
    rows_of(qt_widget())->set_cell(row, column, t);
    --code_change_;
  });
}

int ListView::insert_row(int index, const Text& title, int image) {
  int result = -1;
  // The row index is needed back, so the caller gets the result and receives -1 when there is no
  // widget.
  run_read([&] {
    if (qt_widget() == nullptr) return;
    ++code_change_;
    // A Row holding the title as its only cell and the given image.
    result = rows_of(qt_widget())->insert(index, {{title}, image});
    --code_change_;
  });
  return result;
}

void ListView::append_row(const Text& title, int image) {
  write([this, title, image] {
    ++code_change_;
    rows_of(qt_widget())->insert(-1, {{title}, image});
    --code_change_;
  });
}

void ListView::append_rows(std::vector<std::vector<Text>> rows, int image) {
  std::vector<ListModel::Row> made;
  made.reserve(rows.size());
  // The Rows are built on the caller's side, and each cell vector is moved in, not copied.
  for (std::vector<Text>& cells : rows) made.push_back({std::move(cells), image});
  // The lambda is mutable so that made can be moved into the model.
  write([this, made = std::move(made)]() mutable {
    ++code_change_;
    rows_of(qt_widget())->append(std::move(made));
    --code_change_;
  });
}

std::vector<Text> ListView::column_cells(int column) const {
  return read<std::vector<Text>>([this, column] { return rows_of(qt_widget())->column(column); });
}

void ListView::delete_row(int row) { delete_rows({row}); }

void ListView::delete_rows(std::vector<int> rows) {
  // Sorted high to low and deduplicated (unique needs equal values side by side): {3, 5, 3, 4, 9}
  // becomes {9, 5, 4, 3}.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  write([this, rows = std::move(rows)] {
    Tree* t = tree_of(qt_widget());
    ++code_change_;
    // Qt moves the current row to a neighbour of a deleted current row, and
    // a single-selection view selects it too: the deleted current row
    // leaves no current row behind instead.
    QItemSelectionModel* sel = t->selectionModel();
    int current = sel->currentIndex().row();
    // This search needs the same descending order as the sort. When no row is current, current is
    // -1.
    if (std::binary_search(rows.begin(), rows.end(), current, std::greater<>()))
      sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // Runs of neighbouring rows from the highest down, so the indices still
    // to come keep naming their rows.
    for (size_t i = 0; i < rows.size();) {
      // j ends just past a run of consecutive rows. For {9, 5, 4, 3} the first pass removes row 9,
      // and the second removes rows 3 to 5 with one remove(3, 3).
      size_t j = i + 1;
      while (j < rows.size() && rows[j] == rows[j - 1] - 1) ++j;
      // The run's lowest row is its last element, rows[j - 1].
      t->rows()->remove(rows[j - 1], int(j - i));
      i = j;
    }
    --code_change_;
  });
}

void ListView::clear() {
  write([this] {
    ++code_change_;
    rows_of(qt_widget())->clear();
    --code_change_;
  });
}

int ListView::find_row(const Text& t, int column, int from) const {
  return read<int>([&] { return rows_of(qt_widget())->find(t, column, from); });
}

std::vector<int> ListView::selected_rows() const {
  return read<std::vector<int>>([this] {
    std::vector<int> rows;
    // selectedRows gives one index per fully selected row in selection-range order, hence the
    // sort.
    for (const QModelIndex& i : tree_of(qt_widget())->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  });
}

int ListView::selected_row() const {
  return read<int>([this]() -> int {
    QItemSelectionModel* sel = tree_of(qt_widget())->selectionModel();
    QModelIndex cur = sel->currentIndex();
    // The current row wins only while it is still selected: Ctrl-clicking it off leaves it current
    // but unselected.
    if (cur.isValid() && sel->isRowSelected(cur.row(), {})) return cur.row();
    int first = -1;
    // Otherwise the lowest selected row is used; -1 when nothing is selected.
    for (const QModelIndex& i : sel->selectedRows())
      if (first < 0 || i.row() < first) first = i.row();
    return first;
  });
}

void ListView::select_row(int row) {
  write([this, row] {
    Tree* t = tree_of(qt_widget());
    ++code_change_;
    // Clearing first means an out-of-range row leaves nothing selected, e.g. select_row(-1).
    t->selectionModel()->clearSelection();
    if (row >= 0 && row < t->rows()->count()) {
      QModelIndex i = t->rows()->index(row, 0);
      // Selecting and making current in one step means selected_row() then returns this row.
      t->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    --code_change_;
  });
}

void ListView::set_row_image(int row, int image) {
  // No code_change_ bracket here, because changing an image leaves the selection alone.
  write([this, row, image] { rows_of(qt_widget())->set_image(row, image); });
}

void ListView::set_images(std::vector<Bytes> pictures) {
  write([this, pictures] {
    QList<QIcon> icons;
    // Bytes that are no picture give a null icon, so rows using that index show none.
    for (const Bytes& b : pictures) icons << icon_from_bytes(b);
    rows_of(qt_widget())->set_icons(icons);
  });
}

}  // namespace hall::ui

#include "platform/ui/list_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/ui/pictures.h"
#include "platform/ui/qt_text.h"

namespace hall::ui {
namespace {

constexpr int kBytesRole = Qt::UserRole + 1;  // the cell's exact GBK bytes

QTreeWidget* tree_of(QWidget* w) { return static_cast<QTreeWidget*>(w); }

void put_cell(QTreeWidgetItem* item, int column, const Text& t) {
  item->setText(column, qs(t));
  item->setData(column, kBytesRole, qbytes(t));
}

Text get_cell(const QTreeWidgetItem* item, int column) {
  QVariant v = item->data(column, kBytesRole);
  if (v.isValid()) return from_qbytes(v.toByteArray());
  return tx(item->text(column));
}

// The picture set lives on the widget so that it goes with it.
QList<QIcon> images_of(QTreeWidget* t) { return t->property("hall_images").value<QList<QIcon>>(); }
void keep_images(QTreeWidget* t, const QList<QIcon>& icons) {
  t->setProperty("hall_images", QVariant::fromValue(icons));
}

void put_image(QTreeWidget* t, QTreeWidgetItem* item, int image) {
  QList<QIcon> icons = images_of(t);
  item->setIcon(0, image >= 0 && image < icons.size() ? icons[image] : QIcon());
}

// Mouse events of the rows are raised after the view has handled them, so
// the handler sees the selection the click made.
class Tree : public QTreeWidget {
 public:
  Tree(ListView* list, QWidget* parent) : QTreeWidget(parent), list_(list) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) fire(list_->on_left_button_up);
    if (e->button() == Qt::RightButton) fire(list_->on_right_click);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) fire(list_->on_double_click);
  }

 private:
  ListView* list_;
};

}  // namespace

QWidget* ListView::make_widget(const ControlSpec& spec, QWidget* parent) {
  auto* t = new Tree(this, parent);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode((spec.flags & kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (!spec.pictures.empty()) {
    QList<QIcon> icons;
    for (const std::string& name : spec.pictures) icons << picture_icon(name);
    keep_images(t, icons);
  }
  if ((spec.flags & kNamesOnly) || spec.columns.empty()) {
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->header()->setStretchLastSection(true);
  } else {
    t->setColumnCount(int(spec.columns.size()));
    QStringList titles;
    for (const Column& c : spec.columns) titles << qs(c.title);
    t->setHeaderLabels(titles);
    for (size_t i = 0; i < spec.columns.size(); ++i) t->setColumnWidth(int(i), spec.columns[i].width);
    t->header()->setStretchLastSection(false);
  }
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [this] {
    if (code_change_ == 0) fire(on_row_selected);
  });
  return t;
}

int ListView::row_count() const {
  return read<int>([this] { return tree_of(qt_widget())->topLevelItemCount(); });
}

Text ListView::cell(int row, int column) const {
  return read<Text>([this, row, column] {
    QTreeWidgetItem* item = tree_of(qt_widget())->topLevelItem(row);
    return item != nullptr && column >= 0 ? get_cell(item, column) : Text();
  });
}

void ListView::set_cell(int row, int column, const Text& t) {
  write([this, row, column, t] {
    QTreeWidgetItem* item = tree_of(qt_widget())->topLevelItem(row);
    if (item == nullptr || column < 0) return;
    ++code_change_;
    put_cell(item, column, t);
    --code_change_;
  });
}

static int insert_now(QTreeWidget* t, int index, const Text& title, int image) {
  int n = t->topLevelItemCount();
  if (index < 0 || index > n) index = n;
  auto* item = new QTreeWidgetItem();
  put_cell(item, 0, title);
  put_image(t, item, image);
  t->insertTopLevelItem(index, item);
  return index;
}

int ListView::insert_row(int index, const Text& title, int image) {
  int result = -1;
  run_read([&] {
    if (qt_widget() == nullptr) return;
    ++code_change_;
    result = insert_now(tree_of(qt_widget()), index, title, image);
    --code_change_;
  });
  return result;
}

void ListView::append_row(const Text& title, int image) {
  write([this, title, image] {
    ++code_change_;
    insert_now(tree_of(qt_widget()), -1, title, image);
    --code_change_;
  });
}

void ListView::append_rows(std::vector<std::vector<Text>> rows, int image) {
  write([this, rows = std::move(rows), image] {
    QTreeWidget* t = tree_of(qt_widget());
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const std::vector<Text>& cells : rows) {
      auto* item = new QTreeWidgetItem();
      for (size_t c = 0; c < cells.size(); ++c) put_cell(item, int(c), cells[c]);
      put_image(t, item, image);
      items.append(item);
    }
    ++code_change_;
    t->addTopLevelItems(items);
    --code_change_;
  });
}

std::vector<Text> ListView::column_cells(int column) const {
  return read<std::vector<Text>>([this, column] {
    QTreeWidget* t = tree_of(qt_widget());
    std::vector<Text> out;
    out.reserve(size_t(t->topLevelItemCount()));
    for (int i = 0, n = t->topLevelItemCount(); i < n; ++i) out.push_back(get_cell(t->topLevelItem(i), column));
    return out;
  });
}

void ListView::delete_row(int row) {
  write([this, row] {
    ++code_change_;
    delete tree_of(qt_widget())->takeTopLevelItem(row);
    --code_change_;
  });
}

void ListView::clear() {
  write([this] {
    ++code_change_;
    tree_of(qt_widget())->clear();
    --code_change_;
  });
}

int ListView::find_row(const Text& t, int column, int from) const {
  return read<int>([&]() -> int {
    QTreeWidget* tw = tree_of(qt_widget());
    for (int i = std::max(0, from); i < tw->topLevelItemCount(); ++i) {
      if (get_cell(tw->topLevelItem(i), column) == t) return i;
    }
    return -1;
  });
}

std::vector<int> ListView::selected_rows() const {
  return read<std::vector<int>>([this] {
    QTreeWidget* tw = tree_of(qt_widget());
    std::vector<int> rows;
    for (int i = 0; i < tw->topLevelItemCount(); ++i) {
      if (tw->topLevelItem(i)->isSelected()) rows.push_back(i);
    }
    return rows;
  });
}

int ListView::selected_row() const {
  return read<int>([this]() -> int {
    QTreeWidget* tw = tree_of(qt_widget());
    QTreeWidgetItem* cur = tw->currentItem();
    if (cur != nullptr && cur->isSelected()) return tw->indexOfTopLevelItem(cur);
    for (int i = 0; i < tw->topLevelItemCount(); ++i) {
      if (tw->topLevelItem(i)->isSelected()) return i;
    }
    return -1;
  }) ;
}

void ListView::select_row(int row) {
  write([this, row] {
    QTreeWidget* tw = tree_of(qt_widget());
    ++code_change_;
    tw->clearSelection();
    if (QTreeWidgetItem* item = tw->topLevelItem(row)) {
      tw->setCurrentItem(item);
      item->setSelected(true);
    }
    --code_change_;
  });
}

void ListView::set_row_image(int row, int image) {
  write([this, row, image] {
    QTreeWidget* tw = tree_of(qt_widget());
    if (QTreeWidgetItem* item = tw->topLevelItem(row)) put_image(tw, item, image);
  });
}

void ListView::set_images(std::vector<Bytes> pictures) {
  write([this, pictures] {
    QList<QIcon> icons;
    for (const Bytes& b : pictures) icons << icon_from_bytes(b);
    keep_images(tree_of(qt_widget()), icons);
  });
}

}  // namespace hall::ui

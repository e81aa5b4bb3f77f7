#pragma once
// 超级列表框: a list view in report style (columns; the first is the row's
// title) or list style (titles only). Rows are numbered from 0.
#include <vector>

#include "platform/ui/control.h"

namespace hall::ui {

class ListView : public Control {
 public:
  ListView(Kind kind, std::string name) : Control(kind, std::move(name)) {}

  // Events (user actions only; changes made by code raise none).
  std::function<void()> on_row_selected;
  std::function<void()> on_right_click;
  std::function<void()> on_double_click;
  std::function<void()> on_left_button_up;

  int row_count() const;
  Text cell(int row, int column) const;  // list_get_cell; empty when out of range
  void set_cell(int row, int column, const Text& t);
  // Inserts a row holding its first cell at `index` (-1 or past the end:
  // at the end) and returns its index. From a worker this waits for the
  // user-interface thread; `append_row` does not.
  int insert_row(int index, const Text& title, int image = -1);
  void append_row(const Text& title, int image = -1);
  // Rows at the end in one step, each its cells from the first column on
  // (far cheaper than row by row for long lists). Posted from a worker.
  void append_rows(std::vector<std::vector<Text>> rows, int image = -1);
  // Every row's cell in `column`, in one trip to the user-interface thread.
  std::vector<Text> column_cells(int column) const;
  // The row goes and takes its selection with it: no other row becomes
  // selected (rows the user selected keep theirs), so the next operation
  // on "the selected row" asks for a choice instead of acting on a
  // neighbour nobody chose.
  void delete_row(int row);
  // The same for several rows (any order; those out of range are passed
  // over), in as few steps as their runs allow: far cheaper than a
  // delete_row each for hundreds of rows.
  void delete_rows(std::vector<int> rows);
  void clear();
  // First row at or after `from` whose cell in `column` equals `t` as a
  // whole text; -1 when none.
  int find_row(const Text& t, int column = 0, int from = 0) const;
  // Indices of all selected rows, ascending.
  std::vector<int> selected_rows() const;
  // The selected row: the current row while it is selected, else the first
  // selected one, else -1.
  int selected_row() const;
  void select_row(int row);  // by code: replaces the selection, no event
  void set_row_image(int row, int image);
  // The picture set that row images index (PNG, JPEG, BMP, ICO bytes).
  void set_images(std::vector<Bytes> pictures);

 private:
  QWidget* make_widget(const ControlSpec& spec, QWidget* parent) override;
  int code_change_ = 0;  // >0 while code changes rows or selection
};

}  // namespace hall::ui

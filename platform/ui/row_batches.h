#pragma once
// Rows gathered on a worker and handed over a slice at a time: a long list
// fills in a few large steps (ListView::append_rows) instead of one posted
// step per row, and other events still run between the steps.
#include <functional>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace hall::ui {

class RowBatches {
 public:
  using Rows = std::vector<std::vector<Text>>;
  // About a millisecond of list work per slice.
  static constexpr size_t kRowsPerSlice = 500;

  explicit RowBatches(std::function<void(Rows)> hand_over) : hand_over_(std::move(hand_over)) {}

  void add(std::vector<Text> row) {
    rows_.push_back(std::move(row));
    if (rows_.size() >= kRowsPerSlice) flush();
  }
  // Hands over what has been gathered (callers flush once at the end).
  void flush() {
    if (rows_.empty()) return;
    hand_over_(std::exchange(rows_, {}));
  }

 private:
  std::function<void(Rows)> hand_over_;
  Rows rows_;
};

}  // namespace hall::ui

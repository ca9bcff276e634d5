// Where a row of the PC screen changed: the span from its first to its last changed cell, found
// by comparing the row as it was with the row as it is now.
#pragma once

#include <algorithm>
#include <array>

#include "platform/portable/screen_cells.h"

namespace vemra::platform {

// The columns `from` to `to` (from 0, `to` not included) of one row.
struct ColumnSpan {
  int from = kScreenColumns;
  int to = 0;

  static constexpr ColumnSpan wholeRow() { return {0, kScreenColumns}; }
  bool empty() const { return from >= to; }
  // The least span that covers both.
  void include(ColumnSpan other) {
    if (!other.empty()) {
      from = std::min(from, other.from);
      to = std::max(to, other.to);
    }
  }
  bool operator==(const ColumnSpan&) const = default;
};

using RowSpans = std::array<ColumnSpan, kScreenRows>;

// From the first cell in which the rows differ to the last; empty when they are the same.
ColumnSpan differingSpan(const CellRow& before, const CellRow& after);

}  // namespace vemra::platform

// The cells of the 80x25 PC text screen, as plain data.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vemra::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// One cell of the PC text screen: a code page 437 byte and its attribute
// (bits 0-3 foreground colour, bits 4-6 background colour, bit 7 blink).
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};
using CellRow = std::array<Cell, kScreenColumns>;

// A cell that shows as a blank: a space, a NUL or the byte 0xFF.
constexpr bool isBlank(const Cell& cell) {
  return cell.glyph == ' ' || cell.glyph == 0 || cell.glyph == 0xFF;
}
using CellGrid = std::array<CellRow, kScreenRows>;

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

// What changed since the last frame: for each row in screen order, the span of columns written,
// scrolled or cleared.
using Damage = std::array<ColumnSpan, kScreenRows>;

inline constexpr Damage kWholeScreen = [] {
  Damage damage;
  damage.fill(ColumnSpan::wholeRow());
  return damage;
}();

}  // namespace vemra::platform

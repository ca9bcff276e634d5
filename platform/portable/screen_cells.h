// The cells of the 80x25 PC text screen, as plain data.
#pragma once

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
using CellGrid = std::array<CellRow, kScreenRows>;

}  // namespace vemra::platform

#include "platform/portable/terminal_screen_changes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vemra::platform {

namespace {

// Rows are compared four cells to a 64-bit word.
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);
constexpr int kCellsPerWord = 4;
constexpr int kWordsPerRow = kScreenColumns / kCellsPerWord;
static_assert(kScreenColumns % kCellsPerWord == 0);
constexpr int kBitsPerCell = 16;

std::uint64_t wordOf(const CellRow& row, int word) {
  std::uint64_t value = 0;
  std::memcpy(&value, row.data() + word * kCellsPerWord, sizeof value);
  return value;
}

// The first and the last of the cells of a word that differ, where `difference` (not 0) has a
// bit set for every bit in which they differ.
int firstCellIn(std::uint64_t difference) {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(difference)
                                                             : std::countl_zero(difference);
  return bit / kBitsPerCell;
}

int lastCellIn(std::uint64_t difference) {
  const int bit = std::endian::native == std::endian::little ? std::countl_zero(difference)
                                                             : std::countr_zero(difference);
  return kCellsPerWord - 1 - bit / kBitsPerCell;
}

}  // namespace

ColumnSpan differingSpan(const CellRow& before, const CellRow& after) {
  if (std::memcmp(before.data(), after.data(), sizeof(CellRow)) == 0) {
    return {};
  }
  int first = 0;
  while (wordOf(before, first) == wordOf(after, first)) {
    ++first;
  }
  int last = kWordsPerRow - 1;
  while (wordOf(before, last) == wordOf(after, last)) {
    --last;
  }
  return {first * kCellsPerWord + firstCellIn(wordOf(before, first) ^ wordOf(after, first)),
          last * kCellsPerWord + lastCellIn(wordOf(before, last) ^ wordOf(after, last)) + 1};
}

}  // namespace vemra::platform

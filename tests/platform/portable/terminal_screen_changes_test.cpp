/*
 * Checks how two rows of cells are compared: differingSpan() must give one half-open range of
 * columns, from the first cell that differs to just past the last, and include() must widen one
 * range to hold another. The comparison cases change a few cells in a copy of one patterned row,
 * then compare the two in both directions.
 */
#include "platform/portable/terminal_screen_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemra::platform {
namespace {

struct CellChange {
  int column;  // from 0
  Cell cell;
};

// Glyphs repeat every 26 columns and attributes every 3, so neighbouring cells differ in both:
// column 27 holds 'b' with attribute 0.
CellRow patternRow() {
  CellRow row{};
  for (int column = 0; column < kScreenColumns; ++column) {
    row[static_cast<std::size_t>(column)] =
        Cell{static_cast<std::uint8_t>('a' + column % 26), static_cast<std::uint8_t>(column % 3)};
  }
  return row;
}

TEST(DifferingSpanTest, RunsFromTheFirstChangedCellToTheLast) {
  const CellRow before = patternRow();
  // Differs from every pattern cell, whose glyphs are lower case and attributes 0 to 2, so placing
  // it is a real change in any column.
  const Cell x{'X', 0x07};
  struct Case {
    std::string name;
    std::vector<CellChange> changes;
    ColumnSpan expected;
  };
  const Case cases[] = {
      {"nothing", {}, ColumnSpan{}},
      {"the first cell", {{0, x}}, {0, 1}},
      {"the last cell", {{79, x}}, {79, 80}},
      {"the glyph only", {{37, Cell{'#', before[37].attribute}}}, {37, 38}},
      {"the attribute only", {{37, Cell{before[37].glyph, 0x8F}}}, {37, 38}},
      {"the last cell of a word of four", {{3, x}}, {3, 4}},
      {"the first cell of the next word", {{4, x}}, {4, 5}},
      {"cells in one word", {{41, x}, {42, x}}, {41, 43}},
      {"cells far apart", {{2, x}, {77, x}}, {2, 78}},
      {"the first and the last cells", {{0, x}, {40, x}, {79, x}}, {0, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellRow after = before;
    for (const CellChange& change : c.changes) {
      after[static_cast<std::size_t>(change.column)] = change.cell;
    }
    const ColumnSpan span = differingSpan(before, after);
    EXPECT_EQ(span.empty(), c.expected.empty());
    // An empty result is held only to being empty, whatever its bounds.
    if (!c.expected.empty()) {
      EXPECT_EQ(span.from, c.expected.from);
      EXPECT_EQ(span.to, c.expected.to);
    }
    EXPECT_EQ(differingSpan(after, before), span) << "the same either way round";
  }
}

TEST(DifferingSpanTest, IncludingASpanCoversBoth) {
  struct Case {
    ColumnSpan first;
    ColumnSpan second;
    ColumnSpan expected;
  };
  // The gap between separate spans is covered too: {5, 9} with {20, 21} gives {5, 21}.
  const Case cases[] = {
      {ColumnSpan{}, {5, 9}, {5, 9}}, {{5, 9}, ColumnSpan{}, {5, 9}}, {{5, 9}, {20, 21}, {5, 21}},
      {{20, 21}, {5, 9}, {5, 21}},    {{0, 80}, {30, 31}, {0, 80}},
  };
  for (const Case& c : cases) {
    ColumnSpan span = c.first;
    span.include(c.second);
    EXPECT_EQ(span, c.expected) << c.first.from << "-" << c.first.to << " with " << c.second.from
                                << "-" << c.second.to;
  }
  ColumnSpan none;
  none.include(ColumnSpan{});
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace vemra::platform

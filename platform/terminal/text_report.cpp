/*
 * Turns the screen's cells into lines of text; screenText() does the trimming and conversion for
 * both the line-end variant and the kept screen, which take() stores as cells and text() converts
 * only when asked.
 */
#include "platform/terminal/text_report.h"

#include <algorithm>
#include <vector>

#include "platform/terminal/terminal_glyphs.h"

namespace vemra::platform {

std::string screenText(const CellGrid& cells) {
  const TerminalGlyphs glyphs("");
  std::vector<std::string> rows;
  for (const CellRow& row : cells) {
    // The search runs from the right, and base() gives the position just after the last cell that
    // is not blank: with text in columns 0 to 4, end is column 5. A blank row gives begin(), hence
    // an empty line.
    const auto end = std::find_if_not(row.rbegin(), row.rend(), isBlank).base();
    std::string line;
    for (auto cell = row.begin(); cell != end; ++cell) {
      appendInLocale(line, glyphs.of(cell->glyph).character);
    }
    rows.push_back(std::move(line));
  }
  // Only empty rows at the end go; those between texts stay as empty lines.
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  std::string text;
  for (const std::string& row : rows) {
    text += row + '\n';
  }
  return text;
}

std::string screenTextWithLineEnds(const ScreenView& view, std::string_view lineEnd) {
  CellGrid cells;
  for (int row = 0; row < kScreenRows; ++row) {
    cells[static_cast<std::size_t>(row)] = view.row(row);
  }
  std::string text;
  for (const char byte : screenText(cells)) {
    text += byte == '\n' ? lineEnd : std::string_view(&byte, 1);
  }
  return text;
}

// A screen with text has it near its top, under the title, so the look for text is short; a blank
// one is looked through whole, and is rare.
void TextReport::take(const ScreenView& view) {
  bool hasText = false;
  for (int row = 0; row < kScreenRows && !hasText; ++row) {
    hasText = !std::ranges::all_of(view.row(row), isBlank);
  }
  if (!hasText) {
    return;
  }
  // Later screens overwrite every row of the same grid.
  CellGrid& kept = lastWithText_ ? *lastWithText_ : lastWithText_.emplace();
  for (int row = 0; row < kScreenRows; ++row) {
    kept[static_cast<std::size_t>(row)] = view.row(row);
  }
}

std::string TextReport::text() const {
  return lastWithText_ ? screenText(*lastWithText_) : std::string();
}

}  // namespace vemra::platform

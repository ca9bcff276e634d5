// The screen as text: the last screen that had anything on it, as lines in the locale's character
// set, for an output that is no terminal or a terminal that cannot place its cursor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ports.h"

namespace vemra::platform {

// Each row without its trailing blanks, one line each, the empty rows at the end left out; every
// byte as its code page 437 glyph in the locale's character set, without the terminal's
// line-drawing set. Nothing for a blank screen.
std::string screenText(const CellGrid& cells);
// The same for a view, each line ended by `lineEnd`.
std::string screenTextWithLineEnds(const ScreenView& view, std::string_view lineEnd);

class TextReport {
 public:
  // Keeps the screen when it has anything on it; a blank screen leaves the last one kept.
  void take(const ScreenView& view);
  // The text of the last screen kept; nothing when none had anything on it.
  std::string text() const;

 private:
  std::optional<CellGrid> lastWithText_;
};

}  // namespace vemra::platform

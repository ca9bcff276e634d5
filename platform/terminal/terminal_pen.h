// Where the terminal's cursor stands, which attributes and colours it has in force and whether its
// line-drawing set is selected, and the bytes that change them, appended to a buffer. Only what
// differs from what the terminal has in force is sent.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_description.h"

namespace vemra::platform {

class TerminalPen {
 public:
  explicit TerminalPen(const TerminalDescription& description) : description_(description) {}

  // Nothing is known of the terminal's state: after others wrote to it, or before the first
  // bytes of a text that may be sent at any time.
  void forget();
  // The cursor's place is not known: after a character in the last column, or an insertion.
  void loseCursor() { cursor_.reset(); }

  // Where the cursor is, when that is known.
  std::optional<std::pair<int, int>> cursor() const { return cursor_; }
  // The cursor to `row`, `column` (from 0).
  void moveTo(std::string& out, int row, int column);
  void setStyle(std::string& out, const TerminalStyle& style);
  // The line-drawing set selected, or the normal one.
  void setLineDrawing(std::string& out, bool on);
  // Attributes and colours the terminal's own, and the normal character set.
  void reset(std::string& out);
  // One character was written at the cursor, on a terminal `columns` wide.
  void wroteCharacter(int columns);

 private:
  enum class LineDrawing { Off, On, Unknown };
  bool resetNeededFor(const TerminalStyle& style) const;
  void resetAttributes(std::string& out);

  const TerminalDescription& description_;
  std::optional<std::pair<int, int>> cursor_;  // row and column
  std::optional<TerminalStyle> style_;
  LineDrawing lineDrawing_ = LineDrawing::Off;
};

}  // namespace vemra::platform

#include "platform/terminal/terminal_pen.h"

namespace vemra::platform {

void TerminalPen::forget() {
  cursor_.reset();
  style_.reset();
  lineDrawing_ = LineDrawing::Unknown;
}

void TerminalPen::moveTo(std::string& out, int row, int column) {
  if (cursor_ == std::pair{row, column}) {
    return;
  }
  // Some terminals cannot move the cursor safely with attributes set.
  if (!description_.traits().movesWithAttributes && style_ &&
      (style_->bold || style_->blink || style_->reverse)) {
    resetAttributes(out);
  }
  description_.appendMove(out, row, column);
  cursor_ = {row, column};
}

// An attribute is turned off only by resetting them all; a colour the terminal's own again, by
// resetting the colours.
bool TerminalPen::resetNeededFor(const TerminalStyle& style) const {
  return !style_ || (style_->bold && !style.bold) || (style_->blink && !style.blink) ||
         (style_->reverse && !style.reverse) || (style_->foreground >= 0 && style.foreground < 0) ||
         (style_->background >= 0 && style.background < 0);
}

void TerminalPen::setStyle(std::string& out, const TerminalStyle& style) {
  if (style_ == style) {
    return;
  }
  const TerminalStrings& strings = description_.strings();
  TerminalStyle was;
  if (resetNeededFor(style)) {
    resetAttributes(out);
  } else {
    was = *style_;
  }
  if (style.bold && !was.bold) {
    description_.append(out, strings.bold);
  }
  if (style.blink && !was.blink) {
    description_.append(out, strings.blink);
  }
  if (style.reverse && !was.reverse) {
    description_.append(out, strings.reverse);
  }
  if (style.foreground >= 0 && style.foreground != was.foreground) {
    description_.append(out, strings.setForeground, style.foreground);
  }
  if (style.background >= 0 && style.background != was.background) {
    description_.append(out, strings.setBackground, style.background);
  }
  style_ = style;
}

// On many terminals the reset of the attributes also selects the normal character set; on
// others it does not, so after it the set is not known.
void TerminalPen::resetAttributes(std::string& out) {
  const TerminalStrings& strings = description_.strings();
  description_.append(out, strings.resetAttributes);
  if (!style_ || style_->foreground >= 0 || style_->background >= 0) {
    description_.append(out, strings.originalColours);
  }
  style_ = TerminalStyle{};
  if (lineDrawing_ == LineDrawing::On) {
    lineDrawing_ = LineDrawing::Unknown;
  }
}

void TerminalPen::setLineDrawing(std::string& out, bool on) {
  const LineDrawing wanted = on ? LineDrawing::On : LineDrawing::Off;
  if (lineDrawing_ == wanted) {
    return;
  }
  const TerminalStrings& strings = description_.strings();
  description_.append(out, on ? strings.enterLineDrawing : strings.exitLineDrawing);
  lineDrawing_ = wanted;
}

void TerminalPen::reset(std::string& out) {
  resetAttributes(out);
  setLineDrawing(out, false);
}

void TerminalPen::wroteCharacter(int columns) {
  if (cursor_) {
    ++cursor_->second;
    if (cursor_->second >= columns) {
      cursor_.reset();
    }
  }
}

}  // namespace vemra::platform

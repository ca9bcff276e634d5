/*
 * Reads a captured tmux screen into a grid of cells. parse goes through the text once, keeping a
 * row, a column and a pen: escape sequences and shift characters change the pen, and any other
 * character except a newline is stored as the pen then stands. A newline leaves the pen alone, so
 * a colour set on one row holds on the next until changed. Cells the capture does not reach stay
 * blank in the default colours.
 */
#include "tests/support/tmux_capture.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace vemra::test_support {

namespace {

// The DEC special graphics set from '`' to '~', as the glyphs it draws.
constexpr std::u32string_view kLineDrawing =
    U"\u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C\u2514\u253C"
    U"\u23BA\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2264\u2265\u03C0\u2260\u00A3"
    U"\u00B7";

// The colour and attributes in force while the capture is read.
struct Pen {
  int foreground = -1;  // -1: the terminal's default; else a PC colour number
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool lineDrawing = false;
};

// Semicolons and colons separate alike. An empty field counts as 0, since from_chars then leaves
// the number as it was, so ESC [ m resets just as ESC [ 0 m does.
std::vector<int> sgrNumbers(std::string_view parameters) {
  std::vector<int> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = parameters.find_first_of(";:", start);
    const std::string_view field = parameters.substr(start, end - start);
    int number = 0;
    std::from_chars(field.data(), field.data() + field.size(), number);
    numbers.push_back(number);
    if (end == std::string_view::npos) {
      return numbers;
    }
    start = end + 1;
  }
}

// Reads an extended colour (38 or 48) from numbers[i] on; moves i past it.
int extendedColour(const std::vector<int>& numbers, std::size_t& i) {
  // In 38;5;208;1 with i at the 38, i moves on to the 208, which gives PC colour 6, and the
  // caller's loop goes on with the 1. The size test sends a sequence cut short to the throw below.
  if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
    i += 2;
    return pcColourOfIndex(numbers[i]);
  }
  if (i + 4 < numbers.size() && numbers[i + 1] == 2) {
    i += 4;
    return pcColourOfRgb(numbers[i - 2], numbers[i - 1], numbers[i]);
  }
  throw std::invalid_argument("an extended colour tmux does not write");
}

void applySgr(Pen& pen, std::string_view parameters) {
  const std::vector<int> numbers = sgrNumbers(parameters);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      // A reset keeps the line-drawing state, which other sequences switch.
      pen = Pen{.lineDrawing = pen.lineDrawing};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 5) {
      pen.blink = true;
    } else if (n == 7) {
      pen.reverse = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 25) {
      pen.blink = false;
    } else if (n == 27) {
      pen.reverse = false;
    } else if (n >= 30 && n <= 37) {
      pen.foreground = pcColourOfIndex(n - 30);
    } else if (n == 38) {
      pen.foreground = extendedColour(numbers, i);
    } else if (n == 39) {
      pen.foreground = -1;
    } else if (n >= 40 && n <= 47) {
      pen.background = pcColourOfIndex(n - 40);
    } else if (n == 48) {
      pen.background = extendedColour(numbers, i);
    } else if (n == 49) {
      pen.background = -1;
    } else if (n >= 90 && n <= 97) {
      // The bright colours follow the first eight: 91 becomes index 9, which is PC colour 12.
      pen.foreground = pcColourOfIndex(n - 90 + 8);
    } else if (n >= 100 && n <= 107) {
      pen.background = pcColourOfIndex(n - 100 + 8);
    }
    // Other attributes (dim, italics, underline, ...) are not part of a cell's form.
  }
}

ScreenCell cellOf(const Pen& pen, char32_t glyph) {
  ScreenCell cell;
  cell.text = std::u32string(1, glyph);
  cell.foreground = pen.foreground < 0 ? 7 : pen.foreground;
  cell.background = pen.background < 0 ? 0 : pen.background;
  // The two default flags describe the pen's own colours and are not swapped in reverse video.
  // Default colours in reverse thus read as 0 on 7 with both flags still true.
  cell.defaultForeground = pen.foreground < 0;
  cell.defaultBackground = pen.background < 0;
  cell.bold = pen.bold;
  cell.blink = pen.blink;
  if (pen.reverse) {
    std::swap(cell.foreground, cell.background);
    cell.reverse = true;
  }
  return cell;
}

// The character that starts at text[i]; moves i past it. tmux prints its cells as UTF-8.
char32_t nextCharacter(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  // The lead byte tells how many bytes follow, and the mask strips its length bits. For E2 94 82
  // two follow, E2 & 0F leaves 2, and the loop adds six bits from each to reach U+2502.
  const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  // Text that ends inside a character ends the character too, instead of being read past its end.
  for (int k = 0; k < more && i < text.size(); ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

CapturedScreen::CapturedScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns), ScreenCell{.text = U" "}) {}

CapturedScreen CapturedScreen::parse(std::string_view capture, int rows, int columns,
                                     CursorPosition cursor) {
  CapturedScreen screen(rows, columns);
  screen.cursor_ = cursor;
  Pen pen;
  int row = 1;
  int column = 1;
  // Lines below the last row are ignored, so a newline at the end of the capture does no harm.
  for (std::size_t i = 0; i < capture.size() && row <= rows;) {
    const char c = capture[i];
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (c == '\x0E' || c == '\x0F') {
      // Shift Out turns line drawing on and Shift In turns it off.
      pen.lineDrawing = c == '\x0E';
      ++i;
    } else if (c == '\x1B' && capture.substr(i, 2) == "\x1B[") {
      // Every ESC [ sequence is taken as one that sets colours or attributes and ends in 'm'. The
      // capture must hold no other kind, as the search would run on to some later 'm'.
      const std::size_t end = capture.find('m', i);
      if (end == std::string_view::npos) {
        throw std::invalid_argument("an escape sequence without its end");
      }
      // Passes on what stands between the bracket and the 'm': "1;31" for ESC [ 1 ; 3 1 m.
      applySgr(pen, capture.substr(i + 2, end - i - 2));
      i = end + 1;
    } else if (c == '\x1B') {
      // ESC ( 0 and ESC ( B choose the line-drawing set and ASCII.
      pen.lineDrawing = capture.substr(i, 3) == "\x1B(0";
      i += 3;
    } else {
      char32_t glyph = nextCharacter(capture, i);
      // Only this range is redrawn; spaces, digits and capitals stay as they are. An 'x' is 24
      // places after '`' and becomes U+2502, a vertical line.
      if (pen.lineDrawing && glyph >= U'`' && glyph <= U'~') {
        glyph = kLineDrawing[glyph - U'`'];
      }
      // Each character takes one column, whatever its width on a real screen; those past the right
      // edge are dropped. Cells lie row after row: row 2, column 3 of 80 is at 80 + 2 = 82.
      if (column <= columns) {
        screen.cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)] =
            cellOf(pen, glyph);
      }
      ++column;
    }
  }
  return screen;
}

ScreenCell CapturedScreen::cell(int row, int column) const {
  // Without this check a column past the edge would quietly read a cell of the next row.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

}  // namespace vemra::test_support

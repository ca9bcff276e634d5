// What a test reads back from an emulated screen, whichever emulator shows it: the cells with
// their glyphs and colours, and the cursor.
#pragma once

#include <string>
#include <string_view>

namespace vemra::test_support {

// One character cell as the emulator shows it. Colours are PC colour numbers 0-15 (1 blue,
// 4 red, 11 light cyan, 14 yellow, ...); the terminal's default colours count as 7 on 0.
struct ScreenCell {
  std::u32string text;  // a blank cell reads as one space
  int foreground = 7;
  int background = 0;
  bool blink = false;
  bool bold = false;
  // Shown in reverse video; the colours above are already swapped.
  bool reverse = false;
  // The colour is the terminal's default, not one the program set.
  bool defaultForeground = true;
  bool defaultBackground = true;
};

struct CursorPosition {
  int row = 1;     // counted from 1
  int column = 1;  // counted from 1
  bool operator==(const CursorPosition&) const = default;
};

class ScreenReadout {
 public:
  virtual ~ScreenReadout() = default;

  virtual int rows() const = 0;
  virtual int columns() const = 0;
  // Rows and columns count from 1, as on the PC screen.
  virtual ScreenCell cell(int row, int column) const = 0;
  virtual CursorPosition cursor() const = 0;

  // `length` cells from row, column on, blanks kept.
  std::u32string text(int row, int column, int length) const;
  std::string textAt(int row, int column, int length) const;  // as UTF-8
  // The row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // Every row, numbered: for failure messages.
  std::string screenDump() const;
  // Whether no cell holds anything but a blank.
  bool screenIsBlank() const;
};

// UTF-32 to UTF-8, for readable comparisons and messages.
std::string toUtf8(std::u32string_view text);

// The PC colour number of an ANSI or xterm colour index (0-255).
int pcColourOfIndex(int index);
// The PC colour nearest to an RGB colour.
int pcColourOfRgb(int red, int green, int blue);

}  // namespace vemra::test_support

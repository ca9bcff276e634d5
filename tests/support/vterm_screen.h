// A terminal emulator (libvterm) that shows a program's output as a user's terminal would, and
// answers the program's queries: the screen a test reads back, cell by cell.
#pragma once

#include <vterm.h>

#include <functional>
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
  // The colour is the terminal's default, not one the program set.
  bool defaultForeground = true;
  bool defaultBackground = true;
};

struct CursorPosition {
  int row = 1;     // counted from 1
  int column = 1;  // counted from 1
  bool operator==(const CursorPosition&) const = default;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Where the emulator's answers (cursor position reports and the like) go.
  void answerWith(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }
  // Takes in bytes the program wrote.
  void show(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Rows and columns count from 1, as on the PC screen.
  ScreenCell cell(int row, int column) const;
  // The cell as libvterm holds it, with the terminal's own colour indices.
  VTermScreenCell rawCell(int row, int column) const;
  // `length` cells from row, column on, blanks kept.
  std::u32string text(int row, int column, int length) const;
  std::string textAt(int row, int column, int length) const;  // as UTF-8
  // The row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // Every row, numbered: for failure messages.
  std::string screenDump() const;
  // Whether no cell holds anything but a blank.
  bool screenIsBlank() const;

  CursorPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  // Whether the alternate screen is on now, and whether it was ever switched on.
  bool altScreen() const { return altScreen_; }
  bool altScreenEverUsed() const { return altScreenEverUsed_; }
  int bells() const { return bells_; }

 private:
  static int setTermProp(VTermProp property, VTermValue* value, void* user);
  static int ring(void* user);
  static void answer(const char* bytes, std::size_t length, void* user);

  int rows_;
  int columns_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::function<void(std::string_view)> answer_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool altScreen_ = false;
  bool altScreenEverUsed_ = false;
  int bells_ = 0;
};

// UTF-32 to UTF-8, for readable comparisons and messages.
std::string toUtf8(std::u32string_view text);

}  // namespace vemra::test_support

// A terminal emulator (libvterm) that shows a program's output as a user's terminal would, and
// answers the program's queries: the screen a test reads back, cell by cell.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/screen_readout.h"

namespace vemra::test_support {

class VtermScreen final : public ScreenReadout {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen() override;
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Where the emulator's answers (cursor position reports and the like) go.
  void answerWith(std::function<void(std::string_view)> answer) { answer_ = std::move(answer); }
  // Takes in bytes the program wrote.
  void show(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  ScreenCell cell(int row, int column) const override;
  CursorPosition cursor() const override;
  // The cell as libvterm holds it, with the terminal's own colour indices.
  VTermScreenCell rawCell(int row, int column) const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  bool cursorBlinks() const { return cursorBlinks_; }
  // Whether bold, blink or reverse is in force for what is written next.
  bool attributesInForce() const;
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
  bool cursorBlinks_ = false;
  bool altScreen_ = false;
  bool altScreenEverUsed_ = false;
  int bells_ = 0;
};

// Where `bytes`, shown on a screen of this size, first print a character while the cursor stands
// in the last cell (bottom right): the byte's offset, or nothing. A terminal that wraps at once
// after its last column (am without xenl) scrolls the whole screen there; erasing that cell, or
// moving the cursor onto it, is harmless.
std::optional<std::size_t> printsIntoLastCell(std::string_view bytes, int rows, int columns);

// Where `bytes` first move the cursor (ESC [ row ; column H) while bold, blink or reverse is in
// force: the offset of that move's last byte, or nothing. On a terminal without `msgr` such a
// move may go wrong.
std::optional<std::size_t> movesWithAttributesSet(std::string_view bytes, int rows, int columns);

}  // namespace vemra::test_support

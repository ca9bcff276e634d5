// A tmux pane's screen as `capture-pane -p -e -N` prints it, read into the same cells the libvterm
// screen gives: glyphs, colours and attributes, with the cursor tmux reports beside it.
#pragma once

#include <string_view>
#include <vector>

#include "tests/support/screen_readout.h"

namespace vemra::test_support {

class CapturedScreen final : public ScreenReadout {
 public:
  CapturedScreen(int rows, int columns);
  // The capture's lines, one per row, with the SGR sequences, SO and SI tmux writes into them; a
  // line shorter than the screen leaves the rest of its row blank.
  static CapturedScreen parse(std::string_view capture, int rows, int columns,
                              CursorPosition cursor);

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  ScreenCell cell(int row, int column) const override;
  CursorPosition cursor() const override { return cursor_; }

 private:
  int rows_;
  int columns_;
  std::vector<ScreenCell> cells_;
  CursorPosition cursor_;
};

}  // namespace vemra::test_support

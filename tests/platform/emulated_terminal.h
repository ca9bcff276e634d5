// A pseudo-terminal whose output is read by a terminal emulator (libvterm), as a user's terminal
// would show it: for tests of what the program side draws on it.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <string>
#include <string_view>

namespace vemra::platform {

// The program under test writes to the slave side; pump() reads the master side and feeds the
// emulator, whose callbacks set the public fields. Cells, cursor and bells therefore show the
// state as of the last pump().
class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty failed";
    }
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    // The emulator keeps `this` for its callbacks, so the object must stay at one address; copying
    // is deleted for that reason too. The reset comes afterwards, so whatever it reports reaches
    // the fields.
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() {
    // Also frees the screen, which belongs to the emulator.
    vterm_free(vterm_);
    ::close(master_);
    ::close(slave_);
  }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  int programSide() const { return slave_; }

  // Types bytes at the terminal, as a keyboard would.
  void send(std::string_view bytes) const {
    // ASSERT_EQ returns from the function without a value, so send() has to be void.
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Shows what the program wrote since the last call, and returns those bytes.
  std::string pump() {
    std::string bytes;
    std::array<char, 8192> buffer{};
    pollfd ready{master_, POLLIN, 0};
    // Goes on until 30 ms pass with no new output, so a quiet terminal costs one such wait and a
    // program that pauses longer needs another call.
    while (::poll(&ready, 1, 30) > 0) {
      const ssize_t count = ::read(master_, buffer.data(), buffer.size());
      if (count <= 0) {
        break;
      }
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    everything_ += bytes;
    return bytes;
  }

  // The pseudo-terminal and the emulator each hold a size of their own; if one were left out, the
  // program would draw for a different grid than the one shown.
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
    vterm_set_size(vterm_, rows, columns);
  }

  // Rows and columns count from 1, as on the PC screen.
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell cell{};
    // Row 1, column 1 is position {0, 0} in the emulator.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  std::u32string text(int row, int column, int length) const {
    std::u32string text;
    for (int i = 0; i < length; ++i) {
      // A cell that was not written holds 0 and reads as a space, so expected strings can use
      // plain blanks. Combining characters after the first are left out.
      const char32_t character = cell(row, column + i).chars[0];
      text += character == 0 ? U' ' : character;
    }
    return text;
  }

  const std::string& everything() const { return everything_; }
  bool cursorVisible = true;
  int cursorShape = 0;
  bool alternateScreenUsed = false;
  // Counts from 0, unlike cell(): {4, 9} is cell(5, 10).
  VTermPos cursor{0, 0};
  int bells = 0;

 private:
  // The property decides which member of the value is valid: `boolean` for visibility and the
  // alternate screen, `number` for the shape.
  static int setTermProp(VTermProp property, VTermValue* value, void* user) {
    auto& terminal = *static_cast<EmulatedTerminal*>(user);
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE:
        terminal.cursorVisible = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        terminal.cursorShape = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        // Or-ed in, so it stays true after the program returns to the main screen.
        terminal.alternateScreenUsed |= value->boolean != 0;
        break;
      default:
        break;
    }
    return 1;
  }
  static int moveCursor(VTermPos position, VTermPos, int, void* user) {
    static_cast<EmulatedTerminal*>(user)->cursor = position;
    return 1;
  }
  static int ring(void* user) {
    ++static_cast<EmulatedTerminal*>(user)->bells;
    return 1;
  }
  static constexpr VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = moveCursor,
      .settermprop = setTermProp,
      .bell = ring,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };

  VTerm* vterm_;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  int slave_ = -1;
  std::string everything_;
};

}  // namespace vemra::platform

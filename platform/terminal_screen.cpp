#include "platform/terminal_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/curses_palette.h"
#include "platform/terminal_description.h"

namespace vemra::platform {

namespace {

constexpr const char* kFallbackTerminal = "xterm";

void useUtf8CharacterType() {
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void appendUtf8(std::string& text, char32_t character) {
  const auto code = static_cast<std::uint32_t>(character);
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A terminfo string without its padding specifications ("$<5>"), which only tputs understands.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  std::string text;
  for (std::string_view rest = value; !rest.empty();) {
    if (rest.starts_with("$<") && rest.find('>') != std::string_view::npos) {
      rest.remove_prefix(rest.find('>') + 1);
    } else {
      text += rest.front();
      rest.remove_prefix(1);
    }
  }
  return text;
}

void removeFirst(std::string& text, const std::string& part) {
  const std::size_t at = part.empty() ? std::string::npos : text.find(part);
  if (at != std::string::npos) {
    text.erase(at, part.size());
  }
}

std::string readAvailable(int fd) {
  std::string bytes;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count <= 0) {
      return bytes;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

cchar_t cellOf(char32_t glyph, const CellStyle& style) {
  const std::array<wchar_t, 2> text = {static_cast<wchar_t>(style.blank ? U' ' : glyph), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text.data(), style.attributes, style.pair, nullptr);
  return cell;
}

}  // namespace

// ncurses on one terminal: the SCREEN, the diff against what the terminal shows, the cursor.
class TerminalScreen::Curses {
 public:
  // Null when the terminal cannot be driven by ncurses.
  static std::unique_ptr<Curses> open(int terminalFd) {
    const int cursesFd = ::fcntl(terminalFd, F_DUPFD_CLOEXEC, 3);
    if (cursesFd < 0) {
      return nullptr;
    }
    std::FILE* output = ::fdopen(cursesFd, "w");
    std::FILE* input = std::fopen("/dev/null", "re");
    if (output == nullptr || input == nullptr) {
      closeFiles(output, input, cursesFd);
      return nullptr;
    }
    SCREEN* screen = hasTerminalDescription(cursesFd) ? newterm(nullptr, output, input) : nullptr;
    if (screen == nullptr) {
      screen = newterm(kFallbackTerminal, output, input);
    }
    if (screen == nullptr) {
      closeFiles(output, input, cursesFd);
      return nullptr;
    }
    return std::unique_ptr<Curses>(new Curses(screen, output, input, terminalFd, cursesFd));
  }

  ~Curses() {
    delscreen(screen_);
    closeFiles(output_, input_, cursesFd_);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  bool sizeChanged() const { return terminalSize() != std::pair{lines_, columns_}; }

  // The terminal was used by others: nothing it shows is known, and the cursor is visible, as the
  // leaving bytes left it.
  void forgetShown() {
    clearok(curscr, TRUE);
    curs_set(1);
    shown_.reset();
    markShown_.reset();
    noticeShown_ = false;
  }

  bool needsDrawing(const Snapshot& screen) const {
    return sizeChanged() || noticeShown_ || shown_ != screen;
  }

  void draw(const Snapshot& screen) {
    adoptTerminalSize();
    if (tooSmall()) {
      showNotice();
    } else {
      drawScreen(screen);
      placeCursor(screen);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // Leaves the screen on the terminal with the cursor shown at its place, in its first shape,
  // the attributes reset and the terminal modes as they were before ncurses.
  void finish(const std::optional<Snapshot>& last) {
    if (last) {
      adoptTerminalSize();
      if (!tooSmall()) {
        drawScreen(*last);
        leaveok(stdscr, FALSE);
        wmove(stdscr, last->cursorRow - 1, std::min(last->cursorColumn, kScreenColumns) - 1);
      }
      curs_set(1);
      if (shapeChanged_) {
        writeAll(cursesFd_, resetShape_);
      }
      wnoutrefresh(stdscr);
      doupdate();
      writeAll(cursesFd_, resetAttributes_);
    }
    reset_shell_mode();
  }

  void ringBell() const { writeAll(cursesFd_, bell_); }

  // On an abrupt end the cursor goes below the screen, so that what follows does not run into it.
  std::string leavingBytes() const {
    const std::string moveCursor = capability("cup");
    const char* belowScreen =
        moveCursor.empty() ? nullptr : tiparm(moveCursor.c_str(), kScreenRows - 1, 0);
    return resetAttributes_ + normalCursor_ + (belowScreen ? belowScreen : "") + "\r\n";
  }

 private:
  Curses(SCREEN* screen, std::FILE* output, std::FILE* input, int terminalFd, int cursesFd)
      : screen_(screen),
        output_(output),
        input_(input),
        terminalFd_(terminalFd),
        cursesFd_(cursesFd),
        resetAttributes_(capability("sgr0")),
        normalCursor_(capability("cnorm")),
        bell_(capability("bel")),
        setShape_(capability("Ss")),
        resetShape_(capability("Se")) {
    passOnInitialisationWithoutAlternateScreen();
    typeahead(-1);  // never cut an update short because keys are waiting
    palette_ = Palette();
    // Cells that ncurses clears itself get white on black too, not the terminal's default.
    const cchar_t blank = cellOf(U' ', palette_.style(0x07));
    wbkgrndset(stdscr, &blank);
    lines_ = LINES;
    columns_ = COLS;
  }

  static void closeFiles(std::FILE* output, std::FILE* input, int cursesFd) {
    if (output != nullptr) {
      std::fclose(output);
    } else {
      ::close(cursesFd);
    }
    if (input != nullptr) {
      std::fclose(input);
    }
  }

  // newterm() queued the terminal's initialisation strings in ncurses' output buffer, and with
  // them the switch to the alternate screen. They are caught on a pipe and passed on without the
  // switch; the switch back is never sent, since endwin() is never called.
  void passOnInitialisationWithoutAlternateScreen() {
    std::array<int, 2> pipeEnds{};
    if (::pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      return;
    }
    ::dup3(pipeEnds[1], cursesFd_, O_CLOEXEC);
    beep();  // flushes ncurses' buffer, and adds a bell that is dropped below
    ::dup3(terminalFd_, cursesFd_, O_CLOEXEC);
    ::close(pipeEnds[1]);
    std::string queued = readAvailable(pipeEnds[0]);
    ::close(pipeEnds[0]);
    removeFirst(queued, capability("smcup"));
    if (!bell_.empty() && queued.ends_with(bell_)) {
      queued.resize(queued.size() - bell_.size());
    }
    writeAll(cursesFd_, queued);
  }

  std::pair<int, int> terminalSize() const {
    winsize size{};
    if (::ioctl(cursesFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return {size.ws_row, size.ws_col};
    }
    return {lines_, columns_};
  }

  bool tooSmall() const { return lines_ < kScreenRows || columns_ < kScreenColumns; }

  void adoptTerminalSize() {
    if (!sizeChanged()) {
      return;
    }
    std::tie(lines_, columns_) = terminalSize();
    resize_term(lines_, columns_);
    clearok(curscr, TRUE);
    shown_.reset();
    noticeShown_ = false;
  }

  void showNotice() {
    if (!noticeShown_) {
      const std::string notice = "vemra needs a terminal of 80x25 or more; this one is " +
                                 std::to_string(columns_) + "x" + std::to_string(lines_) + ".";
      werase(stdscr);
      mvwaddnstr(stdscr, 0, 0, notice.c_str(), columns_);
      leaveok(stdscr, TRUE);
      curs_set(0);
      markShown_.reset();
      noticeShown_ = true;
    }
    shown_.reset();
  }

  void drawScreen(const Snapshot& screen) {
    noticeShown_ = false;
    for (int row = 0; row < kScreenRows; ++row) {
      if (!shown_ || shown_->cells[row] != screen.cells[row]) {
        drawRow(row, screen.cells[row]);
      }
    }
    if (!shown_ || shown_->border != screen.border) {
      drawBorder(screen.border);
    }
    shown_ = screen;
  }

  void drawRow(int row, const CellRow& cells) {
    std::array<cchar_t, kScreenColumns> line{};
    std::ranges::transform(cells, line.begin(), [this](const Cell& cell) {
      return cellOf(unicodeFromCp437(cell.glyph), palette_.style(cell.attribute));
    });
    mvwadd_wchnstr(stdscr, row, 0, line.data(), kScreenColumns);
  }

  void drawBorder(std::uint8_t border) {
    const std::vector<cchar_t> blanks(static_cast<std::size_t>(columns_),
                                      cellOf(U' ', palette_.borderStyle(border)));
    for (int row = 0; row < lines_; ++row) {
      const int from = row < kScreenRows ? kScreenColumns : 0;
      if (from < columns_) {
        mvwadd_wchnstr(stdscr, row, from, blanks.data(), columns_ - from);
      }
    }
  }

  void placeCursor(const Snapshot& screen) {
    if (markShown_ != screen.cursorMark) {
      showMark(screen.cursorMark);
    }
    if (screen.cursorMark == CursorMark::Hidden) {
      leaveok(stdscr, TRUE);
      return;
    }
    leaveok(stdscr, FALSE);
    wmove(stdscr, screen.cursorRow - 1, std::min(screen.cursorColumn, kScreenColumns) - 1);
  }

  // Underline and block: curs_set's normal and very visible cursor, and where the terminal can
  // set the cursor's shape, a blinking underline or block as on the PC.
  void showMark(CursorMark mark) {
    constexpr int kBlinkingBlock = 1;
    constexpr int kBlinkingUnderline = 3;
    markShown_ = mark;
    switch (mark) {
      case CursorMark::Hidden:
        curs_set(0);
        return;
      case CursorMark::Underline:
        curs_set(1);
        break;
      case CursorMark::Block:
        curs_set(2);
        break;
    }
    if (!setShape_.empty()) {
      // Written straight to the terminal: putp() would go through standard output.
      writeAll(cursesFd_, tiparm(setShape_.c_str(),
                                 mark == CursorMark::Block ? kBlinkingBlock : kBlinkingUnderline));
      shapeChanged_ = true;
    }
  }

  SCREEN* screen_;
  std::FILE* output_;
  std::FILE* input_;
  int terminalFd_;
  int cursesFd_;  // ncurses' own descriptor of the terminal, closed on exec
  std::string resetAttributes_;
  std::string normalCursor_;
  std::string bell_;
  std::string setShape_;
  std::string resetShape_;
  Palette palette_;
  int lines_ = 0;
  int columns_ = 0;
  std::optional<Snapshot> shown_;  // what the terminal shows; none when that is unknown
  std::optional<CursorMark> markShown_;
  bool noticeShown_ = false;
  bool shapeChanged_ = false;
};

TerminalScreen::TerminalScreen(int outputFd) : outputFd_(outputFd) {
  useUtf8CharacterType();
  if (::isatty(outputFd) == 1) {
    curses_ = Curses::open(outputFd);
  }
}

TerminalScreen::~TerminalScreen() {
  release();
}

TerminalScreen::Snapshot TerminalScreen::snapshotOf(const ScreenView& view) {
  Snapshot snapshot{{}, view.cursorRow, view.cursorColumn, view.cursorMark, view.border};
  for (int row = 0; row < kScreenRows; ++row) {
    snapshot.cells[static_cast<std::size_t>(row)] = view.row(row);
  }
  return snapshot;
}

// The monotonic clock to a few milliseconds, much cheaper to read than the precise one.
std::chrono::nanoseconds TerminalScreen::frameClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void TerminalScreen::take(const ScreenView& view) {
  latest_ = snapshotOf(view);
}

void TerminalScreen::changed(const ScreenView& view) {
  // Called several times for every record of a long file: the frame clock is looked at on the
  // first change after a drawing and then only every few changes, and the screen is copied only
  // when a frame is due. Such changes come microseconds apart, and every wait for a key flushes.
  if (released_ || changesUnlooked_++ % kChangesPerClockLook != 0) {
    return;
  }
  if (frameClockNow() - lastFrame_ < kFrame) {
    return;
  }
  take(view);
  render();
}

void TerminalScreen::flush(const ScreenView& view) {
  if (released_) {
    return;
  }
  take(view);
  if (curses_ && curses_->needsDrawing(*latest_)) {
    render();
  }
}

void TerminalScreen::render() {
  lastFrame_ = frameClockNow();
  changesUnlooked_ = 0;
  if (curses_) {
    curses_->draw(*latest_);
  }
}

void TerminalScreen::redrawIfResized() {
  if (curses_ && latest_ && !released_ && curses_->sizeChanged()) {
    render();
  }
}

void TerminalScreen::repaint() {
  if (curses_ && latest_ && !released_) {
    curses_->forgetShown();
    render();
  }
}

void TerminalScreen::bell() {
  if (curses_ && !released_) {
    curses_->ringBell();
  }
}

void TerminalScreen::release(const ScreenView& view) {
  if (!released_) {
    take(view);
    release();
  }
}

void TerminalScreen::release() {
  if (released_) {
    return;
  }
  released_ = true;
  if (curses_) {
    curses_->finish(latest_);
    curses_.reset();
  } else if (latest_) {
    writeText(*latest_);
  }
}

void TerminalScreen::writeText(const Snapshot& screen) const {
  std::vector<std::string> rows;
  for (const CellRow& cells : screen.cells) {
    const auto end = std::find_if_not(cells.rbegin(), cells.rend(), [](const Cell& cell) {
                       return cell.glyph == ' ' || cell.glyph == 0;
                     }).base();
    std::string row;
    for (auto cell = cells.begin(); cell != end; ++cell) {
      appendUtf8(row, unicodeFromCp437(cell->glyph));
    }
    rows.push_back(std::move(row));
  }
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  std::string text;
  for (const std::string& row : rows) {
    text += row + '\n';
  }
  writeAll(outputFd_, text);
}

std::string TerminalScreen::leavingBytes() const {
  return curses_ ? curses_->leavingBytes() : std::string();
}

}  // namespace vemra::platform

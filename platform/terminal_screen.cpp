#include "platform/terminal_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/curses_palette.h"
#include "platform/terminal_cell_writes.h"
#include "platform/terminal_description.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_session.h"
#include "platform/text_report.h"

namespace vemra::platform {

namespace {

constexpr const char* kFallbackTerminal = "xterm";

// The locale of the environment, as every curses program takes it; numbers stay in the C form.
void followTheLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

bool environmentSays(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && (value.empty() ? *set != '\0' : std::string_view(set) == value);
}

std::string terminalName() {
  const char* name = std::getenv("TERM");
  return name != nullptr ? name : "";
}

bool isBlankRow(const CellRow& cells) {
  return std::ranges::all_of(cells, isBlank);
}

bool blinks(const Cell& cell) {
  return (cell.attribute & 0x80) != 0;
}

// Whether every byte was written.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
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

cchar_t cellOf(TerminalGlyph glyph, const CellStyle& style) {
  const bool blank = style.blank;
  const std::array<wchar_t, 2> text = {blank ? L' ' : glyph.character, L'\0'};
  const attr_t attributes = style.attributes | (glyph.lineDrawing && !blank ? A_ALTCHARSET : 0);
  cchar_t cell{};
  setcchar(&cell, text.data(), attributes, style.pair, nullptr);
  return cell;
}

// A descriptor of the terminal, closed on exec, to write to: the keyboard's may be open for
// reading only.
int writableCopyOf(int terminalFd) {
  const int mode = ::fcntl(terminalFd, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) == O_RDONLY) {
    const std::string path = "/proc/self/fd/" + std::to_string(terminalFd);
    return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  return ::fcntl(terminalFd, F_DUPFD_CLOEXEC, 3);
}

cchar_t blankOf(const CellStyle& style) {
  return cellOf(TerminalGlyph{}, style);
}

}  // namespace

// ncurses on one terminal: the SCREEN, the diff against what the terminal shows, the cursor.
class TerminalScreen::Curses {
 public:
  using Ending = TerminalScreen::Ending;

  // Null when the terminal cannot be driven by ncurses. `fallback` asks for the description of
  // an xterm instead of the terminal's own.
  static std::unique_ptr<Curses> open(int terminalFd, bool fallback) {
    const int cursesFd = writableCopyOf(terminalFd);
    if (cursesFd < 0) {
      return nullptr;
    }
    std::FILE* output = ::fdopen(cursesFd, "w");
    std::FILE* input = std::fopen("/dev/null", "re");
    if (output == nullptr || input == nullptr) {
      closeFiles(output, input, cursesFd);
      return nullptr;
    }
    // The size comes from the terminal description, not the terminal: ncurses' output buffer is
    // as large as the screen, and on a tiny terminal it would overflow and send the switch to
    // the alternate screen before it can be taken out. The real size is taken up at once.
    use_env(FALSE);
    SCREEN* screen = newterm(fallback ? kFallbackTerminal : nullptr, output, input);
    if (screen == nullptr) {
      closeFiles(output, input, cursesFd);
      return nullptr;
    }
    return std::unique_ptr<Curses>(new Curses(screen, output, input, cursesFd));
  }

  ~Curses() {
    delscreen(screen_);
    closeFiles(output_, input_, cursesFd_);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  bool sizeChanged() const { return terminalSize() != std::pair{lines_, columns_}; }
  bool noticeShown() const { return noticeShown_; }
  int terminalFd() const { return cursesFd_; }

  // The terminal was used by others: nothing it shows is known, and the cursor is visible, as the
  // leaving bytes left it.
  void forgetShown() {
    clearok(curscr, TRUE);
    curs_set(1);
    shown_.reset();
    markShown_.reset();
    noticeShown_ = false;
  }

  // `undrawn`: the cells of `screen` that differ from what the terminal shows, when that is known.
  bool needsDrawing(const Snapshot& screen, const RowSpans& undrawn) const {
    return sizeChanged() || noticeShown_ || !shown_ ||
           std::ranges::any_of(undrawn, [](ColumnSpan span) { return !span.empty(); }) ||
           !shown_->looksLike(screen) || blinkDue();
  }

  bool blinkDue() const { return blinksShownCells() && blinkPhaseOn() != blinkOnShown_; }

  std::optional<SteadyClock::time_point> nextBlinkAt() const {
    if (!blinksShownCells()) {
      return std::nullopt;
    }
    const auto phases = SteadyClock::now().time_since_epoch() / kBlinkPhase;
    return SteadyClock::time_point(
        std::chrono::duration_cast<SteadyClock::duration>((phases + 1) * kBlinkPhase));
  }

  void draw(const Snapshot& screen, const RowSpans& undrawn) {
    if (writesDirectly(screen, undrawn)) {
      writeDirectly(screen, undrawn);
      return;
    }
    adoptTerminalSize();
    if (tooSmall()) {
      showNotice();
    } else {
      drawScreen(screen, undrawn, blinkPhaseOn());
      placeCursor(screen);
    }
    const bool blanksShown = blinksShownCells() && !blinkOnShown_;
    if (blanksShown) {
      // Also a hidden cursor goes to a known place, for the bytes found below to start from.
      leaveok(stdscr, FALSE);
      moveToCursor(screen);
    }
    wnoutrefresh(stdscr);
    doupdate();
    std::string blinkOnBytes = blanksShown ? bytesShowingBlinkOn(screen) : std::string();
    if (blinkOnBytes != blinkOnBytes_) {
      blinkOnBytes_ = std::move(blinkOnBytes);
      composeLeavingBytes();
    }
  }

  // Leaves the terminal with the cursor shown, the attributes and the cursor's shape reset, and
  // the terminal modes as they were before ncurses. A screen with nothing on it is cleared in the
  // terminal's own colours; any other stays, blinking cells shown in their colours.
  void finish(const std::optional<Snapshot>& last, const RowSpans& undrawn, Ending ending) {
    blinkOnBytes_.clear();
    composeLeavingBytes();
    if (last) {
      adoptTerminalSize();
      if (std::ranges::all_of(last->cells, isBlankRow)) {
        clearInTerminalColours();
      } else {
        leaveStanding(*last, undrawn, ending);
      }
    }
    reset_shell_mode();
  }

  void ringBell() const { writeAll(cursesFd_, bell_); }

  // On an abrupt end the blinking cells are shown in their colours, and the cursor goes below
  // the screen, so that what follows does not run into it.
  const std::string& leavingBytes() const { return leavingBytes_; }
  const std::string& resettingBytes() const { return resettingBytes_; }

 private:
  Curses(SCREEN* screen, std::FILE* output, std::FILE* input, int cursesFd)
      : screen_(screen),
        output_(output),
        input_(input),
        cursesFd_(cursesFd),
        resetAttributes_(capability("sgr0")),
        normalCursor_(capability("cnorm")),
        bell_(capability("bel")),
        setShape_(capability("Ss")),
        resetShape_(capability("Se")),
        resetCursorColour_(capability("Cr")),
        eraseBelow_(capability("ed")),
        glyphs_(lineDrawingSet()),
        softBlink_(environmentSays("VEMRA_BLINK", "soft") || capability("blink").empty()),
        palette_({.colours = !environmentSays("NO_COLOR", ""), .blinkAttribute = !softBlink_}),
        cellWrites_(palette_, glyphs_, softBlink_) {
    passOnInitialisationWithoutAlternateScreen();
    typeahead(-1);  // never cut an update short because keys are waiting
    // Cells that ncurses clears itself get white on black too, not the terminal's default.
    const cchar_t blank = blankOf(palette_.style(0x07));
    wbkgrndset(stdscr, &blank);
    lines_ = LINES;
    columns_ = COLS;
    resettingBytes_ = bytesResettingTheTerminal();
    composeLeavingBytes();
  }

  std::string bytesResettingTheTerminal() const {
    const std::string moveCursor = capability("cup");
    const char* belowScreen =
        moveCursor.empty() ? nullptr : tiparm(moveCursor.c_str(), kScreenRows - 1, 0);
    return resetAttributes_ + normalCursor_ + (belowScreen ? belowScreen : "") + "\r\n";
  }

  void composeLeavingBytes() {
    const bool fits =
        blinkOnBytes_.size() + resettingBytes_.size() <= LeavingBytesHolder::kCapacity;
    leavingBytes_ = fits ? blinkOnBytes_ + resettingBytes_ : resettingBytes_;
  }

  static std::string lineDrawingSet() {
    const char* pairs = tigetstr("acsc");
    return pairs != nullptr && pairs != reinterpret_cast<const char*>(-1) ? pairs : "";
  }

  static bool blinkPhaseOn() {
    return (SteadyClock::now().time_since_epoch() / kBlinkPhase) % 2 == 0;
  }

  bool blinksShownCells() const { return softBlink_ && blinkingRows_ != 0 && !noticeShown_; }

  // Written straight to the terminal: ncurses would paint its own blanks.
  void clearInTerminalColours() {
    writeAll(cursesFd_, resetAttributes_ + capability("op") + capability("clear") + normalCursor_ +
                            resetShape_ + resetCursorColour_);
  }

  void leaveStanding(const Snapshot& last, const RowSpans& undrawn, Ending ending) {
    const bool below = ending == Ending::CursorBelowScreen;
    leaveok(stdscr, FALSE);
    if (tooSmall()) {
      wmove(stdscr, 0, 0);
    } else {
      drawScreen(last, undrawn, true);
      if (below) {
        const auto used =
            std::ranges::find_if_not(last.cells.rbegin(), last.cells.rend(), isBlankRow);
        wmove(stdscr, static_cast<int>(last.cells.rend() - used) - 1, 0);
      } else {
        wmove(stdscr, last.cursorRow - 1, std::min(last.cursorColumn, kScreenColumns) - 1);
      }
    }
    curs_set(1);
    wnoutrefresh(stdscr);
    doupdate();
    std::string bytes = resetAttributes_;
    if (shapeChanged_) {
      bytes += resetShape_;
    }
    if (below) {
      bytes += "\r\n" + eraseBelow_;
    }
    writeAll(cursesFd_, bytes);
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
    // beep() flushes ncurses' buffer, and adds a bell that is dropped below.
    std::optional<std::string> queued = caughtOutput([] { beep(); });
    if (!queued) {
      return;
    }
    removeFirst(*queued, capability("smcup"));
    if (!bell_.empty() && queued->ends_with(bell_)) {
      queued->resize(queued->size() - bell_.size());
    }
    writeAll(cursesFd_, *queued);
  }

  // What `emit` makes ncurses write, caught on a pipe in place of the terminal; none, and `emit`
  // not run, when no pipe can be made. Signals must wait meanwhile: a handler's leaving bytes are
  // for the terminal, not the pipe.
  template <typename Emit>
  std::optional<std::string> caughtOutput(const Emit& emit) {
    std::array<int, 2> pipeEnds{};
    const int terminal = ::fcntl(cursesFd_, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0 || ::pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      if (terminal >= 0) {
        ::close(terminal);
      }
      return std::nullopt;
    }
    ::dup3(pipeEnds[1], cursesFd_, O_CLOEXEC);
    emit();
    ::dup3(terminal, cursesFd_, O_CLOEXEC);
    ::close(terminal);
    ::close(pipeEnds[1]);
    std::string caught = readAvailable(pipeEnds[0]);
    ::close(pipeEnds[0]);
    return caught;
  }

  // The bytes that draw the blinking cells in their colours over the blanks the terminal shows:
  // what ncurses writes for that, caught on a pipe. They start from the cursor's place and plain
  // attributes, where ncurses left the terminal, and set both first, so that they also hold while
  // the terminal is being drawn on. The blanks are then drawn again the same way, so that
  // ncurses' picture of the terminal is what it shows.
  std::string bytesShowingBlinkOn(const Snapshot& screen) {
    std::optional<std::string> showing = caughtOutput([&] { drawBlinkingRows(screen, true); });
    if (showing) {
      const char* atCursor = tiparm(capability("cup").c_str(), screen.cursorRow - 1,
                                    std::min(screen.cursorColumn, kScreenColumns) - 1);
      showing->insert(0, resetAttributes_ + (atCursor ? atCursor : ""));
    }
    if (showing && !caughtOutput([&] { drawBlinkingRows(screen, false); })) {
      // ncurses takes the cells for shown: the next drawing draws the whole screen.
      for (int row = 0; row < kScreenRows; ++row) {
        drawRow(row, screen.cells[row], false);
      }
      clearok(curscr, TRUE);
      showing.reset();
    }
    leaveok(stdscr, screen.cursorMark == CursorMark::Hidden);
    return showing.value_or(std::string());
  }

  void drawBlinkingRows(const Snapshot& screen, bool blinkOn) {
    for (int row = 0; row < kScreenRows; ++row) {
      if (blinksIn(row)) {
        drawRow(row, screen.cells[row], blinkOn);
      }
    }
    moveToCursor(screen);
    wnoutrefresh(stdscr);
    doupdate();
  }

  static void moveToCursor(const Snapshot& screen) {
    wmove(stdscr, screen.cursorRow - 1, std::min(screen.cursorColumn, kScreenColumns) - 1);
  }

  // Asked of the terminal only when a resize or continue was noted since it was last asked (or
  // always, when no session notes them). The count is read before the size, so that a resize
  // between the two is asked about again.
  std::pair<int, int> terminalSize() const {
    const std::optional<int> notices = TerminalSession::sizeNoticeCount();
    if (notices && sizeAskedAt_ == notices) {
      return sizeAsked_;
    }
    winsize size{};
    const bool known =
        ::ioctl(cursesFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    sizeAsked_ =
        known ? std::pair<int, int>{size.ws_row, size.ws_col} : std::pair{lines_, columns_};
    sizeAskedAt_ = notices;
    return sizeAsked_;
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

  // The cells that changed, or every cell when what the terminal shows is not known; and where
  // the program blinks, the rows with blinking cells when the blink phase changed. `blinkOn`
  // shows blinking cells in their colours, else as blanks.
  void drawScreen(const Snapshot& screen, const RowSpans& undrawn, bool blinkOn) {
    noticeShown_ = false;
    const bool everything = !shown_;
    const bool phaseChanged = softBlink_ && blinkOn != blinkOnShown_;
    handBackRowsWrittenDirectly(screen);
    for (int row = 0; row < kScreenRows; ++row) {
      const CellRow& cells = screen.cells[row];
      ColumnSpan span = everything ? ColumnSpan::wholeRow() : undrawn[row];
      if (softBlink_ && !span.empty()) {
        noteBlinking(row, std::ranges::any_of(cells, blinks));
      }
      if (phaseChanged && blinksIn(row)) {
        span = ColumnSpan::wholeRow();
      }
      if (!span.empty()) {
        drawRow(row, cells, blinkOn, span);
      }
    }
    if (!shown_ || shown_->border != screen.border) {
      drawBorder(screen.border);
    }
    shown_ = screen;
    blinkOnShown_ = blinkOn;
  }

  // A few changed cells with nothing else changed: written straight to the terminal in one
  // write, which ncurses would send in two or more after much more work. Where the program
  // blinks cells itself, only while none is shown.
  bool writesDirectly(const Snapshot& screen, const RowSpans& undrawn) const {
    constexpr int kMostCells = 32;
    if (!cellWrites_.possible() || noticeShown_ || !shown_ || !shown_->looksLike(screen) ||
        (softBlink_ && blinkingRows_ != 0) || sizeChanged() || tooSmall()) {
      return false;
    }
    if (undrawn[static_cast<std::size_t>(kScreenRows - 1)].to >= kScreenColumns) {
      return false;  // the last cell: on some terminals, writing it scrolls the screen
    }
    int cells = 0;
    for (int row = 0; row < kScreenRows; ++row) {
      const ColumnSpan span = undrawn[static_cast<std::size_t>(row)];
      for (int column = span.from; column < span.to; ++column) {
        if (!cellWrites_.writable(
                screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])) {
          return false;
        }
      }
      cells += std::max(0, span.to - span.from);
    }
    return cells > 0 && cells <= kMostCells;
  }

  // ncurses takes the rows written for unknown: the next drawing through it draws them whole.
  void writeDirectly(const Snapshot& screen, const RowSpans& undrawn) {
    for (int row = 0; row < kScreenRows; ++row) {
      if (!undrawn[static_cast<std::size_t>(row)].empty()) {
        rowsWrittenDirectly_ |= 1U << row;
      }
    }
    if (writeAll(cursesFd_, cellWrites_.bytesFor(screen.cells, undrawn))) {
      shown_ = screen;
    } else {
      // Cut off: neither the cursor nor what the terminal shows is known any more.
      clearok(curscr, TRUE);
      shown_.reset();
    }
  }

  // The rows written directly go back into ncurses' window as they are now, and what ncurses
  // believes the terminal shows of them is thrown away.
  void handBackRowsWrittenDirectly(const Snapshot& screen) {
    for (int row = 0; rowsWrittenDirectly_ != 0; ++row) {
      const std::uint32_t bit = 1U << row;
      if ((rowsWrittenDirectly_ & bit) != 0) {
        rowsWrittenDirectly_ &= ~bit;
        drawRow(row, screen.cells[static_cast<std::size_t>(row)], blinkOnShown_);
        wredrawln(stdscr, row, 1);
      }
    }
  }

  bool blinksIn(int row) const { return (blinkingRows_ >> row & 1U) != 0; }
  void noteBlinking(int row, bool blinking) {
    const std::uint32_t bit = 1U << row;
    blinkingRows_ = blinking ? blinkingRows_ | bit : blinkingRows_ & ~bit;
  }

  void drawRow(int row, const CellRow& cells, bool blinkOn,
               ColumnSpan span = ColumnSpan::wholeRow()) {
    std::array<cchar_t, kScreenColumns> line;
    for (int column = span.from; column < span.to; ++column) {
      const Cell& cell = cells[static_cast<std::size_t>(column)];
      CellStyle style = palette_.style(cell.attribute);
      style.blank = style.blank || (softBlink_ && !blinkOn && blinks(cell));
      line[static_cast<std::size_t>(column - span.from)] = cellOf(glyphs_.of(cell.glyph), style);
    }
    mvwadd_wchnstr(stdscr, row, span.from, line.data(), span.to - span.from);
  }

  void drawBorder(std::uint8_t border) {
    const std::vector<cchar_t> blanks(static_cast<std::size_t>(columns_),
                                      blankOf(palette_.borderStyle(border)));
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
    moveToCursor(screen);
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
  int cursesFd_;  // ncurses' own descriptor of the terminal, closed on exec
  mutable std::pair<int, int> sizeAsked_{};
  mutable std::optional<int> sizeAskedAt_;  // the notice count when the size was asked
  std::string resetAttributes_;
  std::string normalCursor_;
  std::string bell_;
  std::string setShape_;
  std::string resetShape_;
  std::string resetCursorColour_;
  std::string eraseBelow_;
  std::uint32_t rowsWrittenDirectly_ = 0;  // a bit for each row ncurses must draw whole again
  TerminalGlyphs glyphs_;
  bool softBlink_;  // the program blinks cells: the terminal cannot, or the user asked for it
  Palette palette_;
  TerminalCellWrites cellWrites_;
  int lines_ = 0;
  int columns_ = 0;
  // What the terminal shows besides the cells; none when that is unknown. Its cells are those of
  // the screen last drawn but the undrawn ones.
  std::optional<CursorAndBorder> shown_;
  std::optional<CursorMark> markShown_;
  bool noticeShown_ = false;
  bool shapeChanged_ = false;
  bool blinkOnShown_ = true;
  std::uint32_t blinkingRows_ = 0;  // where the program blinks: a bit for each shown row that does
  // While blinking cells show as blanks: what draws them in their colours over the blanks.
  std::string blinkOnBytes_;
  std::string resettingBytes_;  // the attributes reset, the cursor shown and put below the screen
  std::string leavingBytes_;    // the blinking cells in their colours, then the resetting bytes
};

TerminalScreen::TerminalScreen(int outputFd, int keyboardFd) {
  followTheLocale();
  const bool outputIsTerminal = ::isatty(outputFd) == 1;
  const int terminalFd = outputIsTerminal ? outputFd : keyboardFd;
  if (!outputIsTerminal) {
    reportTo(outputFd);
  }
  if (terminalFd < 0 || ::isatty(terminalFd) != 1) {
    return;
  }
  const std::string name = terminalName();
  switch (kindOfTerminal(terminalFd)) {
    case TerminalKind::Addressable:
      curses_ = Curses::open(terminalFd, false);
      break;
    case TerminalKind::Unknown:
      note_ =
          (name.empty() ? std::string("TERM is not set") : "TERM=" + name + " is not described") +
          "; drawn as an xterm";
      curses_ = Curses::open(terminalFd, true);
      break;
    case TerminalKind::NotAddressable:
      note_ = "TERM=" + name + " cannot place the cursor; the screen is written as text instead";
      reportTo(outputFd);
      break;
  }
}

TerminalScreen::~TerminalScreen() {
  release();
}

TerminalScreen::CursorAndBorder TerminalScreen::cursorAndBorderOf(const ScreenView& view) {
  return {view.cursorRow, view.cursorColumn, view.cursorMark, view.border};
}

// The monotonic clock to a few milliseconds, much cheaper to read than the precise one.
std::chrono::nanoseconds TerminalScreen::frameClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Only the cells that changed are copied, and their spans noted for the drawing.
void TerminalScreen::take(const ScreenView& view) {
  if (latest_) {
    takeChanges(view);
  } else {
    takeWhole(view);
  }
  static_cast<CursorAndBorder&>(*latest_) = cursorAndBorderOf(view);
  if (report_) {
    report_->take(view);
  }
}

void TerminalScreen::takeWhole(const ScreenView& view) {
  latest_.emplace();
  for (int row = 0; row < kScreenRows; ++row) {
    latest_->cells[static_cast<std::size_t>(row)] = view.row(row);
  }
  undrawn_.fill(ColumnSpan::wholeRow());
}

// Only the span of each row from its first changed cell to its last is copied, and kept as still
// to be drawn.
void TerminalScreen::takeChanges(const ScreenView& view) {
  for (int row = 0; row < kScreenRows; ++row) {
    const ColumnSpan change =
        differingSpan(latest_->cells[static_cast<std::size_t>(row)], view.row(row));
    if (!change.empty()) {
      std::copy(view.row(row).begin() + change.from, view.row(row).begin() + change.to,
                latest_->cells[static_cast<std::size_t>(row)].begin() + change.from);
      undrawn_[static_cast<std::size_t>(row)].include(change);
    }
  }
}

void TerminalScreen::changed(const ScreenView& view) {
  // Called several times for every record of a long file: the frame clock is looked at on the
  // first change after a drawing and then only every few changes, and the screen is copied only
  // when a frame is due. Such changes come microseconds apart, and every wait for a key flushes.
  if (released_) {
    return;
  }
  passOver(kChangesPerClockLook - 1);
  if (frameClockNow() - lastFrame_ < kFrame) {
    return;
  }
  take(view);
  // A turn of a waiting loop begins by moving the cursor or writing what is already shown: that
  // is not worth a drawing.
  if (!curses_ || curses_->needsDrawing(*latest_, undrawn_)) {
    render();
  }
}

void TerminalScreen::flush(const ScreenView& view) {
  if (released_) {
    return;
  }
  take(view);
  if (curses_ && curses_->needsDrawing(*latest_, undrawn_)) {
    render();
  }
}

void TerminalScreen::render() {
  lastFrame_ = frameClockNow();
  passOver(0);
  if (curses_) {
    // A signal's handler comes after the drawing, once the leaving bytes fit what it drew, and
    // never while ncurses writes to a pipe in the terminal's place.
    const SignalsHeldForDrawing signalsWait;
    curses_->draw(*latest_, undrawn_);
    if (leavingBytesHolder_) {
      holdLeavingBytes(curses_->leavingBytes());
    }
  }
  undrawn_.fill(ColumnSpan{});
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

bool TerminalScreen::showsNotice() const {
  return curses_ && !released_ && curses_->noticeShown();
}

std::optional<TerminalScreen::SteadyClock::time_point> TerminalScreen::nextRedraw() const {
  return curses_ && latest_ && !released_ ? curses_->nextBlinkAt() : std::nullopt;
}

void TerminalScreen::bell() {
  if (curses_ && !released_) {
    curses_->ringBell();
  }
}

void TerminalScreen::release(const ScreenView& view, Ending ending) {
  if (!released_) {
    take(view);
    release(ending);
  }
}

void TerminalScreen::release(Ending ending) {
  if (released_) {
    return;
  }
  released_ = true;
  if (curses_) {
    if (leavingBytesHolder_) {
      holdLeavingBytes(curses_->resettingBytes());
    }
    curses_->finish(latest_, undrawn_, ending);
    curses_.reset();
  }
  if (report_) {
    writeAll(reportFd_, report_->text());
  }
  if (!note_.empty()) {
    writeAll(STDERR_FILENO, "vemra: " + note_ + "\n");
  }
}

void TerminalScreen::reportTo(int fd) {
  reportFd_ = fd;
  report_.emplace();
}

int TerminalScreen::terminalFd() const {
  return curses_ ? curses_->terminalFd() : -1;
}

std::string TerminalScreen::leavingBytes() const {
  return curses_ ? curses_->leavingBytes() : std::string();
}

void TerminalScreen::keepLeavingBytesIn(LeavingBytesHolder& holder) {
  leavingBytesHolder_ = &holder;
  leavingBytesHeld_ = leavingBytes();
  holder.setLeavingBytes(leavingBytesHeld_, terminalFd());
}

void TerminalScreen::holdLeavingBytes(const std::string& bytes) {
  if (bytes != leavingBytesHeld_) {
    leavingBytesHeld_ = bytes;
    leavingBytesHolder_->setLeavingBytes(leavingBytesHeld_, terminalFd());
  }
}

}  // namespace vemra::platform

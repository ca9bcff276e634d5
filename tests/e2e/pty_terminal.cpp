/*
 * Runs a program on a pseudo-terminal of its own and keeps the screen it draws, so that a test can
 * send keys and look at cells, colours, modes and the way the program ended. The constructor sets
 * up a libvterm emulator and then forks the program. From there on, output moves when a waiting
 * method calls pump, which feeds it to the raw log and the emulator and notes the program's end.
 * The methods that look at the screen read the emulator as the last pump left it, so a test waits
 * first and looks afterwards. Rows and columns count from 1.
 */
#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vemra::e2e {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The standard colours of the PC text screen, by PC colour number.
struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kPcPalette{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

// Picks the palette entry with the least squared distance. The comparison is strict, so on a tie
// the lower number stays. The starting distance lies above the largest possible one, 3 * 255 * 255
// = 195075. For example, {0x00, 0xAF, 0x00} is 25 away from entry 2 and becomes 2.
int nearestPcColour(Rgb colour) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int number = 0; number < 16; ++number) {
    const Rgb& candidate = kPcPalette[static_cast<std::size_t>(number)];
    const int dr = candidate.red - colour.red;
    const int dg = candidate.green - colour.green;
    const int db = candidate.blue - colour.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = number;
      bestDistance = distance;
    }
  }
  return best;
}

// ANSI colour order is black, red, green, yellow, blue, magenta, cyan, white; the PC's is black,
// blue, green, cyan, red, magenta, brown, white: the red and blue bits trade places.
int ansiToPcColour(int ansi) {
  // Bit 1 (green) and bit 3 (bright) stay where they are. ANSI 3, yellow, is 0011 and becomes
  // 0110, PC 6, brown; ANSI 12, bright blue, is 1100 and becomes 1001, PC 9.
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8);
}

// Default colours are sorted out first, since they have no fixed number and the caller says what
// they stand for. The sixteen indexed colours map exactly; higher palette indexes and direct RGB
// colours go through the nearest match.
int pcColour(const VTermScreen* screen, VTermColor colour, int terminalDefault) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return terminalDefault;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return ansiToPcColour(colour.indexed.idx);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return nearestPcColour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

// For example, U+221A takes the three-byte branch and gives E2 88 9A.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// This replaces the test process's own environment instead of adding to it, so the program's
// behaviour does not depend on the shell that started the tests.
std::map<std::string, std::string> baseEnvironment(const LaunchOptions& options) {
  return {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", options.workingDirectory.string()},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"TZ", "UTC"},
  };
}

// libfaketime with a relative offset: every process image computes the same fake time from the
// real clock, so the clock keeps running across an exec without shared state (a "start at" date
// would begin again in each new image unless FAKETIME_DONT_RESET is set). The monotonic clock is
// left real, so that tone timing and poll timeouts behave.
void addFakeClock(std::map<std::string, std::string>& environment,
                  std::chrono::sys_seconds clockStart) {
  const auto realNow = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // libfaketime takes a leading sign as a relative offset, so a positive or zero offset needs its
  // "+" written out. A start one hour ahead of now gives "+3600", one hour behind gives "-3600".
  const long long offset = (clockStart - realNow).count();
  environment["LD_PRELOAD"] = VEMRA_FAKETIME_LIBRARY;
  environment["FAKETIME"] = (offset >= 0 ? "+" : "") + std::to_string(offset);
  environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  environment["FAKETIME_DONT_RESET"] = "1";
  // A program built with AddressSanitizer refuses to start when another library is preloaded
  // ahead of its runtime; libfaketime does not get in its way.
  environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
}

std::vector<std::string> environmentEntries(const LaunchOptions& options) {
  auto environment = baseEnvironment(options);
  if (options.clockStart) {
    addFakeClock(environment, *options.clockStart);
  }
  // The caller's entries come last and replace a whole value: an ASAN_OPTIONS given here drops the
  // one that addFakeClock set, it is not merged with it.
  for (const auto& [name, value] : options.environment) {
    environment[name] = value;
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The pointers lead into the given strings, which must outlive them and stay unchanged until
// execve. The closing null is the end mark that execve expects of both its lists.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

void setNonBlockingCloseOnExec(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Returns when the last byte has been taken, after partial writes too. On the non-blocking master
// a full input queue gives EAGAIN; the poll then waits up to 100 ms for room before the next
// attempt, instead of spinning.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, 100);
        continue;
      }
      throwErrno("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What the child does between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(int slave, int input, int output, int error, const char* directory,
                                char* const* argv, char* const* envp) {
  // A new session has no controlling terminal, which is what lets TIOCSCTTY make the slave one.
  // The terminal's hang-up and its key signals then reach the program.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  // The dup2 copies on 0 to 2 stay open; everything above goes, including this process's copy of
  // the master. A copy left open here would keep hangUp from hanging up the terminal.
  close_range(3, ~0U, 0);
  // Ignored signals stay ignored across exec, and so does the signal mask set below. Without these
  // resets the program would inherit whatever the test runner had ignored or blocked.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) {
    std::signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Failures from here on can be told to the parent only by an exit status: 126 for the directory,
  // 127 for a program that did not start. A test sees them as an ordinary ProcessEnd.
  if (chdir(directory) != 0) {
    _exit(126);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ProcessEnd& end) {
  if (end.kind == ProcessEnd::Kind::Exited) {
    return out << "exit status " << end.value;
  }
  return out << "signal " << end.value << " (" << strsignal(end.value) << ")";
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    appendUtf8(out, c);
  }
  return out;
}

PtyTerminal::PtyTerminal(const LaunchOptions& options) {
  setUpEmulator();
  start(options);
}

PtyTerminal::~PtyTerminal() {
  // The check on child_ matters because kill takes 0 and negative numbers as process groups or as
  // every process it may signal. waitpid collects the killed child so that no zombie is left, and
  // the clock's files are removed here because reapChild did not get to do it.
  if (running() && child_ > 0) {
    kill(child_, SIGKILL);
    int status = 0;
    waitpid(child_, &status, 0);
    forgetFakeClockSharedMemory();
  }
  for (int fd : {master_, slave_, childDescriptor_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  // Also frees the screen that screen_ points to.
  vterm_free(vterm_);
}

void PtyTerminal::setUpEmulator() {
  vterm_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer and not a copy. It also keeps `this` for the
  // callbacks, so the object must stay at its address while the emulator lives.
  static const VTermScreenCallbacks callbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop =
          [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<PtyTerminal*>(user);
            if (prop == VTERM_PROP_ALTSCREEN) {
              self->altScreen_ = value->boolean;
            } else if (prop == VTERM_PROP_CURSORVISIBLE) {
              self->cursorVisible_ = value->boolean;
            }
            return 1;
          },
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Answers to the program's queries (cursor position reports and the like) go back to it.
  vterm_output_set_callback(
      vterm_,
      [](const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<PtyTerminal*>(user);
        // The callback runs inside vterm_input_write, so an answer is written while
        // readAvailableOutput is still reading. After hangUp there is nobody to answer.
        if (self->master_ >= 0) {
          writeAll(self->master_, {bytes, length});
        }
      },
      this);
  // Comes after the callbacks are set, so that the properties libvterm initialises in a reset,
  // such as the visible cursor, reach the members here.
  vterm_screen_reset(screen_, 1);
}

void PtyTerminal::start(const LaunchOptions& options) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throwErrno("openpty");
  }
  setNonBlockingCloseOnExec(master_);
  // The slave stays in blocking mode: the program's standard descriptors share its open file
  // description, and O_NONBLOCK would show up there as well.
  fcntl(slave_, F_SETFD, FD_CLOEXEC);

  std::array<int, 2> inputPipe{-1, -1};
  // What counts is whether the option is set, not whether it holds bytes: an empty string still
  // makes a pipe, and the program finds its input at the end at once.
  if (options.standardInput && pipe2(inputPipe.data(), O_CLOEXEC) != 0) {
    throwErrno("pipe2");
  }
  std::array<int, 2> errorPipe{-1, -1};
  if (options.standardErrorReaderGone && pipe2(errorPipe.data(), O_CLOEXEC) != 0) {
    throwErrno("pipe2");
  }
  int outputFile = -1;
  if (options.standardOutput) {
    outputFile =
        open(options.standardOutput->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outputFile < 0) {
      throwErrno("open " + options.standardOutput->string());
    }
  }

  // The strings and pointer lists are built before the fork, because the child may not allocate
  // memory between fork and exec.
  std::vector<std::string> argvStrings{options.program.string()};
  argvStrings.insert(argvStrings.end(), options.arguments.begin(), options.arguments.end());
  auto envStrings = environmentEntries(options);
  const auto argv = pointersTo(argvStrings);
  const auto envp = pointersTo(envStrings);
  const std::string directory = options.workingDirectory.string();
  usesFakeClock_ = options.clockStart.has_value();

  child_ = fork();
  if (child_ < 0) {
    throwErrno("fork");
  }
  if (child_ == 0) {
    becomeProgram(slave_, options.standardInput ? inputPipe[0] : slave_,
                  outputFile >= 0 ? outputFile : slave_,
                  options.standardErrorReaderGone ? errorPipe[1] : slave_, directory.c_str(),
                  argv.data(), envp.data());
  }
  // With both ends closed here and the child's spare copies closed by close_range, the pipe has no
  // reader left, so the program's writes to standard error fail with EPIPE or raise SIGPIPE.
  if (options.standardErrorReaderGone) {
    close(errorPipe[0]);
    close(errorPipe[1]);
  }

  // A pidfd becomes readable when the process ends, so one poll can wait for output and for the
  // end together. Where the call fails this holds -1, and pump looks at the child at short
  // intervals instead.
  childDescriptor_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
  if (outputFile >= 0) {
    close(outputFile);
  }
  // The parent's read end goes first, so that the program holds the only one. Closing the write
  // end after the bytes is what gives the program its end of input.
  if (options.standardInput) {
    close(inputPipe[0]);
    writeAll(inputPipe[1], *options.standardInput);
    close(inputPipe[1]);
  }
}

void PtyTerminal::send(std::string_view bytes) {
  if (master_ < 0) {
    throw std::logic_error("send after hangUp");
  }
  writeAll(master_, bytes);
}

// Drains the master until it would block, which is why the master must be non-blocking. A read may
// end in the middle of a character or an escape sequence; libvterm keeps its parsing state between
// calls, so the pieces join up.
void PtyTerminal::readAvailableOutput() {
  if (master_ < 0) {
    return;
  }
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(master_, buffer.data(), buffer.size());
    if (got > 0) {
      const auto length = static_cast<std::size_t>(got);
      rawOutput_.append(buffer.data(), length);
      vterm_input_write(vterm_, buffer.data(), length);
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return;  // EAGAIN: nothing more for now; EIO or 0: the terminal is gone
  }
}

// Collects the child once, without waiting. After that its process id may belong to another
// process, so code that uses child_ for a signal or a wait asks running() first.
void PtyTerminal::reapChild() {
  if (!running()) {
    return;
  }
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) {
    return;
  }
  end_ = WIFSIGNALED(status) ? ProcessEnd::signalled(WTERMSIG(status))
                             : ProcessEnd::exited(WEXITSTATUS(status));
  // The program may have written between the last read and its end; this picks up those bytes
  // before a caller looks at the final screen.
  readAvailableOutput();
  forgetFakeClockSharedMemory();
}

// libfaketime keeps a shared memory segment and a semaphore named after the first process; they
// outlive a process that ends by exec or by a signal, and a later process with the same id would
// then fail to start its fake clock.
void PtyTerminal::forgetFakeClockSharedMemory() const {
  if (!usesFakeClock_) {
    return;
  }
  // An exec keeps the process id, so the id from fork also fits when a shell or a tool replaced
  // itself by the program. Files that do not exist are no error.
  const std::string id = std::to_string(child_);
  std::error_code ignored;
  std::filesystem::remove("/dev/shm/faketime_shm_" + id, ignored);
  std::filesystem::remove("/dev/shm/sem.faketime_sem_" + id, ignored);
}

// One round: waits until there is output, the child ends or the deadline comes, then reads and
// reaps. It may return early with nothing changed, so callers loop.
void PtyTerminal::pump(Clock::time_point deadline) {
  std::array<pollfd, 2> watched{};
  nfds_t count = 0;
  if (master_ >= 0) {
    watched[count++] = {master_, POLLIN, 0};
  }
  const bool watchChild = running() && childDescriptor_ >= 0;
  if (watchChild) {
    watched[count++] = {childDescriptor_, POLLIN, 0};
  }
  // Rounded up, so that a remaining 0.4 ms becomes a wait of 1 ms; rounded down it would be 0, and
  // callers would spin until the deadline.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (running() && !watchChild) {
    wait = std::min(wait, std::chrono::milliseconds{20});  // no pidfd: look at the child often
  }
  // A deadline 5 ms in the past gives 0, a mere look. Passed on as a negative number it would make
  // poll wait without limit.
  const int timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
  if (count == 0) {
    return;
  }
  if (poll(watched.data(), count, timeout) < 0 && errno != EINTR) {
    throwErrno("poll");
  }
  readAvailableOutput();
  reapChild();
}

// The condition is tested before the deadline, so even a zero timeout tests it once. When the
// program has ended the screen can change no more: the rest of the output is read and the
// condition's last answer is returned without waiting further.
bool PtyTerminal::waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (holds()) {
      return true;
    }
    if (!running()) {
      readAvailableOutput();
      return holds();
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    pump(deadline);
  }
}

bool PtyTerminal::waitForText(int row, int column, std::string_view utf8,
                              std::chrono::milliseconds timeout) {
  return waitUntil(
      [&] {
        // Takes the row from the column to its right edge and compares the beginning, because the
        // length of the UTF-8 text in bytes does not tell its width: a check mark has three bytes
        // but fills one cell.
        const std::string shown = textAt(row, column, kColumns - column + 1);
        return shown.starts_with(utf8);
      },
      timeout);
}

// Reads on while time passes, so the program is not held up by a full terminal buffer as it would
// be during a plain sleep. The program's end cuts the period short.
void PtyTerminal::pumpFor(std::chrono::milliseconds period) {
  const auto deadline = Clock::now() + period;
  while (Clock::now() < deadline) {
    if (!running() && master_ < 0) {
      return;
    }
    pump(deadline);
    if (!running()) {
      return;
    }
  }
}

std::optional<ProcessEnd> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running() && Clock::now() < deadline) {
    pump(deadline);
  }
  // One more look, for a child that ended just as the deadline passed. If it is still running the
  // result is empty, which tells a timeout from an exit status.
  reapChild();
  return end_;
}

ScreenCell PtyTerminal::cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  for (uint32_t c : raw.chars) {
    // Zero ends the cell's characters, a base character and its combining marks. The other value
    // marks the cell to the right of a double-width character, which holds no text of its own.
    if (c == 0 || c == 0xFFFFFFFF) {
      break;
    }
    cell.text += static_cast<char32_t>(c);
  }
  // Blank cells read as spaces, so that text taken across cells keeps its columns and rowText can
  // trim the end.
  if (cell.text.empty()) {
    cell.text.push_back(U' ');
  }
  cell.foreground = pcColour(screen_, raw.fg, 7);
  cell.background = pcColour(screen_, raw.bg, 0);
  // libvterm reports the colours as they were set, with reverse as a separate flag. Swapped, they
  // are the colours seen: default colours in reverse give foreground 0 on background 7.
  if (raw.attrs.reverse) {
    std::swap(cell.foreground, cell.background);
  }
  cell.blink = raw.attrs.blink;
  cell.bold = raw.attrs.bold;
  return cell;
}

// The length counts columns, not bytes or characters, and stops at the right edge: from column
// kColumns - 1 a length of 5 reads two cells.
std::string PtyTerminal::textAt(int row, int column, int length) const {
  std::u32string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    text += cell(row, c).text;
  }
  return toUtf8(text);
}

std::string PtyTerminal::rowText(int row) const {
  std::string text = textAt(row, 1, kColumns);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtyTerminal::screenDump() const {
  std::ostringstream out;
  out << "screen (cursor " << cursor().row << "," << cursor().column << "):\n";
  for (int row = 1; row <= kRows; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << rowText(row) << "\n";
  }
  return out.str();
}

bool PtyTerminal::screenIsBlank() const {
  for (int row = 1; row <= kRows; ++row) {
    if (!rowText(row).empty()) {
      return false;
    }
  }
  return true;
}

CursorPosition PtyTerminal::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

// Asks through the slave that this process keeps open, so the modes the program left behind can
// still be read after it has ended.
termios PtyTerminal::terminalModes() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) {
    throwErrno("tcgetattr");
  }
  return modes;
}

// Closing the last descriptor of the master hangs up the terminal: the kernel sends SIGHUP to the
// program as leader of its session. The -1 makes later reads and polls skip the master and makes
// send throw; the emulator keeps the last screen.
void PtyTerminal::hangUp() {
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

void PtyTerminal::signal(int signalNumber) {
  // Once the child has been reaped its id may be in use again, so a late signal is dropped.
  if (running()) {
    kill(child_, signalNumber);
  }
}

}  // namespace vemra::e2e

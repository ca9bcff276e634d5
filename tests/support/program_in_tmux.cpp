/*
 * Runs a program in a tmux pane of a chosen size and lets a test type at it, resize it and watch
 * its screen. Keys, resizes and captures each go through a short-lived tmux client, run by tmux()
 * against a server whose socket lies in folder_. Two files there link the object to pane_keeper:
 * one gives the program's id once it runs, the other how it ended. After construction only
 * refresh() changes the screen, the cursor and end_, so readers see the state of the last refresh.
 */
#include "tests/support/program_in_tmux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/libfaketime.h"

extern char** environ;

namespace vemra::test_support {

namespace {

using Clock = std::chrono::steady_clock;

// One name serves every object, since each has a tmux server of its own behind the socket in its
// folder.
constexpr std::string_view kSession = "vemra";
// How often the pane is read again while a test waits.
constexpr auto kPollPeriod = 10ms;
constexpr auto kSettlePeriod = 30ms;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The test's own environment for the tmux client and server, less what would make tmux talk to a
// server the test itself may be running in.
std::vector<std::string> tmuxEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (!variable.starts_with("TMUX=") && !variable.starts_with("TMUX_PANE=")) {
      variables.emplace_back(variable);
    }
  }
  return variables;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged; the
// closing null ends the list as posix_spawnp expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The program's start as a command tmux executes without a shell: the keeper holds the pane open
// after the program's end, and `env -i` gives the program exactly the environment asked for,
// whatever tmux adds to a pane's.
std::vector<std::string> programCommand(const LaunchOptions& options,
                                        const std::filesystem::path& folder) {
  // The first -- ends tmux's options and the last one env's. The keeper forks once and env
  // replaces itself with the program, so the id in the pid file is the program's own.
  std::vector<std::string> command{"--",
                                   VEMRA_PANE_KEEPER,
                                   (folder / "pid").string(),
                                   (folder / "end").string(),
                                   "/usr/bin/env",
                                   "-i",
                                   "--"};
  for (const auto& [name, value] : launchEnvironment(options)) {
    command.push_back(name + "=" + value);
  }
  command.push_back(options.program.string());
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  return command;
}

std::string hex(unsigned char byte) {
  std::array<char, 3> digits{};
  std::snprintf(digits.data(), digits.size(), "%02x", byte);
  return digits.data();
}

// A file's whole text, or nothing while it does not exist.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

ProgramInTmux::ProgramInTmux(const LaunchOptions& options)
    : screen_(options.rows, options.columns) {
  if (options.standardInput || options.standardOutput || options.standardError ||
      options.standardOutputReaderGone || options.standardErrorReaderGone) {
    throw std::invalid_argument("a program in tmux has the terminal as its standard streams");
  }
  usesFakeClock_ = options.clockStart.has_value();
  // A lone ; separates two tmux commands. The status line goes off before the session exists,
  // because it would take a row: 25 rows asked for would leave the pane 24.
  std::vector<std::string> start{"set",
                                 "-g",
                                 "status",
                                 "off",
                                 ";",
                                 "new-session",
                                 "-d",
                                 "-s",
                                 std::string(kSession),
                                 "-x",
                                 std::to_string(options.columns),
                                 "-y",
                                 std::to_string(options.rows),
                                 "-c",
                                 options.workingDirectory.string()};
  const std::vector<std::string> command = programCommand(options, folder_.path());
  start.insert(start.end(), command.begin(), command.end());
  tmux(start);
  const auto deadline = Clock::now() + kPatience;
  std::optional<std::string> pid;
  // The session is detached, so tmux returns without waiting for the program; the pid file shows
  // that the keeper has forked it.
  while (!(pid = readFile(folder_.path() / "pid")) && Clock::now() < deadline) {
    std::this_thread::sleep_for(kPollPeriod);
  }
  if (!pid) {
    throw std::runtime_error("the program in tmux did not start");
  }
  pid_ = std::stoi(*pid);
  refresh();
}

ProgramInTmux::~ProgramInTmux() {
  const std::filesystem::path end = folder_.path() / "end";
  // end_ is only as new as the last refresh, so the file is asked: once it exists the keeper has
  // reaped the program, and its id may belong to another process.
  if (!std::filesystem::exists(end)) {
    ::kill(pid_, SIGKILL);
    // The keeper writes the program's end into the folder: it finishes before the folder goes.
    const auto deadline = Clock::now() + kPatience;
    while (!std::filesystem::exists(end) && Clock::now() < deadline) {
      std::this_thread::sleep_for(kPollPeriod);
    }
  }
  try {
    tmux({"kill-server"});
  } catch (const std::exception&) {
    // The server has gone already.
  }
  if (usesFakeClock_) {
    forgetFakeClockState(pid_);
  }
}

std::string ProgramInTmux::tmux(const std::vector<std::string>& arguments) const {
  // A private socket and an empty configuration keep the user's own server and settings out of the
  // test.
  std::vector<std::string> argv{"tmux", "-u",       "-S", (folder_.path() / "socket").string(),
                                "-f",   "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = tmuxEnvironment();

  std::array<int, 2> output{-1, -1};
  if (::pipe2(output.data(), O_CLOEXEC) != 0) {
    throwErrno("pipe2");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  // Errors share the pipe with the output, so that tmux's complaint ends up in the exception
  // below.
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  // The server tmux forks from its first client must hold no descriptor of the test's.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t client = -1;
  const int failed = posix_spawnp(&client, VEMRA_TMUX, &actions, nullptr, pointersTo(argv).data(),
                                  pointersTo(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (failed != 0) {
    ::close(output[0]);
    // posix_spawnp returns its error number, while throwErrno reads errno.
    errno = failed;
    throwErrno("posix_spawn tmux");
  }
  std::string printed;
  std::array<char, 4096> buffer{};
  // Reads to the end before waiting for the client: a capture larger than the pipe holds would
  // otherwise block the client's write while the test waits for its exit. The test closed its own
  // writing end above, or the end would never come.
  for (;;) {
    const ssize_t got = ::read(output[0], buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    printed.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(client, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ostringstream what;
    what << "tmux";
    for (const std::string& argument : arguments) {
      what << " " << argument;
    }
    throw std::runtime_error(what.str() + " failed: " + printed);
  }
  return printed;
}

// -e keeps colours and attributes as escape sequences and -N keeps trailing spaces. The line after
// the screen may read 80 25 0 4 1: 80 columns, 25 rows, the cursor in the first column of the
// fifth row, shown.
std::string ProgramInTmux::capture() const {
  const std::string target(kSession);
  return tmux({"capture-pane", "-p", "-e", "-N", "-t", target, ";", "display", "-p", "-t", target,
               "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} #{cursor_flag}"});
}

void ProgramInTmux::refresh() {
  std::string printed = capture();
  // Settling happens only on the refresh that first sees the end; later ones leave end_ alone and
  // capture once.
  if (const std::optional<std::string> end = readFile(folder_.path() / "end"); end && !end_) {
    std::istringstream words(*end);
    std::string kind;
    int value = 0;
    words >> kind >> value;
    end_ = kind == "signalled" ? ProcessEnd::signalled(value) : ProcessEnd::exited(value);
    // tmux may still be reading what the program wrote last: the screen counts once it has
    // stood still for a moment.
    const auto deadline = Clock::now() + 1s;
    // Each round compares a new capture with the one before, and a different one becomes the next
    // to compare with. When the time runs out, the latest capture is used.
    for (std::string again; Clock::now() < deadline; printed = std::move(again)) {
      std::this_thread::sleep_for(kSettlePeriod);
      again = capture();
      if (again == printed) {
        break;
      }
    }
  }
  // The search starts before the final newline, so it finds the one that ends the screen. If the
  // screen is "ab" and a newline, and the status 80 25 0 4 1 and a newline, it starts at index 13,
  // finds index 2, and the status begins at 3.
  const std::size_t lastLine = printed.rfind('\n', printed.size() - 2);
  std::istringstream status(printed.substr(lastLine + 1));
  int columns = 0;
  int rows = 0;
  int cursorX = 0;
  int cursorY = 0;
  int cursorFlag = 1;
  if (!(status >> columns >> rows >> cursorX >> cursorY >> cursorFlag)) {
    throw std::runtime_error("tmux's pane status reads: " + printed.substr(lastLine + 1));
  }
  // A cursor waiting to wrap stands past the last column; it is shown on the last.
  const CursorPosition cursor{cursorY + 1, std::min(cursorX + 1, columns)};
  screen_ = CapturedScreen::parse(std::string_view(printed).substr(0, lastLine + 1), rows, columns,
                                  cursor);
  cursorVisible_ = cursorFlag == 1;
}

// Hex codes stop tmux from reading text as key names: the word Enter goes as 45 6e 74 65 72, five
// letters and not a return.
void ProgramInTmux::send(std::string_view bytes) {
  std::vector<std::string> keys{"send-keys", "-t", std::string(kSession), "-H"};
  for (const char byte : bytes) {
    keys.push_back(hex(static_cast<unsigned char>(byte)));
  }
  tmux(keys);
}

void ProgramInTmux::resize(int rows, int columns) {
  tmux({"resize-window", "-t", std::string(kSession), "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
  refresh();
}

bool ProgramInTmux::waitUntil(const std::function<bool()>& holds,
                              std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Each look is fresh and precedes the checks of end and time, so a condition that the last
    // output fulfils still counts, and a timeout of 0 gives one look.
    refresh();
    if (holds()) {
      return true;
    }
    if (!running() || Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollPeriod);
  }
}

void ProgramInTmux::pumpFor(std::chrono::milliseconds period) {
  const auto deadline = Clock::now() + period;
  while (running() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::min<Clock::duration>(kPollPeriod, deadline - Clock::now()));
    refresh();
  }
  // Also covers a period of 0 and a program that had already ended, where the loop does not run.
  refresh();
}

std::optional<ProcessEnd> ProgramInTmux::waitForExit(std::chrono::milliseconds timeout) {
  waitUntil([this] { return !running(); }, timeout);
  return end_;
}

void ProgramInTmux::signal(int signalNumber) {
  // Goes to the program itself, past tmux and the keeper.
  if (::kill(pid_, signalNumber) != 0) {
    throwErrno("kill");
  }
}

}  // namespace vemra::test_support

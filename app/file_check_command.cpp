/*
 * Runs the check of app.txt and turns its outcome into text and an exit status.
 * checkAppointmentFile works through a Console, so the command builds one whose screen, keys,
 * locks, speaker and process are inert, while the clock and the files are real. The named lines go
 * to standard output first, then the summary; a Failure goes to standard error instead. Status 2
 * also covers output that could not be written.
 */
#include "app/file_check_command.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "console/console.h"
#include "platform/portable/visible_text.h"
#include "platform/system/linux_files.h"
#include "platform/system/system_clock.h"
#include "reminder/appointment_file.h"

namespace vemra::app {

namespace {

// The check reads a file and nothing else: the Console's other ports do nothing.
class NoScreen final : public platform::ScreenSink {
 public:
  void draw(const platform::ScreenView&) override {}
  void flush(const platform::ScreenView&) override {}
  void bell() override {}
};

class NoKeys final : public platform::KeySource {
 public:
  platform::KeyEvent next(std::chrono::milliseconds) override {
    // Answers at once, without waiting out the timeout, so that a caller asking for a key gets an
    // end of input and does not block.
    return {platform::KeyEventKind::InputEnded, {}};
  }
};

class NoLocks final : public platform::KeyboardLocks {
 public:
  void set(std::uint8_t) override {}
};

class NoSpeaker final : public platform::Speaker {
 public:
  void play(int, std::chrono::nanoseconds) override {}
  void silence() override {}
};

// Nothing of the check leaves through the process: it ends by returning its status.
class NoProcess final : public platform::ProcessControl {
 public:
  std::filesystem::path locateProgram(std::string_view) override {
    throw Failure(FailureKind::FileNotFound);
  }
  // A [[noreturn]] function may not come back, so these end the process instead of doing nothing.
  // Where no status is handed in, it is 2, as for a file that cannot be read.
  [[noreturn]] void replaceProcess(const std::filesystem::path&) override { std::exit(2); }
  void noteFailure(std::string_view) override {}
  [[noreturn]] void exitProcess(int status) override { std::exit(status); }
  [[noreturn]] void abortProcess(std::string_view) override { std::exit(2); }
  [[noreturn]] void endWith(int status, std::string_view) override { std::exit(status); }
};

// A line's text as the check shows it: harmless, and cut where a long line would flood the
// screen.
std::string shownText(const std::string& text) {
  // Counts bytes of the raw text, before visibleText: 60 bytes are shown whole, 61 as the first 60
  // and "...".
  constexpr std::size_t kShown = 60;
  if (text.size() <= kShown) {
    return platform::visibleText(text);
  }
  return platform::visibleText(text.substr(0, kShown)) + "...";
}

std::string summary(const LineCheck& check, const std::filesystem::path& path) {
  const FileFindings& found = check.findings();
  const std::string lines = std::to_string(found.lines) + (found.lines == 1 ? " line" : " lines");
  const std::string where = platform::visibleText(path.string()) + ": " + lines;
  // With 3 lines and 1 of them named, the text after the path is ": 3 lines, 1 of them not read as
  // written".
  if (found.namedLines == 0) {
    return where + ", each read as an appointment as written";
  }
  return where + ", " + std::to_string(found.namedLines) + " of them not read as written";
}

}  // namespace

int checkAppointmentFileCommand() {
  // A reader that has gone fails the writes, which the status then says, instead of a signal.
  std::signal(SIGPIPE, SIG_IGN);
  platform::LinuxFiles files(platform::Drive::fromEnvironment());
  NoScreen screen;
  NoKeys keys;
  NoLocks locks;
  NoSpeaker speaker;
  platform::SystemClock clock;
  NoProcess process;
  Console console(ConsolePorts{screen, keys, locks, speaker, clock, process, files});
  // Worked out before the try, because the handler names the path too.
  const std::filesystem::path path = files.drive().complete(kAppointmentFilePath);
  try {
    const LineCheck check = checkAppointmentFile(console);
    // A UTF-16 file gets one note in place of a list of lines. It counts as not read as written,
    // hence 1, unless the output failed.
    if (check.findings().encoding != FileEncoding::Plain) {
      std::cout << utf16Note(check.findings().encoding) << '\n'
                << platform::visibleText(path.string()) << ": UTF-16, no line read as written\n";
      std::cout.flush();
      return std::cout ? 1 : 2;
    }
    for (const NamedLine& line : check.namedLines()) {
      std::cout << "app.txt:" << line.number << ": \"" << shownText(line.text)
                << "\": " << faultText(line) << '\n';
    }
    std::cout << summary(check, path) << '\n';
    std::cout.flush();
    // Tested after the flush, since a failed write may show only when the buffer is emptied.
    if (!std::cout) {
      std::cerr << "vemra: cannot write to standard output\n";
      return 2;
    }
    return check.findings().namedLines == 0 ? 0 : 1;
  } catch (const Failure& failure) {
    // The note that the files kept is preferred; without one, the path and the failure's own text
    // are given.
    if (const auto& note = files.leavingNote()) {
      std::cerr << "vemra: " << *note << '\n';
    } else {
      std::cerr << "vemra: cannot read " << platform::visibleText(path.string()) << ": "
                << failure.what() << '\n';
    }
    return 2;
  }
}

}  // namespace vemra::app

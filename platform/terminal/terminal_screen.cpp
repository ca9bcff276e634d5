#include "platform/terminal/terminal_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/portable/blink_mode.h"
#include "platform/portable/visible_text.h"
#include "platform/terminal/terminal_description.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/text_report.h"

namespace vemra::platform {

namespace {

constexpr const char* kFallbackTerminal = "xterm";

// The locale of the environment; numbers stay in the C form.
void followTheLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

bool environmentSays(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && (value.empty() ? *set != '\0' : std::string_view(set) == value);
}

// The variable's value; empty when it is not set.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string lostReportFix(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return " (make room on its disk, or send it elsewhere)";
    case EBADF:
      return " (it was closed; send it to a file, or to /dev/null to have none)";
    default:
      return {};
  }
}

std::string terminalName() {
  return environmentValue("TERM");
}

// A descriptor of the terminal, closed on exec, to write to: the keyboard's may be open for
// reading only.
int writableCopyOf(int terminalFd) {
  const int mode = ::fcntl(terminalFd, F_GETFL);
  int copy = -1;
  if (mode >= 0 && (mode & O_ACCMODE) == O_RDONLY) {
    const std::string path = "/proc/self/fd/" + std::to_string(terminalFd);
    copy = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } else {
    copy = ::fcntl(terminalFd, F_DUPFD_CLOEXEC, 3);
  }
  if (copy < 0) {
    throw std::system_error(errno, std::generic_category(), "the terminal");
  }
  return copy;
}

WriterOptions writerOptionsFor(const TerminalDescription& description) {
  return {.colours = !environmentSays("NO_COLOR", ""),
          .softBlink = chooseBlinkMode(terminalName(), !description.strings().blink.empty(),
                                       environmentValue("VEMRA_BLINK")) == BlinkMode::Soft};
}

}  // namespace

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
  std::unique_ptr<TerminalDescription> description = TerminalDescription::load(name, terminalFd);
  const std::string unknown = name.empty() ? std::string("TERM is not set")
                                           : "TERM=" + visibleText(name) + " is not described";
  if (!description) {
    note_ = unknown + "; drawn as an xterm";
    description = TerminalDescription::load(kFallbackTerminal, terminalFd);
  }
  if (!description || !description->canPlaceCursor()) {
    // Said at once: on such a terminal nothing else shows until the screen is written as text.
    const std::string why = description ? "TERM=" + visibleText(name) + " cannot place the cursor"
                                        : unknown + ", nor is an xterm";
    writeAll(STDERR_FILENO, "vemra: " + why + "; the screen is written as text " +
                                (outputIsTerminal ? "at each wait for a key\n" : "instead\n"));
    note_.clear();
    reportTo(outputFd);
    reportsEachWait_ = outputIsTerminal;
    return;
  }
  const WriterOptions options = writerOptionsFor(*description);
  writer_ =
      std::make_unique<TerminalWriter>(writableCopyOf(terminalFd), std::move(description), options);
}

TerminalScreen::~TerminalScreen() {
  release();
}

// The frames of a long pass, which no wait comes between, follow the terminal's size as it is now:
// a change is told only at the next wait. The first frame after a wait does not ask, as the wait
// has just looked, so that an idle turn costs no more.
void TerminalScreen::draw(const ScreenView& view) {
  if (writer_ && !released_ && drawnSinceFlush_) {
    writer_->askSizeAgain();
  }
  drawnSinceFlush_ = true;
  drawFrame(view);
}

void TerminalScreen::flush(const ScreenView& view) {
  drawnSinceFlush_ = false;
  drawFrame(view);
  ringBellAsked();
}

void TerminalScreen::drawFrame(const ScreenView& view) {
  if (released_) {
    return;
  }
  if (report_) {
    report_->take(view);
  }
  if (writer_) {
    writer_->compose(view);
    render();
  }
}

// A signal's handler comes after the frame's write, once the exit bytes fit what it drew.
void TerminalScreen::render() {
  if (!writer_->framePending()) {
    return;
  }
  const SignalsHeldForDrawing signalsWait;
  writer_->sendFrame();
}

// The screen flushed before the wait is the one the key will act on.
void TerminalScreen::waitsForKey(const ScreenView&) {
  if (reportsEachWait_ && !released_) {
    writeAll(reportFd_, report_->text());
    reportedAtWait_ = true;
  }
}

void TerminalScreen::terminalChanged(bool) {
  if (writer_ && !released_) {
    writer_->terminalChanged();
  }
}

bool TerminalScreen::screenHidden() const {
  return writer_ && !released_ && writer_->noticeShown();
}

std::optional<TerminalScreen::SteadyClock::time_point> TerminalScreen::nextRedraw() const {
  return writer_ && !released_ ? writer_->nextBlinkAt() : std::nullopt;
}

void TerminalScreen::bell() {
  if (writer_ && !released_) {
    writer_->askBell();
  }
}

void TerminalScreen::ringBellAsked() {
  if (writer_) {
    writer_->ringBellAsked();
  }
}

void TerminalScreen::release(const ScreenView& view, Ending ending) {
  if (report_ && !released_) {
    report_->take(view);
  }
  releaseWith(&view, ending);
}

void TerminalScreen::release(Ending ending) {
  releaseWith(nullptr, ending);
}

void TerminalScreen::releaseWith(const ScreenView* last, Ending ending) {
  if (released_) {
    return;
  }
  released_ = true;
  if (writer_) {
    writer_->finish(last, ending);
    cursorLeftInLine_ = writer_->cursorLeftInLine();
    if (!writer_->textForNotice().empty()) {
      note_ += (note_.empty() ? "" : "\nvemra: ") + writer_->textForNotice();
    }
    writer_.reset();
  }
  if (report_ && !reportedAtWait_ && !writeAll(reportFd_, report_->text())) {
    noteLostReport(errno);
  }
  if (!note_.empty()) {
    startLineForStandardError();
    writeAll(STDERR_FILENO, "vemra: " + note_ + "\n");
  }
}

// A reader that has gone, as `head` after its lines, wanted no more: that is no failure.
void TerminalScreen::noteLostReport(int error) {
  if (error == EPIPE) {
    return;
  }
  reportLost_ = true;
  startLineForStandardError();
  writeAll(STDERR_FILENO, "vemra: cannot write the screen as text to standard output: " +
                              std::generic_category().message(error) + lostReportFix(error) + "\n");
}

void TerminalScreen::startLineForStandardError() {
  if (std::exchange(cursorLeftInLine_, false) && ::isatty(STDERR_FILENO) == 1) {
    writeAll(STDERR_FILENO, "\r\n");
  }
}

void TerminalScreen::reportTo(int fd) {
  reportFd_ = fd;
  report_.emplace();
}

int TerminalScreen::terminalFd() const {
  return writer_ ? writer_->fd() : -1;
}

void TerminalScreen::holdExitBytesIn(ExitBytesHolder& holder) {
  if (writer_) {
    writer_->handExitBytesTo(holder);
  }
}

}  // namespace vemra::platform

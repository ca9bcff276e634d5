#include "platform/linux_machine.h"

#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/address_space.h"
#include "platform/system/stack_limit.h"
#include "platform/system/standard_descriptors.h"

namespace vemra::platform {

namespace {

// What the run opens after the sound device, which the device must leave free: the time zone file
// of the clock's first reading, app.txt, the program file that key 2 checks before starting it
// (never more than two at a time), and room for what the libraries beneath open of their own.
constexpr int kDescriptorsAfterTheSound = 4;

}  // namespace

std::span<const char* const> argumentsAfterName(int argc, char** argv) {
  if (argc < 2) {
    return {};
  }
  return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

namespace {

std::string kibibytes(std::size_t bytes) {
  return std::to_string(bytes >> 10U);
}

}  // namespace

std::optional<std::string> readyTheProcess() {
  openClosedStandardDescriptors();
  if (const auto hardLimit = hardStackLimitBelow(kRunStack)) {
    return "stack limit too small: at most " + kibibytes(*hardLimit) + " KiB, the run needs " +
           kibibytes(kRunStack) + " KiB; start it where 'ulimit -s " + kibibytes(kRunStack) +
           "' is allowed";
  }
  if (!addressSpaceLeft(kRunHeadroom)) {
    return "out of memory";
  }
  return std::nullopt;
}

namespace {

std::vector<std::string> copiesOf(std::span<const char* const> arguments) {
  return {arguments.begin(), arguments.end()};
}

}  // namespace

std::unique_ptr<ConsoleSpeaker> consoleSpeakerInPlaceOf(const AlsaSpeaker& alsa) {
  if (alsa.hasDevice()) {
    return nullptr;
  }
  // The terminal the screen is drawn on, as TerminalScreen picks it.
  for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    if (auto console = consoleToneOf(fd)) {
      return std::make_unique<ConsoleSpeaker>(std::move(console));
    }
  }
  return nullptr;
}

void ScreenWithConsoleBell::bell() {
  if (speaker_ != nullptr) {
    speaker_->bellRings();
  }
  screen_.bell();
}

void LinuxMachineRelease::release() {
  speaker_.close();
  if (consoleSpeaker_ != nullptr) {
    consoleSpeaker_->close();
  }
  // Piped keys used up, say from a login script: the screen stays for a glance at the day, and
  // what the shell writes next goes below it.
  screen_.release(keys_.inputEnded() ? TerminalScreen::Ending::CursorBelowScreen
                                     : TerminalScreen::Ending::CursorStays);
  session_.restore();
  if (const auto& note = files_.leavingNote()) {
    // Only an end follows a failed open, never another program, so ignoring SIGPIPE here keeps a
    // closed standard error from changing how the program ends.
    ::signal(SIGPIPE, SIG_IGN);
    startLine();
    std::fprintf(stderr, "vemra: %s\n", note->c_str());
  }
}

LinuxMachine::LinuxMachine(int argc, char** argv)
    : screen_(STDOUT_FILENO, STDIN_FILENO),  // draws on standard output or the keyboard's terminal
      locks_(STDIN_FILENO),                  // the lock state of the keyboard
      // keys from standard input, read with the locks; a resize or a continue ends their wait
      keys_(STDIN_FILENO, locks_, TerminalSession::noticeFd()),
      alsaSpeaker_(kDescriptorsAfterTheSound),  // the tones, beside the screen's bell
      // where the sound device does not open, the tones of the Linux console
      consoleSpeaker_(consoleSpeakerInPlaceOf(alsaSpeaker_)),
      screenWithBell_(screen_, consoleSpeaker_.get()),
      files_(Drive::fromEnvironment()),  // the drive's files, for reading
      // released before leaving
      release_(alsaSpeaker_, consoleSpeaker_.get(), screen_, keys_, session_, files_),
      process_(copiesOf(argumentsAfterName(argc, argv)), release_) {
  screen_.holdExitBytesIn(session_);
  // Raw mode once the screen has loaded the terminal's description, so that a failure while it
  // loads leaves the terminal as it was; the settings saved for the return from a stop are those
  // the keyboard reader runs with.
  session_.applyRawInput();
}

}  // namespace vemra::platform

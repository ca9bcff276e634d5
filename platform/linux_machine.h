// The real machine: the terminal, its keyboard, the sound device, the clocks and the process,
// built and wired together once for the program.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/keyboard/keyboard_locks.h"
#include "platform/keyboard/tty_keys.h"
#include "platform/ports.h"
#include "platform/sound/alsa_speaker.h"
#include "platform/sound/console_speaker.h"
#include "platform/system/linux_files.h"
#include "platform/system/linux_process.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminal_session.h"

namespace vemra::platform {

// The program's arguments after its own name, as main was handed them.
std::span<const char* const> argumentsAfterName(int argc, char** argv);

// Readies the process for the machine, before anything opens a file or takes the terminal: the
// standard descriptors it was started without opened on /dev/null, the stack limit raised to
// what the run needs. Gives the reason when the run cannot start (too little stack or address
// space left), for one line on standard error.
std::optional<std::string> readyTheProcess();
// The sound device's speaker, or where none opens and the terminal is a Linux virtual console,
// that console's own: null for neither.
std::unique_ptr<ConsoleSpeaker> consoleSpeakerInPlaceOf(const AlsaSpeaker& alsa);

// The screen, which makes its bells known to the console speaker before it rings them: the bell
// of a Linux console sounds through the speaker the console speaker uses.
class ScreenWithConsoleBell final : public ScreenSink {
 public:
  ScreenWithConsoleBell(TerminalScreen& screen, ConsoleSpeaker* speaker)
      : screen_(screen), speaker_(speaker) {}

  void draw(const ScreenView& view) override { screen_.draw(view); }
  void flush(const ScreenView& view) override { screen_.flush(view); }
  void bell() override;
  void waitsForKey(const ScreenView& view) override { screen_.waitsForKey(view); }
  std::optional<std::chrono::steady_clock::time_point> nextRedraw() const override {
    return screen_.nextRedraw();
  }
  void terminalChanged(bool othersUsedIt) override { screen_.terminalChanged(othersUsedIt); }
  bool screenHidden() const override { return screen_.screenHidden(); }

 private:
  TerminalScreen& screen_;
  ConsoleSpeaker* speaker_;
};

// Lets go of the machine before the process is left: the sound device closed, the screen
// released (the cursor below it when the input came to its end), the terminal's modes and signals
// put back; then the files' note, if they have one, written to standard error.
class LinuxMachineRelease final : public MachineRelease {
 public:
  LinuxMachineRelease(AlsaSpeaker& speaker, ConsoleSpeaker* consoleSpeaker, TerminalScreen& screen,
                      const TtyKeys& keys, TerminalSession& session, const LinuxFiles& files)
      : speaker_(speaker),
        consoleSpeaker_(consoleSpeaker),
        screen_(screen),
        keys_(keys),
        session_(session),
        files_(files) {}

  void release() override;
  bool saidWhy() const override { return files_.leavingNote().has_value(); }
  void startLine() override { screen_.startLineForStandardError(); }
  bool lostOutput() const override { return screen_.reportLost(); }

 private:
  AlsaSpeaker& speaker_;
  ConsoleSpeaker* consoleSpeaker_;
  TerminalScreen& screen_;
  const TtyKeys& keys_;
  TerminalSession& session_;
  const LinuxFiles& files_;
};

class LinuxMachine {
 public:
  LinuxMachine(int argc, char** argv);
  LinuxMachine(const LinuxMachine&) = delete;
  LinuxMachine& operator=(const LinuxMachine&) = delete;

  ScreenSink& screen() { return screenWithBell_; }
  KeySource& keys() { return keys_; }
  KeyboardLocks& locks() { return locks_; }
  Speaker& speaker() {
    return consoleSpeaker_ ? static_cast<Speaker&>(*consoleSpeaker_) : alsaSpeaker_;
  }
  Clock& clock() { return clock_; }
  ProcessControl& process() { return process_; }
  DriveFiles& files() { return files_; }

 private:
  // In the order of taking over: the session's signal handlers come before the screen draws. The
  // screen rings the terminal's bell; the speaker sounds the tones beside it.
  TerminalSession session_;
  TerminalScreen screen_;
  TerminalKeyboardLocks locks_;
  TtyKeys keys_;
  AlsaSpeaker alsaSpeaker_;
  std::unique_ptr<ConsoleSpeaker> consoleSpeaker_;
  ScreenWithConsoleBell screenWithBell_;
  SystemClock clock_;
  LinuxFiles files_;
  LinuxMachineRelease release_;
  LinuxProcess process_;
};

}  // namespace vemra::platform

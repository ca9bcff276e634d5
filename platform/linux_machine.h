// The real machine: the terminal, its keyboard, the sound device, the clocks and the process,
// built and wired together once for the program.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/keyboard/keyboard_locks.h"
#include "platform/keyboard/tty_keys.h"
#include "platform/ports.h"
#include "platform/sound/alsa_speaker.h"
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

// Lets go of the machine before the process is left: the sound device closed, the screen
// released (the cursor below it when the input came to its end), the terminal's modes and signals
// put back; then the files' note, if they have one, written to standard error.
class LinuxMachineRelease final : public MachineRelease {
 public:
  LinuxMachineRelease(AlsaSpeaker& speaker, TerminalScreen& screen, const TtyKeys& keys,
                      TerminalSession& session, const LinuxFiles& files)
      : speaker_(speaker), screen_(screen), keys_(keys), session_(session), files_(files) {}

  void release() override;
  bool saidWhy() const override { return files_.leavingNote().has_value(); }
  void startLine() override { screen_.startLineForStandardError(); }
  bool lostOutput() const override { return screen_.reportLost(); }

 private:
  AlsaSpeaker& speaker_;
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

  ScreenSink& screen() { return screen_; }
  KeySource& keys() { return keys_; }
  KeyboardLocks& locks() { return locks_; }
  Speaker& speaker() { return speaker_; }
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
  AlsaSpeaker speaker_;
  SystemClock clock_;
  LinuxFiles files_;
  LinuxMachineRelease release_;
  LinuxProcess process_;
};

}  // namespace vemra::platform

// Leaving the machine on Linux: another program started in this process with execv, or the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace vemra::platform {

// What the process releases before it is left: the terminal put back, sounds silenced.
class MachineRelease {
 public:
  virtual ~MachineRelease() = default;
  virtual void release() = 0;
  // Whether releasing wrote a line that says why the run failed.
  virtual bool saidWhy() const = 0;
  // Before a line on standard error after the release: that it starts a line of its own.
  virtual void startLine() = 0;
  // Whether releasing lost what the run had to write, the screen as text: an end that would
  // have been a success is then a failure.
  virtual bool lostOutput() const = 0;
};

class LinuxProcess final : public ProcessControl {
 public:
  // `arguments` are this program's command-line arguments after its name; a started program gets
  // them too. `release` runs once, before the process is left in any way.
  LinuxProcess(std::vector<std::string> arguments, MachineRelease& release);

  // Looks in the current directory only, without regard to case; a name ending ".exe" also
  // matches the same name without the extension, as Linux programs are named. The file must be
  // a readable, executable regular file. When it is not found or cannot be started, the end of
  // the process writes a line that says so on standard error (programNotStartedNote()).
  std::filesystem::path locateProgram(std::string_view name) override;
  [[noreturn]] void replaceProcess(const std::filesystem::path& program) override;
  // The cause is written as the last line at the end, unless the process or the release has a
  // line of its own about the failure.
  void noteFailure(std::string_view cause) override;
  // Status 0 becomes 1 when the release lost the output.
  [[noreturn]] void exitProcess(int status) override;
  [[noreturn]] void abortProcess(std::string_view report) override;
  [[noreturn]] void endWith(int status, std::string_view report) override;

 private:
  void leave();
  void writeLeavingNote() const;

  std::vector<std::string> arguments_;
  MachineRelease& release_;
  bool left_ = false;
  std::optional<std::string> leavingNote_;
  std::optional<std::string> failureNote_;
};

// The line for standard error after the program `name` was looked for in `folder` and could not
// be started with `error`: for a missing file, the names looked for, where, and how the program is
// found (this program's own file by the midnight restart, any other by key 2); otherwise the
// reason, followed by `fix` in brackets when there is one.
std::string programNotStartedNote(std::string_view name, const std::filesystem::path& folder,
                                  int error, std::string_view fix = {});

// The command that lets the user start `program`, a file that is there but was refused with
// `error`: the permission it lacks; nothing when another cause stood in the way.
std::string startFix(const std::filesystem::path& program, int error);

// The lines written when starting a program failed after this program had released the machine.
std::string_view execFailureLines(int error);

}  // namespace vemra::platform

// vemra: the appointment reminder on a Linux terminal.
#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>

#include "app/command_line.h"
#include "app/file_check_command.h"
#include "console/console.h"
#include "platform/linux_machine.h"
#include "platform/portable/visible_text.h"
#include "reminder/reminder_run.h"

namespace {

// The answer to a lone -h/--help or -V/--version, given before anything takes the terminal.
int answer(vemra::app::CommandLineRequest request) {
  // A standard output whose reader has gone fails the write, which is then reported with status
  // 1, instead of ending the program by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (request == vemra::app::CommandLineRequest::ShowUsage) {
    std::cout << vemra::app::usageText();
  } else {
    std::cout << vemra::app::versionText();
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "vemra: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

// What the machine could not be built without, a descriptor, memory or stack: what was built of it
// has been released again, the terminal put back, and one line says what ran out.
int reportFailedStart(std::string_view what) {
  std::signal(SIGPIPE, SIG_IGN);
  std::cerr << "vemra: " << vemra::platform::visibleText(what) << '\n';
  return 1;
}

void runReminder(int argc, char** argv) {
  vemra::platform::LinuxMachine machine(argc, argv);
  vemra::Console console(vemra::ConsolePorts{
      .screen = machine.screen(),
      .keys = machine.keys(),
      .locks = machine.locks(),
      .speaker = machine.speaker(),
      .clock = machine.clock(),
      .process = machine.process(),
      .files = machine.files(),
  });
  // A failure that the run does not take still leaves through the Console, so that the
  // terminal is put back and the report is written.
  try {
    vemra::ReminderRun(console);
  } catch (const vemra::Failure& failure) {
    console.abortWith(failure);
  } catch (const std::exception& error) {
    machine.process().abortProcess(error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto request = vemra::app::requestOf(vemra::platform::argumentsAfterName(argc, argv));
  if (request != vemra::app::CommandLineRequest::RunReminder &&
      request != vemra::app::CommandLineRequest::CheckFile) {
    return answer(request);
  }
  if (const auto problem = vemra::platform::readyTheProcess()) {
    return reportFailedStart(*problem);
  }
  if (request == vemra::app::CommandLineRequest::CheckFile) {
    return vemra::app::checkAppointmentFileCommand();
  }
  try {
    runReminder(argc, argv);
  } catch (const std::bad_alloc&) {
    return reportFailedStart("out of memory");
  } catch (const std::exception& error) {
    return reportFailedStart(error.what());
  }
}

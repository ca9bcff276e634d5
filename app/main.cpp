// vemra: the appointment reminder on a Linux terminal.
#include <exception>

#include "console/console.h"
#include "platform/drive.h"
#include "platform/linux_machine.h"
#include "reminder/reminder_run.h"

int main(int argc, char** argv) {
  vemra::platform::LinuxMachine machine(argc, argv);
  vemra::Console console(vemra::ConsolePorts{
      .screen = machine.screen(),
      .keys = machine.keys(),
      .locks = machine.locks(),
      .speaker = machine.speaker(),
      .clock = machine.clock(),
      .process = machine.process(),
  });
  // A failure that the run does not take still leaves through the Console, so that the
  // terminal is put back and the report is written.
  try {
    vemra::ReminderRun(console, vemra::platform::Drive::fromEnvironment());
  } catch (const vemra::Failure& failure) {
    console.abortWith(failure);
  } catch (const std::exception& error) {
    machine.process().abortProcess(error.what());
  }
}

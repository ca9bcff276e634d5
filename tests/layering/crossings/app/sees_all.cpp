#include "app/command_line.h"
#include "console/console.h"
#include "platform/linux_machine.h"
#include "reminder/reminder_run.h"
#include <unistd.h>

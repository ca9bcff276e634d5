#include "console/screen.h"
#include "platform/ports.h"
#include "reminder/run_values.h"

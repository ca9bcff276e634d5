#include "platform/portable/cp437.h"
#include <array>
#include <termios.h>
#include <sys/ioctl.h>
#include <alsa/asoundlib.h>
#include <term.h>
#include "platform/ports.h"
#include "platform/keyboard/tty_keys.h"

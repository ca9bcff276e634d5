/* The console check's helper inside the virtual machine, linked statically:
 *   inside leds TTY              the lock flags (KDGKBLED) and the lights (KDGETLED) of TTY
 *   inside watch-leds TTY MS     every change of them for MS milliseconds, polled each millisecond
 *   inside tone TTY HZ MS        the console's own tone (KDMKTONE), the PC speaker's control
 *   inside unmute                every switch of sound card 0 on, every volume at its top
 *   inside as UID GID GROUP PROGRAM ARGS...
 *                                PROGRAM with those ids and the one extra group, as a login would
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <grp.h>
#include <linux/kd.h>
#include <sound/asound.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

/* Call it straight after the failing call, as perror reads errno; the 1 it returns becomes the
   exit status. */
static int fail(const char* what) {
  perror(what);
  return 1;
}

static int readLocks(int tty, unsigned char* flags, unsigned char* lights) {
  return ioctl(tty, KDGKBLED, flags) == 0 && ioctl(tty, KDGETLED, lights) == 0 ? 0 : -1;
}

static int leds(const char* path) {
  int tty = open(path, O_RDONLY | O_NOCTTY);
  unsigned char flags, lights;
  if (tty < 0)
    return fail(path);
  if (readLocks(tty, &flags, &lights) != 0)
    return fail("KDGKBLED/KDGETLED");
  /* KDGKBLED also carries the default flags in bits 4 to 6; the mask keeps the current ones, so
     0x22 prints as 0x02, Num Lock alone. */
  printf("flags=0x%02x leds=0x%02x\n", flags & 0x07, lights);
  return 0;
}

static long long milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

static int watchLeds(const char* path, long span) {
  int tty = open(path, O_RDONLY | O_NOCTTY);
  /* No packed reading is negative, so the first one is always printed. */
  int last = -1;
  long long start = milliseconds();
  if (tty < 0)
    return fail(path);
  while (milliseconds() - start < span) {
    unsigned char flags, lights;
    if (readLocks(tty, &flags, &lights) != 0)
      return fail("KDGKBLED/KDGETLED");
    /* Flags 0x02 and lights 0x06 pack to 0x0206, so a change in either one shows as a new value. */
    int now = (flags & 0x07) << 8 | lights;
    if (now != last) {
      printf("%lld ms: flags=0x%02x leds=0x%02x\n", milliseconds() - start, flags & 0x07, lights);
      fflush(stdout);
      last = now;
    }
    usleep(1000);
  }
  return 0;
}

static int tone(const char* path, long hertz, long ms) {
  int tty = open(path, O_RDONLY | O_NOCTTY);
  if (tty < 0)
    return fail(path);
  /* The upper 16 bits hold the length in milliseconds, the lower 16 the timer's divisor: 1000 Hz
     gives 1193. The frequency must be at least 19 Hz for the divisor to fit. */
  if (ioctl(tty, KDMKTONE, (unsigned long)(ms << 16 | (1193182 / hertz))) != 0)
    return fail("KDMKTONE");
  /* The ioctl returns while the tone still sounds; this waits it out, with 200 ms to spare. */
  usleep((useconds_t)(ms + 200) * 1000);
  return 0;
}

/* Returns 0 without writing when it meets a type other than boolean or integer, which is why
   unmute checks the type again before it prints a name. */
static int setElement(int control, const struct snd_ctl_elem_info* info) {
  struct snd_ctl_elem_value value;
  memset(&value, 0, sizeof value);
  value.id = info->id;
  for (unsigned channel = 0; channel < info->count && channel < 128; channel++) {
    if (info->type == SNDRV_CTL_ELEM_TYPE_BOOLEAN)
      value.value.integer.value[channel] = 1;
    else if (info->type == SNDRV_CTL_ELEM_TYPE_INTEGER)
      value.value.integer.value[channel] = info->value.integer.max;
    else
      return 0;
  }
  return ioctl(control, SNDRV_CTL_IOCTL_ELEM_WRITE, &value);
}

static int unmute(void) {
  int control = open("/dev/snd/controlC0", O_RDWR);
  struct snd_ctl_elem_list list;
  struct snd_ctl_elem_id ids[256];
  if (control < 0)
    return fail("/dev/snd/controlC0");
  memset(&list, 0, sizeof list);
  /* The kernel fills in at most this many ids and reports their number in list.used; elements
     beyond them are left as they are. */
  list.space = 256;
  list.pids = ids;
  if (ioctl(control, SNDRV_CTL_IOCTL_ELEM_LIST, &list) != 0)
    return fail("ELEM_LIST");
  for (unsigned index = 0; index < list.used; index++) {
    struct snd_ctl_elem_info info;
    memset(&info, 0, sizeof info);
    info.id = ids[index];
    if (ioctl(control, SNDRV_CTL_IOCTL_ELEM_INFO, &info) != 0)
      continue;
    if (!(info.access & SNDRV_CTL_ELEM_ACCESS_WRITE))
      continue;
    if (setElement(control, &info) == 0 && info.type <= SNDRV_CTL_ELEM_TYPE_INTEGER)
      printf("unmute: %s\n", (const char*)info.id.name);
  }
  return 0;
}

static int runAs(char** arguments) {
  uid_t user = (uid_t)atoi(arguments[0]);
  gid_t group = (gid_t)atoi(arguments[1]);
  gid_t extra = (gid_t)atoi(arguments[2]);
  /* The order matters: setgroups and setgid need the privileges that setuid gives up. setgroups
     also replaces the inherited extra groups with the one given. */
  if (setgroups(1, &extra) != 0 || setgid(group) != 0 || setuid(user) != 0)
    return fail("as");
  /* Returns only on failure. The program's name is its own first argument, and the list ends with
     the null that ends main's. */
  execvp(arguments[3], arguments + 3);
  return fail(arguments[3]);
}

int main(int count, char** arguments) {
  if (count == 3 && strcmp(arguments[1], "leds") == 0)
    return leds(arguments[2]);
  if (count == 4 && strcmp(arguments[1], "watch-leds") == 0)
    return watchLeds(arguments[2], atol(arguments[3]));
  if (count == 2 && strcmp(arguments[1], "unmute") == 0)
    return unmute();
  if (count == 5 && strcmp(arguments[1], "tone") == 0)
    return tone(arguments[2], atol(arguments[3]), atol(arguments[4]));
  if (count >= 6 && strcmp(arguments[1], "as") == 0)
    return runAs(arguments + 2);
  /* Reached on an unknown command or a wrong number of arguments; status 2 tells this from the 1
     of a failed operation. */
  fprintf(stderr,
          "usage: inside leds TTY | watch-leds TTY MS | tone TTY HZ MS | unmute | as UID GID GROUP "
          "PROGRAM...\n");
  return 2;
}

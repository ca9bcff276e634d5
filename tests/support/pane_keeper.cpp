// Runs a program as the foreground job of the terminal it is started on, and keeps that terminal
// open after the program has ended, so that a tmux pane shows the screen and the cursor exactly as
// the program left them (tmux's own remain-on-exit scrolls a line of its own onto the screen).
//
// Usage: pane_keeper PID_FILE END_FILE PROGRAM [ARGUMENT...]
// PID_FILE receives the program's process id once it runs; END_FILE "exited N" or "signalled N"
// once it has ended. Each file appears whole: it is written under another name, then renamed.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/support/fake_clock_leftovers.h"

namespace {

bool writeWhole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written && std::rename(partial.c_str(), path.c_str()) == 0;
}

// In the child: a process group of its own that the terminal's keys and signals reach, as a shell
// with job control would give it.
void becomeForegroundJob() {
  ::setpgid(0, 0);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ttou, &before);
  ::tcsetpgrp(STDIN_FILENO, ::getpid());
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: pane_keeper PID_FILE END_FILE PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("pane_keeper: fork");
    return 1;
  }
  if (child == 0) {
    becomeForegroundJob();
    vemra::test_support::forgetFakeClockState(::getpid());
    ::execvp(argv[3], argv + 3);
    std::perror("pane_keeper: exec");
    _exit(127);
  }
  // The keeper stays out of the way of keys typed at the program.
  ::setpgid(child, child);
  if (!writeWhole(argv[1], std::to_string(child) + "\n")) {
    std::perror("pane_keeper: the process id file");
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("pane_keeper: waitpid");
      return 1;
    }
  }
  const std::string end = WIFSIGNALED(status) ? "signalled " + std::to_string(WTERMSIG(status))
                                              : "exited " + std::to_string(WEXITSTATUS(status));
  if (!writeWhole(argv[2], end + "\n")) {
    std::perror("pane_keeper: the end file");
  }
  for (;;) {
    ::pause();  // until tmux's server goes and hangs the terminal up
  }
}

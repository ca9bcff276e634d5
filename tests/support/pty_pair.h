// A pseudo-terminal of a given size: the program side, where a program reads keys and writes its
// screen, and the controlling side, where a test types and reads what was written.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace vemra::test_support {

class PtyPair {
 public:
  PtyPair(int rows, int columns);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // The program's end; -1 once closed.
  int programSide() const { return programSide_; }
  // The end a test reads and writes, non-blocking, for use in poll; -1 once hung up.
  int controllingSide() const { return controllingSide_; }

  // Types bytes at the terminal, as a keyboard would.
  void send(std::string_view bytes) const;
  // Appends what the program side has written so far, without waiting. False once nothing more
  // can come: every copy of the program side is closed, or the terminal was hung up.
  bool readAvailable(std::string& into) const;
  // Waits up to `milliseconds` for output to read; true when some is there.
  bool waitForOutput(int milliseconds) const;

  // The size a program asking the terminal sees; a controlling process gets SIGWINCH.
  void resize(int rows, int columns) const;
  // The modes of the terminal as a program left them.
  termios modes() const;

  // Closes the test's copy of the program side, so that reading ends once the program is gone.
  void closeProgramSide();
  // Closes the controlling side, as a terminal window closing would.
  void hangUp();

 private:
  int controllingSide_ = -1;
  int programSide_ = -1;
};

}  // namespace vemra::test_support

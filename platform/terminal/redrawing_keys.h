// Keys read while the terminal may change beneath the screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "platform/ports.h"
#include "platform/terminal/terminal_screen.h"

namespace vemra::platform {

// Keys from the terminal; a change of the terminal's size, or the return from a stop, wakes the
// wait and redraws the screen, and the wait goes on for the rest of its time. While the notice of
// a too small terminal stands in place of the screen, keys are dropped, since the screen they
// would act on cannot be seen, and Ctrl-C leaves the program through `leaveAtNotice`; the end of
// the input is not dropped.
class RedrawingKeys final : public KeySource {
 public:
  RedrawingKeys(KeySource& keys, TerminalScreen& screen, std::function<void()> leaveAtNotice)
      : keys_(keys), screen_(screen), leaveAtNotice_(std::move(leaveAtNotice)) {}

  KeyEvent next(std::chrono::milliseconds wait) override;

  // Whether the input came to its end (as opposed to a key that ended the program).
  bool inputEnded() const { return inputEnded_; }

 private:
  bool noticeStandsNow();

  KeySource& keys_;
  TerminalScreen& screen_;
  std::function<void()> leaveAtNotice_;
  bool inputEnded_ = false;
};

}  // namespace vemra::platform

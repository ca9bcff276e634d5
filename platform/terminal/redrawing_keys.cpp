#include "platform/terminal/redrawing_keys.h"

#include <algorithm>
#include <utility>

#include "platform/terminal/terminal_session.h"

namespace vemra::platform {

KeyEvent RedrawingKeys::next(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    redrawAfterTerminalChanges();
    const bool hold = screen_.showsNotice();
    if (!hold && !held_.empty()) {
      KeyEvent event{KeyEventKind::Key, std::move(held_.front())};
      held_.pop_front();
      return event;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    KeyEvent event = keys_.next(std::max(left, std::chrono::milliseconds(0)));
    inputEnded_ = inputEnded_ || event.kind == KeyEventKind::InputEnded;
    if (hold && event.kind == KeyEventKind::Key) {
      if (held_.size() < kHeldKeys) {
        held_.push_back(std::move(event.text));
      }
      event = {};
    }
    if (event.kind != KeyEventKind::None || std::chrono::steady_clock::now() >= end) {
      return event;
    }
  }
}

// The wait on the keys has read the notice descriptor empty before the notices are taken here.
void RedrawingKeys::redrawAfterTerminalChanges() {
  const bool resized = TerminalSession::takeResizeNotice();
  if (TerminalSession::takeContinueNotice()) {
    screen_.repaint();
  } else if (resized) {
    screen_.redrawIfResized();
  }
}

}  // namespace vemra::platform

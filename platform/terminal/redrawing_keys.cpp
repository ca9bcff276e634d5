#include "platform/terminal/redrawing_keys.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/terminal/terminal_session.h"

namespace vemra::platform {

namespace {

constexpr std::string_view kCtrlC = "\x03";

}  // namespace

KeyEvent RedrawingKeys::next(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    noticeStandsNow();
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    KeyEvent event = keys_.next(std::max(left, std::chrono::milliseconds(0)));
    inputEnded_ = inputEnded_ || event.kind == KeyEventKind::InputEnded;
    // Asked again once the key is there: a resize that woke the same wait comes first.
    if (event.kind == KeyEventKind::Key && noticeStandsNow()) {
      if (event.text == kCtrlC) {
        leaveAtNotice_();
      }
      event = {};
    }
    if (event.kind != KeyEventKind::None || std::chrono::steady_clock::now() >= end) {
      return event;
    }
  }
}

// The terminal's changes noted since the last look are drawn first. The wait on the keys has
// read the notice descriptor empty before the notices are taken here.
bool RedrawingKeys::noticeStandsNow() {
  const bool resized = TerminalSession::takeResizeNotice();
  if (TerminalSession::takeContinueNotice()) {
    screen_.repaint();
  } else if (resized) {
    screen_.redrawIfResized();
  }
  return screen_.showsNotice();
}

}  // namespace vemra::platform

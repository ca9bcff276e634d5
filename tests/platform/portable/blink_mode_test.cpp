#include "platform/portable/blink_mode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace vemra::platform {
namespace {

struct BlinkCase {
  std::string_view terminal;
  bool describedBlink;
  std::string_view requested;
  BlinkMode expected;
};

void PrintTo(const BlinkCase& c, std::ostream* out) {
  *out << "TERM=" << c.terminal << (c.describedBlink ? " with" : " without")
       << " blink, VEMRA_BLINK=" << c.requested;
}

class BlinkModeChoice : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(BlinkModeChoice, FollowsTheRequestThenTheTerminal) {
  const BlinkCase& c = GetParam();
  EXPECT_EQ(chooseBlinkMode(c.terminal, c.describedBlink, c.requested), c.expected);
}

constexpr BlinkMode kAttribute = BlinkMode::Attribute;
constexpr BlinkMode kSoft = BlinkMode::Soft;

constexpr BlinkCase kCases[] = {
    // Described with blink, and blinking.
    {"xterm-256color", true, "", kAttribute},
    {"st-256color", true, "", kAttribute},
    {"", true, "", kAttribute},
    // No blink in the description.
    {"xterm-kitty", false, "", kSoft},
    {"xterm-256color", false, "", kSoft},
    // Described with blink, but known not to blink: the terminal and its variants.
    {"rxvt-unicode", true, "", kSoft},
    {"rxvt-unicode-256color", true, "", kSoft},
    {"alacritty", true, "", kSoft},
    {"alacritty-direct", true, "", kSoft},
    // The Linux console: its framebuffer and VGA text modes show blink as a steady bar.
    {"linux", true, "", kSoft},
    {"linux-16color", true, "", kSoft},
    {"linux2.6", true, "", kSoft},
    // Not the Linux console: the BSD console and a terminal whose name only begins alike.
    {"cons25", true, "", kAttribute},
    {"linu", true, "", kAttribute},
    // A name that is only the beginning of a known one is not of it.
    {"rxvt", true, "", kAttribute},
    // The user's request overrides either way.
    {"xterm-256color", true, "soft", kSoft},
    {"rxvt-unicode-256color", true, "attribute", kAttribute},
    {"linux", true, "attribute", kAttribute},
    {"xterm-kitty", false, "attribute", kAttribute},
    // Any other value is no request.
    {"xterm-256color", true, "SOFT", kAttribute},
    {"rxvt-unicode-256color", true, "on", kSoft},
    {"xterm-kitty", false, "attribute ", kSoft},
};

INSTANTIATE_TEST_SUITE_P(Terminals, BlinkModeChoice, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace vemra::platform

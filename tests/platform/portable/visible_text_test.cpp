/*
 * Checks that visibleText() turns text from outside into something a terminal only displays.
 * Control bytes, backslashes and bytes that are not valid UTF-8 become escapes, while whole
 * characters pass unchanged.
 */
#include "platform/portable/visible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vemra::platform {
namespace {

using namespace std::string_view_literals;

// Whatever the text holds, what comes out is printable ASCII or whole UTF-8 characters beyond the
// C1 controls: nothing a terminal would act on.
TEST(VisibleText, ControlBytesAndBrokenUtf8AreShownAsEscapes) {
  // The row with a zero byte needs the sv suffix, since a plain literal would end there. A
  // backslash is doubled so that a real one can't be mistaken for the start of an escape. Broken
  // UTF-8 is escaped byte by byte, so nothing is lost.
  const struct {
    std::string_view outside;
    std::string_view shown;
  } cases[] = {
      {"/home/ann", "/home/ann"},
      {"", ""},
      {"/tmp/no\nsuch\x1b[31mRED\x1b[2J", "/tmp/no\\nsuch\\e[31mRED\\e[2J"},
      {"a\tb\rc\ad\be\vf\fg", "a\\tb\\rc\\ad\\be\\vf\\fg"},
      {"nul\0here"sv, "nul\\x00here"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"/home/zo\xc3\xab/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x85",
       "/home/zo\xc3\xab/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x85"},
      {"csi\x9b"
       "2J",
       "csi\\x9b2J"},
      {"c1 in utf-8 \xc2\x9b"
       "2J \xc2\x85",
       "c1 in utf-8 \\xc2\\x9b2J \\xc2\\x85"},
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\x9b \xe0\x80\x9b", "overlong \\xc0\\x9b \\xe0\\x80\\x9b"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"latin-1 caf\xe9!", "latin-1 caf\\xe9!"},
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const auto& [outside, shown] : cases) {
    EXPECT_EQ(visibleText(outside), shown) << std::string(outside);
  }
}

}  // namespace
}  // namespace vemra::platform

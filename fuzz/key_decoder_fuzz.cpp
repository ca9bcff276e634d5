// The key decoder fed arbitrary terminal bytes, pauses and ticks. Every key it yields is one a PC
// keyboard gives (a character code, or 0 and a scan code of a key the decoder's tables name);
// it yields at most one key a byte; extra ticks change when keys come out, never which; a tick at
// the deadline settles what is held; and after the end of input nothing stays held.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/portable/key_decoder.h"

namespace {

using vemra::fuzz::require;
using vemra::platform::KeyDecoder;

// The scan codes of the keys without a character code that the decoder reports.
bool isReportedScanCode(std::uint8_t code) {
  const auto within = [code](int first, int last) { return code >= first && code <= last; };
  return code == 3                                                        // Ctrl+@
         || code == 15                                                    // Shift+Tab
         || within(16, 25) || within(30, 38) || within(44, 50)            // Alt with a letter
         || within(59, 68)                                                // F1 to F10
         || within(71, 73) || code == 75 || code == 77 || within(79, 83)  // cursor and editing
         || within(84, 113)    // F1 to F10 with Shift, Ctrl, Alt
         || within(115, 119)   // Ctrl with Left, Right, End, PgDn, Home
         || within(120, 131)   // Alt with a digit, - or =
         || within(132, 140);  // Ctrl+PgUp; F11, F12 and combinations
}

bool isPcKeyText(const std::string& key) {
  if (key.size() == 1) {
    // LF is given as Enter and DEL as Backspace; NUL alone is no key text.
    return key[0] != '\0' && key[0] != '\n' && key[0] != '\x7f';
  }
  return key.size() == 2 && key[0] == '\0' && isReportedScanCode(static_cast<std::uint8_t>(key[1]));
}

void takeKeys(KeyDecoder& decoder, std::vector<std::string>& keys) {
  while (auto key = decoder.takeKey()) {
    require(isPcKeyText(*key), "every key is a PC key text the tables hold");
    keys.push_back(*key);
  }
}

}  // namespace

// The input is the terminal's bytes as they come, so that seeds read as what a terminal sends.
// 0xFF introduces an event instead: 0xFF 0xFF is the byte 0xFF itself; 0xFF n is, for n % 3 of
// 0, a pause of n / 3 ms; of 1, a tick now; of 2, a tick at the decoder's deadline.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint8_t kEvent = 0xff;
  KeyDecoder ticked;    // ticked whenever the input says so
  KeyDecoder unticked;  // fed the same bytes at the same times, never ticked
  std::vector<std::string> tickedKeys;
  std::vector<std::string> untickedKeys;
  KeyDecoder::TimePoint now{std::chrono::seconds(1000)};
  std::size_t bytesFed = 0;

  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kEvent && i + 1 < size && data[++i] != kEvent) {
      const std::uint8_t event = data[i];
      if (event % 3 == 0) {
        now += std::chrono::milliseconds(event / 3);
      } else if (event % 3 == 1) {
        ticked.tick(now);
      } else if (const auto deadline = ticked.deadline()) {
        require(*deadline <= now + KeyDecoder::kEscapeDelay,
                "the deadline is one delay after a byte");
        ticked.tick(*deadline);
        require(!ticked.deadline(), "a tick at the deadline settles what is held");
        now = std::max(now, *deadline);
      }
    } else {
      ticked.feed(data[i], now);
      unticked.feed(data[i], now);
      ++bytesFed;
    }
    takeKeys(ticked, tickedKeys);
  }
  ticked.finish();
  unticked.finish();
  takeKeys(ticked, tickedKeys);
  takeKeys(unticked, untickedKeys);

  require(tickedKeys == untickedKeys, "ticks change when keys come out, not which");
  require(tickedKeys.size() <= bytesFed, "at most one key a byte");
  require(!ticked.deadline() && !unticked.deadline(), "nothing is held after the end of input");
  // Nothing left over: after the end, a letter is that letter and nothing else.
  ticked.feed('a', now);
  std::vector<std::string> after;
  takeKeys(ticked, after);
  require(after == std::vector<std::string>{"a"}, "a letter after the end is that letter");
  return 0;
}

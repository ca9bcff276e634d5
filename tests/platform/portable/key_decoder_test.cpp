/*
 * Drives a KeyDecoder with raw terminal bytes and checks the PC-style keys it gives back. feed()
 * takes one byte and the time it arrived, decoded keys wait in the decoder until takeKey() hands
 * them out, and tick() or finish() settles bytes still held because more could follow. The table
 * cases feed a whole input at one instant and require that nothing stays held. The single tests
 * after them move the time by hand, to cover the escape delay and input split across reads.
 */
#include "platform/portable/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/pc_keys.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// Times in the tests are offsets from this fixed moment, not readings of a clock, so no test
// sleeps and no result depends on how fast it runs.
const KeyDecoder::TimePoint kStart{std::chrono::seconds(1000)};

std::string extended(int scanCode) {
  return scan::extendedKey(static_cast<std::uint8_t>(scanCode));
}

// Takes the waiting keys out, oldest first, until there is none. A second call therefore returns
// only what was decoded since the first, which lets a test check before and after a tick.
Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (auto key = decoder.takeKey()) {
    keys.push_back(*key);
  }
  return keys;
}

// Gives every byte the same arrival time, so no delay can run out between them. The cast matters
// for bytes from 0x80 up: where char is signed, '\xc3' is -61 and becomes 195 again.
void feedAll(KeyDecoder& decoder, std::string_view bytes, KeyDecoder::TimePoint at) {
  for (const char byte : bytes) {
    decoder.feed(static_cast<std::uint8_t>(byte), at);
  }
}

// One row of a table. The name becomes part of the test's name, so it must be unique within its
// suite and hold only letters, digits and underscores.
struct DecodeCase {
  const char* name;
  // A std::string rather than a C string, so that a row can hold a zero byte.
  std::string bytes;
  Keys expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. A failure then names the row instead of dumping control bytes.
void PrintTo(const DecodeCase& decodeCase, std::ostream* out) {
  *out << decodeCase.name;
}

// All bytes arrive at the same instant, as a terminal sends a sequence: the keys must come out
// without waiting for the escape delay, and nothing may stay held.
class KeyDecoderTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTable, DecodesBytesArrivingTogether) {
  KeyDecoder decoder;
  feedAll(decoder, GetParam().bytes, kStart);
  EXPECT_EQ(drain(decoder), GetParam().expected);
  // Catches a decoder that gives the right keys but still waits for more. A lone Escape can't be a
  // row here for that reason: it sets a deadline.
  EXPECT_FALSE(decoder.deadline().has_value()) << "bytes still held";
}

std::string caseName(const testing::TestParamInfo<DecodeCase>& info) {
  return info.param.name;
}

// Carriage return and line feed both give "\r", and 0x7f and 0x08 both give "\b", so callers see
// one Enter and one Backspace. The zero byte is built by count because a plain "\0" literal would
// convert to an empty string.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyDecoderTable,
    testing::Values(DecodeCase{"Letters", "aZ5 ", {"a", "Z", "5", " "}},
                    DecodeCase{"CarriageReturnIsEnter", "\r", {"\r"}},
                    DecodeCase{"LineFeedIsEnter", "\n", {"\r"}},
                    DecodeCase{"DeleteIsBackspace", "\x7f", {"\b"}},
                    DecodeCase{"CtrlHIsBackspace", "\b", {"\b"}}, DecodeCase{"Tab", "\t", {"\t"}},
                    DecodeCase{"CtrlLetters", "\x01\x03\x1a", {"\x01", "\x03", "\x1a"}},
                    DecodeCase{"CtrlAtIsScanCode3", std::string(1, '\0'), {extended(3)}},
                    DecodeCase{"KeysKeepTheirOrder", "ab\x1b[Ac", {"a", "b", extended(72), "c"}}),
    caseName);

// Cursor keys come in two forms, after "[" and, in application mode, after "O", and both must give
// the same key. The numbers of F5 to F12 have gaps at 16 and 22, and F11 and F12 have codes 133
// and 134, which do not follow on from 68 for F10. Each keypad letter here stands 64 above its
// character: 'p' is 112 and gives '0', 48; 'M' is 77 and gives "\r", 13.
INSTANTIATE_TEST_SUITE_P(
    Xterm, KeyDecoderTable,
    testing::Values(
        DecodeCase{"Up", "\x1b[A", {extended(72)}}, DecodeCase{"Down", "\x1b[B", {extended(80)}},
        DecodeCase{"Right", "\x1b[C", {extended(77)}}, DecodeCase{"Left", "\x1b[D", {extended(75)}},
        DecodeCase{"Home", "\x1b[H", {extended(71)}}, DecodeCase{"End", "\x1b[F", {extended(79)}},
        DecodeCase{"ApplicationUp", "\x1bOA", {extended(72)}},
        DecodeCase{"ApplicationHome", "\x1bOH", {extended(71)}},
        DecodeCase{"ApplicationEnd", "\x1bOF", {extended(79)}},
        DecodeCase{"F1ToF4",
                   "\x1bOP\x1bOQ\x1bOR\x1bOS",
                   {extended(59), extended(60), extended(61), extended(62)}},
        DecodeCase{
            "F5ToF10",
            "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
            {extended(63), extended(64), extended(65), extended(66), extended(67), extended(68)}},
        DecodeCase{"F11AndF12", "\x1b[23~\x1b[24~", {extended(133), extended(134)}},
        DecodeCase{"InsertDelete", "\x1b[2~\x1b[3~", {extended(82), extended(83)}},
        DecodeCase{"PageUpPageDown", "\x1b[5~\x1b[6~", {extended(73), extended(81)}},
        DecodeCase{"ShiftTab", "\x1b[Z", {extended(15)}},
        DecodeCase{"KeypadEnterAndDigits", "\x1bOM\x1bOp\x1bOy\x1bOk", {"\r", "0", "9", "+"}}),
    caseName);

// The modifier parameter is one more than a sum of Shift 1, Alt 2 and Ctrl 4, so 7 is Alt with
// Ctrl and 6 is Ctrl with Shift. Where several are held, Alt goes before Ctrl and Ctrl before
// Shift. F1 to F10 are 59 to 68, and Shift adds 25, Ctrl 35 and Alt 45: Shift-F5 is 63 + 25 = 88.
// F11 and F12 lie outside that scheme and have pairs of codes from 135 to 140.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, KeyDecoderTable,
    testing::Values(DecodeCase{"ShiftF1", "\x1b[1;2P", {extended(84)}},
                    DecodeCase{"CtrlF1", "\x1b[1;5P", {extended(94)}},
                    DecodeCase{"AltF1", "\x1b[1;3P", {extended(104)}},
                    DecodeCase{"ShiftF1OldForm", "\x1bO2P", {extended(84)}},
                    DecodeCase{"CtrlF4Application", "\x1bO1;5S", {extended(97)}},
                    DecodeCase{"ShiftF5", "\x1b[15;2~", {extended(88)}},
                    DecodeCase{"ShiftF10", "\x1b[21;2~", {extended(93)}},
                    DecodeCase{"CtrlF10", "\x1b[21;5~", {extended(103)}},
                    DecodeCase{"AltF10", "\x1b[21;3~", {extended(113)}},
                    DecodeCase{"ShiftF11", "\x1b[23;2~", {extended(135)}},
                    DecodeCase{"ShiftF12", "\x1b[24;2~", {extended(136)}},
                    DecodeCase{"CtrlF11", "\x1b[23;5~", {extended(137)}},
                    DecodeCase{"CtrlF12", "\x1b[24;5~", {extended(138)}},
                    DecodeCase{"AltF11", "\x1b[23;3~", {extended(139)}},
                    DecodeCase{"AltF12", "\x1b[24;3~", {extended(140)}},
                    DecodeCase{"AltWinsOverCtrl", "\x1b[1;7P", {extended(104)}},
                    DecodeCase{"AltWinsOverCtrlAndShift", "\x1b[1;8P", {extended(104)}},
                    DecodeCase{"AltWinsOverCtrlAndShiftNumbered", "\x1b[15;8~", {extended(108)}},
                    DecodeCase{"AltPrefixWinsOverCtrlSuffix", "\x1b\x1b[11^", {extended(104)}},
                    DecodeCase{"CtrlWinsOverShift", "\x1b[15;6~", {extended(98)}}),
    caseName);

// F1 to F5 have a second "[", which must not be taken for the end of the sequence; the letter
// after it belongs to the key even when unknown, as "Z" shows. The shifted keys arrive as F13 to
// F20, with gaps at 27 and 30, and must give the same codes as Shift with F3 to F10: 61 + 25 = 86
// for the first.
INSTANTIATE_TEST_SUITE_P(
    LinuxConsole, KeyDecoderTable,
    testing::Values(DecodeCase{"F1ToF5",
                               "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                               {extended(59), extended(60), extended(61), extended(62),
                                extended(63)}},
                    DecodeCase{"HomeEnd", "\x1b[1~\x1b[4~", {extended(71), extended(79)}},
                    DecodeCase{"ShiftF3ToF10AsF13ToF20",
                               "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
                               {extended(86), extended(87), extended(88), extended(89),
                                extended(90), extended(91), extended(92), extended(93)}},
                    DecodeCase{"UnknownBracketKeyDropped", "\x1b[[Zx", {"x"}}),
    caseName);

// Here the last byte tells the modifier: "~" none, "$" Shift, "^" Ctrl and "@" both, of which Ctrl
// wins. An Escape in front adds Alt, and Alt wins over a shifted number too: 25 is Shift-F3, and
// with the prefix it gives 61 + 45 = 106.
INSTANTIATE_TEST_SUITE_P(
    Rxvt, KeyDecoderTable,
    testing::Values(DecodeCase{"F1ToF4",
                               "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
                               {extended(59), extended(60), extended(61), extended(62)}},
                    DecodeCase{"HomeEnd", "\x1b[7~\x1b[8~", {extended(71), extended(79)}},
                    DecodeCase{"ShiftF11F12", "\x1b[23$\x1b[24$", {extended(135), extended(136)}},
                    DecodeCase{"CtrlF1F12", "\x1b[11^\x1b[24^", {extended(94), extended(138)}},
                    DecodeCase{"CtrlShiftF2IsCtrl", "\x1b[12@", {extended(95)}},
                    DecodeCase{"AltF1ByEscapePrefix", "\x1b\x1b[11~", {extended(104)}},
                    DecodeCase{"AltShiftF3ByEscapePrefix", "\x1b\x1b[25~", {extended(106)}}),
    caseName);

// Alt with a letter gives the code of the key's place on the keyboard, not of its character, so
// "q" and "Q" are both 16. The digits run from 120 for "1" to 129 for "0". Some literals are split
// because a hex escape takes in every hex digit after it: "\x1b" and "a" written together would be
// one escape, 0x1ba.
INSTANTIATE_TEST_SUITE_P(
    AltPrefix, KeyDecoderTable,
    testing::Values(DecodeCase{"TopRow", "\x1bq\x1bp", {extended(16), extended(25)}},
                    DecodeCase{"HomeRow",
                               "\x1b"
                               "a\x1bl",
                               {extended(30), extended(38)}},
                    DecodeCase{"BottomRow", "\x1bz\x1bm", {extended(44), extended(50)}},
                    DecodeCase{"CapitalLetter", "\x1bQ", {extended(16)}},
                    DecodeCase{"Digits",
                               "\x1b"
                               "1\x1b"
                               "9\x1b"
                               "0",
                               {extended(120), extended(128), extended(129)}},
                    DecodeCase{"MinusAndEquals", "\x1b-\x1b=", {extended(130), extended(131)}},
                    DecodeCase{"EscapeBeforeAltLetter", "\x1b\x1bq", {"\x1b", extended(16)}}),
    caseName);

// Ctrl with the cursor keys that every PC keyboard reports has codes of its own; Shift leaves the
// cursor keys as they are.
INSTANTIATE_TEST_SUITE_P(
    CursorKeysWithCtrlOrShift, KeyDecoderTable,
    testing::Values(
        DecodeCase{"CtrlLeftRight", "\x1b[1;5D\x1b[1;5C", {extended(115), extended(116)}},
        DecodeCase{"CtrlHomeEnd", "\x1b[1;5H\x1b[1;5F", {extended(119), extended(117)}},
        DecodeCase{"CtrlHomeEndNumbered", "\x1b[1;5~\x1b[4;5~", {extended(119), extended(117)}},
        DecodeCase{"CtrlPageUpDown", "\x1b[5;5~\x1b[6;5~", {extended(132), extended(118)}},
        DecodeCase{"CtrlPageUpRxvt", "\x1b[5^", {extended(132)}},
        DecodeCase{"ShiftArrows", "\x1b[1;2A\x1b[1;2C", {extended(72), extended(77)}},
        DecodeCase{"ShiftPageUpRxvt", "\x1b[5$", {extended(73)}},
        DecodeCase{"ShiftDelete", "\x1b[3;2~", {extended(83)}}),
    caseName);

// Combinations only enhanced keyboards report give nothing; the byte after them is still read.
INSTANTIATE_TEST_SUITE_P(EnhancedDropped, KeyDecoderTable,
                         testing::Values(DecodeCase{"CtrlUp", "\x1b[1;5Ax", {"x"}},
                                         DecodeCase{"AltDown", "\x1b[1;3Bx", {"x"}},
                                         DecodeCase{"CtrlDelete", "\x1b[3;5~x", {"x"}},
                                         DecodeCase{"CtrlInsert", "\x1b[2;5~x", {"x"}},
                                         DecodeCase{"AltHome", "\x1b[1;3Hx", {"x"}},
                                         DecodeCase{"AltUpByEscapePrefix", "\x1b\x1b[Ax", {"x"}},
                                         DecodeCase{"AltEnter", "\x1b\rx", {"x"}},
                                         DecodeCase{"AltBackspace", "\x1b\x7fx", {"x"}},
                                         DecodeCase{"AltSemicolon", "\x1b;x", {"x"}},
                                         DecodeCase{"AltKeypadDigit", "\x1bO3px", {"x"}},
                                         DecodeCase{"RxvtShiftUp", "\x1b[ax", {"x"}},
                                         DecodeCase{"RxvtCtrlUp", "\x1bOax", {"x"}},
                                         DecodeCase{"KeypadCentre", "\x1b[Ex", {"x"}}),
                         caseName);

// An unknown sequence must be read to its very end before it is dropped, or its tail would come
// out as typed text; the "x" after it shows where reading resumed. The runaway one has 2 + 40 + 1
// = 43 bytes, and none of its digits may come out as keys.
INSTANTIATE_TEST_SUITE_P(
    UnknownDropped, KeyDecoderTable,
    testing::Values(DecodeCase{"UnusedNumber", "\x1b[99~x", {"x"}},
                    DecodeCase{"PasteMarker", "\x1b[200~x", {"x"}},
                    DecodeCase{"DeviceAttributes", "\x1b[?1;2cx", {"x"}},
                    DecodeCase{"MouseReport", "\x1b[<0;10;5Mx", {"x"}},
                    DecodeCase{"ThreeParameters", "\x1b[1;2;3Ax", {"x"}},
                    DecodeCase{"BadModifier", "\x1b[1;9Px", {"x"}},
                    DecodeCase{"IntermediateByte", "\x1b[1 qx", {"x"}},
                    DecodeCase{"NumberedWithoutNumber", "\x1b[~x", {"x"}},
                    // A control byte cannot continue a sequence: the start is dropped and the
                    // byte is a key of its own.
                    DecodeCase{"BrokenByEnter", "\x1b[12\rx", {"\r", "x"}},
                    DecodeCase{"BrokenByEscape", "\x1b[1\x1b[A", {extended(72)}},
                    DecodeCase{"RunawaySequence", "\x1b[" + std::string(40, '1') + "~x", {"x"}}),
    caseName);

// A sequence of up to 32 bytes is read whole, however its number is written; a longer one names
// no key and is dropped.
INSTANTIATE_TEST_SUITE_P(SequenceLength, KeyDecoderTable,
                         testing::Values(DecodeCase{"ThirtyTwoBytesRead",
                                                    "\x1b[" + std::string(27, '0') + "11~x",
                                                    {extended(59), "x"}},
                                         DecodeCase{"ThirtyThreeBytesDropped",
                                                    "\x1b[" + std::string(28, '0') + "11~x",
                                                    {"x"}}),
                         caseName);

// Characters become single bytes of the PC code page, and those without a place there give
// nothing. The house glyph is 0x7f in that page, the same value as the Delete byte, so it is
// dropped. Both overlong forms would decode to 0x41, "A", if their length were not checked. A
// character cut short is lost, but the byte that cut it is kept.
INSTANTIATE_TEST_SUITE_P(
    Utf8, KeyDecoderTable,
    testing::Values(
        DecodeCase{"AccentedLetters", "\xc3\xa9\xc3\xbc\xc3\xb1", {"\x82", "\x81", "\xa4"}},
        DecodeCase{"PoundSign", "\xc2\xa3", {"\x9c"}},
        DecodeCase{"ThreeByteBoxDrawing", "\xe2\x94\x80", {"\xc4"}},
        DecodeCase{"NotInCodePage",
                   "\xe2\x82\xac"
                   "x",
                   {"x"}},
        DecodeCase{"FourByteEmojiDropped", "\xf0\x9f\x98\x80x", {"x"}},
        DecodeCase{"HouseGlyphIsNotDelete", "\xe2\x8c\x82x", {"x"}},
        DecodeCase{"TruncatedByAscii", "\xc3x", {"x"}},
        DecodeCase{"StrayContinuation", "\xa9x", {"x"}},
        DecodeCase{"OverlongDropped", "\xc1\x81\xe0\x81\x81x", {"x"}},
        DecodeCase{"AltWithAccentDropped", "\x1b\xc3\xa9x", {"x"}}),
    caseName);

// The delay has run out at exactly kEscapeDelay, not only after it. Other tests here use plain
// times: a gap of 20 ms must not settle a held byte and one of 30 ms must, so a kEscapeDelay
// outside that range fails them.
TEST(KeyDecoderEscape, LoneEscapeComesAfterTheDelay) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  ASSERT_EQ(decoder.deadline(), kStart + KeyDecoder::kEscapeDelay);

  decoder.tick(kStart + 10ms);
  EXPECT_EQ(drain(decoder), Keys{});

  decoder.tick(kStart + KeyDecoder::kEscapeDelay);
  EXPECT_EQ(drain(decoder), Keys{"\x1b"});
  EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoderEscape, LetterAfterTheDelayIsNotAlt) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  decoder.feed('q', kStart + 40ms);  // no tick in between: feeding settles the Escape itself
  EXPECT_EQ(drain(decoder), (Keys{"\x1b", "q"}));
}

TEST(KeyDecoderEscape, LetterWithinTheDelayIsAlt) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  decoder.feed('q', kStart + 10ms);
  EXPECT_EQ(drain(decoder), Keys{extended(16)});
}

TEST(KeyDecoderEscape, EscapeFollowedQuicklyBySequenceIsThatKey) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  feedAll(decoder, "[A", kStart + 5ms);
  EXPECT_EQ(drain(decoder), Keys{extended(72)});
}

// The first Escape has to be settled before the second is taken in. Read together, the bytes would
// be Alt-Up, which gives no key at all.
TEST(KeyDecoderEscape, EscapeKeyThenSequenceAfterTheDelay) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  feedAll(decoder, "\x1b[A", kStart + 30ms);
  EXPECT_EQ(drain(decoder), (Keys{"\x1b", extended(72)}));
}

TEST(KeyDecoderEscape, TwoEscapesSettleAsTwoKeys) {
  KeyDecoder decoder;
  feedAll(decoder, "\x1b\x1b", kStart);
  decoder.tick(kStart + 30ms);
  EXPECT_EQ(drain(decoder), (Keys{"\x1b", "\x1b"}));
}

// "O" after Escape may begin an application-mode key or be Alt-O, so both bytes are held until the
// delay decides. 24 is the code of the O key.
TEST(KeyDecoderEscape, EscapeAndOSettleAsAltO) {
  KeyDecoder decoder;
  feedAll(decoder, "\x1bO", kStart);
  EXPECT_EQ(drain(decoder), Keys{});
  decoder.tick(kStart + 30ms);
  EXPECT_EQ(drain(decoder), Keys{extended(24)});
}

// Settles the Escape with no time passing, for when no further byte or tick will come.
TEST(KeyDecoderEscape, FinishSettlesAHeldEscape) {
  KeyDecoder decoder;
  decoder.feed(0x1b, kStart);
  decoder.finish();
  EXPECT_EQ(drain(decoder), Keys{"\x1b"});
}

// The tick falls inside the delay and must leave the start alone, so that "1" and "5" still join
// to 15, the number of F5.
TEST(KeyDecoderSplit, SequenceSplitAcrossReads) {
  KeyDecoder decoder;
  feedAll(decoder, "\x1b[1", kStart);
  decoder.tick(kStart + 10ms);
  EXPECT_EQ(drain(decoder), Keys{});
  feedAll(decoder, "5~", kStart + 12ms);
  EXPECT_EQ(drain(decoder), Keys{extended(63)});
}

TEST(KeyDecoderSplit, DelayCountsFromTheLatestByte) {
  // A slow line: each byte within the delay of the one before, the whole longer than it.
  KeyDecoder decoder;
  auto at = kStart;
  for (const char byte : std::string_view("\x1b[15;2~")) {
    // The tick goes before the byte, so it sees the full 20 ms gap. Counted from the first byte
    // the sequence would expire on the way, as its seventh and last byte comes at 120 ms.
    decoder.tick(at);
    decoder.feed(static_cast<std::uint8_t>(byte), at);
    at += 20ms;
  }
  EXPECT_EQ(drain(decoder), Keys{extended(88)});
}

// Unlike Escape or Escape with "O", this start has no keys to fall back on, so it vanishes. The
// late "5A" is then ordinary typing, not the rest of Ctrl-Up.
TEST(KeyDecoderSplit, UnfinishedSequenceIsDroppedAfterTheDelay) {
  KeyDecoder decoder;
  feedAll(decoder, "\x1b[1;", kStart);
  decoder.tick(kStart + 30ms);
  EXPECT_EQ(drain(decoder), Keys{});
  EXPECT_FALSE(decoder.deadline().has_value());
  feedAll(decoder, "5A", kStart + 40ms);
  EXPECT_EQ(drain(decoder), (Keys{"5", "A"}));
}

// The 100 ms gap is well past the escape delay, yet the character is completed: feeding a late
// continuation byte does not discard the lead byte.
TEST(KeyDecoderSplit, Utf8SplitAcrossReads) {
  KeyDecoder decoder;
  decoder.feed(0xc3, kStart);
  decoder.feed(0xa9, kStart + 100ms);
  EXPECT_EQ(drain(decoder), Keys{"\x82"});
}

}  // namespace
}  // namespace vemra::platform

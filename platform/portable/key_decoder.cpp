#include "platform/portable/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/portable/cp437.h"
#include "platform/portable/pc_keys.h"
#include "platform/portable/utf8.h"

namespace vemra::platform {
namespace {

constexpr char kEscape = '\x1b';
// Longer than any key sequence.
constexpr std::size_t kLongestSequence = 32;

// Modifier bits as terminals encode them in a sequence's parameter (the parameter is 1 + bits).
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;

// A key without a character code, with the scan codes it gives alone and with Shift, Ctrl or
// Alt; 0 where only enhanced keyboards report the combination.
struct PcKey {
  std::uint8_t plain = 0;
  std::uint8_t shifted = 0;
  std::uint8_t withCtrl = 0;
  std::uint8_t withAlt = 0;
};

constexpr PcKey pcKey(int plain, int shifted, int withCtrl, int withAlt) {
  return {static_cast<std::uint8_t>(plain), static_cast<std::uint8_t>(shifted),
          static_cast<std::uint8_t>(withCtrl), static_cast<std::uint8_t>(withAlt)};
}

// F1 to F12 alone and with Shift, Ctrl, Alt; F11 and F12 came later and have codes of their own.
constexpr PcKey functionKey(int number) {
  if (number <= 10) {
    const int i = number - 1;
    return pcKey(scan::kF1 + i, 84 + i, 94 + i, 104 + i);
  }
  const int i = number - 11;
  return pcKey(scan::kF11 + i, 135 + i, 137 + i, 139 + i);
}

static_assert(functionKey(1).shifted == 84 && functionKey(10).withAlt == 113);
static_assert(functionKey(11).shifted == 135 && functionKey(12).withAlt == 140);

// A cursor or editing key. Shift leaves its code alone, as on the PC's separate cursor keys (and
// on the keypad while Num Lock is on); some keys have a code of their own with Ctrl (0 where only
// enhanced keyboards report one); with Alt only enhanced keyboards report them.
constexpr PcKey editingKey(std::uint8_t scanCode, int withCtrl = 0) {
  return pcKey(scanCode, scanCode, withCtrl, 0);
}

constexpr std::uint8_t kBackTabScanCode = 15;  // Shift+Tab

// The key a sequence names, with the modifiers the sequence itself stands for.
struct SequenceKey {
  PcKey key;
  unsigned impliedModifiers = 0;
};

// "ESC [ n ~" of xterm, VT220, the Linux console, rxvt and tmux, and rxvt's "ESC [ n $", "^" and
// "@". 25 to 34 are F13 to F20, which those terminals send for Shift with F3 to F10.
struct NumberedKey {
  int number;
  SequenceKey key;
};
constexpr std::array kNumberedKeys{
    NumberedKey{1, {editingKey(scan::kHome, 119)}},
    NumberedKey{2, {editingKey(scan::kInsert)}},
    NumberedKey{3, {editingKey(scan::kDelete)}},
    NumberedKey{4, {editingKey(scan::kEnd, 117)}},
    NumberedKey{5, {editingKey(scan::kPageUp, 132)}},
    NumberedKey{6, {editingKey(scan::kPageDown, 118)}},
    NumberedKey{7, {editingKey(scan::kHome, 119)}},
    NumberedKey{8, {editingKey(scan::kEnd, 117)}},
    NumberedKey{11, {functionKey(1)}},
    NumberedKey{12, {functionKey(2)}},
    NumberedKey{13, {functionKey(3)}},
    NumberedKey{14, {functionKey(4)}},
    NumberedKey{15, {functionKey(5)}},
    NumberedKey{17, {functionKey(6)}},
    NumberedKey{18, {functionKey(7)}},
    NumberedKey{19, {functionKey(8)}},
    NumberedKey{20, {functionKey(9)}},
    NumberedKey{21, {functionKey(10)}},
    NumberedKey{23, {functionKey(11)}},
    NumberedKey{24, {functionKey(12)}},
    NumberedKey{25, {functionKey(3), kShift}},
    NumberedKey{26, {functionKey(4), kShift}},
    NumberedKey{28, {functionKey(5), kShift}},
    NumberedKey{29, {functionKey(6), kShift}},
    NumberedKey{31, {functionKey(7), kShift}},
    NumberedKey{32, {functionKey(8), kShift}},
    NumberedKey{33, {functionKey(9), kShift}},
    NumberedKey{34, {functionKey(10), kShift}},
};

// "ESC [ x" and "ESC O x" ending in a letter (xterm, VT100 cursor and function keys).
struct LetterKey {
  char final;
  SequenceKey key;
};
constexpr std::array kLetterKeys{
    LetterKey{'A', {editingKey(scan::kUp)}},
    LetterKey{'B', {editingKey(scan::kDown)}},
    LetterKey{'C', {editingKey(scan::kRight, 116)}},
    LetterKey{'D', {editingKey(scan::kLeft, 115)}},
    LetterKey{'H', {editingKey(scan::kHome, 119)}},
    LetterKey{'F', {editingKey(scan::kEnd, 117)}},
    LetterKey{'P', {functionKey(1)}},
    LetterKey{'Q', {functionKey(2)}},
    LetterKey{'R', {functionKey(3)}},
    LetterKey{'S', {functionKey(4)}},
    LetterKey{'Z', {pcKey(kBackTabScanCode, kBackTabScanCode, 0, 0)}},
};

// The numeric keypad in application mode, "ESC O x": keys that type a character.
struct KeypadKey {
  char final;
  char character;
};
constexpr std::array kKeypadKeys{
    KeypadKey{'M', '\r'}, KeypadKey{'X', '='}, KeypadKey{'j', '*'}, KeypadKey{'k', '+'},
    KeypadKey{'l', ','},  KeypadKey{'m', '-'}, KeypadKey{'n', '.'}, KeypadKey{'o', '/'},
    KeypadKey{'p', '0'},  KeypadKey{'q', '1'}, KeypadKey{'r', '2'}, KeypadKey{'s', '3'},
    KeypadKey{'t', '4'},  KeypadKey{'u', '5'}, KeypadKey{'v', '6'}, KeypadKey{'w', '7'},
    KeypadKey{'x', '8'},  KeypadKey{'y', '9'},
};

// The entry of `table` whose `field` is `wanted`, or null.
template <typename Table, typename Value, typename Field>
const typename Table::value_type* findEntry(const Table& table, Value wanted, Field field) {
  const auto found = std::ranges::find(table, wanted, field);
  return found == table.end() ? nullptr : &*found;
}

// The PC BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
std::string keyText(const PcKey& key, unsigned modifiers) {
  const std::uint8_t code = (modifiers & kAlt)     ? key.withAlt
                            : (modifiers & kCtrl)  ? key.withCtrl
                            : (modifiers & kShift) ? key.shifted
                                                   : key.plain;
  return code == 0 ? std::string() : scan::extendedKey(code);
}

// Alt with a letter or a digit: the scan code of its key, by the key's place on the keyboard.
std::string altCharacterKey(char character) {
  struct KeyRow {
    std::string_view keys;
    int firstScanCode;
  };
  constexpr std::array kRows{KeyRow{"qwertyuiop", 16}, KeyRow{"asdfghjkl", 30},
                             KeyRow{"zxcvbnm", 44}, KeyRow{"1234567890-=", 120}};
  const char lower =
      (character >= 'A' && character <= 'Z') ? static_cast<char>(character + 32) : character;
  for (const KeyRow& row : kRows) {
    if (const auto place = row.keys.find(lower); place != std::string_view::npos) {
      return scan::extendedKey(static_cast<std::uint8_t>(row.firstScanCode + place));
    }
  }
  return {};
}

std::string characterKey(char byte) {
  switch (byte) {
    case '\0':
      return scan::extendedKey(3);  // Ctrl+@ is NUL, which the PC reports as 0 and scan code 3
    case '\n':
      return "\r";
    case '\x7f':
      return "\b";
    default:
      return std::string(1, byte);
  }
}

// A character that arrived as UTF-8: its code page 437 byte. Characters that code page 437 shows
// in place of control codes are not typed as those codes.
std::string unicodeKey(char32_t character) {
  const auto byte = cp437FromUnicode(character);
  return byte && *byte >= 0x80 ? std::string(1, static_cast<char>(*byte)) : std::string();
}

using Input = KeyDecoder::Input;

// A recogniser's answer for the bytes at the front of the queue.
enum class Verdict {
  NotMine,   // they do not start what this recogniser reads
  Partial,   // they start it, and it needs more bytes
  Complete,  // it takes `length` bytes; their key, if they name one we give
};
struct Answer {
  Verdict verdict = Verdict::NotMine;
  std::size_t length = 0;
  std::string key;
};

Answer notMine() {
  return {};
}
Answer partial() {
  return {Verdict::Partial, 0, {}};
}
Answer complete(std::size_t length, std::string key = {}) {
  return {Verdict::Complete, length, std::move(key)};
}

bool isParameterByte(char c) {
  return c >= 0x30 && c <= 0x3f;
}
bool isIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2f;
}
// rxvt ends sequences with '$', an intermediate byte elsewhere that keyboards never send as one.
bool isFinalByte(char c) {
  return (c >= 0x40 && c <= 0x7e) || c == '$';
}

// The parameters of a key sequence: "", "n" or "n;m".
struct Parameters {
  int count = 0;
  int first = 1;
  int second = 1;
};

std::optional<int> parseNumber(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<Parameters> parseParameters(std::string_view text) {
  if (text.empty()) {
    return Parameters{};
  }
  const auto separator = text.find(';');
  const auto first = parseNumber(text.substr(0, separator));
  if (separator == std::string_view::npos) {
    return first ? std::optional(Parameters{1, *first, 1}) : std::nullopt;
  }
  const auto second = parseNumber(text.substr(separator + 1));
  return first && second ? std::optional(Parameters{2, *first, *second}) : std::nullopt;
}

std::optional<unsigned> modifierBits(int parameter) {
  if (parameter < 1 || parameter > 8) {
    return std::nullopt;
  }
  return static_cast<unsigned>(parameter - 1);
}

unsigned suffixModifiers(char final) {
  switch (final) {
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return kCtrl | kShift;
    default:
      return 0;
  }
}

std::string numberedKey(const Parameters& parameters, char final, unsigned modifiers) {
  const auto* entry = findEntry(kNumberedKeys, parameters.first, &NumberedKey::number);
  const auto extra = modifierBits(parameters.second);
  if (parameters.count == 0 || entry == nullptr || !extra) {
    return {};
  }
  return keyText(entry->key.key,
                 entry->key.impliedModifiers | *extra | suffixModifiers(final) | modifiers);
}

std::string letterKey(char final, unsigned modifiers) {
  const auto* entry = findEntry(kLetterKeys, final, &LetterKey::final);
  return entry == nullptr ? std::string() : keyText(entry->key.key, modifiers);
}

// "ESC [ params final", with `modifiers` from an Alt prefix.
std::string csiKey(std::string_view parameterText, char final, unsigned modifiers) {
  const auto parameters = parseParameters(parameterText);
  if (!parameters) {
    return {};
  }
  if (final == '~' || suffixModifiers(final) != 0) {
    return numberedKey(*parameters, final, modifiers);
  }
  // Letters come bare or as "1;m" with a modifier.
  const auto extra = modifierBits(parameters->second);
  if (parameters->first != 1 || !extra) {
    return {};
  }
  return letterKey(final, *extra | modifiers);
}

// "ESC O params final": the modifier comes as "m" or as "1;m".
std::string ss3Key(std::string_view parameterText, char final, unsigned modifiers) {
  const auto parameters = parseParameters(parameterText);
  if (!parameters || (parameters->count == 2 && parameters->first != 1)) {
    return {};
  }
  const auto extra = modifierBits(parameters->count == 1 ? parameters->first : parameters->second);
  if (!extra) {
    return {};
  }
  const unsigned all = *extra | modifiers;
  if (const auto* keypad = findEntry(kKeypadKeys, final, &KeypadKey::final)) {
    return all == 0 ? std::string(1, keypad->character) : std::string();
  }
  return letterKey(final, all);
}

using SequenceKeyFunction = std::string (*)(std::string_view, char, unsigned);

// A body of parameter and intermediate bytes, then a final byte: complete at the final byte, and
// complete without a key (the byte that breaks it left in the queue) at any other byte.
Answer readParametersAndFinal(std::string_view body, unsigned modifiers,
                              SequenceKeyFunction keyOf) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (isFinalByte(c)) {
      const std::string_view head = body.substr(0, i);
      const bool plainParameters = head.find_first_not_of("0123456789;") == std::string_view::npos;
      return complete(i + 1, plainParameters ? keyOf(head, c, modifiers) : std::string());
    }
    if (!isParameterByte(c) && !isIntermediateByte(c)) {
      return complete(i);
    }
  }
  return partial();
}

Answer readCsiBody(std::string_view body, unsigned modifiers) {
  return readParametersAndFinal(body, modifiers, csiKey);
}

Answer readSs3Body(std::string_view body, unsigned modifiers) {
  return readParametersAndFinal(body, modifiers, ss3Key);
}

// The Linux console's F1 to F5 end "ESC [ [" with one letter, A to E.
Answer readLinuxFunctionBody(std::string_view body, unsigned modifiers) {
  if (body.empty()) {
    return partial();
  }
  const char final = body.front();
  if (final < 0x20 || final > 0x7e) {
    return complete(0);
  }
  const bool known = final >= 'A' && final <= 'E';
  return complete(1, known ? keyText(functionKey(final - 'A' + 1), modifiers) : std::string());
}

// A family of key sequences: the bytes that introduce it, the modifiers they stand for, and the
// reader of what follows them. An Escape byte before a sequence stands for Alt.
struct SequenceForm {
  std::string_view introducer;
  unsigned modifiers;
  Answer (*readBody)(std::string_view body, unsigned modifiers);
};
// "ESC [ [" comes before "ESC [", which would take its second '[' as a final byte.
constexpr std::array kSequenceForms{
    SequenceForm{"\x1b[[", 0, readLinuxFunctionBody},
    SequenceForm{"\x1b[", 0, readCsiBody},
    SequenceForm{"\x1bO", 0, readSs3Body},
    SequenceForm{"\x1b\x1b[[", kAlt, readLinuxFunctionBody},
    SequenceForm{"\x1b\x1b[", kAlt, readCsiBody},
    SequenceForm{"\x1b\x1bO", kAlt, readSs3Body},
};

// Once the input pauses, an unfinished sequence is dropped. Until a byte of its body has come, the
// introducer is left to the Escape and Alt recognisers; and an Alt prefix needs its sequence
// whole in time, so before an unfinished one the first Escape is the Escape key.
Answer recogniseSequence(const SequenceForm& form, std::string_view pending, Input input) {
  const bool mayContinue = input == Input::MayContinue;
  if (pending.size() <= form.introducer.size()) {
    return mayContinue && form.introducer.starts_with(pending) ? partial() : notMine();
  }
  if (!pending.starts_with(form.introducer)) {
    return notMine();
  }
  if (!mayContinue && form.modifiers != 0) {
    return notMine();
  }
  Answer answer = form.readBody(pending.substr(form.introducer.size()), form.modifiers);
  if (answer.verdict == Verdict::Partial) {
    return mayContinue ? answer : complete(pending.size());
  }
  answer.length += form.introducer.size();
  return answer;
}

// An Escape byte alone once the input pauses, or one followed by another Escape that begins no
// Alt sequence, is the Escape key.
Answer recogniseEscapeKey(std::string_view pending, Input input) {
  if (pending.front() != kEscape) {
    return notMine();
  }
  if (pending.size() == 1) {
    return input == Input::MayContinue ? partial() : complete(1, std::string(1, kEscape));
  }
  return pending[1] == kEscape ? complete(1, std::string(1, kEscape)) : notMine();
}

// Escape and a character: Alt with that character's key. Alt with Enter, Tab, Backspace or a
// character beyond ASCII is reported by enhanced keyboards only.
Answer recogniseAltCharacter(std::string_view pending, Input /*input*/) {
  if (pending.size() < 2 || pending.front() != kEscape) {
    return notMine();
  }
  const auto second = static_cast<unsigned char>(pending[1]);
  if (second < 0x20 || second >= 0x7f) {
    return complete(2);
  }
  return complete(2, altCharacterKey(pending[1]));
}

// A character that arrives as UTF-8 becomes its code page 437 byte. It waits for its bytes however
// long they take; a byte that cannot continue it drops what came so far. Stray continuation bytes
// and bytes that start no character are dropped.
Answer recogniseUtf8Character(std::string_view pending, Input input) {
  const auto first = static_cast<std::uint8_t>(pending.front());
  if (first < 0x80) {
    return notMine();
  }
  const auto lead = utf8::leadOf(first);
  if (!lead) {
    return complete(1);
  }
  char32_t codePoint = lead->bits;
  for (std::size_t i = 1; i < lead->length; ++i) {
    if (i == pending.size()) {
      return input == Input::Ended ? complete(i) : partial();
    }
    const auto byte = static_cast<std::uint8_t>(pending[i]);
    if (!utf8::isContinuation(byte)) {
      return complete(i);
    }
    codePoint = utf8::withContinuation(codePoint, byte);
  }
  return complete(lead->length,
                  utf8::isValidCharacter(codePoint, *lead) ? unicodeKey(codePoint) : std::string());
}

Answer recogniseSingleByte(std::string_view pending, Input /*input*/) {
  return complete(1, characterKey(pending.front()));
}

// What the bytes at the front of the queue are: the first recogniser that claims them answers.
// The last one claims any byte, so the answer is never NotMine.
Answer recognise(std::string_view pending, Input input) {
  for (const SequenceForm& form : kSequenceForms) {
    if (Answer answer = recogniseSequence(form, pending, input);
        answer.verdict != Verdict::NotMine) {
      return answer;
    }
  }
  using Recogniser = Answer (*)(std::string_view, Input);
  constexpr std::array<Recogniser, 4> kOthers{recogniseEscapeKey, recogniseAltCharacter,
                                              recogniseUtf8Character, recogniseSingleByte};
  for (const Recogniser recogniser : kOthers) {
    if (Answer answer = recogniser(pending, input); answer.verdict != Verdict::NotMine) {
      return answer;
    }
  }
  return complete(1);
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, TimePoint now) {
  tick(now);
  lastByteAt_ = now;
  queue(static_cast<char>(byte));
  decodePending(Input::MayContinue);
}

void KeyDecoder::tick(TimePoint now) {
  if (waitsForEscapeDelay() && now >= lastByteAt_ + kEscapeDelay) {
    overlong_ = false;
    decodePending(Input::Paused);
  }
}

void KeyDecoder::finish() {
  overlong_ = false;
  decodePending(Input::Ended);
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::deadline() const {
  if (!waitsForEscapeDelay()) {
    return std::nullopt;
  }
  return lastByteAt_ + kEscapeDelay;
}

std::optional<std::string> KeyDecoder::takeKey() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool KeyDecoder::waitsForEscapeDelay() const {
  return !pending_.empty() && pending_.front() == kEscape;
}

// What stays pending is one unfinished sequence or character. A sequence longer than any key
// names none, and its middle bytes only kept it going: once it fills kLongestSequence bytes, each
// new byte takes the place of the newest, and the sequence is dropped when it ends.
void KeyDecoder::queue(char byte) {
  if (pending_.size() == kLongestSequence) {
    overlong_ = true;
    pending_.back() = byte;
  } else {
    pending_.push_back(byte);
  }
}

void KeyDecoder::decodePending(Input input) {
  while (!pending_.empty()) {
    Answer answer = recognise(pending_, input);
    if (answer.verdict == Verdict::Partial) {
      return;
    }
    pending_.erase(0, answer.length);
    if (!std::exchange(overlong_, false) && !answer.key.empty()) {
      keys_.push_back(std::move(answer.key));
    }
  }
}

}  // namespace vemra::platform

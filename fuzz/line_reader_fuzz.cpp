// The line reader fed arbitrary key sequences from a cursor anywhere on rows 1 to 24. The cursor
// stays on the screen at every show; the line returned is at most 255 characters, all typed ones,
// and it is the line shown on the screen from where it started; a line of typed characters alone
// is those characters; Ctrl+C gives no line; the end of input is the input-past-end failure.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "console/line_reader.h"
#include "console/screen.h"
#include "fuzz/fuzz_check.h"
#include "platform/portable/pc_keys.h"

namespace {

using vemra::fuzz::require;
using vemra::platform::KeyEvent;
using vemra::platform::KeyEventKind;
namespace scan = vemra::platform::scan;

constexpr int kColumns = vemra::platform::kScreenColumns;

// Keys the editor acts on, and neighbours it must ignore or refuse.
KeyEvent keyFrom(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return {KeyEventKind::None, {}};
    case 1:
      return {
          KeyEventKind::Key,
          std::string(1, input.PickValueInArray({'\b', '\x1b', '\t', '\x03', '\r', '\n', '\0'}))};
    case 2:
      return {KeyEventKind::Key,
              scan::extendedKey(input.PickValueInArray(
                  {scan::kLeft, scan::kRight, scan::kHome, scan::kEnd, scan::kInsert, scan::kDelete,
                   scan::kUp, scan::kF1, scan::kF12, std::uint8_t{115}}))};
    case 3:
      return {KeyEventKind::Key, input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 3))};
    default:
      return {KeyEventKind::Key,
              std::string(1, static_cast<char>(input.ConsumeIntegralInRange(32, 255)))};
  }
}

bool isTypedCharacter(const KeyEvent& key) {
  return key.kind == KeyEventKind::Key && key.text.size() == 1 &&
         static_cast<unsigned char>(key.text[0]) >= 32;
}

bool isLineEnd(const KeyEvent& key) {
  return key.kind == KeyEventKind::Key && (key.text == "\r" || key.text == "\n");
}

// The characters on the screen from (row, column) on, read along the rows.
std::string shownFrom(const vemra::Screen& screen, int row, int column, std::size_t count) {
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) {
    if (column > kColumns) {
      ++row;
      column = 1;
    }
    shown += static_cast<char>(screen.cellAt(row, column).glyph);
    ++column;
  }
  return shown;
}

// Hands out the keys in turn, then the end of input, and checks the cursor at every show.
class ScriptedKeyboard : public vemra::LineReaderPorts {
 public:
  ScriptedKeyboard(const vemra::Screen& screen, std::vector<KeyEvent> keys)
      : screen_(screen), keys_(std::move(keys)) {}

  void show(vemra::platform::CursorMark /*mark*/) override {
    require(screen_.cursorRow() >= 1 && screen_.cursorRow() <= vemra::platform::kScreenRows,
            "the cursor's row is 1 to 25 at every show");
    require(screen_.cursorColumn() >= 1 && screen_.cursorColumn() <= kColumns + 1,
            "the cursor's column is 1 to 81 at every show");
  }

  KeyEvent waitForKey() override {
    if (taken_ == keys_.size()) {
      return KeyEvent{KeyEventKind::InputEnded, {}};
    }
    const KeyEvent& key = keys_[taken_++];
    if (isTypedCharacter(key)) {
      ++typed_;
    } else if (!isLineEnd(key)) {
      onlyTypedCharacters_ = false;
    }
    return key;
  }

  const std::vector<KeyEvent>& keys() const { return keys_; }
  std::size_t taken() const { return taken_; }
  std::size_t typed() const { return typed_; }
  bool onlyTypedCharacters() const { return onlyTypedCharacters_; }

 private:
  const vemra::Screen& screen_;
  std::vector<KeyEvent> keys_;
  std::size_t taken_ = 0;
  std::size_t typed_ = 0;
  bool onlyTypedCharacters_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vemra::Screen screen;
  const int startRow = input.ConsumeIntegralInRange(1, vemra::kLastScrollingRow);
  const int startColumn = input.ConsumeIntegralInRange(1, kColumns);
  screen.moveCursor(startRow, startColumn);
  const std::uint64_t scrollsBefore = screen.scrollCount();

  std::vector<KeyEvent> keys;
  while (input.remaining_bytes() > 0) {
    keys.push_back(keyFrom(input));
  }
  ScriptedKeyboard keyboard(screen, std::move(keys));

  std::optional<std::string> line;
  try {
    line = vemra::readLine(screen, keyboard);
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::InputPastEndOfFile,
            "the only failure is the end of input");
    require(keyboard.taken() == keyboard.keys().size(),
            "the failure comes when the keys are used up");
    return 0;
  }
  const KeyEvent& last = keyboard.keys()[keyboard.taken() - 1];
  if (!line) {
    require(last.text == "\x03", "no line only after Ctrl+C");
    return 0;
  }
  require(isLineEnd(last), "a line ends with ENTER");
  require(line->size() <= 255 && line->size() <= keyboard.typed(),
          "at most 255 characters, all typed");
  for (const char c : *line) {
    require(static_cast<unsigned char>(c) >= 32, "the line holds no control code");
  }
  // Rows 1 to 24 scroll up together as the line grows past row 24, its start with them.
  const auto scrolls = static_cast<int>(screen.scrollCount() - scrollsBefore);
  require(shownFrom(screen, startRow - scrolls, startColumn, line->size()) == *line,
          "the line returned is the line shown");
  if (keyboard.onlyTypedCharacters()) {
    std::string typedText;
    for (std::size_t i = 0; i + 1 < keyboard.taken() && typedText.size() < 255; ++i) {
      typedText += keyboard.keys()[i].text;
    }
    require(*line == typedText, "a line of typed characters is those characters");
  }
  return 0;
}

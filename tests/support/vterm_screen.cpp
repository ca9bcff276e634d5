/*
 * Wraps a libvterm terminal so that program output fed to show() becomes a screen that can be read
 * back with rows and columns counted from 1. Feeding bytes makes libvterm call the static
 * callbacks, which find their object through the user pointer and update its cursor, alternate
 * screen and bell fields, or pass query answers on. The two free functions at the end replay a
 * byte string on a fresh screen of their own, tracking escape sequences beside it, to find the
 * offset of the first byte that meets a condition.
 */
#include "tests/support/vterm_screen.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace vemra::test_support {

namespace {

// Gives a PC colour number for a libvterm colour. Defaults are tested first, since they stand for
// no particular colour and the caller picks the number. Indices below 16 map directly; higher ones
// and true colours go through RGB, converted in the by-value copy so the cell's own colour stays
// untouched.
int pcColour(const VTermScreen* screen, VTermColor colour, int terminalDefault) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return terminalDefault;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return pcColourOfIndex(colour.indexed.idx);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return pcColourOfRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Libvterm's releases add callbacks to the struct (0.3.3 has sb_clear): the callbacks not named
  // here stay null whichever release the tests are built against.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks named{};
    named.settermprop = setTermProp;
    named.bell = ring;
    return named;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(vterm_, answer, this);
  // Comes after the callbacks are set, so the properties the reset announces reach the fields.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen as well, which belongs to the terminal.
  vterm_free(vterm_);
}

int VtermScreen::setTermProp(VTermProp property, VTermValue* value, void* user) {
  auto& self = *static_cast<VtermScreen*>(user);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      self.cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self.cursorShape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      self.cursorBlinks_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      self.altScreen_ = value->boolean != 0;
      // Stays true once set, even after the program returns to the main screen.
      self.altScreenEverUsed_ |= self.altScreen_;
      break;
    default:
      break;
  }
  // Returning 0 would tell libvterm the property was refused, and it would not store it.
  return 1;
}

int VtermScreen::ring(void* user) {
  ++static_cast<VtermScreen*>(user)->bells_;
  return 1;
}

void VtermScreen::answer(const char* bytes, std::size_t length, void* user) {
  const auto& self = *static_cast<VtermScreen*>(user);
  if (self.answer_) {
    self.answer_({bytes, length});
  }
}

void VtermScreen::show(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

VTermScreenCell VtermScreen::rawCell(int row, int column) const {
  // On a 24 by 80 screen, cell 24,80 is read as libvterm's 23,79, while row 0 or column 81 throws.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  return raw;
}

ScreenCell VtermScreen::cell(int row, int column) const {
  const VTermScreenCell raw = rawCell(row, column);
  ScreenCell cell;
  for (uint32_t c : raw.chars) {
    // Zero ends the cell's characters; 0xFFFFFFFF marks the right half of a wide character, which
    // therefore reads as a space.
    if (c == 0 || c == 0xFFFFFFFF) {
      break;
    }
    cell.text += static_cast<char32_t>(c);
  }
  if (cell.text.empty()) {
    cell.text.push_back(U' ');
  }
  cell.foreground = pcColour(screen_, raw.fg, 7);
  cell.background = pcColour(screen_, raw.bg, 0);
  cell.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  cell.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  // The default flags above keep describing the colours before the swap: a reversed cell in
  // default colours gives foreground 0 and background 7 with both flags true.
  if (raw.attrs.reverse) {
    std::swap(cell.foreground, cell.background);
    cell.reverse = true;
  }
  cell.blink = raw.attrs.blink;
  cell.bold = raw.attrs.bold;
  return cell;
}

bool VtermScreen::attributesInForce() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  for (const VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
    VTermValue value{};
    if (vterm_state_get_penattr(state, attribute, &value) != 0 && value.boolean != 0) {
      return true;
    }
  }
  return false;
}

CursorPosition VtermScreen::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

namespace {

// Where a byte stands in the bytes' grammar.
enum class Parse { Text, Escape, Designation, ControlSequence, OperatingSystemCommand };

Parse parseAfter(Parse parse, unsigned char byte) {
  switch (parse) {
    case Parse::Text:
      return byte == 0x1B ? Parse::Escape : Parse::Text;
    case Parse::Escape:
      return byte == '['                   ? Parse::ControlSequence
             : byte == ']'                 ? Parse::OperatingSystemCommand
             : byte >= 0x20 && byte < 0x30 ? Parse::Designation  // ESC ( 0 and the like
                                           : Parse::Text;
    // Takes exactly one byte, so the 0 of ESC ( 0 is not mistaken for printed text.
    case Parse::Designation:
      return Parse::Text;
    case Parse::ControlSequence:
      return byte >= 0x40 && byte <= 0x7E ? Parse::Text : Parse::ControlSequence;
    case Parse::OperatingSystemCommand:
      return byte == 0x07   ? Parse::Text
             : byte == 0x1B ? Parse::Escape  // ESC \ ends it
                            : Parse::OperatingSystemCommand;
  }
  return Parse::Text;
}

// Shows `bytes` one at a time on a screen of this size: the offset of the first byte for which
// `stopsAt` holds, asked before the byte is shown, with where it stands and the screen as the
// bytes before it left it.
template <typename StopsAt>
std::optional<std::size_t> firstStop(std::string_view bytes, int rows, int columns,
                                     StopsAt stopsAt) {
  VtermScreen screen(rows, columns);
  Parse parse = Parse::Text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (stopsAt(parse, byte, screen)) {
      return i;
    }
    parse = parseAfter(parse, byte);
    // Single bytes suffice because libvterm keeps unfinished sequences and UTF-8 characters
    // between writes.
    screen.show(bytes.substr(i, 1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> printsIntoLastCell(std::string_view bytes, int rows, int columns) {
  const CursorPosition last{rows, columns};
  return firstStop(
      bytes, rows, columns, [&](Parse parse, unsigned char byte, const VtermScreen& screen) {
        // With "abcdef" on 2 rows of 3 columns, the cursor reaches 2,3 after "e", so the result is
        // 5.
        return parse == Parse::Text && byte >= 0x20 && byte != 0x7F && screen.cursor() == last;
      });
}

std::optional<std::size_t> movesWithAttributesSet(std::string_view bytes, int rows, int columns) {
  return firstStop(
      bytes, rows, columns, [](Parse parse, unsigned char byte, const VtermScreen& screen) {
        // For ESC [1m ESC [2;5H the bold is already in force when the H arrives, giving offset 9.
        return parse == Parse::ControlSequence && byte == 'H' && screen.attributesInForce();
      });
}

}  // namespace vemra::test_support

#include "tests/support/vterm_screen.h"

#include <array>
#include <sstream>
#include <stdexcept>

namespace vemra::test_support {

namespace {

// The standard colours of the PC text screen, by PC colour number.
struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kPcPalette{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

int nearestPcColour(Rgb colour) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int number = 0; number < 16; ++number) {
    const Rgb& candidate = kPcPalette[static_cast<std::size_t>(number)];
    const int dr = candidate.red - colour.red;
    const int dg = candidate.green - colour.green;
    const int db = candidate.blue - colour.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = number;
      bestDistance = distance;
    }
  }
  return best;
}

// ANSI colour order is black, red, green, yellow, blue, magenta, cyan, white; the PC's is black,
// blue, green, cyan, red, magenta, brown, white: the red and blue bits trade places.
int ansiToPcColour(int ansi) {
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8);
}

int pcColour(const VTermScreen* screen, VTermColor colour, int terminalDefault) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return terminalDefault;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return ansiToPcColour(colour.indexed.idx);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return nearestPcColour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    appendUtf8(out, c);
  }
  return out;
}

VtermScreen::VtermScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  static const VTermScreenCallbacks callbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = setTermProp,
      .bell = ring,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(vterm_, answer, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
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
    case VTERM_PROP_ALTSCREEN:
      self.altScreen_ = value->boolean != 0;
      self.altScreenEverUsed_ |= self.altScreen_;
      break;
    default:
      break;
  }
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
  if (raw.attrs.reverse) {
    std::swap(cell.foreground, cell.background);
  }
  cell.blink = raw.attrs.blink;
  cell.bold = raw.attrs.bold;
  return cell;
}

std::u32string VtermScreen::text(int row, int column, int length) const {
  std::u32string text;
  for (int c = column; c < column + length && c <= columns_; ++c) {
    text += cell(row, c).text;
  }
  return text;
}

std::string VtermScreen::textAt(int row, int column, int length) const {
  return toUtf8(text(row, column, length));
}

std::string VtermScreen::rowText(int row) const {
  std::string text = textAt(row, 1, columns_);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VtermScreen::screenDump() const {
  std::ostringstream out;
  out << "screen (cursor " << cursor().row << "," << cursor().column << "):\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << rowText(row) << "\n";
  }
  return out.str();
}

bool VtermScreen::screenIsBlank() const {
  for (int row = 1; row <= rows_; ++row) {
    if (!rowText(row).empty()) {
      return false;
    }
  }
  return true;
}

CursorPosition VtermScreen::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

}  // namespace vemra::test_support

/*
 * Loads a terminfo description and turns its capabilities into bytes for the terminal. Loading
 * makes the description the library's current one, and the constructor copies the strings, flags
 * and numbers out of it at once. Later calls fill in a string's parameters, if it has any, and
 * pass the result through tputs(), which turns the padding marks into what the terminal needs. The
 * output is added to the caller's string, and nothing is written to the terminal here.
 */
#include "platform/terminal/terminal_description.h"

#include <term.h>

namespace vemra::platform {

namespace {

std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr() gives null for an absent string and -1 as a pointer for a name that is not a string
  // capability; both become empty. The copy matters because the pointer leads into storage that
  // goes with the description.
  return value != nullptr && value != reinterpret_cast<const char*>(-1) ? value : "";
}

// Absent flags read as false, absent numbers as -1.
bool flagCapability(const char* name) {
  return tigetflag(name) > 0;
}

// tigetnum() answers -2 for a name that is not a number capability, which is folded into the same
// -1 as an absent number.
int numberCapability(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

TerminalStrings stringsOfCurrentTerminal() {
  return {
      .moveCursor = stringCapability("cup"),
      .clearScreen = stringCapability("clear"),
      .resetAttributes = stringCapability("sgr0"),
      .bold = stringCapability("bold"),
      .blink = stringCapability("blink"),
      .reverse = stringCapability("rev"),
      .setForeground = stringCapability("setaf"),
      .setBackground = stringCapability("setab"),
      .originalColours = stringCapability("op"),
      .enableLineDrawing = stringCapability("enacs"),
      .enterLineDrawing = stringCapability("smacs"),
      .exitLineDrawing = stringCapability("rmacs"),
      .lineDrawingSet = stringCapability("acsc"),
      .hideCursor = stringCapability("civis"),
      .normalCursor = stringCapability("cnorm"),
      .visibleCursor = stringCapability("cvvis"),
      .setCursorShape = stringCapability("Ss"),
      .resetCursorShape = stringCapability("Se"),
      .resetCursorColour = stringCapability("Cr"),
      .enterInsert = stringCapability("smir"),
      .exitInsert = stringCapability("rmir"),
      .insertCharacter = stringCapability("ich1"),
      .insertCharacters = stringCapability("ich"),
      .clearToLineEnd = stringCapability("el"),
      .clearBelow = stringCapability("ed"),
      .audibleBell = stringCapability("bel"),
  };
}

TerminalTraits traitsOfCurrentTerminal() {
  return {
      .autoMargins = flagCapability("am"),
      .lateWrap = flagCapability("xenl"),
      .erasesInColour = flagCapability("bce"),
      .movesWithAttributes = flagCapability("msgr"),
      .colours = numberCapability("colors"),
      .colourPairs = numberCapability("pairs"),
      .describedLines = numberCapability("lines"),
      .describedColumns = numberCapability("cols"),
  };
}

// tputs() hands the bytes, padding included, to a function without a context of its own: they
// are collected in the string named here for the length of one call, on the calling thread.
thread_local std::string* paddedOutput = nullptr;

extern "C" int collectPaddedByte(int byte) {
  paddedOutput->push_back(static_cast<char>(byte));
  return byte;
}

void appendPadded(std::string& out, const char* expanded) {
  // A null comes from a tiparm() that could not expand its string; it adds nothing, like an empty
  // capability.
  if (expanded == nullptr || *expanded == '\0') {
    return;
  }
  paddedOutput = &out;
  // The 1 is the count of lines affected, by which tputs() multiplies padding marked as
  // proportional.
  tputs(expanded, 1, collectPaddedByte);
  paddedOutput = nullptr;
}

}  // namespace

std::unique_ptr<TerminalDescription> TerminalDescription::load(const std::string& name, int fd) {
  int error = 0;
  // Because it is given a place for the error, setupterm() returns on failure; with a null there
  // it would print a message and end the process.
  if (setupterm(name.c_str(), fd, &error) != 0) {
    return nullptr;
  }
  return std::unique_ptr<TerminalDescription>(new TerminalDescription(cur_term));
}

// The initialisers read through the library's current terminal, not through `terminal`, so this
// must run while the description just loaded is still the current one.
TerminalDescription::TerminalDescription(term* terminal)
    : terminal_(terminal),
      strings_(stringsOfCurrentTerminal()),
      traits_(traitsOfCurrentTerminal()) {}

TerminalDescription::~TerminalDescription() {
  del_curterm(terminal_);
}

bool TerminalDescription::canPlaceCursor() const {
  return !strings_.moveCursor.empty() && !strings_.clearScreen.empty();
}

void TerminalDescription::append(std::string& out, const std::string& capability) const {
  appendPadded(out, capability.c_str());
}

void TerminalDescription::append(std::string& out, const std::string& capability, int first) const {
  if (!capability.empty()) {
    appendPadded(out, tiparm(capability.c_str(), first));
  }
}

// With the usual ANSI string for cup, row 4 and column 9 give ESC [5;10H: the string itself adds
// the one to each, so callers count from 0.
void TerminalDescription::append(std::string& out, const std::string& capability, int first,
                                 int second) const {
  if (!capability.empty()) {
    appendPadded(out, tiparm(capability.c_str(), first, second));
  }
}

}  // namespace vemra::platform

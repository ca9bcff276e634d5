// What the terminal description (terminfo) says of a terminal type: every string and flag the
// screen uses, fetched once when the description is loaded. Kept apart from the screen code: the
// terminfo header defines macros under everyday names such as `lines` and `columns`.
#pragma once

#include <memory>
#include <string>

struct term;  // terminfo's TERMINAL

namespace vemra::platform {

// The description's strings, as terminfo holds them: with their padding ("$<5>") and, for those
// that take them, their parameters still to be filled in. Empty when the description has none.
struct TerminalStrings {
  std::string moveCursor;         // cup
  std::string clearScreen;        // clear
  std::string resetAttributes;    // sgr0
  std::string bold;               // bold
  std::string blink;              // blink
  std::string reverse;            // rev
  std::string setForeground;      // setaf
  std::string setBackground;      // setab
  std::string originalColours;    // op
  std::string enableLineDrawing;  // enacs
  std::string enterLineDrawing;   // smacs
  std::string exitLineDrawing;    // rmacs
  std::string lineDrawingSet;     // acsc: pairs of a key and the byte the terminal draws it with
  std::string hideCursor;         // civis
  std::string normalCursor;       // cnorm
  std::string visibleCursor;      // cvvis
  std::string setCursorShape;     // Ss
  std::string resetCursorShape;   // Se
  std::string resetCursorColour;  // Cr
  std::string enterInsert;        // smir
  std::string exitInsert;         // rmir
  std::string insertCharacter;    // ich1
  std::string insertCharacters;   // ich
  std::string clearToLineEnd;     // el
  std::string clearBelow;         // ed
  std::string audibleBell;        // bel
};

struct TerminalTraits {
  bool autoMargins = false;         // am: writing the last column moves the cursor on
  bool lateWrap = false;            // xenl: ... only when the next character comes
  bool erasesInColour = false;      // bce: erasing paints the background colour in force
  bool movesWithAttributes = true;  // msgr: the cursor may move while attributes are set
  int colours = -1;                 // colors
  int colourPairs = -1;             // pairs
  int describedLines = -1;          // lines, for a terminal whose size cannot be asked
  int describedColumns = -1;        // cols
};

class TerminalDescription {
 public:
  // The description `name` names, for the terminal open on `fd`; null when there is none.
  static std::unique_ptr<TerminalDescription> load(const std::string& name, int fd);
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;

  const TerminalStrings& strings() const { return strings_; }
  const TerminalTraits& traits() const { return traits_; }
  // Whether the screen can be drawn on it: it places the cursor and clears.
  bool canPlaceCursor() const;

  // Appends `capability` to `out` with its padding as the terminal needs it.
  void append(std::string& out, const std::string& capability) const;
  // The same with its parameters filled in.
  void append(std::string& out, const std::string& capability, int first) const;
  void append(std::string& out, const std::string& capability, int first, int second) const;
  // The cursor moved to `row`, `column` (from 0).
  void appendMove(std::string& out, int row, int column) const {
    append(out, strings_.moveCursor, row, column);
  }

 private:
  explicit TerminalDescription(term* terminal);

  term* terminal_;  // what setupterm() made, the current terminal while this lives
  TerminalStrings strings_;
  TerminalTraits traits_;
};

}  // namespace vemra::platform

// One table of appointment files, read on 15 May 1990, for both sides of the same promise: the
// lines the check names (line_check_test.cpp) are the lines the run does not list as they were
// meant (reminder_run_test.cpp). Every line means an appointment of today, so a line read as
// meant is listed.
#pragma once

#include <string>
#include <vector>

#include "reminder/line_check.h"

namespace vemra::test_support {

struct CaseLine {
  std::string bytes;  // with its line end, if it has one
  // The note the line means, listed beside today's date when the line is read as meant; empty
  // for a line that means nothing (a blank one).
  std::string meantNote;
  bool listed;  // the run shows the meant listing line
};

struct NamedFault {
  int line;
  LineFault fault;
  bool operator==(const NamedFault&) const = default;
};

struct LineCase {
  const char* name;
  std::vector<CaseLine> lines;
  std::vector<NamedFault> named;
  // The run ends in "NO APPOINTMENTS WAITING !!!" rather than the menu.
  bool runFails = false;
};

inline std::vector<LineCase> lineCases() {
  const std::string longNote(32'768, 'x');
  using enum LineFault;
  using namespace std::string_literals;
  return {
      {"a record as written", {{"05-15-90,Dentist\r\n", "Dentist", true}}, {}},
      {"a quoted note with a comma", {{"05-15-90,\"Dentist, 5pm\"\n", "Dentist, 5pm", true}}, {}},
      {"spaces around the fields, no line end", {{"  05-15-90 ,  Dentist  ", "Dentist", true}}, {}},
      {"a UTF-8 byte order mark at the start",
       {{"\xEF\xBB\xBF"
         "05-15-90,Dentist\r\n",
         "Dentist", true},
        {"05-15-90,Bank\r\n", "Bank", true}},
       {}},
      {"a record on two lines",
       {{"05-15-90\r\n", "Dentist", true},
        {"Dentist\r\n", "", false},
        {"05-15-90,Bank\r\n", "Bank", true}},
       {}},
      {"a date alone, then a record",
       {{"05-15-90\r\n", "", false}, {"05-15-90,Bank\r\n", "Bank", false}},
       {{1, DateWithoutNote}},
       true},
      {"no leading zero", {{"5-15-90,Dentist\r\n", "Dentist", false}}, {{1, BadDate}}},
      {"slashes", {{"05/15/90,Dentist\r\n", "Dentist", false}}, {{1, BadDate}}},
      {"a four-digit year", {{"05-15-1990,Dentist\r\n", "Dentist", false}}, {{1, BadDate}}},
      {"month 13", {{"13-15-90,Dentist\r\n", "Dentist", false}}, {{1, BadDate}}},
      {"day 32", {{"05-32-90,Dentist\r\n", "Dentist", false}}, {{1, BadDate}}},
      {"30 February",
       {{"05-15-90,Dentist\r\n", "Dentist", true}, {"02-30-90,Bank\r\n", "Bank", false}},
       {{2, BadDate}}},
      {"a tab for the comma", {{"05-15-90\tDentist\r\n", "Dentist", false}}, {{1, NoComma}}, true},
      {"a semicolon for the comma",
       {{"05-15-90;Dentist\r\n", "Dentist", false}},
       {{1, NoComma}},
       true},
      {"a space for the comma", {{"05-15-90 Dentist\r\n", "Dentist", false}}, {{1, NoComma}}, true},
      {"a date alone on the last line",
       {{"05-15-90,Dentist\r\n", "Dentist", false}, {"05-15-90\r\n", "", false}},
       {{2, DateWithoutNote}},
       true},
      {"a comma and spaces alone at the very end",
       {{"05-15-90,Dentist\r\n", "Dentist", false}, {"05-15-90,   ", "", false}},
       {{2, DateWithoutNote}},
       true},
      {"a blank line at the end",
       {{"05-15-90,Dentist\r\n", "Dentist", false}, {"\r\n", "", false}},
       {{2, BlankLine}},
       true},
      {"a blank line first",
       {{"\n", "", false}, {"05-15-90,Dentist\n", "Dentist", false}},
       {{1, BlankLine}},
       true},
      {"a comma in an unquoted note",
       {{"05-15-90,Dentist, 5pm\r\n", "Dentist, 5pm", false}},
       {{1, ExtraField}},
       true},
      {"an unclosed quote in the note",
       {{"05-15-90,\"Dentist\r\n", "Dentist", true},
        {"05-15-90,Bank\r\n", "Bank", false},
        {"05-15-90,Tax\"\r\n", "Tax", false},
        {"05-15-90,Holiday\r\n", "Holiday", true}},
       {{1, OpensQuote}, {2, SwallowedByQuote}, {3, SwallowedByQuote}}},
      {"an unclosed quote before the date",
       {{"\"05-15-90,Dentist\r\n", "Dentist", false}, {"05-15-90,Bank\r\n", "Bank", false}},
       {{1, OpensQuote}, {2, SwallowedByQuote}},
       true},
      {"a NUL byte in the note",
       {{"05-15-90,Den\0tist\r\n"s, "Dentist", true}},
       {{1, ControlBytes}}},
      {"NUL bytes after the last line",
       {{"05-15-90,Dentist\r\n", "Dentist", false}, {"\0\0\0"s, "", false}},
       {{2, ControlBytes}},
       true},
      {"an escape byte in the note",
       {{"05-15-90,Dentist\x1b[2J\r\n", "Dentist", false}},
       {{1, ControlBytes}}},
      {"a note longer than a field",
       {{"05-15-90," + longNote + "\r\n", longNote, false}},
       {{1, FieldTooLong}},
       true},
  };
}

// The file that the case's lines make.
inline std::string fileOf(const LineCase& c) {
  std::string file;
  for (const CaseLine& line : c.lines) {
    file += line.bytes;
  }
  return file;
}

}  // namespace vemra::test_support

// The line for standard error that names the cause, over whole runs: one for each way to the
// missing-data screen.
#include "reminder/failure_note.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reminder/run_on_fakes.h"

namespace vemra {
namespace {

using namespace std::string_literals;

// ASCII text as UTF-16 little-endian: a byte 0 after each.
std::string utf16(std::string_view ascii) {
  std::string bytes;
  for (const char byte : ascii) {
    bytes += byte;
    // Appended as a char, since the literal "\0" would add nothing. "05" becomes the four bytes 30
    // 00 35 00.
    bytes += '\0';
  }
  return bytes;
}

using FailureNoteTest = ReminderRunTest;

// Every way to the missing-data screen leaves the process a line that names the cause, kept
// for standard error at the end; the screen and the status stay as they are.
TEST_F(FailureNoteTest, EveryWayToTheMissingDataScreenNamesItsCause) {
  // One byte more than the 32767 that the expected note gives as the most a field holds.
  const std::string hugeNote(32768, 'x');
  const struct {
    const char* way;
    std::optional<std::string> file;  // none: no app.txt
    std::vector<std::string> keys;
    int readError;
    std::string note;
  } ways[] = {
      {"a blank line at the end",
       "05-15-90,Dentist\r\n05-16-90,Bank\r\n\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 3 is blank (delete the blank line at the end "
       "of the file)"},
      {"a last date without its note, after a blank line",
       "05-15-90,Dentist\r\n\r\n\r\n  05-16-90\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 4, \"  05-16-90\" (give it its note, and put "
       "a note that holds a comma in double quotes)"},
      {"a tab for the last comma",
       "05-15-90,Dentist\r\n05-16-90\tBank\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 2, \"05-16-90\tBank\" (put a comma between "
       "the date and the note)"},
      {"NUL bytes at the end",
       "05-15-90,Dentist\r\n"s + std::string(3, '\0'),
       {"\r"},
       0,
       "app.txt ends in NUL bytes, which are no appointment: line 2, \""s + std::string(3, '\0') +
           "\" (delete them)"},
      {"a UTF-16 file",
       "\xFF\xFE" + utf16("05-15-90,Dentist\r\n05-16-90,Bank\r\n"),
       {"\r"},
       0,
       "app.txt is saved as UTF-16, which vemra does not read: save it as UTF-8 or plain text (in "
       "its editor, or with iconv -f UTF-16LE -t UTF-8 app.txt >app-utf8.txt, then rename "
       "app-utf8.txt to app.txt)"},
      {"spaces after the last record",
       "05-15-90,Dentist\r\n   ",
       {"\r"},
       0,
       "app.txt ends in spaces where the date of record 2 would be (delete them)"},
      {"a note too long for a field",
       "05-15-90," + hugeNote + "\r\n",
       {"\r"},
       0,
       "app.txt: the note of record 1 is longer than 32767 bytes, the most a field holds"},
      {"a read error",
       "05-15-90,Dentist\r\n",
       {"\r"},
       EIO,
       "app.txt: Device I/O error (57) in the date of record 1"},
      {"no app.txt", std::nullopt, {"\r"}, 0, "File not found (53)"},
      {"the key %",
       "05-15-90,Dentist\r\n",
       {"%", "\r"},
       0,
       "the menu's key \"%\" is not a number (1 exits, 2 starts the companion program)"},
      {"no companion", "05-15-90,Dentist\r\n", {"2", "\r"}, 0, "File not found (53)"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    // All ways share one set of fakes. Without this, the way with no app.txt would still find the
    // file of the way before it.
    fakes.machine.files.contents.clear();
    if (way.file) {
      writeAppointments(*way.file);
    }
    // Set for each way, 0 included, so that the EIO of one way does not reach the next.
    fakes.machine.files.readError = way.readError;
    fakes.machine.process.failureNotes.clear();
    for (const std::string& key : way.keys) {
      // Keys are queued before the run starts, and nothing in this loop empties the queue: a key
      // that a run leaves over would be the first one of the next way.
      fakes.machine.keys.type(key);
    }
    const RunEnd end = run();
    EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
    // A failed run still exits with status 0, so the note is what tells these ways apart.
    EXPECT_EQ(end.status, 0);
    // The whole list is compared, so a run must leave exactly one note; that is why the list is
    // emptied before each way.
    EXPECT_EQ(fakes.machine.process.failureNotes, std::vector<std::string>{way.note});
  }
}

}  // namespace
}  // namespace vemra

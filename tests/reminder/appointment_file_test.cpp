// The appointment file read through the Console: the path it opens, the blocks it asks for, and
// how the failures of the file port reach the run.
#include "reminder/appointment_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/failure.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {
namespace {

int failureNumberOf(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

class AppointmentFileTest : public ::testing::Test {
 protected:
  void writeAppointments(std::string content) {
    fakes.machine.files.contents["\\app.txt"] = std::move(content);
  }
  std::vector<std::string> readAll() {
    std::vector<std::string> fields;
    std::string field;
    while (!file.atEndOfFile()) {
      file.readField(field);
      fields.push_back(field);
    }
    return fields;
  }

  test_support::ConsoleOnFakes fakes;
  AppointmentFile file{fakes.console};
};

TEST_F(AppointmentFileTest, ReadsAppTxtInBlocksOf512Bytes) {
  const std::string note(600, 'n');
  writeAppointments("12-25-24," + note + "\r\n01-02-25,Dentist\r\n");
  file.openAppointmentFile();
  EXPECT_EQ(readAll(), (std::vector<std::string>{"12-25-24", note, "01-02-25", "Dentist"}));
  EXPECT_EQ(fakes.machine.files.opened, std::vector<std::string>{"\\app.txt"});
  EXPECT_EQ(fakes.machine.files.readsAsked, (std::vector<std::size_t>{512, 512, 512}));
}

TEST_F(AppointmentFileTest, AFileNotOpenedHasEndedAndAsksForNothing) {
  writeAppointments("12-25-24,Party\r\n");
  EXPECT_TRUE(file.atEndOfFile());
  EXPECT_TRUE(fakes.machine.files.readsAsked.empty());
}

TEST_F(AppointmentFileTest, FailuresOfTheFileReachTheRun) {
  EXPECT_EQ(failureNumberOf([&] { file.openAppointmentFile(); }), 53) << "no app.txt";

  writeAppointments("12-25-24,Party\r\n");
  fakes.machine.files.readError = EIO;
  file.openAppointmentFile();
  EXPECT_EQ(failureNumberOf([&] { file.atEndOfFile(); }), 57);
}

// Each field is decoded on its own: a field of UTF-8 beside one of code page 437 bytes.
TEST_F(AppointmentFileTest, FieldsInUtf8AreDecodedOneByOne) {
  writeAppointments(
      "05-15-90,Caf\xC3\xA9 m\xC3\xBCnchen\r\n"
      "05-16-90,Caf\x82 \xC3\r\n");
  file.openAppointmentFile();
  EXPECT_EQ(readAll(), (std::vector<std::string>{"05-15-90", "Caf\x82 m\x81nchen", "05-16-90",
                                                 "Caf\x82 \xC3"}));
}

// The field rule works on the bytes as read: the limit counts them before decoding.
TEST_F(AppointmentFileTest, TheLengthLimitCountsTheBytesAsRead) {
  std::string note;
  for (std::size_t i = 0; i < (kLongestField + 1) / 2; ++i) {
    note += "\xC3\xA9";
  }
  writeAppointments("05-15-90," + note + "\r\n");
  file.openAppointmentFile();
  std::string field;
  file.readField(field);
  EXPECT_EQ(failureNumberOf([&] { file.readField(field); }), 5) << "32,768 bytes, 16,384 letters";
}

}  // namespace
}  // namespace vemra

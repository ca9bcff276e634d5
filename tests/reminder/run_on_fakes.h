// What the tests of the reminder share: a whole run on the fake machine, whose drive holds files in
// memory, how it ended, and the colours and lock states it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "reminder/reminder_run.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {

constexpr std::uint8_t kStartUpLocks = 0x60;
constexpr std::uint8_t kLeavingLocks = 0x20;
constexpr int kGreen = 2;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;

// How the run ended, as the fake process saw it.
struct RunEnd {
  enum class Kind { Exited, Replaced, Aborted } kind;
  int status = 0;
  std::filesystem::path program;
};

// A whole run on the fake machine, whose drive holds files in memory.
class ReminderRunTest : public ::testing::Test {
 protected:
  ReminderRunTest() {
    fakes.setToday(1990, 5, 15);
    fakes.setTime(12, 0, 0);
  }

  void writeAppointments(const std::string& content) {
    fakes.machine.files.contents["\\app.txt"] = content;
  }
  void writeRecords(int count, const std::string& record) {
    std::string content;
    for (int i = 0; i < count; ++i) {
      content += record;
    }
    writeAppointments(content);
  }
  // The keyboard ends once the typed keys are used up, which ends the program at the next poll.
  void typeThenEndInput(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      fakes.machine.keys.type(key);
    }
    fakes.machine.keys.endWhenEmpty = true;
  }

  RunEnd run() {
    try {
      ReminderRun(fakes.console);
    } catch (const test_support::ProcessExited& exited) {
      return {RunEnd::Kind::Exited, exited.status, {}};
    } catch (const test_support::ProcessReplaced& replaced) {
      return {RunEnd::Kind::Replaced, 0, replaced.program};
    } catch (const test_support::ProcessAborted&) {
      return {RunEnd::Kind::Aborted, 1, {}};
    }
  }

  bool screenIsBlank() const {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      if (!fakes.rowIsBlank(row)) {
        return false;
      }
    }
    return true;
  }

  void expectMissingDataScreen(int colour) const {
    EXPECT_EQ(fakes.text(11, 25, 51), "NO APPOINTMENTS WAITING !!!");
    EXPECT_TRUE(fakes.allIn(11, 25, 51, test_support::onBlack(colour)));
    EXPECT_EQ(fakes.text(13, 25, 50), "Press ENTER to continue > ");
    EXPECT_TRUE(fakes.allIn(13, 25, 50, test_support::onBlack(colour)));
    EXPECT_TRUE(fakes.rowIsBlank(2)) << "the title is cleared";
    EXPECT_EQ(fakes.machine.screen.bells.size(), 1U);
  }

  test_support::ConsoleOnFakes fakes;
};

// A run for each case, each on a machine of its own: a Console serves one run, as in the program
// (the end of the input it met stays met).
template <typename Case>
class ReminderRunCases : public ReminderRunTest, public ::testing::WithParamInterface<Case> {};

}  // namespace vemra

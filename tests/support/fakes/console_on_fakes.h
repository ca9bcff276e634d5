// A real Console over the fake machine, with readers for what the screen shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra::test_support {

// The attribute of a cell written in a foreground colour on black (16 and above blink).
constexpr std::uint8_t onBlack(int foreground) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | (foreground >= 16 ? 0x80 : 0));
}

// The fake clock, with a hook that runs before every reading of the date or the time: it lets a
// test move the time on between two readings, or make a reading fail.
class HookedClock final : public platform::Clock {
 public:
  explicit HookedClock(FakeClock& clock) : clock_(clock) {}
  platform::LocalTime now() override {
    ++readings;
    if (beforeReading) {
      beforeReading(readings);
    }
    return clock_.now();
  }
  std::chrono::steady_clock::time_point monotonicNow() override { return clock_.monotonicNow(); }
  void sleepUntil(std::chrono::steady_clock::time_point when) override { clock_.sleepUntil(when); }

  // Given the number of the reading about to be taken, counted from 1.
  std::function<void(int)> beforeReading;
  int readings = 0;

 private:
  FakeClock& clock_;
};

struct ConsoleOnFakes {
  FakeMachine machine;
  HookedClock clock{machine.clock};
  Console console{ConsolePorts{machine.screen, machine.keys, machine.locks, machine.speaker, clock,
                               machine.process, machine.files}};

  void setToday(int year, int month, int day) {
    machine.clock.wallTime.year = year;
    machine.clock.wallTime.month = month;
    machine.clock.wallTime.day = day;
  }
  void setTime(int hour, int minute, int second, int hundredths = 0) {
    machine.clock.wallTime.hour = hour;
    machine.clock.wallTime.minute = minute;
    machine.clock.wallTime.second = second;
    machine.clock.wallTime.hundredths = hundredths;
  }

  // The characters of a row from one column to another, both included.
  std::string text(int row, int firstColumn, int lastColumn) const {
    std::string shown;
    for (int column = firstColumn; column <= lastColumn; ++column) {
      shown.push_back(static_cast<char>(console.screen().cellAt(row, column).glyph));
    }
    return shown;
  }
  std::string row(int rowNumber) const { return text(rowNumber, 1, platform::kScreenColumns); }
  std::uint8_t attribute(int row, int column) const {
    return console.screen().cellAt(row, column).attribute;
  }
  // Whether every cell of the range has the attribute.
  bool allIn(int row, int firstColumn, int lastColumn, std::uint8_t wanted) const {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      if (attribute(row, column) != wanted) {
        return false;
      }
    }
    return true;
  }
  bool rowIsBlank(int rowNumber) const {
    return row(rowNumber) == std::string(platform::kScreenColumns, ' ');
  }
  int cursorRow() const { return console.screen().cursorRow(); }
  int cursorColumn() const { return console.screen().cursorColumn(); }
  int foreground() const { return console.screen().colours().foreground; }
};

}  // namespace vemra::test_support

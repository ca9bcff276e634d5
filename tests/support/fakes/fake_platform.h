// Fakes of the platform's ports for unit tests: an in-memory screen, scripted keys, a clock that
// only moves when told to (or when something sleeps), recorded tones and locks, and a process
// whose ends are thrown as exceptions so that tests can watch them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ports.h"
#include "tests/support/fakes/memory_files.h"

namespace vemra::test_support {

class FakeClock final : public platform::Clock {
 public:
  platform::LocalTime now() override { return wallTime; }
  std::chrono::steady_clock::time_point monotonicNow() override { return monotonic; }
  void sleepUntil(std::chrono::steady_clock::time_point when) override {
    if (when > monotonic) {
      sleeps.push_back(when - monotonic);
      monotonic = std::max(monotonic, when + wakeOffset);
    }
  }
  void advance(std::chrono::nanoseconds by) { monotonic += by; }

  platform::LocalTime wallTime{1990, 5, 15, 12, 0, 0, 0};
  std::chrono::steady_clock::time_point monotonic{};
  std::vector<std::chrono::nanoseconds> sleeps;
  // How much later (or, below 0, earlier) than asked a sleep ends: late on a loaded machine, early
  // when cut short.
  std::chrono::nanoseconds wakeOffset{0};
};

// A screen that keeps what it was told: counts, the last mark and border, and when each bell was
// asked for, on the clock.
class MemoryScreen final : public platform::ScreenSink {
 public:
  explicit MemoryScreen(FakeClock& clock) : clock_(clock) {}

  void draw(const platform::ScreenView& view) override {
    ++changes;
    lastMark = view.cursorMark;
    border = view.border;
  }
  void flush(const platform::ScreenView& view) override {
    ++flushes;
    lastMark = view.cursorMark;
    border = view.border;
  }
  void waitsForKey(const platform::ScreenView&) override { ++waitsTold; }
  void terminalChanged(bool othersUsedIt) override { terminalChanges.push_back(othersUsedIt); }
  bool screenHidden() const override { return hidden; }
  void bell() override { bells.push_back(clock_.monotonicNow()); }

  int changes = 0;
  int flushes = 0;
  int waitsTold = 0;
  std::vector<bool> terminalChanges;  // othersUsedIt of each
  bool hidden = false;
  platform::CursorMark lastMark = platform::CursorMark::Hidden;
  std::uint8_t border = 0;
  std::vector<std::chrono::steady_clock::time_point> bells;

 private:
  FakeClock& clock_;
};

class ScriptedKeys final : public platform::KeySource {
 public:
  // Queues key texts; when they are used up, further polls give None (or InputEnded when
  // endWhenEmpty is set).
  void type(const std::string& keyText) { queue.push_back(keyText); }
  void typeEach(const std::string& characters) {
    for (char c : characters) {
      queue.push_back(std::string(1, c));
    }
  }
  platform::KeyEvent next(std::chrono::milliseconds wait) override {
    ++polls;
    lastWait = wait;
    if (!queue.empty()) {
      platform::KeyEvent event{platform::KeyEventKind::Key, queue.front()};
      queue.pop_front();
      return event;
    }
    if (onEmpty) {
      onEmpty();
      if (!queue.empty()) {
        return next(wait);
      }
    }
    return {endWhenEmpty ? platform::KeyEventKind::InputEnded : platform::KeyEventKind::None, {}};
  }
  std::deque<std::string> queue;
  bool endWhenEmpty = false;
  // Called when a poll finds no key: lets a test move the clock or type while a loop turns.
  std::function<void()> onEmpty;
  int polls = 0;
  std::chrono::milliseconds lastWait{0};
};

class RecordedLocks final : public platform::KeyboardLocks {
 public:
  void set(std::uint8_t lockByte) override { written.push_back(lockByte); }
  std::vector<std::uint8_t> written;
};

class RecordingSpeaker final : public platform::Speaker {
 public:
  struct Tone {
    int frequency_hz;
    std::chrono::nanoseconds length;
    std::chrono::steady_clock::time_point startedAt;
  };
  explicit RecordingSpeaker(FakeClock& clock) : clock_(clock) {}
  void play(int frequency_hz, std::chrono::nanoseconds length) override {
    tones.push_back({frequency_hz, length, clock_.monotonicNow()});
  }
  void silence() override { ++silences; }

  std::vector<Tone> tones;
  int silences = 0;

 private:
  FakeClock& clock_;
};

// Thrown by FakeProcess where the real one would end or replace the process.
struct ProcessExited {
  int status;
};
struct ProcessReplaced {
  std::filesystem::path program;
};
struct ProcessAborted {
  std::string report;
  int status = 1;
};

class FakeProcess final : public platform::ProcessControl {
 public:
  // Programs that locateProgram finds, by the name asked for; any other name gives ENOENT.
  std::map<std::string, std::filesystem::path> programs;
  std::vector<std::string> lookedFor;

  std::filesystem::path locateProgram(std::string_view name) override {
    lookedFor.emplace_back(name);
    auto found = programs.find(std::string(name));
    if (found == programs.end()) {
      throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return found->second;
  }
  [[noreturn]] void replaceProcess(const std::filesystem::path& program) override {
    throw ProcessReplaced{program};
  }
  // The lines noteFailure kept, oldest first.
  std::vector<std::string> failureNotes;
  void noteFailure(std::string_view cause) override { failureNotes.emplace_back(cause); }
  [[noreturn]] void exitProcess(int status) override { throw ProcessExited{status}; }
  [[noreturn]] void abortProcess(std::string_view report) override {
    throw ProcessAborted{std::string(report)};
  }
  [[noreturn]] void endWith(int status, std::string_view report) override {
    throw ProcessAborted{std::string(report), status};
  }
};

// All the fakes together, wired as a Console wants them.
struct FakeMachine {
  FakeClock clock;
  MemoryScreen screen{clock};
  ScriptedKeys keys;
  RecordedLocks locks;
  RecordingSpeaker speaker{clock};
  FakeProcess process;
  MemoryFiles files;
};

}  // namespace vemra::test_support

// The measurements of the benchmark, each on the real vemra binary on a pseudo-terminal, and the
// appointment files they use.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Milliseconds = std::chrono::duration<double, std::milli>;

// The first start-up tone, which must end before the second starts and the title is drawn: 33
// periods of the 1193182 / 2048 Hz timer. No program that sounds the two tones can start its
// record pass sooner.
constexpr Milliseconds kFirstTone{33 * 2048 * 1000.0 / 1193182.0};

struct Setup {
  std::filesystem::path vemra;
  std::filesystem::path floor;  // vemra-floor, the least pass over an appointment file
  std::filesystem::path fakeTimeLibrary;
  std::filesystem::path workspace;  // holds one drive directory per appointment file
  std::chrono::seconds idleLength{10};
  int runs = 5;
  int keys = 200;
};

// Writes the drives that the measurements use under setup.workspace.
void writeDrives(const Setup& setup);

struct IdleFigures {
  double cpu_percent = 0;
  double bytesPerSecond = 0;
  Milliseconds longestClockLag{};  // the clock text's change seen late by this much
  double wakeUpsPerSecond = 0;     // voluntary context switches a second, all threads
  int threads = 0;
  std::optional<Milliseconds> longestTurn;  // between two key polls, by strace
};

enum class IdleStage { ClosingMenu, PagingPrompt };
IdleFigures measureIdle(const Setup& setup, IdleStage stage);
// The same figures of vemra-floor --clock: a clock of seconds that sleeps between its changes.
IdleFigures measureIdleReference(const Setup& setup);

// Key to screen change at the paging prompt: setup.keys keys in one run, each starting a
// continuation page.
std::vector<Milliseconds> measurePromptKeys(const Setup& setup);
// Key 1 in the closing menu to the cleared screen: one key a run, setup.keys runs.
std::vector<Milliseconds> measureExitKeys(const Setup& setup);

struct StartupFigures {
  Milliseconds title{};
  Milliseconds menu{};
};
StartupFigures measureStartup(const Setup& setup);

struct ThroughputFigures {
  double vemra_s = 0;  // with the wall clock faked to a May, all records in later months
  double floor_s = 0;  // vemra-floor on the same file, the same clock
  double outputKibibytes = 0;
  std::optional<double> vemraRealClock_s;  // the real clock, all records listed as plain lines
  std::optional<double> floorRealClock_s;
  std::optional<double> vemraRealClockCpu_s;  // user + system time of the same runs
  std::optional<double> floorRealClockCpu_s;
  // The real-clock run again with libfaketime wrapping the clock at the real date: what the
  // wrapping of a million clock readings costs, apart from the file.
  std::optional<double> vemraRealClockWrapped_s;
  double cat_s = 0;
  double wc_s = 0;
};
ThroughputFigures measureThroughput(const Setup& setup);

struct MemoryFigure {
  std::string name;
  double peak_megabytes = 0;
  std::string shown;  // the end-of-file count on the screen, for a check by eye
};
std::vector<MemoryFigure> measureMemory(const Setup& setup);

}  // namespace bench

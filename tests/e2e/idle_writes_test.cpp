// How the program's output reaches the terminal, seen in the writes it makes: one write at each
// wake-up of the closing menu, for the clock's digits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// The times (seconds since the epoch) of the traced writes that carry escape sequences: those to
// the terminal.
std::vector<double> terminalWriteTimes(const std::string& trace) {
  std::vector<double> times;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // "PID SECONDS.MICROSECONDS write(FD, ...": the time follows the process id.
    const std::size_t time = line.find(' ');
    const std::size_t call = line.find(" write(");
    if (time != std::string::npos && call != std::string::npos &&
        line.find("\\33[", call) != std::string::npos) {
      times.push_back(std::stod(line.substr(time + 1, call - time - 1)));
    }
  }
  return times;
}

class EndToEndWrites : public VemraTest {
 protected:
  // vemra under strace, its writes timed, on the real clock.
  LaunchOptions traced() const {
    LaunchOptions launchOptions = options(std::nullopt);
    launchOptions.program = VEMRA_STRACE;
    launchOptions.arguments = {"-f",          "-qq", "-ttt",         "-e",
                               "trace=write", "-o",  trace.string(), VEMRA_BINARY};
    launchOptions.environment.emplace_back("HOME", workspace.root().string());
    launchOptions.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    return launchOptions;
  }

  const std::filesystem::path trace = workspace.root() / "trace.txt";
};

TEST_F(EndToEndWrites, EachWakeUpOfTheClosingMenuIsOneWrite) {
  workspace.writeAppointments({"05-20-90,Meeting"});
  auto terminal = launch(traced());
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(500ms);
  const double idleFrom = duration<double>(system_clock::now().time_since_epoch()).count();
  terminal->pumpFor(3500ms);
  const double idleTo = duration<double>(system_clock::now().time_since_epoch()).count();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  std::vector<double> idle;
  for (const double at : terminalWriteTimes(workspace.read(trace))) {
    if (at >= idleFrom && at <= idleTo) {
      idle.push_back(at);
    }
  }
  // The clock text changes once a second: three or four wake-ups, each a single write.
  ASSERT_GE(idle.size(), 3U) << workspace.read(trace);
  EXPECT_LE(idle.size(), 4U) << workspace.read(trace);
  for (std::size_t i = 1; i < idle.size(); ++i) {
    EXPECT_GT(idle[i] - idle[i - 1], 0.5) << "two writes in one wake-up\n" << workspace.read(trace);
  }
}

}  // namespace
}  // namespace vemra::test_support

// The whole run under valgrind's memcheck, without suppressions: no memory error, and no block
// lost, definitely or possibly, when the program ends. It fails where valgrind is not installed,
// and is skipped in the sanitizer build, whose runtime valgrind cannot run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// valgrind runs the program some twenty times slower.
constexpr auto kValgrindPatience = 40s;
constexpr int kErrorsFound = 99;

class EndToEndMemcheck : public VemraTest {
 protected:
  void SetUp() override {
#ifdef VEMRA_SANITIZER_BUILD
    GTEST_SKIP() << "valgrind cannot run the sanitizer runtime; the build without sanitizers "
                    "runs it";
#endif
    if (std::string(VEMRA_VALGRIND).empty()) {
      FAIL() << "valgrind was not found when the build was configured: it comes from the package "
                "valgrind (scripts/install-deps installs it)";
    }
  }

  // The program under memcheck on the real clock (the fake one is a preloaded library that would
  // be checked too), with a sound device: ALSA reads its configuration, and keeps it till freed.
  LaunchOptions underMemcheck() const {
    const auto home = workspace.root() / "home";
    std::filesystem::create_directories(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    LaunchOptions launchOptions = options(std::nullopt);
    launchOptions.arguments = {"-q",
                               "--leak-check=full",
                               "--errors-for-leak-kinds=definite,possible",
                               "--error-exitcode=" + std::to_string(kErrorsFound),
                               "--log-file=" + log.string(),
                               launchOptions.program.string()};
    launchOptions.program = VEMRA_VALGRIND;
    launchOptions.environment.emplace_back("HOME", home.string());
    return launchOptions;
  }

  const std::filesystem::path log = workspace.root() / "memcheck.txt";
};

TEST_F(EndToEndMemcheck, TheRunToTheMenuAndKeyOneIsClean) {
  workspace.writeAppointments({"05-15-90,Dentist", "12-25-90,Party"});
  auto terminal = launch(underMemcheck());
  ASSERT_TRUE(terminal->waitUntil(
      [&] { return terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText; },
      kValgrindPatience))
      << terminal->screenDump() << workspace.read(log);
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(kValgrindPatience), ProcessEnd::exited(0)) << workspace.read(log);
  EXPECT_EQ(workspace.read(log), "");
}

}  // namespace
}  // namespace vemra::test_support

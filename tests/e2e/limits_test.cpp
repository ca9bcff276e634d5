// Runs at the edge of what the system gives: a descriptor limit just large enough for the
// terminal and the sound, and no sound device at all. The screens still show, the terminal is put
// back, and the program ends as it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

struct SoundSetup {
  const char* name;
  const char* asoundrc;  // the sound configuration, with @CAPTURE@ for a file in the workspace
};
void PrintTo(const SoundSetup& setup, std::ostream* out) {
  *out << setup.name;
}

// A sound device that stays open while the program runs: ALSA's file plugin over the null device.
constexpr SoundSetup kCaptured{"Captured",
                               "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
                               "  file \"@CAPTURE@\"\n  format \"wav\"\n}\n"};
constexpr SoundSetup kNoDevice{"NoDevice", "pcm.!default { type hw card 99 }\n"};

// The sanitizer runtime checks an object's dynamic type by writing its memory into a pipe that it
// opens and closes again, and takes every object for a broken one when it finds no two free
// descriptors. The program's two threads (the keyboard and screen, the tones) may check at once.
#ifdef VEMRA_SANITIZER_BUILD
constexpr int kRuntimeDescriptors = 2 * 2;
#else
constexpr int kRuntimeDescriptors = 0;
#endif

bool terminalModesRestored(const ProgramOnPty& terminal) {
  return (terminal.terminalModes().c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
}

class EndToEndLimits : public VemraTest {
 protected:
  // On the real clock, whose preloaded library would hold descriptors of its own.
  LaunchOptions withSound(const SoundSetup& setup) const {
    const auto home = workspace.root() / "home";
    std::filesystem::create_directories(home);
    std::string configuration = setup.asoundrc;
    const std::string placeholder = "@CAPTURE@";
    if (const auto at = configuration.find(placeholder); at != std::string::npos) {
      configuration.replace(at, placeholder.size(), (workspace.root() / "sound.wav").string());
    }
    std::ofstream(home / ".asoundrc") << configuration;
    auto launchOptions = options(std::nullopt);
    launchOptions.environment.emplace_back("HOME", home.string());
    return launchOptions;
  }

  // The same program, started by a shell that first runs `setup` and then replaces itself by the
  // program with `redirections` applied.
  static LaunchOptions startedByShell(const std::string& setup, const std::string& redirections,
                                      LaunchOptions launchOptions) {
    launchOptions.arguments.insert(
        launchOptions.arguments.begin(),
        {"-c", setup + "exec \"$0\" \"$@\" " + redirections, launchOptions.program.string()});
    launchOptions.program = "/bin/sh";
    return launchOptions;
  }

  // The same program, started by a shell that first lowers the descriptor limit.
  static LaunchOptions limitedTo(int descriptors, LaunchOptions launchOptions) {
    return startedByShell("ulimit -n " + std::to_string(descriptors) + " && ", "",
                          std::move(launchOptions));
  }

  // What the terminal and the sound take: one more than the highest descriptor the program
  // holds while its menu stands, the start-up tones played and app.txt closed again.
  int descriptorsNeeded(const LaunchOptions& launchOptions) const {
    auto terminal = launch(launchOptions);
    EXPECT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    terminal->pumpFor(400ms);
    int highest = -1;
    const auto folder = "/proc/" + std::to_string(terminal->pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    terminal->send("1");
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
    return highest + 1;
  }
};

class EndToEndDescriptorLimit : public EndToEndLimits,
                                public ::testing::WithParamInterface<SoundSetup> {};

TEST_P(EndToEndDescriptorLimit, OneAboveTheNeedShowsTheMenuAndEndsCleanly) {
  workspace.writeAppointments({});
  const LaunchOptions launchOptions = withSound(GetParam());
  const int limit = descriptorsNeeded(launchOptions) + 1 + kRuntimeDescriptors;
  auto terminal = launch(limitedTo(limit, launchOptions));
  ASSERT_TRUE(waitForMenu(*terminal)) << "limit " << limit << "\n" << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

TEST_P(EndToEndDescriptorLimit, NoDescriptorLeftForAppTxtShowsTheMissingDataScreen) {
  // The terminal and the sound take what they keep before app.txt is opened: at the limit of
  // what they keep, app.txt is the first that finds none, and the screen shows that.
  if (kRuntimeDescriptors > 0) {
    GTEST_SKIP() << "the sanitizer runtime needs free descriptors while app.txt is read, and this "
                    "run leaves none; the build without sanitizers runs it";
  }
  workspace.writeAppointments({});
  const LaunchOptions launchOptions = withSound(GetParam());
  const int needed = descriptorsNeeded(launchOptions);
  auto terminal = launch(limitedTo(needed, launchOptions));
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << "limit " << needed << "\n"
                                                   << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 11, 25, kNoAppointments, kGreen));
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

INSTANTIATE_TEST_SUITE_P(Sound, EndToEndDescriptorLimit, ::testing::Values(kCaptured, kNoDevice),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndLimits, NoSoundDeviceAndNoAppTxtShowsTheMissingDataScreen) {
  auto terminal = launch(withSound(kNoDevice));  // no app.txt
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->rawOutput().find("ALSA"), std::string::npos) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

struct ClosedDescriptors {
  const char* name;
  const char* redirections;  // as a shell writes them
  bool keyboard;             // whether standard input is still the terminal
};
void PrintTo(const ClosedDescriptors& closed, std::ostream* out) {
  *out << closed.name;
}

class EndToEndClosedDescriptors : public EndToEndLimits,
                                  public ::testing::WithParamInterface<ClosedDescriptors> {};

// A standard descriptor the program is started without is no place for the files and pipes it
// opens: the run goes on as with that descriptor on /dev/null, with input at its end at once when
// standard input is closed.
TEST_P(EndToEndClosedDescriptors, TheRunGoesOnAsWithoutATerminalThere) {
  workspace.writeAppointments({});
  // On the real clock: the preloaded fake clock opens files of its own before the program starts.
  auto terminal = launch(startedByShell("", GetParam().redirections, options(std::nullopt)));
  if (GetParam().keyboard) {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
    terminal->send("1");
  }
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
  if (!GetParam().keyboard) {
    EXPECT_TRUE(terminal->screenIsBlank()) << "nothing written on standard error\n"
                                           << terminal->screenDump();
  }
}

INSTANTIATE_TEST_SUITE_P(Closed, EndToEndClosedDescriptors,
                         ::testing::Values(ClosedDescriptors{"InputAndOutput", "0<&- 1>&-", false},
                                           ClosedDescriptors{"All", "0<&- 1>&- 2>&-", false},
                                           ClosedDescriptors{"Output", "1>&-", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support

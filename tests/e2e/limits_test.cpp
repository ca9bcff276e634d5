// Runs at the edge of what the system gives: descriptor limits around what the terminal and the
// sound take, too little address space for the sound's thread, no sound device at all, and
// standard descriptors closed. The program either draws its screen, or ends at once with a line
// that says what ran out; the terminal is put back, and the sound is the first to give up.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

class EndToEndLimits : public VemraTest {
 protected:
  // On the real clock, whose preloaded library would hold descriptors of its own.
  LaunchOptions withSound(const SoundSetup& setup) const {
    const auto home = workspace.root() / "home";
    std::filesystem::create_directories(home);
    std::string configuration = setup.asoundrc;
    const std::string placeholder = "@CAPTURE@";
    if (const auto at = configuration.find(placeholder); at != std::string::npos) {
      configuration.replace(at, placeholder.size(), capture().string());
    }
    std::ofstream(home / ".asoundrc") << configuration;
    auto launchOptions = options(std::nullopt);
    launchOptions.environment.emplace_back("HOME", home.string());
    return launchOptions;
  }

  // Where the captured sound goes.
  std::filesystem::path capture() const { return workspace.root() / "sound.wav"; }
  // The bytes of the tones captured, after the header; none when no device was opened.
  std::optional<std::uintmax_t> capturedSamples() const {
    constexpr std::uintmax_t kWavHeader = 44;
    if (!std::filesystem::exists(capture())) {
      return std::nullopt;
    }
    return std::filesystem::file_size(capture()) - kWavHeader;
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

INSTANTIATE_TEST_SUITE_P(Sound, EndToEndDescriptorLimit, ::testing::Values(kCaptured, kNoDevice),
                         [](const auto& info) { return std::string(info.param.name); });

// Below what the terminal takes, every limit from 4 on (at 3 the dynamic loader itself fails)
// either draws a screen, the menu or the missing-data screen for app.txt finding no descriptor, or
// ends at once with status 1 and one line that says the descriptors ran out.
TEST_F(EndToEndLimits, EveryLimitBelowTheNeedDrawsOrSaysWhatRanOut) {
  if (kRuntimeDescriptors > 0) {
    GTEST_SKIP() << "the sanitizer runtime needs free descriptors of its own and reports broken "
                    "objects without them; the build without sanitizers runs it";
  }
  workspace.writeAppointments({});
  const LaunchOptions launchOptions = withSound(kNoDevice);
  const int needed = descriptorsNeeded(launchOptions);
  const std::string ranOut = std::string(": ") + std::strerror(EMFILE);
  for (int limit = 4; limit <= needed; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    auto terminal = launch(limitedTo(limit, launchOptions));
    const auto menuShown = [&] {
      return terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText;
    };
    const auto missingDataShown = [&] {
      return terminal->textAt(11, 25, static_cast<int>(kNoAppointments.size())) == kNoAppointments;
    };
    ASSERT_TRUE(terminal->waitUntil([&] {
      return !terminal->running() || menuShown() || missingDataShown();
    })) << "nothing drawn and nothing said\n"
        << terminal->screenDump();
    if (terminal->running()) {
      terminal->send(menuShown() ? "1" : "\r");
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
    } else {
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1));
      // All that was written: the one line on standard error.
      const std::string& report = terminal->rawOutput();
      EXPECT_TRUE(report.starts_with("vemra: ") && report.ends_with(ranOut + "\r\n") &&
                  std::ranges::count(report, '\n') == 1)
          << report;
    }
    EXPECT_TRUE(terminalModesRestored(*terminal));
    EXPECT_FALSE(terminal->altScreen());
  }
}

// The terminal takes what it keeps before app.txt is opened: at the limit of what it keeps,
// app.txt is the first that finds no descriptor, and the screen shows that.
TEST_F(EndToEndLimits, NoDescriptorLeftForAppTxtShowsTheMissingDataScreen) {
  if (kRuntimeDescriptors > 0) {
    GTEST_SKIP() << "the sanitizer runtime needs free descriptors while app.txt is read, and this "
                    "run leaves none; the build without sanitizers runs it";
  }
  workspace.writeAppointments({});
  const LaunchOptions launchOptions = withSound(kNoDevice);
  const int needed = descriptorsNeeded(launchOptions);
  auto terminal = launch(limitedTo(needed, launchOptions));
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << "limit " << needed << "\n"
                                                   << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 11, 25, kNoAppointments, kGreen));
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

// At the least limit at which the menu shows without a sound device, a sound device that would
// take descriptors gives up and leaves app.txt its one: the menu shows, and nothing is played.
TEST_F(EndToEndLimits, TooFewDescriptorsForTheSoundRunSilentToTheMenu) {
  workspace.writeAppointments({});
  const int limit = descriptorsNeeded(withSound(kNoDevice)) + 1 + kRuntimeDescriptors;
  auto terminal = launch(limitedTo(limit, withSound(kCaptured)));
  ASSERT_TRUE(waitForMenu(*terminal)) << "limit " << limit << "\n" << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_FALSE(std::filesystem::exists(capture())) << "the sound device was opened";
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

// Thread stacks of 64 MiB under a 32 MiB address space: the sound device opens, its thread cannot
// start, and the program runs silent, as without a device.
TEST_F(EndToEndLimits, NoRoomForTheSoundThreadRunsSilentToTheMenu) {
  if (kRuntimeDescriptors > 0) {
    GTEST_SKIP() << "the sanitizer runtime reserves far more address space than the limit allows; "
                    "the build without sanitizers runs it";
  }
  workspace.writeAppointments({});
  auto terminal =
      launch(startedByShell("ulimit -s 65536 && ulimit -v 32768 && ", "", withSound(kCaptured)));
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
  EXPECT_EQ(capturedSamples(), 0U) << "the device was not opened, or samples were played";
}

TEST_F(EndToEndLimits, NoSoundDeviceAndNoAppTxtShowsTheMissingDataScreen) {
  auto terminal = launch(withSound(kNoDevice));  // no app.txt
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->rawOutput().find("ALSA"), std::string::npos) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

// A pass over an app.txt of 8 GiB, a hole that reads as NUL bytes and takes no room on the disk,
// outlasts a second of processor time: the second ends with SIGXCPU while the pass runs.
TEST_F(EndToEndLimits, TheProcessorTimeLimitDuringALongPassHandsTheTerminalBack) {
  workspace.writeAppointments({});
  std::filesystem::resize_file(workspace.drive() / "app.txt", std::uintmax_t{8} << 30U);
  auto terminal = launch(startedByShell("ulimit -c 0 && ulimit -S -t 1 && ", "", options()));
  EXPECT_EQ(terminal->waitForExit(20s), ProcessEnd::signalled(SIGXCPU)) << terminal->screenDump();
  EXPECT_TRUE(handedBack(*terminal));
}

// A stack limit below what the run needs: raised where the hard limit lets it, for the sound's
// thread too, and the run goes on; otherwise one line says what is needed, before the terminal is
// touched. From 24 KiB on: under 16 KiB the system's loader itself crashes now and then, before
// any program starts (/bin/true too).
TEST_F(EndToEndLimits, ASmallStackLimitIsRaisedOrSaidBeforeTheTerminalIsTaken) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  for (const int kibibytes : {24, 64, 120}) {
    SCOPED_TRACE("stack limit " + std::to_string(kibibytes) + " KiB");
    const std::string limit = std::to_string(kibibytes);
    std::filesystem::remove(capture());
    auto raised = launch(
        startedByShell("ulimit -c 0 && ulimit -S -s " + limit + " && ", "", withSound(kCaptured)));
    ASSERT_TRUE(waitForMenu(*raised)) << raised->screenDump();
    raised->pumpFor(400ms);
    raised->send("1");
    EXPECT_EQ(raised->waitForExit(), ProcessEnd::exited(0)) << raised->screenDump();
    EXPECT_TRUE(handedBack(*raised));
    EXPECT_GT(capturedSamples().value_or(0), 0U) << "no tones were played";

    auto refused =
        launch(startedByShell("ulimit -c 0 && ulimit -s " + limit + " && ", "", options()));
    EXPECT_EQ(refused->waitForExit(), ProcessEnd::exited(1)) << refused->screenDump();
    EXPECT_EQ(refused->rawOutput(), "vemra: stack limit too small: at most " + limit +
                                        " KiB, the run needs 1024 KiB; start it where "
                                        "'ulimit -s 1024' is allowed\r\n");
    EXPECT_TRUE(handedBack(*refused));
  }
}

// The program's standard descriptors as a shell sets them before it starts the program.
struct Redirections {
  const char* name;
  const char* redirections;  // as a shell writes them
  bool keyboard;             // whether standard input is still the terminal
};
void PrintTo(const Redirections& redirections, std::ostream* out) {
  *out << redirections.name;
}

class EndToEndAddressSpace : public EndToEndLimits,
                             public ::testing::WithParamInterface<Redirections> {};

// The same program under an address-space limit, with the addresses of its mappings the same
// from run to run: started by setarch -R, whose choice a shell inherits, that lowers the limit.
LaunchOptions limitedAddressSpace(int kibibytes, const std::string& redirections,
                                  LaunchOptions launchOptions) {
  launchOptions.arguments.insert(
      launchOptions.arguments.begin(),
      {"-R", "/bin/sh", "-c",
       "ulimit -v " + std::to_string(kibibytes) + " && exec \"$0\" \"$@\" " + redirections,
       launchOptions.program.string()});
  launchOptions.program = "/usr/bin/setarch";
  return launchOptions;
}

// From 4 MiB of address space to 40 MiB, every limit either runs (to the menu on the terminal,
// or to its end at once without one), or ends with status 1 and the one line "vemra: out of
// memory"; never by a signal. Below what the system's loader needs to map the libraries and their
// thread-local data, the loader fails before the program can act: it says so and ends with status
// 127, or crashes itself (in init_tls). Those limits are the ones at which `vemra --version`, the
// same binary and libraries at the same addresses, does not answer either.
TEST_P(EndToEndAddressSpace, EveryLimitRunsOrSaysItRanOutOfMemory) {
  if (kRuntimeDescriptors > 0) {
    GTEST_SKIP() << "the sanitizer runtime reserves far more address space than the limit allows; "
                    "the build without sanitizers runs it";
  }
  workspace.writeAppointments({"05-15-90,Dentist"});
  const LaunchOptions launchOptions = withSound(kNoDevice);
  LaunchOptions versionOptions = launchOptions;
  versionOptions.arguments = {"--version"};
  constexpr int kFirstKiB = 4096;
  constexpr int kLastKiB = 40960;
  // Just above the loader's needs little is left: the limits where a library's own allocations
  // fail first, taken in small steps; beyond, larger ones.
  constexpr int kFineStepKiB = 8;
  constexpr int kFineSpanKiB = 1536;
  constexpr int kCoarseStepKiB = 256;
  int loaded = 0;  // the least limit at which the loader did its part, or 0
  int ran = 0;
  int ranOut = 0;
  const auto nextLimit = [&](int limit) {
    const bool fine = loaded == 0 || limit < loaded + kFineSpanKiB;
    return limit + (fine ? kFineStepKiB : kCoarseStepKiB);
  };
  for (int limit = kFirstKiB; limit <= kLastKiB; limit = nextLimit(limit)) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    if (launch(limitedAddressSpace(limit, "", versionOptions))->waitForExit() !=
        ProcessEnd::exited(0)) {
      continue;
    }
    if (loaded == 0) {
      loaded = limit;
    }
    auto terminal = launch(limitedAddressSpace(limit, GetParam().redirections, launchOptions));
    const auto menuShown = [&] {
      return terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText;
    };
    ASSERT_TRUE(terminal->waitUntil([&] { return !terminal->running() || menuShown(); }))
        << terminal->screenDump();
    if (terminal->running()) {
      terminal->send("1");
    }
    const auto end = terminal->waitForExit();
    const std::string& output = terminal->rawOutput();
    if (end == ProcessEnd::exited(1)) {
      ++ranOut;
      EXPECT_TRUE(output.ends_with("vemra: out of memory\r\n") &&
                  std::ranges::count(output, '\n') == 1)
          << output;
    } else {
      ++ran;
      EXPECT_EQ(end, ProcessEnd::exited(0)) << output;
    }
    EXPECT_TRUE(terminalModesRestored(*terminal));
    EXPECT_FALSE(terminal->altScreen());
  }
  EXPECT_GT(ran, 0) << "no limit was enough to run";
  EXPECT_GT(ranOut, 0) << "no limit ran out of memory";
}

INSTANTIATE_TEST_SUITE_P(Runs, EndToEndAddressSpace,
                         ::testing::Values(Redirections{"OnTheTerminal", "", true},
                                           Redirections{"WithoutATerminal", "</dev/null >/dev/null",
                                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

class EndToEndClosedDescriptors : public EndToEndLimits,
                                  public ::testing::WithParamInterface<Redirections> {};

// A standard descriptor the program is started without is no place for the files and pipes it
// opens: the run goes on as with that descriptor on /dev/null, with input at its end at once when
// standard input is closed. The screen's text has nowhere to go without standard output: standard
// error says so, where it is there, and the status is 1.
TEST_P(EndToEndClosedDescriptors, TheRunGoesOnAsWithoutATerminalThere) {
  workspace.writeAppointments({});
  // On the real clock: the preloaded fake clock opens files of its own before the program starts.
  auto terminal = launch(startedByShell("", GetParam().redirections, options(std::nullopt)));
  if (GetParam().keyboard) {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
    terminal->send("1");
  }
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
  const std::string line =
      "vemra: cannot write the screen as text to standard output: Bad file descriptor (it was "
      "closed; send it to a file, or to /dev/null to have none)";
  if (std::string_view(GetParam().redirections).find("2>&-") != std::string_view::npos) {
    EXPECT_TRUE(terminal->screenIsBlank()) << "nothing written on standard error\n"
                                           << terminal->screenDump();
  } else {
    EXPECT_EQ(terminal->textAt(1, 1, 80) + terminal->textAt(2, 1, 80),
              line + std::string(160 - line.size(), ' '))
        << terminal->screenDump();
  }
}

INSTANTIATE_TEST_SUITE_P(Closed, EndToEndClosedDescriptors,
                         ::testing::Values(Redirections{"InputAndOutput", "0<&- 1>&-", false},
                                           Redirections{"All", "0<&- 1>&- 2>&-", false},
                                           Redirections{"Output", "1>&-", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support

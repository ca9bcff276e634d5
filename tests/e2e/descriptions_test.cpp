// The terminal's description and TERM: the first screen on terminals whose descriptions lack a
// capability (the wrap at the last column, colours, blink, the line-drawing set), in UTF-8 and in
// a locale without it, on each emulator; a TERM without a description drawn as an xterm and said
// so, a known one quiet; descriptions without a size drawn at the terminal's real size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/vemra_session.h"
#include "tests/support/terminal_description.h"
#include "tests/support/vterm_screen.h"

namespace vemra::test_support {
namespace {

// What the description lacks.
enum class Lack { Nothing, Xenl, Colours, Blink, Acsc };

std::string nameOf(Lack lack) {
  static constexpr const char* kNames[] = {"Xterm", "NoXenl", "NoColours", "NoBlink", "NoAcsc"};
  return kNames[static_cast<int>(lack)];
}

std::vector<std::string> capabilitiesLeftOut(Lack lack) {
  switch (lack) {
    case Lack::Nothing:
      return {};
    case Lack::Xenl:
      return {"xenl"};  // `am` stays: writing the last cell wraps at once
    case Lack::Colours:
      return {"colors", "pairs", "setaf", "setab", "op"};
    case Lack::Blink:
      return {"blink"};
    case Lack::Acsc:
      return {"acsc", "smacs", "rmacs"};  // tic would fill acsc in again from smacs
  }
  return {};
}

// ISO-8859-1 is read on libvterm only: neither emulator shows another character set than UTF-8,
// so its bytes are turned into UTF-8 and shown on a screen of their own.
enum class Locale { Utf8, C, Latin1 };

using DescriptionCase = std::tuple<Lack, Locale, Emulator>;

class EndToEndDescriptions : public VemraTest,
                             public ::testing::WithParamInterface<DescriptionCase> {
 protected:
  Lack lack() const { return std::get<0>(GetParam()); }
  Locale locale() const { return std::get<1>(GetParam()); }
  bool utf8() const { return locale() == Locale::Utf8; }
  bool colours() const { return lack() != Lack::Colours; }
  bool terminalBlinks() const { return lack() != Lack::Blink; }
  bool lineDrawing() const { return utf8() || lack() != Lack::Acsc; }

  std::unique_ptr<ProgramOnTerminal> launchOnDescription() {
    workspace.writeAppointments(
        {"05-15-90,Dentist", "05-16-90,Call the bank", "05-20-90,\xc4\xc4 \xdb \x82t\x82"});
    LaunchOptions launchOptions = options();
    const BuiltDescription built =
        xtermWithout(workspace.root(), "vemra-" + nameOf(lack()), capabilitiesLeftOut(lack()));
    for (const auto& setting : built.environment()) {
      launchOptions.environment.push_back(setting);
    }
    if (locale() == Locale::Latin1) {
      for (const auto& setting : latin1Locale(workspace)) {
        launchOptions.environment.push_back(setting);
      }
    } else {
      const std::string name = utf8() ? "C.UTF-8" : "C";
      launchOptions.environment.push_back({"LANG", name});
      launchOptions.environment.push_back({"LC_ALL", name});
    }
    return startOn(std::get<2>(GetParam()), launchOptions);
  }

  // The glyphs of the title and of the third note, in the character set the terminal has.
  void expectGlyphs(const ProgramOnTerminal& terminal) const {
    if (locale() == Locale::Latin1) {
      const ProgramOnPty* pty = onLibvterm(terminal);
      ASSERT_NE(pty, nullptr);
      VtermScreen shown(terminal.rows(), terminal.columns());
      shown.show(latin1ToUtf8(pty->rawOutput()));
      expectGlyphsOn(shown);
    } else {
      expectGlyphsOn(terminal.screen());
    }
  }
  void expectGlyphsOn(const ScreenReadout& screen) const {
    const bool latin1 = locale() == Locale::Latin1;
    EXPECT_EQ(screen.textAt(2, 22, 18), utf8() ? "Morrowlet 2.6    √" : "Morrowlet 2.6    v")
        << screen.screenDump();
    const std::string letters = utf8() || latin1 ? "été" : "ete";
    const std::string lineAndBlock = utf8() ? "── █ " : lineDrawing() ? "── # " : "-- # ";
    EXPECT_EQ(screen.textAt(11, 29, 8), lineAndBlock + letters) << screen.screenDump();
  }

  // Every row where the program put it: nothing scrolled, the terminal's last row and its last
  // cell blank.
  void expectScreenInPlace(const ProgramOnTerminal& terminal) const {
    EXPECT_EQ(terminal.rowText(1), "") << terminal.screenDump();
    EXPECT_EQ(terminal.textAt(4, 9, 11), "  Today is ") << terminal.screenDump();
    EXPECT_EQ(terminal.textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
        << terminal.screenDump();
    EXPECT_EQ(terminal.rowText(terminal.rows()), "") << terminal.screenDump();
    const ScreenCell last = terminal.cell(terminal.rows(), 80);
    EXPECT_EQ(last.text, U" ");
    EXPECT_EQ(last.background, 0);
  }
};

TEST_P(EndToEndDescriptions, TheFirstScreenIsDrawnInWhatTheTerminalHas) {
  auto terminal = launchOnDescription();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  expectGlyphs(*terminal);
  expectScreenInPlace(*terminal);

  if (colours()) {
    EXPECT_TRUE(showsInColour(*terminal, 9, 12, "*", kBrightWhite));
    EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));
    EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-16-90", kYellow));
    EXPECT_TRUE(showsInColour(*terminal, 11, 15, "05-20-90", kGreen));
    EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  } else {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const ScreenCell cell = terminal->cell(row, column);
        ASSERT_TRUE(cell.defaultForeground && cell.defaultBackground)
            << row << "," << column << "\n"
            << terminal->screenDump();
      }
    }
    EXPECT_TRUE(terminal->cell(9, 12).bold) << "bright white is bold";
    EXPECT_TRUE(terminal->cell(10, 15).bold) << "yellow is bold";
    EXPECT_FALSE(terminal->cell(11, 15).bold) << "green is not";
  }

  if (terminalBlinks()) {
    EXPECT_TRUE(terminal->cell(9, 15).blink);
    EXPECT_FALSE(terminal->cell(9, 29).blink);
  } else {
    EXPECT_TRUE(terminal->waitUntil([&] { return terminal->textAt(9, 15, 8) == "        "; }, 2s))
        << "the date never went out\n"
        << terminal->screenDump();
    EXPECT_TRUE(terminal->waitUntil([&] { return terminal->textAt(9, 15, 8) == "05-15-90"; }, 2s))
        << "the date never came back\n"
        << terminal->screenDump();
    EXPECT_FALSE(terminal->cell(9, 15).blink) << "the terminal is not asked to blink";
  }

  if (const ProgramOnPty* pty = onLibvterm(*terminal); pty != nullptr && !utf8()) {
    // Nothing above 127 in C; in ISO-8859-1, no byte that an 8-bit terminal takes as a C1 control.
    const unsigned char highest = locale() == Locale::C ? 0xFF : 0x9F;
    const std::string& bytes = pty->rawOutput();
    EXPECT_TRUE(std::ranges::none_of(bytes, [&](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0x80 && byte <= highest;
    })) << "a byte the terminal cannot show";
  }
}

// A terminal that wraps when its last cell is written (am without xenl) would scroll the whole
// screen up a row; each full drawing, the first and the ones after a resize, must leave it still,
// on 24 rows as on 25.
TEST_P(EndToEndDescriptions, TheLastCellNeverScrollsTheScreen) {
  auto terminal = launchOnDescription();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(1200ms);  // the clock's turns and the blinking, if the program blinks
  expectScreenInPlace(*terminal);

  const ProgramOnPty* pty = onLibvterm(*terminal);
  const std::size_t before24Rows = pty != nullptr ? pty->rawOutput().size() : 0;
  terminal->resize(24, 80);
  terminal->pumpFor(300ms);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(600ms);
  expectScreenInPlace(*terminal);
  if (pty != nullptr && lack() == Lack::Xenl) {
    const std::string bytes = pty->rawOutput().substr(before24Rows);
    EXPECT_EQ(printsIntoLastCell(bytes, 24, 80), std::nullopt) << "on 24 rows";
  }

  terminal->resize(23, 80);
  ASSERT_TRUE(waitForText(*terminal, 1, 1, "vemra needs 80x24")) << terminal->screenDump();
  terminal->resize(25, 80);
  ASSERT_TRUE(terminal->waitUntil([&] { return terminal->rowText(1).empty(); }))
      << terminal->screenDump();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(600ms);
  expectGlyphs(*terminal);
  expectScreenInPlace(*terminal);

  // Both emulators wrap late, as xterm does; only the bytes show what such a terminal would do.
  if (pty != nullptr && lack() == Lack::Xenl) {
    const std::string& bytes = pty->rawOutput();
    const std::optional<std::size_t> at = printsIntoLastCell(bytes, 25, 80);
    EXPECT_EQ(at, std::nullopt) << "printed into the last cell: "
                                << ::testing::PrintToString(
                                       bytes.substr(*at - std::min<std::size_t>(*at, 40), 60));
  }
}

std::string caseName(const ::testing::TestParamInfo<DescriptionCase>& info) {
  const auto [lack, locale, emulator] = info.param;
  static constexpr const char* kLocales[] = {"Utf8", "C", "Latin1"};
  return nameOf(lack) + kLocales[static_cast<int>(locale)] + emulatorName(emulator);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndDescriptions,
                         ::testing::Combine(::testing::Values(Lack::Nothing, Lack::Xenl,
                                                              Lack::Colours, Lack::Blink,
                                                              Lack::Acsc),
                                            ::testing::Values(Locale::Utf8, Locale::C),
                                            kEveryEmulator),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Latin1, EndToEndDescriptions,
                         ::testing::Combine(::testing::Values(Lack::Nothing, Lack::Xenl,
                                                              Lack::Colours, Lack::Blink,
                                                              Lack::Acsc),
                                            ::testing::Values(Locale::Latin1),
                                            ::testing::Values(Emulator::Libvterm)),
                         caseName);

// --- TERM: a type without a description, a known one, and types without a size ---

using EndToEndTerminalType = VemraTest;

TEST_F(EndToEndTerminalType, ATerminalTypeWithoutADescriptionIsDrivenAsAnXterm) {
  workspace.writeAppointments({});
  // On the real clock: a leak report of the sanitizer build is then readable on the screen.
  auto launchOptions = options(std::nullopt);
  // A TERM that is outside text too: its escape sequence is shown, not obeyed.
  launchOptions.environment.emplace_back("TERM", "no-such-\x1b[31mterminal");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(2, 22, 18), kBanner) << terminal->screenDump();
  terminal->send("1");
  // Also the sanitizer build's status: nothing the terminal library took may be lost.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  // Only the line on standard error that says how the terminal was driven.
  EXPECT_EQ(terminal->rowText(1),
            R"(vemra: TERM=no-such-\e[31mterminal is not described; drawn as an xterm)")
      << terminal->screenDump();
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << terminal->screenDump();
  }
}

TEST_F(EndToEndTerminalType, AnUnknownTerminalIsDrawnAsAnXtermAndSaysSo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", "no-such-terminal"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_FALSE(terminal->cell(2, 22).defaultForeground) << "drawn in colour";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  EXPECT_NE(errors.find("TERM=no-such-terminal"), std::string::npos) << errors;
  EXPECT_NE(errors.find("xterm"), std::string::npos) << errors;
  EXPECT_TRUE(terminal->screenIsBlank()) << "the line goes to standard error only\n"
                                         << terminal->screenDump();
}

TEST_F(EndToEndTerminalType, AKnownTerminalWritesNothingOnStandardError) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), "");
}

// Descriptions without lines and columns: the size comes from the terminal.
struct InstalledDescription {
  const char* name;
  const char* package;
};

void PrintTo(const InstalledDescription& description, std::ostream* out) {
  *out << description.name;
}

// Whether the system's terminfo folders hold the entry: Debian 12 keeps some of ncurses-base's in
// /lib/terminfo, Debian 13 all of them in /usr/share/terminfo.
bool entryInstalled(const std::string& name) {
  return std::ranges::any_of(
      std::array{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}, [&](const char* folder) {
        return std::filesystem::exists(std::string(folder) + "/" + name.front() + "/" + name);
      });
}

class EndToEndUnsizedDescription : public VemraTest,
                                   public ::testing::WithParamInterface<InstalledDescription> {};

TEST_P(EndToEndUnsizedDescription, DrawsAtTheTerminalsRealSize) {
  const InstalledDescription& description = GetParam();
  ASSERT_TRUE(entryInstalled(description.name))
      << "/usr/share/terminfo/" << description.name[0] << "/" << description.name
      << " is missing: it comes from the package " << description.package
      << " (scripts/install-deps installs it)";
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", description.name});
  launchOptions.rows = 30;
  launchOptions.columns = 100;
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // Eight colours: light cyan is bold cyan.
  EXPECT_EQ(terminal->textAt(9, 29, 7), "Dentist") << terminal->screenDump();
  EXPECT_EQ(terminal->cell(9, 29).foreground, 3);
  EXPECT_TRUE(terminal->cell(9, 29).bold);
  // Beyond the screen, the border's black is painted to the terminal's edges.
  for (const auto& [row, column] : {std::pair{1, 100}, {30, 1}, {30, 99}}) {
    EXPECT_FALSE(terminal->cell(row, column).defaultBackground) << row << "," << column;
  }
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->cursor(), (CursorPosition{1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndUnsizedDescription,
                         ::testing::Values(InstalledDescription{"linux", "ncurses-base"},
                                           InstalledDescription{"putty", "ncurses-term"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support

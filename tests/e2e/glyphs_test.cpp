// Code page 437 glyphs as the terminal shows them: the title screen's in PC colours, a note's
// control bytes shown as glyphs and never obeyed, and each locale's character set (C, ISO-8859-1,
// UTF-8) with stand-ins for what it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndGlyphs = VemraTest;
using EndToEndGlyphsOnEachEmulator = VemraScreenTest;

TEST_P(EndToEndGlyphsOnEachEmulator, TitleScreenShowsCodePage437GlyphsInPcColours) {
  workspace.writeAppointments({});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_EQ(terminal->cell(2, 39).text, U"\u221A");  // character 251, the check mark
  EXPECT_TRUE(showsInColour(*terminal, 2, 46, "by T. Orwynd", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-15-1990", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 5, 7, kRule, kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 6, 13, "(+)Bold yellow = Tomorrow...", kYellow));
  EXPECT_TRUE(showsInColour(*terminal, 6, 41, "(*)Flashing cyan = Today", kLightCyan));
  EXPECT_EQ(terminal->rowText(1), "");
  EXPECT_EQ(terminal->rowText(3), "");
  EXPECT_EQ(terminal->rowText(7), "");

  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(pty->altScreen());
  }
  EXPECT_FALSE(terminal->cursorVisible());
}

TEST_F(EndToEndGlyphs, ControlBytesInANoteShowAsGlyphsAndLeaveTheTerminalAlone) {
  // Escape sequences that would clear the screen, switch to the alternate screen, turn text red,
  // show the cursor and reset the terminal if they reached it as bytes; then the other bytes
  // below 32 that show as glyphs, and some above 126.
  const std::string note =
      "\x1b[2J\x1b[?1049h\x1b[31mRED\x1b[?25h\x1b"
      "c"
      "\x01\x02\x03\x04\x05\x06\x08\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
      "\x7f\xb0\xdb\xe1";
  workspace.writeAppointments({"05-20-90," + note, "05-21-90,After"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-20-90", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "←[2J←[?1049h←[31mRED←[?25h←c☺☻♥♦♣♠◘♫☼►◄↕‼¶§▬↨↑↓⌂░█ß",
                            kGreen));
  EXPECT_EQ(terminal->cell(9, 80).text, U" ") << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-21-90", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 10, 29, "After", kGreen));

  // Everything else as it was, and no terminal mode switched.
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 6, 13, "(+)Bold yellow = Tomorrow...", kYellow));
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  2", kGreen));
  for (int row = 11; row <= 20; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(pty->altScreen());
  }
  EXPECT_FALSE(terminal->cursorVisible());
  // Not one of the note's sequences reached the terminal as bytes.
  for (const std::string_view sequence : {"\x1b[?1049h", "\x1b[31mRED", "\x1b[?25h\x1b",
                                          "\x1b"
                                          "c"}) {
    EXPECT_EQ(terminal->rawOutput().find(sequence), std::string::npos)
        << ::testing::PrintToString(std::string(sequence));
  }
}

TEST_F(EndToEndGlyphs, InTheCLocaleNoByteAbove127IsSentAndGlyphsHaveStandIns) {
  // A horizontal line (the terminal's line-drawing set has it), a full block and an accented
  // letter (it has neither), and a byte that in UTF-8 would become a C1 control code (0x9B, CSI).
  workspace.writeAppointments({"05-20-90,\xc4\xc4 \xdb \x82t\x82 \x9b\x9b"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"LANG", "C"});
  launchOptions.environment.push_back({"LC_ALL", "C"});
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  const std::string& bytes = terminal->rawOutput();
  const auto high = std::ranges::find_if(bytes, [](char c) { return (c & 0x80) != 0; });
  EXPECT_EQ(high, bytes.end()) << "byte " << std::hex
                               << (high != bytes.end() ? static_cast<unsigned char>(*high) : 0)
                               << " at " << std::dec << (high - bytes.begin());
  EXPECT_EQ(terminal->textAt(9, 29, 11), "── # ete cc") << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "──", kGreen));
  EXPECT_EQ(terminal->textAt(2, 22, 18), "Morrowlet 2.6    v") << "the check mark's stand-in";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

TEST_F(EndToEndGlyphs, AnotherLocaleGetsTheCharactersOfItsOwnSetAndNoC1Byte) {
  // é, ½ and £ are in the set; a horizontal line is in the terminal's line-drawing set; a block
  // is in neither.
  workspace.writeAppointments({"05-20-90,\x82t\x82 \xab \x9c \xc4 \xdb"});
  LaunchOptions launchOptions = options();
  for (const auto& setting : latin1Locale(workspace)) {
    launchOptions.environment.push_back(setting);
  }
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(terminal->waitUntil(
      [&] { return terminal->rawOutput().find("Call Morrowlet") != std::string::npos; }));
  terminal->pumpFor(200ms);

  const std::string& bytes = terminal->rawOutput();
  EXPECT_NE(bytes.find("\xe9t\xe9 \xbd \xa3 "), std::string::npos) << "in ISO-8859-1";
  EXPECT_NE(bytes.find("Morrowlet 2.6    v"), std::string::npos) << "√ is not in the set";
  const auto c1 = std::ranges::find_if(bytes, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0x9F;
  });
  EXPECT_EQ(c1, bytes.end()) << "a C1 byte at " << (c1 - bytes.begin());
  EXPECT_EQ(bytes.find("\xc3"), std::string::npos) << "nothing in UTF-8";
}

TEST_F(EndToEndGlyphs, AUtf8LocaleGetsEveryGlyph) {
  workspace.writeAppointments({"05-20-90,\xc4\xdb\x82\x9b"});
  auto terminal = launch();  // C.UTF-8
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(9, 29, 4), "─█é¢");
  EXPECT_EQ(terminal->cell(2, 39).text, U"\u221A");
}

INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndGlyphsOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

}  // namespace
}  // namespace vemra::test_support

// The sample screen at the top of README.md is the program's own: on 15 May 1990 at 09:41:09,
// with the six appointments the README's picture is made from (scripts/screenshot), vemra shows
// the README's rows, row by row.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// The rows of the README's first code block, which is the sample screen.
std::vector<std::string> readmeScreen() {
  std::ifstream readme(VEMRA_README);
  std::vector<std::string> rows;
  std::string line;
  bool inBlock = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("```")) {
      if (inBlock) {
        return rows;
      }
      inBlock = true;
    } else if (inBlock) {
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
  }
  return {};
}

class EndToEndReadme : public VemraTest {};

TEST_F(EndToEndReadme, TheSampleScreenIsTheProgramsAtThatDateAndTime) {
  const std::vector<std::string> expected = readmeScreen();
  ASSERT_FALSE(expected.empty()) << "no code block in " << VEMRA_README;
  ASSERT_LE(expected.size(), 25U) << "the README's screen is longer than 25 rows";
  workspace.writeAppointments({"05-15-90,Dentist at 10:30", "05-16-90,Call the bank",
                               "05-20-90,Team meeting", "06-01-90,\"Holiday, at last\"",
                               "04-30-90,Tax return", "03-01-91,Renew the passport"});
  LaunchOptions launchOptions = options();
  // The clock stands still at that second, as for the README's picture.
  launchOptions.environment.emplace_back("FAKETIME", "1990-05-15 09:41:09");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  std::ostringstream differences;
  for (int row = 1; row <= terminal->rows(); ++row) {
    const std::size_t index = static_cast<std::size_t>(row - 1);
    const std::string readme = index < expected.size() ? expected[index] : "";
    if (terminal->rowText(row) != readme) {
      differences << "row " << row << ": README \"" << readme << "\"\n"
                  << "       vemra  \"" << terminal->rowText(row) << "\"\n";
    }
  }
  EXPECT_TRUE(differences.str().empty()) << "the README's sample screen differs from vemra's:\n"
                                         << differences.str() << terminal->screenDump();
}

}  // namespace
}  // namespace vemra::test_support

// The program changes nothing on disk: traced from start to exit with strace, it never opens a
// file for writing, creates, renames, removes or truncates one, outside /dev (where the terminal
// and the sound devices live).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// Every system call that can change a file's contents or a directory, by path.
constexpr std::string_view kTracedCalls =
    "trace=open,openat,openat2,creat,truncate,rename,renameat,renameat2,unlink,unlinkat,rmdir,"
    "mkdir,mkdirat,mknod,mknodat,link,linkat,symlink,symlinkat";
constexpr std::string_view kWritingOpenFlags[] = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"};

// The name of the call a trace line records ("1234  openat(...) = 3"), or nothing for the end of
// an interrupted call and for strace's own notes.
std::string_view callName(std::string_view line) {
  const std::size_t start = line.find_first_not_of("0123456789 ");
  const std::size_t paren = line.find('(');
  if (start == std::string_view::npos || paren == std::string_view::npos || paren < start ||
      line[start] == '<' || line[start] == '+' || line[start] == '-') {
    return {};
  }
  return line.substr(start, paren - start);
}

std::vector<std::string> quotedTexts(std::string_view line) {
  std::vector<std::string> texts;
  for (std::size_t open = line.find('"'); open != std::string_view::npos;) {
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
      break;
    }
    texts.emplace_back(line.substr(open + 1, close - open - 1));
    open = line.find('"', close + 1);
  }
  return texts;
}

bool changesAFile(std::string_view call, std::string_view line) {
  if (call != "open" && call != "openat" && call != "openat2") {
    return true;  // every other traced call creates, renames, removes or truncates
  }
  for (const std::string_view flag : kWritingOpenFlags) {
    if (line.find(flag) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The trace lines of calls that change, or try to change, a file outside /dev. A relative path
// counts as outside.
std::vector<std::string> changesOutsideDev(const std::string& trace) {
  std::vector<std::string> found;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string_view call = callName(line);
    if (call.empty() || !changesAFile(call, line)) {
      continue;
    }
    for (const std::string& path : quotedTexts(line)) {
      if (!path.starts_with("/dev/")) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

class EndToEndReadOnly : public VemraTest {
 protected:
  // `program` under strace, following every process it starts, on the real clock (the fake one
  // is a preloaded library with files of its own). The sanitizer build's leak check cannot run
  // under a tracer, so it is left off here; the other runs check for leaks.
  LaunchOptions traced(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments = {}) const {
    LaunchOptions launchOptions = options(std::nullopt);
    launchOptions.program = VEMRA_STRACE;
    launchOptions.arguments = {"-f",   "-qq",          "-s",
                               "4096", "-e",           std::string(kTracedCalls),
                               "-o",   trace.string(), program.string()};
    launchOptions.arguments.insert(launchOptions.arguments.end(), arguments.begin(),
                                   arguments.end());
    // No sound configuration of the user's: the sound library looks for its default device.
    launchOptions.environment.emplace_back("HOME", workspace.root().string());
    launchOptions.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    return launchOptions;
  }

  std::string traceText() const { return workspace.read(trace); }

  const std::filesystem::path trace = workspace.root() / "trace.txt";
};

// Every trace holds the loader's opening of the C library: an empty one means nothing was traced.
::testing::AssertionResult changesNothing(const std::string& trace) {
  if (trace.find("libc.so") == std::string::npos) {
    return ::testing::AssertionFailure() << "nothing was traced:\n" << trace;
  }
  const std::vector<std::string> changes = changesOutsideDev(trace);
  if (changes.empty()) {
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure() << "files changed outside /dev:";
  for (const std::string& line : changes) {
    failure << "\n  " << line;
  }
  return failure;
}

struct ChangeCase {
  const char* name;
  const char* command;  // run by the shell in a directory holding old.txt and the folder old
  bool changes;
};
void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndReadOnlyCheck : public EndToEndReadOnly,
                              public ::testing::WithParamInterface<ChangeCase> {};

// The check itself, on shell commands that change a file in each way the program must not.
TEST_P(EndToEndReadOnlyCheck, FindsEveryKindOfChange) {
  const ChangeCase& c = GetParam();
  std::ofstream(workspace.currentDirectory() / "old.txt") << "old";
  std::filesystem::create_directory(workspace.currentDirectory() / "old");
  auto terminal = launch(traced("/bin/sh", {"-c", c.command}));
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  const std::string trace = traceText();
  ASSERT_NE(trace.find("libc.so"), std::string::npos) << "nothing was traced:\n" << trace;
  EXPECT_EQ(changesOutsideDev(trace).empty(), !c.changes) << c.command << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EndToEndReadOnlyCheck,
    ::testing::Values(ChangeCase{"Create", "echo a > new.txt", true},
                      ChangeCase{"Append", "echo a >> old.txt", true},
                      ChangeCase{"Rename", "mv old.txt new.txt", true},
                      ChangeCase{"Truncate", "perl -e 'truncate q(old.txt), 0 or die'", true},
                      ChangeCase{"HardLink", "ln old.txt new.txt", true},
                      ChangeCase{"SymbolicLink", "ln -s old.txt new.txt", true},
                      ChangeCase{"Remove", "rm old.txt", true},
                      ChangeCase{"MakeFolder", "mkdir new", true},
                      ChangeCase{"RemoveFolder", "rmdir old", true},
                      ChangeCase{"MakeFifo", "mkfifo new", true},
                      ChangeCase{"ReadOnly", "cat old.txt", false},
                      ChangeCase{"WriteToADevice", "echo a > /dev/null", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndReadOnly, ThroughTheMenuAndKeyOne) {
  workspace.writeAppointments({"05-15-90,Dentist", "12-31-99,Later"});
  auto terminal = launch(traced(VEMRA_BINARY));
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(changesNothing(traceText()));
}

TEST_F(EndToEndReadOnly, ThroughTheMissingDataScreen) {
  auto terminal = launch(traced(VEMRA_BINARY));  // no app.txt
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(changesNothing(traceText()));
}

}  // namespace
}  // namespace vemra::test_support

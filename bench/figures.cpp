/*
 * Starts vemra, or a yardstick program such as vemra-floor or cat, on a pseudo-terminal and turns
 * moments, counters and screen text into figures. writeDrives() has to come first: the vemra runs
 * pick their app.txt by the name of a drive directory under the workspace. A typical run builds
 * RunOptions, waits with waitFor() until a screen test such as menuShown() holds, sends a key, and
 * takes the difference of two time points. require() throws when a screen does not show in time or
 * a program does not end with 0, so a failed run yields no figures.
 */
#include "bench/figures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "bench/pty_run.h"
#include "bench/text.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The wall clock that the appointments in later months are read against.
constexpr std::chrono::sys_seconds kFakeStart{std::chrono::sys_days{std::chrono::May / 15 / 1990} +
                                              std::chrono::hours{12}};
// Must agree with vemra's own page length: the page tags of todayRecords() and the size of the
// "pages" drive are worked out from it.
constexpr int kRecordsOnPage = 10;
constexpr Clock::duration kPaintTimeout = 10s;

const std::string kMenuText = "1) Exit to system or  ==  2) Call Morrowlet";
const std::string kPromptText = "Press any key for more";

fs::path drive(const Setup& setup, const std::string& name) {
  return setup.workspace / name;
}

void writeFile(const fs::path& directory, const std::string& text) {
  fs::create_directories(directory);
  std::ofstream(directory / "app.txt", std::ios::binary) << text;
}

// Today's date as an appointment's date field, MM-DD-YY.
std::string todayField() {
  // The local date is fixed when the file is written, so these records count as today's only for
  // runs on the same day.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_mon starts at 0 and tm_year at 1900: a tm_year of 125 gives the year field 25.
  return printed("%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
}

// `count` records of today, noted "P<page> R<record on page>".
std::string todayRecords(int count) {
  const std::string date = todayField();
  std::string text;
  for (int index = 0; index < count; ++index) {
    // With ten records to a page, index 23 becomes "P0002 R03"; measurePromptKeys() looks for the
    // R00 tag of each page.
    text +=
        printed("%s,P%04d R%02d\n", date.c_str(), index / kRecordsOnPage, index % kRecordsOnPage);
  }
  return text;
}

// `count` records of 34 bytes, one a line, all in the months after the fake date's May.
std::string laterRecords(int count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 34);
  for (int index = 0; index < count; ++index) {
    // The months run from 06 to 12 and the days from 01 to 20, so each date is valid; index 8
    // gives 07-09-90.
    text += printed("%02d-%02d-90,Appointment %07d room\n", 6 + index % 7, 1 + index % 20, index);
  }
  return text;
}

// `count` records of 34 bytes that the real clock lists as plain lines: days 2 to 28 of the later
// months of this year, or in December the days of this month other than today and tomorrow.
// Nothing on 31 December, when no day would do.
std::optional<std::string> plainRecordsForToday(int count) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const int month = local.tm_mon + 1;
  const int year = local.tm_year % 100;
  std::vector<std::pair<int, int>> days;  // month, day
  // In May this gives 7 months of 27 days, 189 dates; in December the loop has no turn and the
  // block below fills the list.
  for (int later = month + 1; later <= 12; ++later) {
    for (int day = 2; day <= 28; ++day) {
      days.emplace_back(later, day);
    }
  }
  if (month == 12 && local.tm_mday < 31) {
    for (int day = 1; day <= 28; ++day) {
      // On 10 December the 10th and 11th are left out, since vemra would mark them as today and
      // tomorrow instead of listing them plainly.
      if (day != local.tm_mday && day != local.tm_mday + 1) {
        days.emplace_back(month, day);
      }
    }
  }
  // An empty list has to leave here, because the index below is taken modulo its size.
  if (days.empty()) {
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 34);
  for (int index = 0; index < count; ++index) {
    const auto [recordMonth, day] = days[static_cast<std::size_t>(index) % days.size()];
    text += printed("%02d-%02d-%02d,Appointment %07d room\n", recordMonth, day, year, index);
  }
  return text;
}

// One record with a note of 32,000 letters. They run from a to z over and over, so no comma or
// line end cuts the field short.
std::string longFieldRecord() {
  std::string note(32000, ' ');
  for (std::size_t index = 0; index < note.size(); ++index) {
    note[index] = static_cast<char>('a' + index % 26);
  }
  return "06-01-90," + note + "\n";
}

bool menuShown(const PtyRun& run) {
  return run.row(22).find(kMenuText) != std::string::npos;
}

bool promptShown(const PtyRun& run) {
  return run.row(24).find(kPromptText) != std::string::npos;
}

// Output arrives in pieces, so the parts of the title are checked at their exact offsets, counted
// from 0; a half-painted screen does not pass.
bool titleComplete(const PtyRun& run) {
  const std::string row2 = run.row(2);
  const std::string row4 = run.row(4);
  const std::string row6 = run.row(6);
  return row2.substr(21, 13) == "Morrowlet 2.6" && row2.substr(45, 12) == "by T. Orwynd" &&
         row4.substr(10, 9) == "Today is " && row4.substr(31, 12) == "APPOINTMENTS" &&
         run.row(5).substr(6, 64) == std::string(64, '-') &&
         row6.substr(12, 28) == "(+)Bold yellow = Tomorrow..." &&
         row6.substr(40, 24) == "(*)Flashing cyan = Today";
}

bool blankRow(const PtyRun& run, int row) {
  return run.row(row).find_first_not_of(' ') == std::string::npos;
}

// The text of `what` is built by the caller even when the condition holds.
void require(bool condition, const std::string& what) {
  if (!condition) {
    throw std::runtime_error(what);
  }
}

// ALSA's null device as the default: the sound device opens and its thread runs, so that the
// thread is counted with the others.
fs::path nullSoundHome(const Setup& setup) {
  return setup.workspace / "null-sound-home";
}

RunOptions vemraOptions(const Setup& setup, const std::string& driveName) {
  RunOptions options;
  options.program = setup.vemra;
  options.directory = drive(setup, driveName);
  // The .asoundrc that writeDrives() puts into this folder is what selects the null sound device.
  options.home = nullSoundHome(setup);
  return options;
}

RunOptions fakeDateOptions(const Setup& setup, const std::string& driveName) {
  RunOptions options = vemraOptions(setup, driveName);
  options.fakeTimeLibrary = setup.fakeTimeLibrary;
  // Noon UTC in the middle of May is still May in every time zone, so the records dated 06 to 12
  // of 1990 stay in later months.
  options.fakeStart = kFakeStart;
  return options;
}

// Ends a run that stands in the closing menu by key 1.
void exitFromMenu(PtyRun& run) {
  run.sendKeys("1");
  run.endKeys();
  const ProcessEnd end = run.waitEnd(10s);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested before it; an end
  // by a signal also throws.
  require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, "vemra did not end with 0");
}

// The longest gap between two key polls of `pid` over `length`, traced by strace; the run's
// output is read meanwhile. Nothing when strace is not at hand.
std::optional<Milliseconds> longestPollGap(PtyRun& run, Clock::duration length) {
  const fs::path strace = "/usr/bin/strace";
  if (!fs::exists(strace)) {
    // The run is still read for the same length, so its output is taken and the caller goes on as
    // it would with a trace.
    run.readFor(length);
    return std::nullopt;
  }
  const fs::path trace =
      fs::temp_directory_path() / printed("vemra-bench-%d.strace", static_cast<int>(run.pid()));
  const std::string pid = std::to_string(run.pid());
  // The child becomes strace. If that fails it leaves by _exit, which does not flush the output
  // buffers copied from the parent, and the empty trace leads to no figure.
  const pid_t tracer = ::fork();
  if (tracer == 0) {
    ::execl(strace.c_str(), "strace", "-q", "-ttt", "-e", "trace=poll,ppoll,select,pselect6", "-o",
            trace.c_str(), "-p", pid.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The run is read while strace is attached. SIGINT then makes strace let go of the process, and
  // waiting for it ensures that the trace is complete before it is opened.
  run.readFor(length);
  ::kill(tracer, SIGINT);
  ::waitpid(tracer, nullptr, 0);

  std::ifstream lines(trace);
  std::vector<double> starts;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    double start = 0;
    // With -ttt a traced call begins with its start in seconds since the epoch; a line without a
    // leading number is passed over.
    if (words >> start) {
      starts.push_back(start);
    }
  }
  fs::remove(trace);
  double longest = 0;
  for (std::size_t index = 1; index < starts.size(); ++index) {
    // Start to start covers both the sleep in one poll and the work before the next. Starts at
    // 10.000, 10.050 and 10.130 give 80 ms.
    longest = std::max(longest, starts[index] - starts[index - 1]);
  }
  // A gap needs two polls; with fewer, the answer is nothing and not a misleading 0.
  if (starts.size() < 2) {
    return std::nullopt;
  }
  return Milliseconds(longest * 1000.0);
}

// How long after the half second at which the time text turns over `seen` is.
Milliseconds clockLag(std::chrono::system_clock::time_point seen) {
  // Moving the turn-over from the half second to the whole second leaves the lag as the fraction:
  // 12.530 s becomes 12.030 s, a lag of 30 ms.
  const auto sinceEpoch = seen.time_since_epoch() - 500ms;
  return sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch);
}

class RandomPause {
 public:
  // A pause of 5 to 25 ms before a key, so that keys fall at every point of a loop's turn.
  Clock::duration next() { return std::chrono::microseconds(pause_(generator_)); }

 private:
  // The fixed seed repeats the same pauses in each new object, so one benchmark run can be
  // compared with the next.
  std::mt19937 generator_{20240601};
  std::uniform_int_distribution<int> pause_{5000, 25000};
};

}  // namespace

void writeDrives(const Setup& setup) {
  fs::create_directories(nullSoundHome(setup));
  std::ofstream(nullSoundHome(setup) / ".asoundrc") << "pcm.!default { type null }\n";
  writeFile(drive(setup, "title10"), todayRecords(10));
  writeFile(drive(setup, "menu5"), todayRecords(5));
  // One page more than there are keys, so that the last key still has a page to bring up: 200 keys
  // need 201 pages, 2010 records.
  writeFile(drive(setup, "pages"), todayRecords((setup.keys + 1) * kRecordsOnPage));
  writeFile(drive(setup, "later10"), laterRecords(10));
  writeFile(drive(setup, "later10k"), laterRecords(10'000));
  writeFile(drive(setup, "later1m"), laterRecords(1'000'000));
  writeFile(drive(setup, "field32k"), longFieldRecord());
  // On 31 December this drive is not written; measureThroughput() looks for the directory before
  // it uses it.
  if (const auto records = plainRecordsForToday(1'000'000)) {
    writeFile(drive(setup, "today1m"), *records);
  }
}

namespace {

// CPU time, output and wake-ups of a run left alone for `length`; `onRead` is called with each
// read, as readFor() does.
IdleFigures watchIdle(PtyRun& run, Clock::duration length,
                      const std::function<void(Clock::time_point)>& onRead = nullptr) {
  // The counters are read before and after the wait. Their differences are divided by the time
  // that really passed, not by `length`: 0.05 s of CPU time in 10 s is 0.5 percent.
  const auto cpuBefore = run.cpuTime();
  const long switchesBefore = run.voluntarySwitches();
  const std::size_t bytesBefore = run.bytesRead();
  const auto start = Clock::now();
  run.readFor(length, onRead);
  const std::chrono::duration<double> seconds = Clock::now() - start;
  IdleFigures figures;
  figures.cpu_percent =
      100.0 * std::chrono::duration<double>(run.cpuTime() - cpuBefore).count() / seconds.count();
  figures.bytesPerSecond = static_cast<double>(run.bytesRead() - bytesBefore) / seconds.count();
  figures.wakeUpsPerSecond =
      static_cast<double>(run.voluntarySwitches() - switchesBefore) / seconds.count();
  figures.threads = run.threadCount();
  return figures;
}

}  // namespace

IdleFigures measureIdle(const Setup& setup, IdleStage stage) {
  const bool menu = stage == IdleStage::ClosingMenu;
  // Five records do not fill a page, so vemra reaches the menu without a key; ten fill it and
  // leave vemra waiting at the prompt.
  PtyRun run(vemraOptions(setup, menu ? "menu5" : "title10"));
  require(run.waitFor(menu ? menuShown : promptShown, kPaintTimeout).has_value(),
          menu ? "the closing menu did not show" : "the paging prompt did not show");
  // Without this wait the rest of the first paint would be counted as idle output and CPU time.
  run.readFor(200ms);  // the first full paint

  std::string shownTime = run.row(4).substr(58, 8);
  Milliseconds longestLag{};
  IdleFigures figures = watchIdle(run, setup.idleLength, [&](Clock::time_point) {
    // clockLag() needs the place within a wall-clock second, which the steady time point handed to
    // the callback may not give. It is read before the row is looked at, so that this work adds
    // nothing to the lag.
    const auto seen = std::chrono::system_clock::now();
    std::string time = run.row(4).substr(58, 8);
    if (time != shownTime) {
      shownTime = time;
      longestLag = std::max(longestLag, clockLag(seen));
    }
  });
  figures.longestClockLag = longestLag;
  // Tracing slows a process down, so it comes after the idle figures are taken and not during
  // them.
  figures.longestTurn = longestPollGap(run, 2s);

  // exitFromMenu() needs the menu, so from the prompt the space bar first runs through to the end.
  if (!menu) {
    run.sendKeys(" ");
    require(run.waitFor(menuShown, kPaintTimeout).has_value(), "the closing menu did not show");
  }
  exitFromMenu(run);
  return figures;
}

// Clock lag and longest turn are not measured here and keep their defaults, zero and nothing.
IdleFigures measureIdleReference(const Setup& setup) {
  RunOptions options;
  options.program = setup.floor;
  options.arguments = {"--clock"};
  options.directory = setup.workspace;
  PtyRun run(options);
  run.readFor(200ms);
  const IdleFigures figures = watchIdle(run, setup.idleLength);
  // The key makes the poll of vemra-floor return, which ends its clock with status 0.
  run.sendKeys("x");
  const ProcessEnd end = run.waitEnd(10s);
  require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, "vemra-floor --clock failed");
  return figures;
}

std::vector<Milliseconds> measurePromptKeys(const Setup& setup) {
  PtyRun run(vemraOptions(setup, "pages"));
  RandomPause pause;
  std::vector<Milliseconds> latencies;
  for (int page = 0; page < setup.keys; ++page) {
    const std::string shownTag = printed("P%04d R00", page);
    // The first page has the title above it and starts at row 9; a continuation page starts at row
    // 6.
    const int firstRow = page == 0 ? 9 : 6;
    require(run.waitFor(
                   [&](const PtyRun& screen) {
                     // The prompt text alone could be left from the page before, so the page's own
                     // tag must be there as well before a key is sent.
                     return promptShown(screen) &&
                            screen.row(firstRow).find(shownTag) != std::string::npos;
                   },
                   kPaintTimeout)
                .has_value(),
            printed("the paging prompt of page %d did not show", page));
    run.readFor(pause.next());
    const std::string nextTag = printed("P%04d R00", page + 1);
    const auto sent = run.sendKeys("x");
    // The latency ends when the first record of the next page is seen, not when that page is
    // complete.
    const auto changed = run.waitFor(
        [&](const PtyRun& screen) { return screen.row(6).find(nextTag) != std::string::npos; },
        kPaintTimeout);
    require(changed.has_value(), printed("page %d did not follow its key", page + 1));
    latencies.emplace_back(*changed - sent);
  }
  // The loop's last key brought up the last page, which is full and so stops at a prompt of its
  // own.
  require(run.waitFor(promptShown, kPaintTimeout).has_value(), "the last prompt did not show");
  run.sendKeys(" ");
  require(run.waitFor(menuShown, kPaintTimeout).has_value(), "the closing menu did not show");
  exitFromMenu(run);
  return latencies;
}

std::vector<Milliseconds> measureExitKeys(const Setup& setup) {
  RandomPause pause;
  std::vector<Milliseconds> latencies;
  for (int key = 0; key < setup.keys; ++key) {
    // Key 1 ends vemra, so each key needs a new process; its start-up falls outside the measured
    // time.
    PtyRun run(vemraOptions(setup, "menu5"));
    require(run.waitFor(menuShown, kPaintTimeout).has_value(), "the closing menu did not show");
    run.readFor(pause.next());
    const auto sent = run.sendKeys("1");
    // Row 4 belongs to the title and row 22 to the menu. Both must be blank, so a screen cleared
    // only in part does not count.
    const auto cleared = run.waitFor(
        [](const PtyRun& screen) { return blankRow(screen, 4) && blankRow(screen, 22); },
        kPaintTimeout);
    require(cleared.has_value(), "key 1 did not clear the screen");
    latencies.emplace_back(*cleared - sent);
    const ProcessEnd end = run.waitEnd(10s);
    require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, "vemra did not end with 0");
  }
  return latencies;
}

StartupFigures measureStartup(const Setup& setup) {
  RunOptions options = vemraOptions(setup, "title10");
  options.pipedKeys = true;
  PtyRun run(options);
  // The space bar is sent before the prompt exists and waits in the pipe, so the time to the menu
  // holds no delay of the benchmark in answering.
  run.sendKeys(" ");
  const auto title = run.waitFor(titleComplete, kPaintTimeout);
  require(title.has_value(), "the title screen did not show");
  const auto menu = run.waitFor(menuShown, kPaintTimeout);
  require(menu.has_value(), "the closing menu did not show");
  exitFromMenu(run);
  return {*title - run.started(), *menu - run.started()};
}

ThroughputFigures measureThroughput(const Setup& setup) {
  const fs::path file = drive(setup, "later1m") / "app.txt";
  ThroughputFigures figures;

  // The whole run with the keys piped: the space bar at the first prompt, 1 in the menu.
  const auto timeVemra = [&](RunOptions options) {
    options.pipedKeys = true;
    // Without emulation the benchmark's own screen handling does not slow the run, but there is no
    // screen to wait for: both keys are sent ahead and only the end is awaited.
    options.emulate = false;
    PtyRun run(options);
    run.sendKeys(" 1");
    run.endKeys();
    const ProcessEnd end = run.waitEnd(120s);
    require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, "vemra did not end with 0");
    return std::tuple(std::chrono::duration<double>(end.wall).count(),
                      static_cast<double>(run.bytesRead()) / 1024.0,
                      std::chrono::duration<double>(end.cpu).count());
  };
  // The floor on the same file, with the same clock, right after.
  const auto timeFloor = [&](RunOptions options) {
    // Only the program and its argument change. Drive directory and clock stay as in the vemra
    // run, so the two times can be compared.
    options.program = setup.floor;
    options.arguments = {(options.directory / "app.txt").string()};
    options.emulate = false;
    PtyRun run(options);
    const ProcessEnd end = run.waitEnd(120s);
    require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, "vemra-floor failed");
    return std::pair(std::chrono::duration<double>(end.wall).count(),
                     std::chrono::duration<double>(end.cpu).count());
  };
  // The CPU time is dropped here; it is kept only for the real clock.
  std::tie(figures.vemra_s, figures.outputKibibytes, std::ignore) =
      timeVemra(fakeDateOptions(setup, "later1m"));
  figures.floor_s = timeFloor(fakeDateOptions(setup, "later1m")).first;
  if (fs::exists(drive(setup, "today1m"))) {
    const auto [vemraWall, bytes, vemraCpu] = timeVemra(vemraOptions(setup, "today1m"));
    const auto [floorWall, floorCpu] = timeFloor(vemraOptions(setup, "today1m"));
    figures.vemraRealClock_s = vemraWall;
    figures.floorRealClock_s = floorWall;
    figures.vemraRealClockCpu_s = vemraCpu;
    figures.floorRealClockCpu_s = floorCpu;
    // Starting the wrapped clock at the present second keeps the date, so the same records are
    // listed and the added time is the cost of the wrapping.
    RunOptions wrapped = vemraOptions(setup, "today1m");
    wrapped.fakeTimeLibrary = setup.fakeTimeLibrary;
    wrapped.fakeStart = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    figures.vemraRealClockWrapped_s = std::get<0>(timeVemra(wrapped));
  }

  // The tools write to a pseudo-terminal too, so the time of cat includes passing all 34 MB
  // through it, while wc prints one line.
  const auto timeTool = [&](const fs::path& tool, std::vector<std::string> arguments) {
    RunOptions toolOptions;
    toolOptions.program = tool;
    toolOptions.arguments = std::move(arguments);
    toolOptions.directory = setup.workspace;
    toolOptions.emulate = false;
    PtyRun run(toolOptions);
    const ProcessEnd end = run.waitEnd(120s);
    require(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, tool.string() + " failed");
    return std::chrono::duration<double>(end.wall).count();
  };
  figures.cat_s = timeTool("/bin/cat", {file.string()});
  figures.wc_s = timeTool("/usr/bin/wc", {"-l", file.string()});
  return figures;
}

std::vector<MemoryFigure> measureMemory(const Setup& setup) {
  std::vector<MemoryFigure> figures;
  for (const auto& [driveName, name] :
       std::vector<std::pair<std::string, std::string>>{{"later10", "10 records"},
                                                        {"later10k", "10,000 records"},
                                                        {"later1m", "1,000,000 records"},
                                                        {"field32k", "one 32,000-byte field"}}) {
    RunOptions options = fakeDateOptions(setup, driveName);
    options.pipedKeys = true;
    PtyRun run(options);
    run.sendKeys(" ");
    // The limit is far above kPaintTimeout because the menu comes only after the whole file is
    // read, up to a million records.
    require(run.waitFor(menuShown, 120s).has_value(), "the closing menu did not show");
    // Taken at the menu, when the record pass is over and the process still runs.
    const long peak_kb = run.peakRss_kb();
    // The count after " = " at row 4, column 44.
    std::istringstream countText(run.row(4).substr(46, 10));
    // Reading one word drops the blanks around the count; it stays text, since nothing here
    // calculates with it.
    std::string shown;
    countText >> shown;
    exitFromMenu(run);
    figures.push_back({name, static_cast<double>(peak_kb) / 1024.0, shown});
  }
  return figures;
}

}  // namespace bench

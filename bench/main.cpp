// vemra-bench: measures the vemra binary on a pseudo-terminal and prints one table of figures.
//
// Usage: vemra-bench --vemra PATH --floor PATH --faketime LIBRARY [--runs N] [--keys N]
//                    [--idle-seconds S] [--only idle,latency,startup,throughput,memory]
// Times are the median of --runs runs, with the least and the greatest; latencies are over
// --keys keys. Nothing here fails on a slow machine: the last column only says whether a figure
// meets its goal.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/text.h"

namespace {

namespace fs = std::filesystem;

// One line of the printed table. The cells are already text, so that printTable only has to align
// them. Empty least and greatest cells mark a single value.
struct Row {
  std::string figure;
  std::string median;
  std::string least;
  std::string greatest;
  // Only the wording shown; `met` is worked out separately from a number, so the two must be kept
  // in step by whoever builds the row. An empty goal leaves the "met" cell blank whatever `met`
  // holds.
  std::string goal;
  bool met = true;
  std::string reference;  // what the figure is set against: the floor, cat, the least wake-ups
};

struct Summary {
  double median = 0;
  double least = 0;
  double greatest = 0;
};

// Needs at least one value, since it reads the front, the back and the middle. The vector is a
// copy, so sorting leaves the caller's order alone. For 3, 1, 10, 2 the sorted middle pair is 2
// and 3, which gives the median 2.5, with 1 and 10 as the ends.
Summary summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
  return {median, values.front(), values.back()};
}

// The value below which `share` of the values lie (nearest rank).
double percentile(std::vector<double> values, double share) {
  // Sorts its own copy, and like summarise needs at least one value.
  std::sort(values.begin(), values.end());
  // Adding 0.999 before the cut to a whole number rounds a fraction up. For a share of 0.99, 200
  // values give 198.999 and so rank 198, while 5 values give 5.949 and rank 5, the greatest. Ranks
  // count from 1, hence the clamp and the subtraction below.
  const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.999);
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The `*` in the format takes the decimals from the argument before the value: number(0.01234, 4)
// gives "0.0123".
std::string number(double value, int decimals) {
  return bench::printed("%.*f", decimals, value);
}

// A row of a figure taken over several runs: the median, the least, the greatest, and whether
// the median is below `goal`.
Row timedRow(const std::string& figure, const std::vector<double>& values, int decimals,
             double goal, const std::string& goalText) {
  // The comparison with the goal below is strict. A caller whose goal reads "<=" therefore passes
  // its limit plus 1e-9, and one without a goal passes 1e9 and an empty text.
  const Summary summary = summarise(values);
  return {figure,
          number(summary.median, decimals),
          number(summary.least, decimals),
          number(summary.greatest, decimals),
          goalText,
          summary.median < goal,
          ""};
}

// For a figure with no spread to show, such as a ratio of two medians. The goal is compared as
// strictly as in timedRow.
Row singleRow(const std::string& figure, double value, int decimals, double goal,
              const std::string& goalText) {
  return {figure, number(value, decimals), "", "", goalText, value < goal, ""};
}

void printTable(const std::vector<Row>& rows) {
  // Starting from the headings' own lengths keeps them fitting when the rows are shorter or there
  // are none.
  std::size_t width = std::string("figure").size();
  std::size_t referenceWidth = std::string("reference").size();
  for (const Row& row : rows) {
    width = std::max(width, row.figure.size());
    referenceWidth = std::max(referenceWidth, row.reference.size());
  }
  // The heading and the rows go through the same format, which keeps their columns aligned. The
  // two measured widths are cast because printf takes an int for each `*`.
  const auto line = [&](const std::string& figure, const std::string& median,
                        const std::string& least, const std::string& greatest,
                        const std::string& goal, const std::string& met,
                        const std::string& reference) {
    std::cout << bench::printed("| %-*s | %9s | %9s | %9s | %-10s | %-4s | %-*s |\n",
                                static_cast<int>(width), figure.c_str(), median.c_str(),
                                least.c_str(), greatest.c_str(), goal.c_str(), met.c_str(),
                                static_cast<int>(referenceWidth), reference.c_str());
  };
  line("figure", "median", "min", "max", "goal", "met", "reference");
  // Each run of dashes is its column's width plus the blank on either side: 9 + 2 = 11, 10 + 2 =
  // 12, 4 + 2 = 6. A change of a width in the format above needs the same change here.
  std::cout << "|" << std::string(width + 2, '-') << "|" << std::string(11, '-') << "|"
            << std::string(11, '-') << "|" << std::string(11, '-') << "|" << std::string(12, '-')
            << "|" << std::string(6, '-') << "|" << std::string(referenceWidth + 2, '-') << "|\n";
  for (const Row& row : rows) {
    line(row.figure, row.median, row.least, row.greatest, row.goal,
         row.goal.empty() ? "" : (row.met ? "yes" : "NO"), row.reference);
  }
}

// T has to be named at the call, because it cannot be deduced from a lambda through std::function.
// The runs go one after another, and main keeps their number at 1 or more, so the results can be
// handed to summarise.
template <typename T>
std::vector<T> repeat(int runs, const std::function<T()>& measure) {
  std::vector<T> results;
  for (int run = 0; run < runs; ++run) {
    results.push_back(measure());
  }
  return results;
}

// Takes one number out of each result, in the order of the runs, so that a list of structs becomes
// the plain values that timedRow and summarise want.
template <typename T, typename F>
std::vector<double> field(const std::vector<T>& results, F&& get) {
  std::vector<double> values;
  for (const T& result : results) {
    values.push_back(get(result));
  }
  return values;
}

// Adds the rows of one waiting stage. The reference summaries are measured once by the caller and
// shared, so that both stages are set against the same clock loop.
void addIdleRows(std::vector<Row>& rows, const bench::Setup& setup, bench::IdleStage stage,
                 const std::string& where, const Summary& referenceCpu,
                 const Summary& referenceWakeUps) {
  // Progress goes to standard error, which leaves standard output to the table.
  std::cerr << "measuring: idle at the " << where << "\n";
  const auto results =
      repeat<bench::IdleFigures>(setup.runs, [&] { return bench::measureIdle(setup, stage); });
  using bench::IdleFigures;
  const std::vector<double> cpu =
      field(results, [](const IdleFigures& f) { return f.cpu_percent; });
  rows.push_back(timedRow("idle CPU, " + where + " (% of a core)", cpu, 4, 0.02, "< 0.02"));
  rows.back().reference = "clock loop " + number(referenceCpu.median, 4);
  // The medians' ratio: both are taken in the same run, so that the machine's load of the hour
  // moves them together.
  rows.push_back(singleRow("idle CPU, " + where + ", times the clock loop's",
                           summarise(cpu).median / referenceCpu.median, 2, 1.5 + 1e-9, "<= 1.5"));
  // The thread count becomes part of the row's name, so one number must stand for all runs: the
  // greatest seen. The iterator can be read because there is at least one run.
  const int threads = std::max_element(results.begin(), results.end(),
                                       [](const IdleFigures& a, const IdleFigures& b) {
                                         return a.threads < b.threads;
                                       })
                          ->threads;
  rows.push_back(
      timedRow(bench::printed("wake-ups a second, %s, all %d threads", where.c_str(), threads),
               field(results, [](const IdleFigures& f) { return f.wakeUpsPerSecond; }), 2,
               1.2 + 1e-9, "<= 1.2"));
  rows.back().reference = "clock loop " + number(referenceWakeUps.median, 2);
  rows.push_back(timedRow("idle output, " + where + " (bytes/s)",
                          field(results, [](const IdleFigures& f) { return f.bytesPerSecond; }), 1,
                          100.0, "< 100"));
  // Each value is already the longest lag of its run. The median is therefore that of the runs'
  // worst cases, and the greatest column holds the worst of all.
  rows.push_back(
      timedRow("longest clock-redraw lag, " + where + " (ms)",
               field(results, [](const IdleFigures& f) { return f.longestClockLag.count(); }), 1,
               20.0, "< 20"));
  // The getter below reads the optional without a test, so the row is added only when each run has
  // a value. It carries no goal.
  if (std::all_of(results.begin(), results.end(),
                  [](const IdleFigures& f) { return f.longestTurn.has_value(); })) {
    rows.push_back(timedRow(
        "longest gap between polls, " + where + ", strace (ms)",
        field(results, [](const IdleFigures& f) { return f.longestTurn->count(); }), 0, 1e9, ""));
  }
}

// The values are single keys, not medians of runs, so the least and greatest columns show the
// fastest and the slowest key.
void addLatencyRows(std::vector<Row>& rows, const std::string& what,
                    const std::vector<bench::Milliseconds>& latencies) {
  std::vector<double> values;
  for (const auto& latency : latencies) {
    values.push_back(latency.count());
  }
  const Summary summary = summarise(values);
  const std::string count = bench::printed(" (%zu keys, ms)", values.size());
  rows.push_back({what + " median" + count, number(summary.median, 2), number(summary.least, 2),
                  number(summary.greatest, 2), "< 5", summary.median < 5.0, ""});
  // With 200 keys this is the 198th fastest, so the two slowest do not count towards the goal of
  // 20 ms. The row above holds the median to 5 ms.
  const double p99 = percentile(values, 0.99);
  rows.push_back(singleRow(what + " 99th percentile" + count, p99, 2, 20.0, "< 20"));
}

int usage() {
  std::cerr << "usage: vemra-bench --vemra PATH --floor PATH --faketime LIBRARY [--runs N] "
               "[--keys N] "
               "[--idle-seconds S] [--only idle,latency,startup,throughput,memory]\n";
  return 2;
}

}  // namespace

// Reads the options into a Setup, makes a workspace, runs the wanted groups in a fixed order and
// prints their rows together at the end. The order of the names after --only has no effect.
int main(int argc, char** argv) {
  bench::Setup setup;
  std::set<std::string> only;
  // Options come in pairs of name and value. The bound keeps argv[index + 1] inside the arguments
  // and leaves a last name without a value unread, for the test after the loop to catch.
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string option = argv[index];
    const std::string value = argv[index + 1];
    if (option == "--vemra") {
      setup.vemra = fs::absolute(value);
    } else if (option == "--floor") {
      setup.floor = fs::absolute(value);
    } else if (option == "--faketime") {
      setup.fakeTimeLibrary = value;
    } else if (option == "--runs") {
      // At least one run, since the summaries need a value; the keys below are bounded for the
      // same reason.
      setup.runs = std::max(1, std::stoi(value));
    } else if (option == "--keys") {
      setup.keys = std::max(1, std::stoi(value));
    } else if (option == "--idle-seconds") {
      setup.idleLength = std::chrono::seconds(std::max(1, std::stoi(value)));
    } else if (option == "--only") {
      // For "idle,latency" the first comma is at 4, so "idle" goes in and start becomes 5. No
      // further comma is found, so the end is taken as the size, 12; "latency" goes in and start
      // becomes 13, which ends the loop.
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        only.insert(value.substr(start, comma - start));
        start = comma + 1;
      }
    } else {
      return usage();
    }
  }
  // argc counts the program name, so complete pairs make it odd: "--runs 3" gives 3, and "--runs"
  // alone gives 2 and the usage text.
  if (argc % 2 == 0 || setup.vemra.empty() || setup.floor.empty() ||
      setup.fakeTimeLibrary.empty()) {
    return usage();
  }
  // Without --only the set is empty and every group runs.
  const auto wanted = [&](const std::string& group) {
    return only.empty() || only.contains(group);
  };

  // mkdtemp writes the name it chose over the six X's, so the string must be writable, and it
  // holds the real path afterwards.
  std::string workspace = (fs::temp_directory_path() / "vemra-bench-XXXXXX").string();
  if (::mkdtemp(workspace.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  setup.workspace = workspace;

  std::vector<Row> rows;
  // Becomes 1 when a measurement throws; a row that misses its goal leaves it at 0.
  int status = 0;
  try {
    // Must come before the groups, which measure with these files.
    bench::writeDrives(setup);
    if (wanted("idle")) {
      std::cerr << "measuring: idle reference (vemra-floor --clock)\n";
      const auto reference = repeat<bench::IdleFigures>(
          setup.runs, [&] { return bench::measureIdleReference(setup); });
      using bench::IdleFigures;
      const Summary referenceCpu =
          summarise(field(reference, [](const IdleFigures& f) { return f.cpu_percent; }));
      const Summary referenceWakeUps =
          summarise(field(reference, [](const IdleFigures& f) { return f.wakeUpsPerSecond; }));
      addIdleRows(rows, setup, bench::IdleStage::ClosingMenu, "closing menu", referenceCpu,
                  referenceWakeUps);
      addIdleRows(rows, setup, bench::IdleStage::PagingPrompt, "paging prompt", referenceCpu,
                  referenceWakeUps);
    }
    if (wanted("latency")) {
      std::cerr << "measuring: key latency\n";
      addLatencyRows(rows, "key at the paging prompt:", bench::measurePromptKeys(setup));
      addLatencyRows(rows, "key 1 in the closing menu:", bench::measureExitKeys(setup));
    }
    if (wanted("startup")) {
      std::cerr << "measuring: start-up\n";
      const auto results =
          repeat<bench::StartupFigures>(setup.runs, [&] { return bench::measureStartup(setup); });
      using bench::StartupFigures;
      // Kept in a variable because two rows use it, the second with the tone taken off.
      const auto title = field(results, [](const StartupFigures& f) { return f.title.count(); });
      rows.push_back(timedRow("start-up: exec to title complete (ms)", title, 1, 76.6, "< 76.6"));
      std::vector<double> afterTone;
      for (double value : title) {
        // kFirstTone is about 56.64 ms, so a title complete at 70 ms counts here as 13.36 ms. The
        // goal of 76.6 ms above is nearly that tone plus the 20 ms allowed here.
        afterTone.push_back(value - bench::kFirstTone.count());
      }
      rows.push_back(
          timedRow("start-up: title after the second tone (ms)", afterTone, 1, 20.0, "< 20"));
      rows.push_back(timedRow(
          "start-up: exec to closing menu, 10 records (ms)",
          field(results, [](const StartupFigures& f) { return f.menu.count(); }), 1, 1e9, ""));
    }
    if (wanted("throughput")) {
      std::cerr << "measuring: throughput\n";
      // One call measures all the passes of a run, so each result holds figures of vemra and of
      // the floor taken close together.
      const auto results = repeat<bench::ThroughputFigures>(
          setup.runs, [&] { return bench::measureThroughput(setup); });
      using bench::ThroughputFigures;
      const auto value = [&](auto get) { return field(results, get); };
      // The least time is that of the run which other load on the machine slowed least, so the
      // ratios below use it in place of the median.
      const auto best = [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
      };
      // Adds three rows for one clock: the run's time, its ratio to the floor, and the same ratio
      // without the first tone. `vemra` and `floor` must be in seconds, and neither may be empty.
      const auto addPass = [&](const std::string& clock, const std::vector<double>& vemra,
                               const std::vector<double>& floor, bool withGoal) {
        // The record pass may take up to this many times the floor: below it, plain code is kept
        // over a faster shortcut.
        constexpr double kPassGuard = 1.8;
        // The small addition lets a ratio of exactly 1.8 pass the strict comparison, as "<="
        // promises.
        const double goal = withGoal ? kPassGuard + 1e-9 : 1e9;
        const std::string goalText = withGoal ? "<= " + number(kPassGuard, 1) : "";
        rows.push_back(
            timedRow("1,000,000 records: vemra run, " + clock + " (s)", vemra, 3, 1e9, ""));
        rows.back().reference = "floor " + number(summarise(floor).median, 3);
        rows.push_back(singleRow("1,000,000 records: vemra / floor, best runs, " + clock,
                                 best(vemra) / best(floor), 2, goal, goalText));
        rows.back().reference =
            "best " + number(best(vemra), 3) + " s / " + number(best(floor), 3) + " s";
        // The floor has no start-up tones; vemra's run waits out the first before its title.
        const double firstTone_s = std::chrono::duration<double>(bench::kFirstTone).count();
        // With a best run of 0.256 s and a floor of 0.120 s, the row above shows 2.13; less the
        // tone of 0.057 s, the pass takes 0.199 s and the ratio here is 1.66.
        const double pass_s = best(vemra) - firstTone_s;
        rows.push_back(
            singleRow("1,000,000 records: (vemra less the first tone) / floor, best runs, " + clock,
                      pass_s / best(floor), 2, goal, goalText));
        rows.back().reference =
            "best " + number(pass_s, 3) + " s / " + number(best(floor), 3) + " s";
      };
      // The getters in this block read optionals without a test. Only vemraRealClock_s is looked
      // at here, so measureThroughput has to fill the other real-clock figures whenever it fills
      // that one.
      if (std::all_of(results.begin(), results.end(),
                      [](const ThroughputFigures& f) { return f.vemraRealClock_s.has_value(); })) {
        addPass("real clock", value([](const ThroughputFigures& f) { return *f.vemraRealClock_s; }),
                value([](const ThroughputFigures& f) { return *f.floorRealClock_s; }), true);
        // CPU time is less moved by a busy machine than wall time; for reading beside it.
        const auto vemraCpu =
            value([](const ThroughputFigures& f) { return *f.vemraRealClockCpu_s; });
        const auto floorCpu =
            value([](const ThroughputFigures& f) { return *f.floorRealClockCpu_s; });
        rows.push_back(singleRow("1,000,000 records: vemra / floor CPU time, best runs, real clock",
                                 best(vemraCpu) / best(floorCpu), 2, 1e9, ""));
        rows.back().reference =
            "best " + number(best(vemraCpu), 3) + " s / " + number(best(floorCpu), 3) + " s";
        const auto wrapped =
            value([](const ThroughputFigures& f) { return *f.vemraRealClockWrapped_s; });
        // The best run with the clock unwrapped, to be taken from the best wrapped one: what is
        // left is the cost of the wrapping.
        const double unwrapped =
            best(value([](const ThroughputFigures& f) { return *f.vemraRealClock_s; }));
        rows.push_back(
            timedRow("1,000,000 records: vemra run, real clock wrapped by libfaketime (s)", wrapped,
                     3, 1e9, ""));
        rows.back().reference =
            "best runs differ by " + number(best(wrapped) - unwrapped, 3) + " s";
      }
      // libfaketime wraps each of the million clock readings the run makes, and the floor makes
      // one: these rows measure the wrapping as much as the program, and carry no goal.
      addPass("faked clock", value([](const ThroughputFigures& f) { return f.vemra_s; }),
              value([](const ThroughputFigures& f) { return f.floor_s; }), false);
      rows.push_back(timedRow("1,000,000 records: terminal output (KiB)",
                              value([](const ThroughputFigures& f) { return f.outputKibibytes; }),
                              1, 16.0, "< 16"));
      // cat and wc are there to be read beside the passes, so 1e9 and an empty text leave them
      // without a goal.
      rows.push_back(timedRow("1,000,000 records: cat to the pty (s)",
                              value([](const ThroughputFigures& f) { return f.cat_s; }), 3, 1e9,
                              ""));
      rows.push_back(timedRow("1,000,000 records: wc -l (s)",
                              value([](const ThroughputFigures& f) { return f.wc_s; }), 3, 1e9,
                              ""));
    }
    if (wanted("memory")) {
      std::cerr << "measuring: memory\n";
      // Measured once and not setup.runs times, which is why these rows have no least or greatest.
      // The count goes into the name, where a reader can see that the whole file was read.
      for (const auto& figure : bench::measureMemory(setup)) {
        rows.push_back(
            singleRow("peak RSS, " + figure.name + " (MB; count shown " + figure.shown + ")",
                      figure.peak_megabytes, 2, 8.0, "< 8"));
      }
    }
  } catch (const std::exception& error) {
    // The rows gathered before the failure are kept and still printed below.
    std::cerr << "vemra-bench: " << error.what() << "\n";
    status = 1;
  }
  // Reached after a caught failure as well as after a full run, so the drives go in both cases.
  fs::remove_all(setup.workspace);
  printTable(rows);
  return status;
}

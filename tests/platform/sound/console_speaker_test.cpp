// The console speaker through its seam: what the console is asked (the timer count, the length in
// milliseconds, when), with a recorder in place of the console's tone ioctls.
#include "platform/sound/console_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/pty_pair.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct Asked {
  unsigned count;      // 0: quiet
  unsigned length_ms;  // 0 with quiet
  SteadyClock::time_point at;
};

// Everything asked of the console, shared by the test and the speaker's thread.
struct ConsoleLog {
  std::mutex mutex;
  std::vector<Asked> asked;

  std::vector<Asked> copy() {
    std::scoped_lock lock(mutex);
    return asked;
  }
};

class RecordedConsole final : public ConsoleTone {
 public:
  explicit RecordedConsole(ConsoleLog& log) : log_(log) {}
  void sound(unsigned count, unsigned length_ms) override { add({count, length_ms, now()}); }
  void quiet() override { add({0, 0, now()}); }

 private:
  static SteadyClock::time_point now() { return SteadyClock::now(); }
  void add(Asked asked) {
    std::scoped_lock lock(log_.mutex);
    log_.asked.push_back(asked);
  }
  ConsoleLog& log_;
};

class ConsoleSpeakerTest : public ::testing::Test {
 protected:
  // What was asked once `wait` has passed.
  std::vector<Asked> askedAfter(SteadyClock::duration wait) {
    std::this_thread::sleep_for(wait);
    return log.copy();
  }

  ConsoleLog log;
  ConsoleSpeaker speaker{std::make_unique<RecordedConsole>(log)};
};

// The length asked for a tone of `length_ms` (rounded up): until a little after its end, less
// only by how late the speaker's thread came to start it.
void expectAskedLength(const Asked& asked, unsigned length_ms) {
  EXPECT_LE(asked.length_ms, length_ms + ConsoleSpeaker::kStopMargin_ms);
  EXPECT_GE(asked.length_ms, length_ms + ConsoleSpeaker::kStopMargin_ms - 5);
}

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST(ConsoleSpeakerCount, IsTheTimersPulsesForAPeriod) {
  struct Case {
    int frequency_hz;
    unsigned count;
  };
  for (const Case c : {Case{3500, 341}, Case{4000, 298}, Case{440, 2712}, Case{37, 32248},
                       Case{32767, 36}, Case{19, 62799}, Case{18, 0}, Case{0, 0}, Case{-5, 0}}) {
    EXPECT_EQ(ConsoleSpeaker::timerCount(c.frequency_hz), c.count) << c.frequency_hz << " Hz";
  }
}

TEST_F(ConsoleSpeakerTest, AsksForEachToneAtTheEndOfTheOneBeforeAndStopsTheLastAtItsEnd) {
  constexpr auto kFirst = 56'641us;
  constexpr auto kSecond = 113'282us;
  auto start = SteadyClock::now();
  speaker.play(3500, kFirst);
  // The Console's tone rule: the second tone is played when the wait for the first has ended.
  std::this_thread::sleep_until(start + kFirst);
  speaker.play(4000, kSecond);
  auto asked = askedAfter(kSecond + 150ms);

  ASSERT_EQ(asked.size(), 3U) << "the first tone, the second, and the stop: nothing between";
  EXPECT_EQ(asked[0].count, 341U);
  expectAskedLength(asked[0], 57);
  const double lead_ms = ConsoleSpeaker::kLead.count();
  EXPECT_GE(millisecondsBetween(start, asked[0].at), lead_ms);
  EXPECT_LT(millisecondsBetween(start, asked[0].at), lead_ms + 20);

  EXPECT_EQ(asked[1].count, 298U);
  expectAskedLength(asked[1], 114);
  double secondStarts_ms = millisecondsBetween(start, asked[1].at);
  EXPECT_GE(secondStarts_ms, lead_ms + 56.6) << "the second tone cut the first short";
  EXPECT_LT(millisecondsBetween(asked[0].at, asked[1].at), 56.6 + 10)
      << "well before the console stops the first by itself";

  EXPECT_EQ(asked[2].count, 0U) << "quiet";
  EXPECT_GE(millisecondsBetween(asked[1].at, asked[2].at), 113.2);
  EXPECT_LT(millisecondsBetween(start, asked[2].at), lead_ms + 56.6 + 113.3 + 20);
}

TEST_F(ConsoleSpeakerTest, ASilentPauseQuietsTheConsoleAndTheNextToneWaitsForItsEnd) {
  auto start = SteadyClock::now();
  speaker.play(0, 40ms);
  speaker.play(440, 20ms);
  auto asked = askedAfter(150ms);
  ASSERT_EQ(asked.size(), 2U) << "nothing sounded: no quiet asked for before the tone";
  EXPECT_EQ(asked[0].count, 2712U);
  EXPECT_GE(millisecondsBetween(start, asked[0].at), 40 + ConsoleSpeaker::kLead.count());
  EXPECT_EQ(asked[1].count, 0U);
}

TEST_F(ConsoleSpeakerTest, SilenceStopsAtOnceAndTheNextToneStartsAtOnce) {
  speaker.play(440, 10s);
  std::this_thread::sleep_for(ConsoleSpeaker::kLead + 15ms);
  auto silencedAt = SteadyClock::now();
  speaker.silence();
  speaker.play(4000, 20ms);
  auto asked = askedAfter(100ms);
  ASSERT_EQ(asked.size(), 4U);
  EXPECT_EQ(asked[0].count, 2712U);
  expectAskedLength(asked[0], 10'000);
  EXPECT_EQ(asked[1].count, 0U);
  EXPECT_EQ(asked[2].count, 298U);
  EXPECT_LT(millisecondsBetween(silencedAt, asked[2].at), ConsoleSpeaker::kLead.count() + 15);
  EXPECT_EQ(asked[3].count, 0U);
}

// The console's bell sounds through the same speaker: a tone that ends after it was asked for
// leaves it alone. The next tone is stopped at its end again.
TEST_F(ConsoleSpeakerTest, TheEndOfAToneLeavesTheConsolesBellSounding) {
  speaker.play(3500, 30ms);
  std::this_thread::sleep_for(10ms);
  speaker.bellRings();
  auto asked = askedAfter(100ms);
  ASSERT_EQ(asked.size(), 1U) << "the bell was stopped";
  EXPECT_EQ(asked[0].count, 341U);

  speaker.play(4000, 20ms);
  asked = askedAfter(100ms);
  ASSERT_EQ(asked.size(), 3U);
  EXPECT_EQ(asked[1].count, 298U);
  EXPECT_EQ(asked[2].count, 0U);
}

TEST(ConsoleSpeakerEnd, ClosingStopsTheToneThatSoundsAndLaterTonesAreSilent) {
  ConsoleLog log;
  ConsoleSpeaker speaker(std::make_unique<RecordedConsole>(log));
  speaker.play(440, 10s);
  std::this_thread::sleep_for(ConsoleSpeaker::kLead + 15ms);
  speaker.close();
  speaker.play(440, 10ms);
  std::this_thread::sleep_for(50ms);
  auto asked = log.copy();
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[1].count, 0U);
}

// A pseudo-terminal, a file and a pipe are no console to sound.
TEST(ConsoleToneOf, IsNoneOutsideALinuxVirtualConsole) {
  test_support::PtyPair pty(25, 80);
  EXPECT_EQ(consoleToneOf(pty.programSide()), nullptr);
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  EXPECT_EQ(consoleToneOf(devNull), nullptr);
  ::close(devNull);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(consoleToneOf(pipeEnds[1]), nullptr);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace vemra::platform

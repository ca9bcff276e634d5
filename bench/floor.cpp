// vemra-floor: the least work a pass over an appointment file can do, as the yardstick for
// vemra's own record pass. It reads the file in 512-byte blocks, splits each line into its date
// and note fields at the same bytes (comma, CR, LF; leading blanks skipped, trailing blanks
// dropped), keeps a record whose month text is not before today's, writes it into a ring of 24
// rows of 80 cells as a plain listed line, and at the end writes the last screen once.
//
// Usage: vemra-floor FILE
// Today's month comes from the wall clock, read once.
//
// vemra-floor --clock is the yardstick for waiting: it shows the time of day at the top left,
// changing at each whole second, and sleeps in one poll on the keyboard between changes; a key
// ends it.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kBlock = 512;
constexpr int kRingRows = 24;
constexpr int kColumns = 80;
constexpr int kDateColumn = 14;  // the second print zone, as a plain line has it
constexpr int kNoteColumn = 28;

struct Cell {
  char glyph = ' ';
  unsigned char attribute = 0x07;
};
using Row = std::array<Cell, kColumns>;

class Ring {
 public:
  void writeLine(std::string_view date, std::string_view note) {
    first_ = (first_ + 1) % kRingRows;
    Row& row = rows_[static_cast<std::size_t>((first_ + kRingRows - 1) % kRingRows)];
    row.fill(Cell{});
    put(row, kDateColumn, date);
    put(row, kNoteColumn, note);
  }

  // The screen as text from the top left, one write.
  void show() const {
    std::string screen = "\x1b[H\x1b[2J";
    for (int index = 0; index < kRingRows; ++index) {
      const Row& row = rows_[static_cast<std::size_t>((first_ + index) % kRingRows)];
      for (const Cell& cell : row) {
        screen += cell.glyph;
      }
      screen += "\r\n";
    }
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, screen.data(), screen.size());
  }

 private:
  static void put(Row& row, int column, std::string_view text) {
    const std::size_t fit = std::min(text.size(), static_cast<std::size_t>(kColumns - column));
    for (std::size_t i = 0; i < fit; ++i) {
      row[static_cast<std::size_t>(column) + i] = Cell{text[i], 0x02};
    }
  }

  std::array<Row, kRingRows> rows_{};
  int first_ = 0;
};

std::string_view trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// Fields are gathered into `pending` only when they cross a block's end.
class FieldSplitter {
 public:
  FieldSplitter(Ring& ring, std::string_view todayMonth) : ring_(ring), todayMonth_(todayMonth) {}

  void feed(const char* bytes, std::size_t count) {
    const char* end = bytes + count;
    while (bytes < end) {
      const char* stop = nextStop(bytes, end);
      if (stop == end) {
        pending_.append(bytes, end);
        return;
      }
      std::string_view field(bytes, static_cast<std::size_t>(stop - bytes));
      if (!pending_.empty()) {
        pending_.append(bytes, stop);
        field = pending_;
      }
      takeField(trimmed(field), *stop);
      pending_.clear();
      bytes = stop + 1;
    }
  }

 private:
  static const char* nextStop(const char* from, const char* end) {
    for (const char* at = from; at < end; ++at) {
      if (*at == ',' || *at == '\n' || *at == '\r') {
        return at;
      }
    }
    return end;
  }

  void takeField(std::string_view field, char stop) {
    if (!haveDate_) {
      if (field.empty() && stop != ',') {
        return;  // an empty line
      }
      date_.assign(field);
      haveDate_ = true;
      return;
    }
    haveDate_ = false;
    if (date_.substr(0, 2) >= todayMonth_) {
      ring_.writeLine(date_, field);
    }
  }

  Ring& ring_;
  std::string_view todayMonth_;
  std::string pending_;
  std::string date_;
  bool haveDate_ = false;
};

// Until a key comes: the time at each whole second, and one poll between. A terminal's input is
// taken key by key, not line by line.
int showClock() {
  termios settings{};
  if (::tcgetattr(STDIN_FILENO, &settings) == 0) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  }
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    std::array<char, 32> text{};
    const int length = std::snprintf(text.data(), text.size(), "\x1b[H%02d:%02d:%02d",
                                     local.tm_hour, local.tm_min, local.tm_sec);
    [[maybe_unused]] const ssize_t written =
        ::write(STDOUT_FILENO, text.data(), static_cast<std::size_t>(length));
    const long untilNextSecond_ms = (999'999'999 - now.tv_nsec) / 1'000'000 + 1;
    pollfd keyboard{STDIN_FILENO, POLLIN, 0};
    if (::poll(&keyboard, 1, static_cast<int>(untilNextSecond_ms)) != 0) {
      return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--clock") {
    return showClock();
  }
  if (argc != 2) {
    std::fputs("usage: vemra-floor FILE | vemra-floor --clock\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const int monthNumber = local.tm_mon + 1;  // 1 to 12
  const std::array<char, 2> month = {static_cast<char>('0' + monthNumber / 10),
                                     static_cast<char>('0' + monthNumber % 10)};

  Ring ring;
  FieldSplitter splitter(ring, std::string_view(month.data(), 2));
  std::array<char, kBlock> block{};
  for (;;) {
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count <= 0) {
      break;
    }
    splitter.feed(block.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  ring.show();
  return 0;
}

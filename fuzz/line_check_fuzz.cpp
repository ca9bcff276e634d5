// The check of the appointment file's lines fed arbitrary file bytes: in one block, in the
// program's 512-byte blocks, a byte at a time and in splits drawn from the bytes, it names the
// same lines; counting alone counts them; named lines come in order within the file's lines; and,
// the promise the run relies on, a file of which it names no line is read by the field rule,
// record by record, without a failure and with a date MM-DD-YY of the calendar in each record.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "fuzz/fuzz_check.h"
#include "reminder/field_parser.h"
#include "reminder/line_check.h"

namespace {

using vemra::fuzz::require;

struct Named {
  int number;
  vemra::LineFault fault;
  std::string text;
  std::string detail;
  bool operator==(const Named&) const = default;
};

struct Outcome {
  std::vector<Named> named;
  int lines;
  int count;
  vemra::FileEncoding encoding;
  std::string lastLineText;
  bool operator==(const Outcome&) const = default;
};

std::vector<std::size_t> drawnSizes(std::string_view bytes, std::size_t salt) {
  std::vector<std::size_t> sizes;
  for (std::size_t at = salt; at < bytes.size(); at += 5) {
    sizes.push_back(static_cast<unsigned char>(bytes[at]) % 17 + 1);
  }
  sizes.push_back(512);
  return sizes;
}

Outcome checked(std::string_view bytes, const std::vector<std::size_t>& sizes,
                vemra::LineCheck::Keep keep = vemra::LineCheck::Keep::Lines) {
  vemra::LineCheck check(keep);
  for (std::size_t next = 0; !bytes.empty(); ++next) {
    const std::size_t size = sizes[std::min(next, sizes.size() - 1)];
    check.feed(bytes.substr(0, size));
    bytes.remove_prefix(std::min(size, bytes.size()));
  }
  check.finish();
  Outcome outcome{{},
                  check.findings().lines,
                  check.findings().namedLines,
                  check.findings().encoding,
                  check.findings().lastLineText};
  for (const vemra::NamedLine& line : check.namedLines()) {
    outcome.named.push_back({line.number, line.fault, line.text, line.detail});
  }
  return outcome;
}

class WholeSource : public vemra::BlockSource {
 public:
  explicit WholeSource(std::string_view bytes) : bytes_(bytes) {}
  std::string_view nextBlock() override { return std::exchange(bytes_, {}); }

 private:
  std::string_view bytes_;
};

bool isCalendarDate(std::string_view date) {
  constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') {
    return false;
  }
  for (const std::size_t at : {0U, 1U, 3U, 4U, 6U, 7U}) {
    if (date[at] < '0' || date[at] > '9') {
      return false;
    }
  }
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

// The run's reading of the file: records of a date and a note until the data ends.
bool readsAsRecordsWithDates(std::string_view bytes) {
  WholeSource source(bytes);
  vemra::FieldParser parser(source);
  std::string date;
  std::string note;
  try {
    while (!parser.atEndOfData()) {
      parser.readField(date);
      parser.readField(note);
      if (!isCalendarDate(date)) {
        return false;
      }
    }
  } catch (const vemra::Failure&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = checked(bytes, {std::max<std::size_t>(size, 1)});
  require(checked(bytes, {512}) == whole, "512-byte blocks name the lines of one block");
  require(checked(bytes, {1}) == whole, "one byte at a time names the lines of one block");
  for (std::size_t salt = 0; salt < 3; ++salt) {
    require(checked(bytes, drawnSizes(bytes, salt)) == whole,
            "any split names the lines of one block");
  }
  Outcome counted = checked(bytes, drawnSizes(bytes, 1), vemra::LineCheck::Keep::CountOnly);
  require(counted.named.empty() && counted.count == whole.count,
          "counting alone keeps no line and counts the lines named");
  require(whole.count == static_cast<int>(whole.named.size()), "the count is the lines named");
  for (std::size_t i = 0; i < whole.named.size(); ++i) {
    require(whole.named[i].number >= 1 && whole.named[i].number <= whole.lines &&
                (i == 0 || whole.named[i - 1].number < whole.named[i].number),
            "named lines come in order within the file's lines");
  }
  if (whole.encoding == vemra::FileEncoding::Plain && whole.named.empty()) {
    require(readsAsRecordsWithDates(bytes),
            "a file with no line named reads as records, each with a date of the calendar");
  }
  return 0;
}

// The console check's measurements on sound, pictures and screen dumps made here, each with the
// fault the check is there to catch: a gap or an overlap between the tones, a wrong frequency or
// length, a date that stands still, a cell or an attribute off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using vemra::test_support::TempFolder;

struct Result {
  int status = -1;
  std::string output;
};

Result measure(const std::string& arguments, const std::string& input = "/dev/null") {
  std::string command = std::string(VEMRA_CONSOLE_MEASURE) + " " + arguments + " <" + input;
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    result.output += buffer;
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

constexpr int kRate = 44100;

// A square wave of amplitude 8000, from phase 0.
std::vector<int> square(double hertz, double ms) {
  std::vector<int> samples(static_cast<std::size_t>(ms * kRate / 1000));
  for (std::size_t index = 0; index < samples.size(); index++)
    samples[index] =
        std::fmod(static_cast<double>(index) * hertz / kRate, 1.0) < 0.5 ? 8000 : -8000;
  return samples;
}

void append(std::vector<int>& to, const std::vector<int>& samples) {
  to.insert(to.end(), samples.begin(), samples.end());
}

// Two channels of 16 bits, the same samples in both, as QEMU's wav back end writes them.
void writeWav(const std::string& path, const std::vector<int>& samples) {
  std::ofstream file(path, std::ios::binary);
  auto put = [&](std::uint32_t value, int bytes) {
    for (int index = 0; index < bytes; index++)
      file.put(static_cast<char>(value >> (8 * index)));
  };
  std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 4);
  file << "RIFF";
  put(36 + data, 4);
  file << "WAVEfmt ";
  put(16, 4), put(1, 2), put(2, 2), put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2);
  file << "data";
  put(data, 4);
  for (int sample : samples)
    put(static_cast<std::uint16_t>(sample), 2), put(static_cast<std::uint16_t>(sample), 2);
}

TEST(ConsoleMeasureTones, TellsTheRightPairFromEachFaultOfTheTones) {
  TempFolder folder("console-measure");
  const std::vector<int> silence(kRate / 10, 0);
  auto first = square(3498, 56.7), second = square(4000, 113.4);
  struct Case {
    const char* name;
    std::vector<int> tones;
    int status;
    const char* said;
  };
  std::vector<int> seamless = silence, gap = silence, summed = silence, low = silence,
                   long_ = silence;
  append(seamless, first), append(seamless, second), append(seamless, silence);
  append(gap, first), append(gap, std::vector<int>(322, 0)), append(gap, second),
      append(gap, silence);
  // The second starts 14 ms before the first ends, and the two are added.
  std::vector<int> overlap = first;
  std::size_t from = overlap.size() - 617;
  for (std::size_t index = 0; index < second.size(); index++) {
    if (from + index < overlap.size())
      overlap[from + index] += second[index];
    else
      overlap.push_back(second[index]);
  }
  append(summed, overlap), append(summed, silence);
  append(low, square(3300, 56.7)), append(low, second), append(low, silence);
  append(long_, square(3498, 70)), append(long_, second), append(long_, silence);
  const Case cases[] = {
      {"seamless", seamless, 0,
       R"(^349\d Hz for 5[67]\.\d ms, then 4000 Hz for 11[23]\.\d ms; silence between them 0\.\d)"},
      {"gap", gap, 1, R"(silence between them 7\.\d ms)"},
      {"summed", summed, 1, "summed"},
      {"low", low, 1, R"(^3[23]\d\d Hz)"},
      {"long", long_, 1, R"(^349\d Hz for (69|70)\.\d ms)"},
      {"one-tone",
       [&] {
         auto only = silence;
         append(only, first);
         return only;
       }(),
       1, "^1 tones"},
  };
  for (const Case& c : cases) {
    std::string path = (folder.path() / (std::string(c.name) + ".wav")).string();
    writeWav(path, c.tones);
    Result result = measure("tones " + path + " 3498 56.7 4000 113.4");
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
    EXPECT_TRUE(std::regex_search(result.output, std::regex(c.said)))
        << c.name << ": " << result.output;
  }
}

// Where the machine's own control tone is recorded at a wrong length, the lengths are shown but
// not judged; a gap, a sum, a wrong frequency or a missing tone still fail.
TEST(ConsoleMeasureTones, WithoutLengthsStillTellsEachOtherFault) {
  TempFolder folder("console-measure");
  const std::vector<int> silence(kRate / 10, 0);
  auto second = square(4000, 113.4);
  std::vector<int> long_ = silence, gap = silence, low = silence;
  append(long_, square(3498, 70)), append(long_, second), append(long_, silence);
  append(gap, square(3498, 56.7)), append(gap, std::vector<int>(322, 0)), append(gap, second),
      append(gap, silence);
  append(low, square(3300, 56.7)), append(low, second), append(low, silence);
  const struct {
    const char* name;
    const std::vector<int>& tones;
    int status;
  } cases[] = {{"long", long_, 0}, {"gap", gap, 1}, {"low", low, 1}};
  for (const auto& c : cases) {
    std::string path = (folder.path() / (std::string(c.name) + ".wav")).string();
    writeWav(path, c.tones);
    Result result = measure("tones-unmeasured " + path + " 3498 56.7 4000 113.4");
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
  }
}

// A picture of 80x25 cells of 9x16 pixels, black, with the cells of row 9 from column 15 to 22
// drawn in light cyan where `inked`, one pixel in every other.
void writePicture(const std::string& path, bool inked, int clock) {
  const int width = 720, height = 400;
  std::vector<unsigned char> rgb(width * height * 3, 0);
  auto dot = [&](int x, int y) {
    unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    pixel[0] = 0x55, pixel[1] = 0xFF, pixel[2] = 0xFF;
  };
  for (int y = 8 * 16; y < 9 * 16 && inked; y += 2)
    for (int x = 14 * 9; x < 22 * 9; x += 2)
      dot(x, y);
  for (int x = 0; x < clock; x++)
    dot(600 + x, 3 * 16 + 4);  // the running clock, elsewhere
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << width << " " << height << "\n255\n";
  file.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

TEST(ConsoleMeasureBlink, ABlinkingDateAgainstOneThatStandsOrIsGone) {
  TempFolder folder("console-measure");
  struct Case {
    const char* name;
    bool (*inked)(int);
    int status;
  };
  const Case cases[] = {
      {"blinking", [](int index) { return index % 6 < 3; }, 0},
      {"steady", [](int) { return true; }, 1},
      {"gone", [](int) { return false; }, 1},
  };
  for (const Case& c : cases) {
    std::string paths;
    for (int index = 0; index < 16; index++) {
      std::string path =
          (folder.path() / (std::string(c.name) + std::to_string(index) + ".ppm")).string();
      writePicture(path, c.inked(index), index);
      paths += " " + path;
    }
    Result result = measure("blink 80 25 9 15 8" + paths);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
    // The clock that changes beside the date is not the date blinking.
    if (c.status != 0) {
      EXPECT_NE(result.output.find("does not blink"), std::string::npos) << result.output;
    }
  }
}

// A vcsa dump as od -An -tx1 prints it: rows, columns, cursor, then glyph and attribute.
std::string dumpOf(const std::vector<std::string>& rows, unsigned char attribute) {
  std::string dump = " 19 50 00 00";
  char hex[8];
  for (int row = 0; row < 25; row++)
    for (int column = 0; column < 80; column++) {
      unsigned char glyph =
          row < static_cast<int>(rows.size()) && column < static_cast<int>(rows[row].size())
              ? static_cast<unsigned char>(rows[row][column])
              : ' ';
      std::snprintf(hex, sizeof hex, " %02x %02x", glyph, attribute);
      dump += hex;
    }
  return dump + "\n";
}

TEST(ConsoleMeasureScreen, ComparesCellsAndAttributesAndFindsAnyAttributeLeft) {
  TempFolder folder("console-measure");
  std::string plain = (folder.path() / "plain").string(),
              stray = (folder.path() / "stray").string();
  std::string blank = (folder.path() / "blank").string();
  std::ofstream(plain) << dumpOf({}, 0x07);
  std::ofstream(blank) << dumpOf({}, 0x02);
  std::string strayDump = dumpOf({}, 0x07);
  strayDump.replace(strayDump.size() - 3, 2, "8b");  // the last cell's attribute
  std::ofstream(stray) << strayDump;
  EXPECT_EQ(measure("plain 07", plain).status, 0);
  Result left = measure("plain 07", stray);
  EXPECT_EQ(left.status, 1);
  EXPECT_NE(left.output.find("row 25 column 80: 8b"), std::string::npos) << left.output;

  // A blank screen in the first screen's green is not the first screen: the first cell that
  // differs is the title's, named with the glyph and the attribute it should have.
  Result title = measure(std::string("screen ") + VEMRA_CONSOLE_SCREEN, blank);
  EXPECT_EQ(title.status, 1);
  EXPECT_EQ(title.output.find("row 2 column 22: \" \" attribute 02, expected \"M\" attribute 0b"),
            0)
      << title.output;
}

}  // namespace

// The console check's measurements on the host, of what the virtual machine showed and sounded:
//   measure show < DUMP                  a vcsa dump (od -tx1) as the rows of a screen file
//   measure screen EXPECTED < DUMP       the dump against a screen file, cell and attribute
//   measure plain ATTRIBUTE < DUMP       every cell has ATTRIBUTE (hex)
//   measure blink COLUMNS ROWS ROW COLUMN LENGTH PICTURE...
//                                        whether cells ROW, COLUMN.. (from 1) change between
//                                        pictures (PPM), showing their glyphs in some, in others
//                                        not
//   measure cursor COLUMNS ROWS ROW COLUMN PICTURE...
//                                        whether the cursor shows in that cell in some picture
//   measure tones WAV HZ MS HZ MS        the WAV's first two tones: their frequency, length and
//                                        the gap between them, and that they never sound together
//   measure tones-unmeasured WAV HZ MS HZ MS
//                                        the same, the lengths shown but not judged
//   measure last-tone WAV HZ MS          the WAV's last tone has that frequency and length
// A screen file has 25 pairs of lines "text|...|" and "attr|...|", 80 cells each between the bars;
// in a text line ? stands for any character, and in an attr line each letter stands for the
// attributes given by a line "key X HH..." above them (any one of them; ? for any attribute).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Screen {
  int rows = 0, columns = 0, cursorRow = 0, cursorColumn = 0;
  std::vector<unsigned char> glyphs, attributes;
};

// The glyphs of the console's font (code page 437) that the screens use beyond ASCII.
const std::map<std::string, unsigned char> kGlyphs = {{"√", 0xFB}, {"░", 0xB0}, {"▒", 0xB1},
                                                      {"▓", 0xB2}, {"█", 0xDB}, {"·", 0xFA}};

std::string glyphText(unsigned char glyph) {
  if (glyph >= 0x20 && glyph < 0x7F)
    return std::string(1, static_cast<char>(glyph));
  for (const auto& [text, value] : kGlyphs)
    if (value == glyph)
      return text;
  return "~";
}

Screen readDump(std::istream& in) {
  std::vector<unsigned char> bytes;
  std::string word;
  while (in >> word)
    bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
  Screen screen;
  if (bytes.size() < 4)
    return screen;
  screen.rows = bytes[0];
  screen.columns = bytes[1];
  screen.cursorColumn = bytes[2];
  screen.cursorRow = bytes[3];
  for (std::size_t index = 4; index + 1 < bytes.size(); index += 2) {
    screen.glyphs.push_back(bytes[index]);
    screen.attributes.push_back(bytes[index + 1]);
  }
  if (screen.glyphs.size() != static_cast<std::size_t>(screen.rows * screen.columns))
    screen.rows = 0;
  return screen;
}

int show(const Screen& screen) {
  std::map<unsigned char, char> keys;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (unsigned char attribute : screen.attributes)
    if (!keys.contains(attribute))
      keys[attribute] = letters[keys.size() % letters.size()];
  for (const auto& [attribute, key] : keys)
    std::printf("key %c %02x\n", key, attribute);
  for (int row = 0; row < screen.rows; row++) {
    std::string text, attributes;
    for (int column = 0; column < screen.columns; column++) {
      text += glyphText(screen.glyphs[row * screen.columns + column]);
      attributes += keys[screen.attributes[row * screen.columns + column]];
    }
    std::printf("text|%s|\nattr|%s|\n", text.c_str(), attributes.c_str());
  }
  return 0;
}

// The cells of a "text|...|" line, a character of UTF-8 each.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::string inner = line.substr(5, line.size() - 6);
  for (std::size_t index = 0; index < inner.size();) {
    std::size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(inner[index]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    cells.push_back(inner.substr(index, length));
    index += length;
  }
  return cells;
}

// Attributes as the dumps show them: "8b or 0b".
std::string attributeNames(const std::vector<int>& attributes) {
  std::string names;
  char name[8];
  for (int attribute : attributes) {
    std::snprintf(name, sizeof name, "%02x", attribute);
    names += (names.empty() ? "" : " or ") + std::string(name);
  }
  return names;
}

int compareScreen(const char* path, const Screen& screen) {
  std::ifstream file(path);
  if (!file)
    return std::printf("no screen file %s\n", path), 1;
  std::map<char, std::vector<int>> keys;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::string> attributes;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("key ")) {
      std::istringstream values(line.substr(6));
      for (std::string value; values >> value;)
        keys[line[4]].push_back(static_cast<int>(std::stoul(value, nullptr, 16)));
    } else if (line.starts_with("text|"))
      texts.push_back(cellsOf(line));
    else if (line.starts_with("attr|"))
      attributes.push_back(line.substr(5, line.size() - 6));
  }
  if (screen.rows < static_cast<int>(texts.size()) || screen.columns < 80)
    return std::printf("the console is %dx%d, smaller than the expected screen\n", screen.columns,
                       screen.rows),
           1;
  int wrong = 0;
  for (std::size_t row = 0; row < texts.size(); row++) {
    for (std::size_t column = 0; column < texts[row].size(); column++) {
      int cell = static_cast<int>(row) * screen.columns + static_cast<int>(column);
      const std::string& want = texts[row][column];
      std::string have = glyphText(screen.glyphs[cell]);
      char key = column < attributes[row].size() ? attributes[row][column] : '?';
      bool glyphWrong = want != "?" && want != have;
      bool attributeWrong =
          key != '?' &&
          std::ranges::find(keys.at(key), screen.attributes[cell]) == keys.at(key).end();
      if ((glyphWrong || attributeWrong) && ++wrong <= 10)
        std::printf("row %zu column %zu: \"%s\" attribute %02x, expected \"%s\" attribute %s\n",
                    row + 1, column + 1, have.c_str(), screen.attributes[cell], want.c_str(),
                    key == '?' ? "any" : attributeNames(keys.at(key)).c_str());
    }
  }
  if (wrong > 0)
    return std::printf("%d cells differ\n", wrong), 1;
  std::printf("%zu rows of 80 cells as expected, glyph and attribute\n", texts.size());
  return 0;
}

int plain(const Screen& screen, unsigned attribute) {
  if (screen.rows == 0)
    return std::printf("no screen\n"), 1;
  auto count = std::ranges::count_if(screen.attributes,
                                     [&](unsigned char value) { return value != attribute; });
  std::printf("%zd of %zu cells with an attribute other than %02x", count, screen.attributes.size(),
              attribute);
  if (count > 0) {
    auto first = std::ranges::find_if(screen.attributes,
                                      [&](unsigned char value) { return value != attribute; });
    std::size_t cell = static_cast<std::size_t>(first - screen.attributes.begin());
    std::printf(" (the first at row %zu column %zu: %02x)", cell / screen.columns + 1,
                cell % screen.columns + 1, *first);
  }
  std::printf("\n");
  return count == 0 ? 0 : 1;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

std::optional<Picture> readPicture(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  Picture picture;
  int maximum = 0;
  if (!(file >> magic >> picture.width >> picture.height >> maximum) || magic != "P6")
    return std::nullopt;
  file.get();
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  if (!file.read(reinterpret_cast<char*>(picture.rgb.data()),
                 static_cast<std::streamsize>(picture.rgb.size())))
    return std::nullopt;
  return picture;
}

// The pixels of a run of cells, and how many of them differ from the run's commonest colour
// (the glyph pixels where a glyph shows).
struct Cells {
  std::vector<unsigned char> pixels;
  int inked = 0;
};

Cells cellsIn(const Picture& picture, int columns, int rows, int row, int column, int length) {
  int cellWidth = picture.width / columns, cellHeight = picture.height / rows;
  Cells cells;
  std::map<std::uint32_t, int> colours;
  std::vector<std::uint32_t> values;
  for (int y = (row - 1) * cellHeight; y < row * cellHeight; y++)
    for (int x = (column - 1) * cellWidth; x < (column - 1 + length) * cellWidth; x++) {
      const unsigned char* pixel =
          &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      std::uint32_t value = pixel[0] << 16 | pixel[1] << 8 | pixel[2];
      values.push_back(value);
      colours[value]++;
      cells.pixels.insert(cells.pixels.end(), pixel, pixel + 3);
    }
  auto commonest =
      std::ranges::max_element(colours, {}, [](const auto& entry) { return entry.second; });
  cells.inked = static_cast<int>(std::ranges::count_if(
      values, [&](std::uint32_t value) { return value != commonest->first; }));
  return cells;
}

int blink(int columns, int rows, int row, int column, int length, int count, char** paths) {
  std::vector<Cells> seen;
  for (int index = 0; index < count; index++) {
    auto picture = readPicture(paths[index]);
    if (!picture)
      return std::printf("no picture %s\n", paths[index]), 1;
    seen.push_back(cellsIn(*picture, columns, rows, row, column, length));
  }
  int shown = 0, hidden = 0, changes = 0;
  for (std::size_t index = 0; index < seen.size(); index++) {
    (seen[index].inked > 0 ? shown : hidden)++;
    if (index > 0 && seen[index].pixels != seen[index - 1].pixels)
      changes++;
  }
  std::printf("of %d pictures the date's glyphs show in %d and not in %d, %d changes", count, shown,
              hidden, changes);
  bool blinks = shown > 0 && hidden > 0 && changes >= 2;
  std::printf(blinks ? ": it blinks\n" : ": it does not blink\n");
  return blinks ? 0 : 1;
}

int cursor(int columns, int rows, int row, int column, int count, char** paths) {
  int shown = 0;
  for (int index = 0; index < count; index++) {
    auto picture = readPicture(paths[index]);
    if (!picture)
      return std::printf("no picture %s\n", paths[index]), 1;
    if (cellsIn(*picture, columns, rows, row, column, 1).inked > 0)
      shown++;
  }
  std::printf("the cursor cell (row %d, column %d) shows a mark in %d of %d pictures\n", row,
              column, shown, count);
  return shown > 0 ? 0 : 1;
}

struct Sound {
  int rate = 0, channels = 0;
  std::vector<int> samples;  // the first channel
};

std::optional<Sound> readWav(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  auto number = [&](std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; index--)
      value = value << 8 | static_cast<unsigned char>(bytes[at + index]);
    return value;
  };
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    return std::nullopt;
  Sound sound;
  int bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = number(at + 4, 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
      sound.channels = static_cast<int>(number(at + 10, 2));
      sound.rate = static_cast<int>(number(at + 12, 4));
      bits = static_cast<int>(number(at + 22, 2));
    } else if (std::memcmp(&bytes[at], "data", 4) == 0 && bits == 16 && sound.channels > 0) {
      std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
      for (std::size_t sample = at + 8; sample + 2 * sound.channels <= end;
           sample += 2 * sound.channels)
        sound.samples.push_back(static_cast<std::int16_t>(number(sample, 2)));
    }
    at += 8 + size + (size & 1);
  }
  if (sound.rate == 0)
    return std::nullopt;
  return sound;
}

// A stretch of one frequency: where it starts and ends (its first rising crossing of zero, and
// a period after its last) and the frequency its crossings give.
struct Tone {
  double start = 0, end = 0, hertz = 0;
};

std::vector<double> risingCrossings(const Sound& sound, int threshold) {
  // With a little hysteresis, so that noise around zero does not count.
  std::vector<double> rising;
  bool low = true;
  for (std::size_t index = 1; index < sound.samples.size(); index++) {
    if (low && sound.samples[index] > threshold) {
      rising.push_back(static_cast<double>(index));
      low = false;
    } else if (sound.samples[index] < -threshold) {
      low = true;
    }
  }
  return rising;
}

// Crossings no more than 2 ms apart make a burst; within one, the frequency over the nine
// crossings around each (which evens out the whole samples a crossing falls on) splits it into
// tones wherever it moves more than 5% from the tone's so far. Stretches of fewer than 20
// crossings, those around a change, are no tone.
std::vector<Tone> tonesOf(const Sound& sound, int threshold) {
  auto rising = risingCrossings(sound, threshold);
  std::vector<Tone> tones;
  auto close = [&](std::size_t first, std::size_t last) {
    if (last - first < 20)
      return;
    double period = (rising[last] - rising[first]) / static_cast<double>(last - first);
    tones.push_back(
        {rising[first] / sound.rate, (rising[last] + period) / sound.rate, sound.rate / period});
  };
  std::size_t burst = 0;
  while (burst < rising.size()) {
    std::size_t end = burst + 1;
    while (end < rising.size() && rising[end] - rising[end - 1] <= sound.rate / 500.0)
      end++;
    std::size_t first = burst;
    double sum = 0;
    for (std::size_t index = burst; index < end; index++) {
      std::size_t from = index >= burst + 4 ? index - 4 : burst, to = std::min(end - 1, index + 4);
      if (to == from)
        continue;
      double hertz = static_cast<double>(to - from) * sound.rate / (rising[to] - rising[from]);
      if (index > first &&
          std::abs(hertz - sum / static_cast<double>(index - first)) > 0.05 * hertz) {
        close(first, index - 1);
        first = index;
        sum = 0;
      }
      sum += hertz;
    }
    close(first, end - 1);
    burst = end;
  }
  return tones;
}

// With `judgeLengths` false, the lengths are shown but not judged: where the machine records its
// own control tone too long or too short, only the frequencies, their order and the seam count.
int tones(const char* path, double firstHertz, double firstMs, double secondHertz, double secondMs,
          bool judgeLengths = true) {
  auto sound = readWav(path);
  if (!sound)
    return std::printf("no sound in %s\n", path), 1;
  int peak = 0;
  for (int sample : sound->samples)
    peak = std::max(peak, std::abs(sample));
  auto found = tonesOf(*sound, std::max(peak / 8, 50));
  double seconds = static_cast<double>(sound->samples.size()) / sound->rate;
  if (found.size() < 2) {
    std::printf("%zu tones in %.1f s of sound, expected two", found.size(), seconds);
    for (const Tone& tone : found)
      std::printf("; %.0f Hz for %.1f ms", tone.hertz, (tone.end - tone.start) * 1000);
    std::printf("\n");
    return 1;
  }
  const Tone &one = found[0], &two = found[1];
  // The silence between them: the longest run of samples near zero from the first's start to
  // the second's end (a square wave passes zero in a sample).
  auto from = static_cast<std::size_t>(one.start * sound->rate),
       to = static_cast<std::size_t>(two.end * sound->rate);
  std::size_t quiet = 0, longest = 0;
  int loudest = 0, single = 0;
  for (std::size_t index = from; index < to && index < sound->samples.size(); index++) {
    int level = std::abs(sound->samples[index]);
    quiet = level < peak / 8 ? quiet + 1 : 0;
    longest = std::max(longest, quiet);
    loudest = std::max(loudest, level);
    if (index < static_cast<std::size_t>((one.start + 0.01) * sound->rate))
      single = std::max(single, level);
  }
  double gap = 1000.0 * static_cast<double>(longest) / sound->rate;
  double oneMs = (one.end - one.start) * 1000, twoMs = (two.end - two.start) * 1000;
  std::printf(
      "%.0f Hz for %.1f ms, then %.0f Hz for %.1f ms; silence between them %.1f ms; peak %d",
      one.hertz, oneMs, two.hertz, twoMs, gap, loudest);
  bool right =
      std::abs(one.hertz - firstHertz) <= firstHertz * 0.01 &&
      std::abs(two.hertz - secondHertz) <= secondHertz * 0.01 &&
      (!judgeLengths || (std::abs(oneMs - firstMs) <= 3 && std::abs(twoMs - secondMs) <= 3)) &&
      gap <= 0.5;
  // Two tones summed show as a peak well above that of the first tone alone.
  bool summed = loudest > single * 5 / 4;
  if (summed)
    std::printf(", above the first tone's %d: summed", single);
  std::printf("\n");
  return right && !summed ? 0 : 1;
}

// The last tone of the WAV, the control that the machine's own sound is recorded.
int lastTone(const char* path, double hertz, double ms) {
  auto sound = readWav(path);
  if (!sound)
    return std::printf("no sound in %s\n", path), 1;
  auto found = tonesOf(*sound, 50);
  if (found.empty())
    return std::printf("no tone in %s\n", path), 1;
  const Tone& last = found.back();
  double length = (last.end - last.start) * 1000;
  std::printf("%.0f Hz for %.1f ms\n", last.hertz, length);
  return std::abs(last.hertz - hertz) <= hertz * 0.01 && std::abs(length - ms) <= 5 ? 0 : 1;
}

}  // namespace

int main(int count, char** arguments) {
  std::string command = count > 1 ? arguments[1] : "";
  if (command == "show" && count == 2)
    return show(readDump(std::cin));
  if (command == "screen" && count == 3)
    return compareScreen(arguments[2], readDump(std::cin));
  if (command == "plain" && count == 3)
    return plain(readDump(std::cin), static_cast<unsigned>(std::stoul(arguments[2], nullptr, 16)));
  if (command == "blink" && count > 7)
    return blink(std::stoi(arguments[2]), std::stoi(arguments[3]), std::stoi(arguments[4]),
                 std::stoi(arguments[5]), std::stoi(arguments[6]), count - 7, arguments + 7);
  if (command == "cursor" && count > 6)
    return cursor(std::stoi(arguments[2]), std::stoi(arguments[3]), std::stoi(arguments[4]),
                  std::stoi(arguments[5]), count - 6, arguments + 6);
  if (command == "tones" && count == 7)
    return tones(arguments[2], std::stod(arguments[3]), std::stod(arguments[4]),
                 std::stod(arguments[5]), std::stod(arguments[6]));
  if (command == "tones-unmeasured" && count == 7)
    return tones(arguments[2], std::stod(arguments[3]), std::stod(arguments[4]),
                 std::stod(arguments[5]), std::stod(arguments[6]), false);
  if (command == "last-tone" && count == 5)
    return lastTone(arguments[2], std::stod(arguments[3]), std::stod(arguments[4]));
  std::fprintf(stderr,
               "usage: measure show|screen|plain|blink|cursor|tones ... (see its first lines)\n");
  return 2;
}

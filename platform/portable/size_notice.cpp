/*
 * Builds the notice by trying three wordings from longest to shortest, each wrapped to the
 * terminal's width, and returning the first that fits its height.
 */
#include "platform/portable/size_notice.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vemra::platform {

namespace {

// Columns come first, the reverse of the struct's field order: {25, 80} gives "80x25".
std::string sizeText(TerminalSize size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.lines);
}

// Greedy, at the blanks between words; a word longer than the width is split at it.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) {
      lines.push_back(std::exchange(line, {}));
    }
    // Needs a width above 0, or the word would never shrink. At width 4, "80x25" gives the line
    // "80x2" and leaves "5" to start the next.
    for (; word.size() > width; word.remove_prefix(width)) {
      lines.emplace_back(word.substr(0, width));
    }
    line = word;
  }
  if (!line.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> sizeNoticeLines(TerminalSize needed, TerminalSize terminal) {
  // Keeps a zero width from wrapped() and negative sizes from turning huge as size_t.
  if (terminal.lines <= 0 || terminal.columns <= 0) {
    return {};
  }
  const std::string need = sizeText(needed);
  const std::string texts[] = {
      "vemra needs " + need + "; this one is " + sizeText(terminal) +
          ". Make it bigger, or press Ctrl-C to leave.",
      "vemra needs " + need + ". Ctrl-C leaves.",
      need + " or Ctrl-C",
  };
  const auto width = static_cast<std::size_t>(terminal.columns);
  const auto height = static_cast<std::size_t>(terminal.lines);
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
    lines = wrapped(text, width);
    if (lines.size() <= height) {
      return lines;
    }
  }
  // Only ever cuts, since the shortest text was still too tall: "80x25", "or", "Ctrl-", "C" at
  // height 2 keeps the first two.
  lines.resize(height);
  return lines;
}

}  // namespace vemra::platform

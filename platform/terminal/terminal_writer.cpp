// The writer's course: made for a terminal's description, each frame composed and sent in one
// write, the bell. The rest of the class stands in writer_differences.cpp (a frame's cells, border
// and cursor), writer_size_notice.cpp (the size and the notice) and writer_exit_bytes.cpp (the
// finish and the exit bytes).
#include "platform/terminal/terminal_writer.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace vemra::platform {

namespace {

// The byte the terminal draws a line-drawing key with, from its `acsc` pairs.
char lineDrawingByte(std::string_view pairs, char key) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == key) {
      return pairs[i + 1];
    }
  }
  return key;
}

ColourDepth depthOf(const TerminalDescription& description, bool colours) {
  const TerminalStrings& strings = description.strings();
  if (!colours || strings.setForeground.empty() || strings.setBackground.empty()) {
    return ColourDepth::None;
  }
  return colourDepthOf(description.traits().colours, description.traits().colourPairs);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

TerminalWriter::TerminalWriter(int fd, std::unique_ptr<TerminalDescription> description,
                               WriterOptions options)
    : fd_(fd),
      description_(std::move(description)),
      softBlink_(options.softBlink),
      colours_(depthOf(*description_, options.colours), !options.softBlink),
      pen_(*description_) {
  // The line-drawing set only where the terminal can be switched to it.
  const TerminalStrings& strings = description_->strings();
  makeGlyphBytes(TerminalGlyphs(strings.enterLineDrawing.empty() ? "" : strings.lineDrawingSet));
  resetBytes_ = composeResetBytes();
}

TerminalWriter::~TerminalWriter() {
  ::close(fd_);
}

void TerminalWriter::makeGlyphBytes(const TerminalGlyphs& glyphs) {
  const std::string_view pairs = description_->strings().lineDrawingSet;
  for (int byte = 0; byte < 256; ++byte) {
    const TerminalGlyph glyph = glyphs.of(static_cast<std::uint8_t>(byte));
    std::string& bytes = glyphBytes_[static_cast<std::size_t>(byte)];
    lineDrawing_[static_cast<std::size_t>(byte)] = glyph.lineDrawing;
    if (glyph.lineDrawing) {
      bytes = lineDrawingByte(pairs, static_cast<char>(glyph.character));
    } else if (!appendInLocale(bytes, glyph.character)) {
      bytes = "?";
    }
  }
}

bool TerminalWriter::blinkPhaseOn() {
  return (SteadyClock::now().time_since_epoch() / kBlinkPhase) % 2 == 0;
}

std::optional<TerminalWriter::SteadyClock::time_point> TerminalWriter::nextBlinkAt() const {
  if (!blinksShownCells()) {
    return std::nullopt;
  }
  const auto phases = SteadyClock::now().time_since_epoch() / kBlinkPhase;
  return SteadyClock::time_point(
      std::chrono::duration_cast<SteadyClock::duration>((phases + 1) * kBlinkPhase));
}

void TerminalWriter::compose(const ScreenView& view) {
  out_.clear();
  if (!started_) {
    description_->append(out_, description_->strings().enableLineDrawing);
    started_ = true;
  }
  drawn_ = true;
  adoptTerminalSize();
  const int rowsNeeded = rowsNeededFor(view);
  if (fits(rowsNeeded)) {
    composeScreen(view, blinkPhaseOn());
    composeCursor(state_);
    leaveBelowRow(shownRows() - 1);
  } else {
    composeNotice(rowsNeeded);
    copyDamage(view);
  }
}

void TerminalWriter::sendFrame() {
  send();
  const bool blanksShown = blinksShownCells() && !blinkOnShown_;
  std::string blinkOnBytes = blanksShown ? bytesShowingBlinkOn() : std::string();
  if (blinkOnBytes != blinkOnBytes_) {
    blinkOnBytes_ = std::move(blinkOnBytes);
    noteExitBytesChanged();
  }
  handExitBytes();
}

// Every change repaints the whole terminal, also one that kept its size: a window change is how a
// user asks for a repaint after another program wrote over the screen.
void TerminalWriter::terminalChanged() {
  sizeKnown_ = false;
  forgetShown();
}

void TerminalWriter::forgetShown() {
  known_ = false;
  markShown_.reset();
  noticeShown_ = false;
  pen_.forget();
}

void TerminalWriter::ringBellAsked() {
  if (bellAsked_) {
    out_.clear();
    send();
  }
}

// Every cell blank in the terminal's own colours: the pen is reset first.
void TerminalWriter::clearTerminal() {
  pen_.reset(out_);
  description_->append(out_, description_->strings().clearScreen);
  pen_.loseCursor();
}

// A write cut off leaves neither the cursor nor what the terminal shows known.
void TerminalWriter::send() {
  if (bellAsked_) {
    description_->append(out_, description_->strings().audibleBell);
    bellAsked_ = false;
  }
  if (!out_.empty() && !writeAll(fd_, out_)) {
    known_ = false;
    pen_.forget();
  }
}

}  // namespace vemra::platform

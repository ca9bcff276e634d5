// The appointment file's field rule fed arbitrary file bytes in many block splits: the bytes as
// one block, in the program's 512-byte blocks, a byte at a time and in splits drawn from the
// bytes themselves. Every split gives the same fields and ends the same way; no field holds a
// byte 0 or 26 or is longer than the limit; a field called ASCII is; the only failures are the
// field rule's; and the fields written back in quotes, where they hold no quote, read back as
// themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "fuzz/fuzz_check.h"
#include "reminder/field_parser.h"

namespace {

using vemra::fuzz::require;

// The file's bytes handed out in blocks of the sizes given in turn, the last size repeating.
class SplitSource : public vemra::BlockSource {
 public:
  SplitSource(std::string_view bytes, std::vector<std::size_t> sizes)
      : bytes_(bytes), sizes_(std::move(sizes)) {}

  std::string_view nextBlock() override {
    const std::size_t size = sizes_[std::min(next_, sizes_.size() - 1)];
    ++next_;
    const std::string_view block = bytes_.substr(0, size);
    bytes_.remove_prefix(block.size());
    return block;
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t next_ = 0;
};

struct Outcome {
  std::vector<std::string> fields;
  std::optional<vemra::FailureKind> failure;  // nothing when the data ended after a field
  bool operator==(const Outcome&) const = default;
};

Outcome readAll(std::string_view bytes, std::vector<std::size_t> sizes) {
  SplitSource source(bytes, std::move(sizes));
  vemra::FieldParser parser(source);
  Outcome outcome;
  try {
    while (!parser.atEndOfData()) {
      std::string field;
      const vemra::FieldParser::Bytes bytes = parser.readField(field);
      require(bytes == vemra::FieldParser::Bytes::Any ||
                  std::ranges::all_of(field, [](char byte) { return (byte & 0x80) == 0; }),
              "a field called ASCII holds no byte of 128 or more");
      outcome.fields.push_back(std::move(field));
    }
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::InputPastEndOfFile ||
                failure.kind() == vemra::FailureKind::IllegalFunctionCall ||
                failure.kind() == vemra::FailureKind::OutOfStringSpace,
            "the only failures are the field rule's");
    outcome.failure = failure.kind();
  }
  return outcome;
}

// Block sizes of 1 to 64 bytes drawn from a generator seeded by the bytes themselves, so that each
// input is read in splits of its own and a finding repeats.
std::vector<std::size_t> drawnSizes(std::string_view bytes, std::size_t salt) {
  std::uint64_t state = std::hash<std::string_view>{}(bytes) ^ (salt * 0x9e3779b97f4a7c15U);
  std::vector<std::size_t> sizes;
  for (std::size_t covered = 0; covered <= bytes.size();) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    sizes.push_back(1 + (state >> 58U));
    covered += sizes.back();
  }
  return sizes;
}

// Each field in quotes, two to a record: a comma between date and note, CR LF after the note.
std::string writtenInQuotes(const std::vector<std::string>& fields) {
  std::string file;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    file += '"' + fields[i] + '"';
    file += i % 2 == 0 ? "," : "\r\n";
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = readAll(bytes, {std::max<std::size_t>(size, 1)});
  for (const std::string& field : whole.fields) {
    require(field.find('\0') == std::string::npos && field.find('\x1a') == std::string::npos,
            "no field holds a byte 0 or 26");
    require(field.size() <= vemra::kLongestField, "no field is longer than the limit");
  }
  require(readAll(bytes, {512}) == whole, "512-byte blocks give the fields of one block");
  require(readAll(bytes, {1}) == whole, "one byte at a time gives the fields of one block");
  for (std::size_t salt = 0; salt < 3; ++salt) {
    require(readAll(bytes, drawnSizes(bytes, salt)) == whole,
            "any split gives the fields of one block");
  }

  std::vector<std::string> quotable;
  std::ranges::copy_if(whole.fields, std::back_inserter(quotable), [](const std::string& field) {
    return field.find('"') == std::string::npos;
  });
  const std::string rewritten = writtenInQuotes(quotable);
  const Outcome reread = readAll(rewritten, drawnSizes(rewritten, 7));
  require(!reread.failure && reread.fields == quotable,
          "fields written back in quotes read back as themselves");
  return 0;
}

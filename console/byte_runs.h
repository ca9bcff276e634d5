// Runs of bytes looked at or written many at a time: the scans and cell writes that every listed
// record passes through. Each routine takes 16 bytes at a time with SSE2 where the machine has it
// (and the build allows it), else 8 at a time in a 64-bit word, and the few bytes left one by one.
// Beside each stands its plain reference in byte_by_byte, which does the same a byte at a time;
// the tests and the fuzz target hold each routine to it. Built with VEMRA_SCALAR_ONLY defined,
// no routine uses vector instructions.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) && !defined(VEMRA_SCALAR_ONLY)
#define VEMRA_SSE2_RUNS 1
#include <emmintrin.h>
#endif

namespace vemra {

namespace byte_runs_internal {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Whether an eight-byte word holds a byte below 32.
constexpr bool wordHasByteBelow32(std::uint64_t word) {
  return ((word - 0x20 * kOnes) & ~word & 0x80 * kOnes) != 0;
}

inline std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Four bytes spread out to the even bytes of a 64-bit word.
constexpr std::uint64_t spreadToEvenBytes(std::uint32_t four) {
  std::uint64_t spread = four;
  spread = (spread | spread << 16) & 0x0000FFFF0000FFFFULL;
  return (spread | spread << 8) & 0x00FF00FF00FF00FFULL;
}

// The pairs of firsts[at] to firsts[at + 3], each with the odd bytes of `seconds`.
inline void spreadFourIntoPairs(unsigned char* pairs, const char* firsts, int at,
                                std::uint64_t seconds) {
  std::uint32_t four = 0;
  std::memcpy(&four, firsts + at, sizeof four);
  const std::uint64_t written = spreadToEvenBytes(four) | seconds;
  std::memcpy(pairs + 2 * at, &written, sizeof written);
}

#if defined(VEMRA_SSE2_RUNS)
inline __m128i sixteenAt(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline bool sixteenHaveByteBelow32(const char* bytes) {
  const __m128i sixteen = sixteenAt(bytes);
  const __m128i below32 = _mm_set1_epi8(31);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(sixteen, below32), sixteen)) != 0;
}
#endif

}  // namespace byte_runs_internal

// The plain references: one byte at a time, no word and no vector. Slow, and written to be
// obviously right.
namespace byte_by_byte {
bool noByteBelow32(std::string_view text);
std::size_t firstOfCodesBelow32(std::string_view text, std::uint32_t codes);
void spreadIntoPairs(unsigned char* pairs, const char* firsts, int count, std::uint8_t second);
void fillPairs(unsigned char* pairs, int count, std::uint8_t first, std::uint8_t second);
bool sameText(std::string_view a, std::string_view b);
}  // namespace byte_by_byte

// Whether every byte of the text is 32 or more. The last piece looked at overlaps the one before
// it, so that no byte is left to a slower loop.
inline bool noByteBelow32(std::string_view text) {
  using namespace byte_runs_internal;
  const char* bytes = text.data();
  const std::size_t size = text.size();
#if defined(VEMRA_SSE2_RUNS)
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 <= size; at += 16) {
      if (sixteenHaveByteBelow32(bytes + at)) {
        return false;
      }
    }
    return !sixteenHaveByteBelow32(bytes + size - 16);
  }
#endif
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
      if (wordHasByteBelow32(wordAt(bytes + at))) {
        return false;
      }
    }
    return !wordHasByteBelow32(wordAt(bytes + size - 8));
  }
  return std::ranges::all_of(text, [](char c) { return static_cast<std::uint8_t>(c) >= 32; });
}

// Where the first byte below 32 whose bit is set in `codes` (bit n for byte n) stands, or the
// text's size. Words without a byte below 32 are passed over eight bytes at a time; from the
// first word that holds one, the bytes are looked at one by one.
inline std::size_t firstOfCodesBelow32(std::string_view text, std::uint32_t codes) {
  using namespace byte_runs_internal;
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
    if (wordHasByteBelow32(wordAt(text.data() + at))) {
      break;
    }
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 32 && ((codes >> byte) & 1U) != 0) {
      return at;
    }
  }
  return text.size();
}

// Writes `count` pairs of bytes: firsts[i] and then `second`, at pairs[2i] and pairs[2i + 1]. A
// run that is not a whole number of pieces ends with a piece that overlaps the one before it,
// writing some pairs twice with the same value. Inlined: a call would cost about a fifth of a
// short run's writing.
[[gnu::always_inline]] inline void spreadIntoPairs(unsigned char* pairs, const char* firsts,
                                                   int count, std::uint8_t second) {
  using namespace byte_runs_internal;
#if defined(VEMRA_SSE2_RUNS)
  if (count >= 16) {
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    const auto sixteenPairsAt = [&](int at) {
      const __m128i sixteen = sixteenAt(firsts + at);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * at),
                       _mm_unpacklo_epi8(sixteen, seconds));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * at + 16),
                       _mm_unpackhi_epi8(sixteen, seconds));
    };
    for (int at = 0; at + 16 <= count; at += 16) {
      sixteenPairsAt(at);
    }
    sixteenPairsAt(count - 16);
    return;
  }
  if (count >= 8) {
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    const auto eightPairsAt = [&](int at) {
      const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(firsts + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * at),
                       _mm_unpacklo_epi8(eight, seconds));
    };
    eightPairsAt(0);
    eightPairsAt(count - 8);
    return;
  }
#endif
  if (count >= 4) {
    static_assert(std::endian::native == std::endian::little, "pairs are packed as little-endian");
    const std::uint64_t seconds = 0x0001000100010001ULL * second << 8;
    for (int at = 0; at + 4 <= count; at += 4) {
      spreadFourIntoPairs(pairs, firsts, at, seconds);
    }
    spreadFourIntoPairs(pairs, firsts, count - 4, seconds);
    return;
  }
  for (int at = 0; at < count; ++at) {
    pairs[2 * at] = static_cast<unsigned char>(firsts[at]);
    pairs[2 * at + 1] = second;
  }
}

// Writes `count` pairs of bytes, each `first` then `second`, overlapping at the end as above.
inline void fillPairs(unsigned char* pairs, int count, std::uint8_t first, std::uint8_t second) {
  static_assert(std::endian::native == std::endian::little, "pairs are packed as little-endian");
  const auto pair = static_cast<std::uint16_t>(first | second << 8);
#if defined(VEMRA_SSE2_RUNS)
  if (count >= 8) {
    const __m128i eight = _mm_set1_epi16(static_cast<short>(pair));
    for (int at = 0; at + 8 <= count; at += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * at), eight);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 2 * (count - 8)), eight);
    return;
  }
#endif
  if (count >= 4) {
    const std::uint64_t four = 0x0001000100010001ULL * pair;
    for (int at = 0; at + 4 <= count; at += 4) {
      std::memcpy(pairs + 2 * at, &four, sizeof four);
    }
    std::memcpy(pairs + 2 * (count - 4), &four, sizeof four);
    return;
  }
  for (int at = 0; at < count; ++at) {
    pairs[2 * at] = first;
    pairs[2 * at + 1] = second;
  }
}

// Whether a and b hold the same bytes, as compareText(a, b) == TextOrder::Equal of text_values.h.
// The texts compared for every record are dates and their pieces, 1 to 16 bytes long: those are
// compared as two words of each that together cover the text (they overlap when the length is no
// power of two); longer ones by the library.
inline bool sameText(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) {
    return false;
  }
  const auto sameWords = [&]<typename Word>(Word) {
    const std::size_t last = size - sizeof(Word);
    Word left[2];
    Word right[2];
    std::memcpy(&left[0], a.data(), sizeof(Word));
    std::memcpy(&left[1], a.data() + last, sizeof(Word));
    std::memcpy(&right[0], b.data(), sizeof(Word));
    std::memcpy(&right[1], b.data() + last, sizeof(Word));
    return left[0] == right[0] && left[1] == right[1];
  };
  if (size > 16) {
    return a == b;
  }
  if (size >= 8) {
    return sameWords(std::uint64_t{});
  }
  if (size >= 4) {
    return sameWords(std::uint32_t{});
  }
  if (size >= 2) {
    return sameWords(std::uint16_t{});
  }
  return size == 0 || a[0] == b[0];
}

// Where a scan for the bytes of a set stopped, and whether every byte passed over (from where it
// began) is below 128.
struct ByteStop {
  std::size_t at;
  bool asciiBefore;
  bool operator==(const ByteStop&) const = default;
};

namespace byte_by_byte {
// The first byte of `text` from `from` on that is one of `members`, or text.size().
ByteStop firstOf(std::string_view members, std::string_view text, std::size_t from);
}  // namespace byte_by_byte

// A set of `Count` byte values: looked up by table one byte at a time, and found in a text sixteen
// bytes at a time with one comparison a member.
template <std::size_t Count>
class ByteSet {
 public:
  // The bytes of a literal of exactly Count bytes, its terminator left out.
  template <std::size_t Size>
  requires(Size == Count + 1) explicit ByteSet(const char (&bytes)[Size]) {
    for (std::size_t i = 0; i < Count; ++i) {
      members_[static_cast<unsigned char>(bytes[i])] = true;
#if defined(VEMRA_SSE2_RUNS)
      patterns_[i] = _mm_set1_epi8(bytes[i]);
#endif
    }
  }

  constexpr bool contains(char byte) const {
    return members_[static_cast<unsigned char>(byte)];
  }

  // The first byte of `text` from `from` (at most its size) on that is in the set, or text.size().
  ByteStop firstIn(std::string_view text, std::size_t from) const {
    unsigned highBits = 0;
#if defined(VEMRA_SSE2_RUNS)
    if (text.size() >= kChunk) {
      std::size_t at = from;
      for (; at + kChunk <= text.size(); at += kChunk) {
        const Chunk chunk = chunkAt(text.data() + at);
        if (chunk.hits != 0) {
          return stopIn(chunk, at, highBits);
        }
        highBits |= chunk.highBits;
      }
      if (at < text.size()) {
        // The rest is shorter than a chunk: the text's last 16 bytes are scanned instead, less the
        // bytes before `at`, which were scanned already or come before `from`.
        const std::size_t base = text.size() - kChunk;
        const unsigned rest = ~((1U << (at - base)) - 1);
        Chunk chunk = chunkAt(text.data() + base);
        chunk.hits &= rest;
        chunk.highBits &= rest;
        if (chunk.hits != 0) {
          return stopIn(chunk, base, highBits);
        }
        highBits |= chunk.highBits;
      }
      return {text.size(), highBits == 0};
    }
#endif
    std::size_t at = from;
    for (; at < text.size() && !contains(text[at]); ++at) {
      highBits |= static_cast<unsigned char>(text[at]) & 0x80U;
    }
    return {at, highBits == 0};
  }

 private:
#if defined(VEMRA_SSE2_RUNS)
  static constexpr std::size_t kChunk = 16;

  // One bit a byte of a chunk: the bytes in the set, and the bytes of 128 or more.
  struct Chunk {
    unsigned hits;
    unsigned highBits;
  };

  Chunk chunkAt(const char* bytes) const {
    const __m128i chunk = byte_runs_internal::sixteenAt(bytes);
    __m128i matches = _mm_setzero_si128();
    for (const __m128i& pattern : patterns_) {
      matches = _mm_or_si128(matches, _mm_cmpeq_epi8(chunk, pattern));
    }
    return {static_cast<unsigned>(_mm_movemask_epi8(matches)),
            static_cast<unsigned>(_mm_movemask_epi8(chunk))};
  }

  // The first hit of a chunk that starts at `base`, with the high bytes before it.
  static ByteStop stopIn(const Chunk& chunk, std::size_t base, unsigned highBits) {
    const auto offset = static_cast<unsigned>(std::countr_zero(chunk.hits));
    highBits |= chunk.highBits & ((1U << offset) - 1);
    return {base + offset, highBits == 0};
  }

  __m128i patterns_[Count]{};
#endif
  std::array<bool, 256> members_{};
};

}  // namespace vemra

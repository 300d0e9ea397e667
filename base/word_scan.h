// Looking at text eight bytes at a time: most bytes of a long list are ordinary, and one test
// of a 64-bit word tells that none of its eight bytes is one the caller stops at. FindFirst goes
// sixteen at a time where the processor compares sixteen bytes at once (SSE2: every x86-64).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vz::word_scan {

constexpr uint64_t Ones = 0x0101010101010101u;
constexpr uint64_t Highs = 0x8080808080808080u;

// The eight bytes at `bytes` (any alignment), the first in the lowest bits.
inline uint64_t LoadWord(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of each byte of `word` below `limit` (at most 128). The lowest one set is exact
// (a borrow only runs upwards); those above it may also mark a byte that is not.
constexpr uint64_t BytesBelow(uint64_t word, uint8_t limit) { return (word - Ones * limit) & ~word & Highs; }

// Whether a byte of `word` is below `limit` (at most 128). Exact for the word as a whole.
constexpr bool HasByteBelow(uint64_t word, uint8_t limit) { return BytesBelow(word, limit) != 0; }

// The high bit of each byte of `word` that is `value`; the lowest one set is exact.
constexpr uint64_t BytesEqual(uint64_t word, uint8_t value) { return BytesBelow(word ^ (Ones * value), 1); }

// Whether a byte of `word` is `value`.
constexpr bool HasByte(uint64_t word, uint8_t value) { return BytesEqual(word, value) != 0; }

// The place in its word of the first byte flagged by BytesBelow or BytesEqual (or a union of
// them); 8 when none is.
constexpr size_t FirstFlagged(uint64_t flagged) {
  return flagged == 0 ? 8 : static_cast<size_t>(std::countr_zero(flagged)) / 8;
}

// Blocks of bytes for FindFirst: a 64-bit word flagged as above, and where there is SSE2 a
// 128-bit register with one exact bit per byte. `Flags` marks the bytes of a block a caller's
// test picked (built from Equal and Below, joined with |); FirstOf tells the first.
struct WordBlock {
  static constexpr size_t Bytes = 8;
  uint64_t Word;
  static WordBlock Load(const char* bytes) { return {LoadWord(bytes)}; }
  uint64_t Equal(uint8_t value) const { return BytesEqual(Word, value); }
  uint64_t Below(uint8_t limit) const { return BytesBelow(Word, limit); }  // limit at most 128
  static size_t FirstOf(uint64_t flags) { return FirstFlagged(flags); }
};

#if defined(__SSE2__)
struct SimdBlock {
  static constexpr size_t Bytes = 16;
  __m128i Bytes16;
  static SimdBlock Load(const char* bytes) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))}; }
  uint64_t Equal(uint8_t value) const {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes16, _mm_set1_epi8(static_cast<char>(value)))));
  }
  uint64_t Below(uint8_t limit) const {  // unsigned: the byte is its minimum with limit - 1
    const __m128i lowered = _mm_min_epu8(Bytes16, _mm_set1_epi8(static_cast<char>(limit - 1)));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lowered, Bytes16)));
  }
  static size_t FirstOf(uint64_t flags) { return flags == 0 ? Bytes : static_cast<size_t>(std::countr_zero(flags)); }
};
#endif

// Sixteen bytes with one exact flag bit per byte (bit i for byte i), for callers that go through
// every flagged byte of a block: SSE2 where there is, byte by byte elsewhere.
#if defined(__SSE2__)
using ExactBlock = SimdBlock;
#else
struct ExactBlock {
  static constexpr size_t Bytes = 16;
  unsigned char Bytes16[16];
  static ExactBlock Load(const char* bytes) {
    ExactBlock block;
    std::memcpy(block.Bytes16, bytes, sizeof block.Bytes16);
    return block;
  }
  uint64_t Equal(uint8_t value) const {
    uint64_t flags = 0;
    for (size_t i = 0; i < Bytes; ++i) flags |= static_cast<uint64_t>(Bytes16[i] == value) << i;
    return flags;
  }
  uint64_t Below(uint8_t limit) const {
    uint64_t flags = 0;
    for (size_t i = 0; i < Bytes; ++i) flags |= static_cast<uint64_t>(Bytes16[i] < limit) << i;
    return flags;
  }
  static size_t FirstOf(uint64_t flags) { return flags == 0 ? Bytes : static_cast<size_t>(std::countr_zero(flags)); }
};
#endif

// Whole blocks from `from`, then the last block of the span again (its bytes before the unseen
// ones were all passed), then single bytes: the first flagged, or nullptr.
template <typename Block, typename Test>
const char* FirstInBlocks(const char* from, const char* to, Test test) {
  if (static_cast<size_t>(to - from) < Block::Bytes) return nullptr;
  for (; static_cast<size_t>(to - from) >= Block::Bytes; from += Block::Bytes) {
    const size_t first = Block::FirstOf(test(Block::Load(from)));
    if (first < Block::Bytes) return from + first;
  }
  if (from == to) return to;
  const char* last = to - Block::Bytes;
  const size_t first = Block::FirstOf(test(Block::Load(last)));
  return first < Block::Bytes ? last + first : to;
}

// The first byte in [from, to) that `test` flags (a generic callable taking a block and
// returning its Flags), or `to`.
template <typename Test>
const char* FindFirst(const char* from, const char* to, Test test) {
#if defined(__SSE2__)
  if (const char* found = FirstInBlocks<SimdBlock>(from, to, test)) return found;
#endif
  if (const char* found = FirstInBlocks<WordBlock>(from, to, test)) return found;
  for (; from < to; ++from) {
    char padded[WordBlock::Bytes] = {};
    padded[0] = *from;
    if (WordBlock::FirstOf(test(WordBlock::Load(padded))) == 0) return from;
  }
  return to;
}

}  // namespace vz::word_scan

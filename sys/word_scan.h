// Looking at text eight bytes at a time: most bytes of a long list are ordinary, and one test
// of a 64-bit word tells that none of its eight bytes is one the caller stops at.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vz::word_scan {

constexpr uint64_t Ones = 0x0101010101010101u;
constexpr uint64_t Highs = 0x8080808080808080u;

// The eight bytes at `bytes` (any alignment), the first in the lowest bits on a little-endian machine.
inline uint64_t LoadWord(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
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
// them), on a little-endian machine; 8 when none is.
constexpr size_t FirstFlagged(uint64_t flagged) {
  return flagged == 0 ? 8 : static_cast<size_t>(std::countr_zero(flagged)) / 8;
}

}  // namespace vz::word_scan

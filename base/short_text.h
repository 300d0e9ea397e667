// Texts of at most 255 single-byte characters (code page 437): what a line of LORD's list, a
// value of GORVO.CFG, a field the user types in and a line the dialogues compose hold.
//
// A LimitedText keeps its own limit: whatever is stored in it or appended to it is cut to its
// capacity there, so no caller has to remember to cut. It lives in place (no allocation; a
// copy is one block of bytes) and reads as a std::string_view. Joined with + to other text it
// gives a std::string, uncut, as any two texts do: a short text that names a directory still
// makes a whole path. A line composed of parts and cut as a whole is a ShortText of the parts.
//
// Its members are named as std::string's (size, append, push_back, ...), so that code reads as
// it would over a string.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vz {

// What a LimitedText is made of and joined with: anything that reads as a std::string_view.
template <typename T>
concept TextLike = std::convertible_to<const T&, std::string_view>;

template <size_t N>
class LimitedText {
  static_assert(N > 0 && N <= 255, "a short text's length is one byte");

 public:
  static constexpr size_t Capacity = N;

  LimitedText() = default;
  // The text, cut to the capacity.
  template <TextLike Text>
  LimitedText(const Text& text) {  // NOLINT(google-explicit-constructor): stores as a string would
    assign(text);
  }
  // The parts one after another, cut as a whole.
  template <TextLike... More>
  LimitedText(std::string_view first, std::string_view second, const More&... more) {
    append(first);
    append(second);
    (append(more), ...);
  }
  template <TextLike Text>
  LimitedText& operator=(const Text& text) {
    return assign(text);
  }

  LimitedText& assign(std::string_view text) {
    Put(0, text, N);
    return *this;
  }
  // What does not fit is dropped.
  LimitedText& append(std::string_view text) {
    Put(size_, text, Room());
    return *this;
  }
  LimitedText& operator+=(std::string_view text) { return append(text); }
  LimitedText& operator+=(char c) {
    push_back(c);
    return *this;
  }
  void push_back(char c) {
    if (size_ < N) chars_[size_++] = c;
  }
  // `c` put in at `at`, the characters from there moved on; the last one drops out of a full text.
  void insert(size_t at, char c) {
    if (at >= N) return;
    const size_t moved = (size_ < N ? size_ : N - 1) - at;
    std::memmove(chars_.data() + at + 1, chars_.data() + at, moved);
    chars_[at] = c;
    size_ = static_cast<uint8_t>(at + 1 + moved);
  }
  void erase(size_t at, size_t count = std::string_view::npos) {
    if (at >= size_) return;
    if (count > size_ - at) count = size_ - at;
    std::memmove(chars_.data() + at, chars_.data() + at + count, size_ - at - count);
    size_ = static_cast<uint8_t>(size_ - count);
  }
  void clear() { size_ = 0; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t Room() const { return N - size_; }  // the characters it can still take
  const char* data() const { return chars_.data(); }
  const char* begin() const { return chars_.data(); }
  const char* end() const { return chars_.data() + size_; }
  char& operator[](size_t at) { return chars_[at]; }
  char operator[](size_t at) const { return chars_[at]; }
  char front() const { return chars_[0]; }
  char back() const { return chars_[size_ - 1u]; }

  operator std::string_view() const { return {chars_.data(), size_}; }  // NOLINT(google-explicit-constructor)
  // Also a std::string, so that a choice between a short text and a string (`a ? text : path`)
  // is ambiguous and fails to build rather than cutting the string.
  operator std::string() const { return std::string(chars_.data(), size_); }  // NOLINT(google-explicit-constructor)
  std::string_view substr(size_t at, size_t count = std::string_view::npos) const {
    return std::string_view(*this).substr(at, count);
  }
  size_t find(std::string_view text, size_t from = 0) const { return std::string_view(*this).find(text, from); }
  size_t find(char c, size_t from = 0) const { return std::string_view(*this).find(c, from); }
  bool starts_with(std::string_view text) const { return std::string_view(*this).starts_with(text); }
  bool ends_with(std::string_view text) const { return std::string_view(*this).ends_with(text); }

  friend bool operator==(const LimitedText& text, std::string_view other) { return std::string_view(text) == other; }
  template <size_t M>
  friend bool operator==(const LimitedText& text, const LimitedText<M>& other) {
    return std::string_view(text) == std::string_view(other);
  }
  template <typename Char, typename Traits>
  friend std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out, const LimitedText& text) {
    return out << std::string_view(text);
  }

 private:
  // The first `room` characters of `text` at `at`, the text ending after them. `at` is passed in
  // rather than read after the copy, which could have written anywhere for all the compiler knows.
  void Put(size_t at, std::string_view text, size_t room) {
    const size_t taken = text.size() < room ? text.size() : room;
    // memmove: the text may be this one's own; and the library's call, where a copy bounded by
    // the capacity would be expanded in place into a string instruction, slow for short lines.
    if (taken > 0) std::memmove(chars_.data() + at, text.data(), taken);
    size_ = static_cast<uint8_t>(at + taken);
  }

  std::array<char, N> chars_{};
  uint8_t size_ = 0;
};

// A short text joined to another text: the whole of both, as a std::string.
inline std::string Joined(std::string_view first, std::string_view second) {
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  return joined;
}
template <size_t N, TextLike Right>
std::string operator+(const LimitedText<N>& left, const Right& right) {
  return Joined(left, right);
}
template <TextLike Left, size_t N>
std::string operator+(const Left& left, const LimitedText<N>& right) {
  return Joined(left, right);
}
template <size_t N, size_t M>
std::string operator+(const LimitedText<N>& left, const LimitedText<M>& right) {
  return Joined(left, right);
}

constexpr size_t ShortTextCapacity = 255;
using ShortText = LimitedText<ShortTextCapacity>;

}  // namespace vz

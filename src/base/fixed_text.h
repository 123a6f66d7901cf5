// Text in storage sized when the program is compiled: what a run composes
// (paths, the screen, the console report) needs no heap, and the same code
// composes constant text at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace vorlux {

// Up to `capacity` bytes. Left uninitialised when declared plainly, so a
// large one costs nothing until it is written; `FixedText<N> text{}` zeroes
// it, as a constant must be. Bytes beyond the capacity are dropped: callers
// size it for the longest text they compose. The size comes first, so that
// code reaches it at a short offset whatever the capacity: the DOS editions'
// code spends four bytes more on each offset past 127.
template <std::size_t capacity>
struct FixedText {
  std::size_t size = 0;
  std::array<char, capacity> bytes;

  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr std::size_t room() const { return capacity - size; }

  constexpr FixedText& append(std::string_view text) {
    const std::size_t count = std::min(text.size(), room());
    std::copy_n(text.data(), count, bytes.data() + size);
    size += count;
    return *this;
  }

  constexpr FixedText& append(std::size_t count, char byte) {
    count = std::min(count, room());
    std::fill_n(bytes.data() + size, count, byte);
    size += count;
    return *this;
  }

  constexpr void push_back(char byte) {
    if (size < capacity) bytes[size++] = byte;
  }

  friend constexpr bool operator==(const FixedText& text, std::string_view other) {
    return text.view() == other;
  }
};

// `text` in storage of its own size (`size`, its length): a constant
// composed in room for more keeps only its bytes.
template <std::size_t size, std::size_t capacity>
constexpr FixedText<size> exactly(const FixedText<capacity>& text) {
  FixedText<size> kept{};
  kept.append(text.view());
  return kept;
}

}  // namespace vorlux

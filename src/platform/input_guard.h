// The files a run has opened for reading, which it never writes. Each is
// known by an identity of its OS's own (device and inode, volume and file
// index, the canonical name), so that no other name of one can reach it.
// Freestanding-friendly: fixed storage, no heap.
#pragma once

#include <array>
#include <cstddef>

namespace vorlux {

template <typename Identity>
class InputGuard {
 public:
  // Notes an input. False when there is no room for it: an input must not
  // be read unguarded.
  bool note(const Identity& identity) {
    if (guards(identity)) return true;
    if (count_ == inputs_.size()) return false;
    inputs_[count_++] = identity;
    return true;
  }

  bool guards(const Identity& identity) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (inputs_[i] == identity) return true;
    }
    return false;
  }

 private:
  std::size_t count_ = 0;  // first, at a short offset (see FixedText)
  // A run reads its config and the host data.
  std::array<Identity, 2> inputs_{};
};

}  // namespace vorlux

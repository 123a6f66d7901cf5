// Where an encoder's output goes, a piece at a time: a file being replaced,
// or memory in the tests. The encoder never sees a path or a FILE.
#pragma once

#include <string_view>

namespace vorlux::view {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not all be taken; the sink keeps the reason.
  virtual bool write(std::string_view bytes) = 0;
};

}  // namespace vorlux::view

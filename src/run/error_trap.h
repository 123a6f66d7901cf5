// The run's one failure flag. A step that meets a failure records it here and
// returns; the run sequence looks at the flag only at its checkpoints.
#pragma once

#include <cstdint>

namespace vorlux {

class ErrorTrap {
 public:
  void arm() { failureFlag = 0; }
  void recordFailure() { failureFlag = 1; }
  bool isSet() const { return failureFlag == 1; }

 private:
  std::int16_t failureFlag = 0;
};

}  // namespace vorlux

// Start-up guards on Windows: nothing to do. A closed standard handle is never
// handed out again for a file, and a write to a closed pipe or a full disk
// fails without ending the process.
#include "platform/limits.h"
#include "platform/native.h"

namespace vorlux {

// The longest string a DOS program could hold.
extern const std::size_t maxConfigLineLength = 32767;

void prepareProcess() {}

}  // namespace vorlux

// Start-up guards on Windows: nothing to do. A closed standard handle is never
// handed out again for a file, and a write to a closed pipe or a full disk
// fails without ending the process.
#include "platform/native.h"

namespace vorlux {

void prepareFilterProcess() {}

void prepareProcess() {}

}  // namespace vorlux

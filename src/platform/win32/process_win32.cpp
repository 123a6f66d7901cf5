// Start-up guards on Windows: nothing to do. A closed standard handle is never
// handed out again for a file, and a write to a closed pipe or a full disk
// fails without ending the process. "/?" asks for help, as DOS's commands do.
#include "platform/native.h"

namespace vorlux {

const bool slashQuestionAsksHelp = true;

void openClosedStandardHandles() {}

void prepareProcess() {}

}  // namespace vorlux

// The program's one pass: banner, configuration, host data, display file,
// report, exit. Failures go to the error trap; the run looks at it only at
// its checkpoints and always ends through the same exit.
#pragma once

#include "platform/file_system.h"
#include "platform/terminal.h"
#include "run/edition_profile.h"

namespace vorlux {

// Returns the process exit status, 0 on every path.
int runSequence(const EditionProfile& edition, FileSystem& files, Terminal& terminal);

}  // namespace vorlux

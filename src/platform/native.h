// The real file system and console of the OS the program was built for.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "platform/terminal.h"

namespace vorlux {

// Makes the process safe to run whatever state it was started in: standard
// handles that are closed get the null device, so that no file the run opens
// takes their place, and a closed pipe or a file-size limit makes a write
// fail instead of ending the process. Called first thing in main.
void prepareProcess();

std::unique_ptr<FileSystem> nativeFileSystem();
// Standard output; one per process.
Terminal& nativeTerminal();

}  // namespace vorlux

// The real file system and console of the OS the program was built for.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "platform/terminal.h"

namespace vorlux {

std::unique_ptr<FileSystem> nativeFileSystem();
std::unique_ptr<Terminal> nativeTerminal();

}  // namespace vorlux

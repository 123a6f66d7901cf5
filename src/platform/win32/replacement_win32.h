// The Windows replacement primitives, for the file system of this folder.
#pragma once

#include <memory>
#include <string>

#include "platform/replacement.h"

namespace vorlux {

// `path` is used as it is spelled; `isInput` says it is a file the run reads.
std::unique_ptr<ReplacementPrimitives> win32Primitives(std::wstring path, bool isInput);

}  // namespace vorlux

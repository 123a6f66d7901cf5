// The DOS replacement primitives, for the file system of this folder.
#pragma once

#include <memory>
#include <string_view>

#include "platform/replacement.h"

namespace vorlux {

// `path` is used as formed; `isInput` says it names a file the run reads.
std::unique_ptr<ReplacementPrimitives> dosPrimitives(std::string_view path, bool isInput);

}  // namespace vorlux

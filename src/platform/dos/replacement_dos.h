// The DOS replacement primitives, for the file system of this folder.
#pragma once

#include "platform/dos/calls_dos.h"
#include "platform/replacement.h"

namespace vorlux {

// Replaces the file `name` by the common policy; `isInput` says it names a
// file the run reads.
Replaced replaceDosFile(const DosName& name, bool isInput, std::string_view content);
Replaced replaceDosFile(const DosName& name, bool isInput, ContentProducer& content);

}  // namespace vorlux

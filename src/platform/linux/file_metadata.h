// What a copy of a file must carry to be the same file to its readers: its
// owner and group, every mode bit, and the extended attributes that belong
// to the content (ACLs travel as extended attributes).
#pragma once

#include <sys/stat.h>

#include "platform/replacement.h"

namespace vorlux {

// The permission bits with set-user-ID, set-group-ID and sticky: what a
// copy keeps of a mode.
constexpr mode_t allModeBits = 07777;

// Gives the open file `to` the metadata of the open file `from`, whose
// status is `original`, as much as the system permits, and says what it
// could give. Called after the content, which may clear set-ID bits. When
// something was not kept, `error` says why.
MetadataKept copyMetadata(int from, const struct stat& original, int to, int& error);

}  // namespace vorlux

// What a copy of a file must carry to be the same file to its readers: its
// owner and group, every mode bit, and the extended attributes that belong
// to the content (ACLs travel as extended attributes).
#pragma once

#include <sys/stat.h>

#include "platform/replacement.h"

namespace vorlux {

// Gives the open file `to` the metadata of the open file `from`, whose
// status is `original`, as much as the system permits, and says what it
// could give. Called after the content, which may clear set-ID bits. When
// something was not kept, `error` says why.
MetadataKept copyMetadata(int from, const struct stat& original, int to, int& error);

}  // namespace vorlux

// The real file system and console of the OS the program was built for.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/replacement.h"
#include "platform/terminal.h"

namespace vorlux {

// Makes the process safe to run whatever state it was started in: standard
// handles that are closed get the null device, so that no file the run opens
// takes their place, a closed pipe or a file-size limit makes a write fail
// instead of ending the process, and a background run on a terminal is not
// stopped when it writes. Called first thing in main.
void prepareProcess();

// Start-up guards for a filter (vorlux-view), which keeps the usual signals
// so that it ends quietly when its reader goes: closed standard handles get
// the null device, as prepareProcess gives them, and a file-size limit makes
// a write fail, with a message, instead of killing the program half-way
// through a picture. POSIX and Windows.
void prepareFilterProcess();

// Opens the file `path` names read-only, as `cat` does: as the OS spells
// it, or else as the editions find their paths (on POSIX any case, '\\' a
// separator). Null with errno set when it cannot. On POSIX every symbolic
// link on the way must be one the path walk trusts, and a regular file with
// more than one name must belong to the running user or to the owner of the
// directory it was found in: anyone who may write a directory could have
// linked another's file there. Root, who may read any file, also needs a
// directory that no one else may write. errno is EMLINK when it is refused
// for its names.
std::FILE* openNativeFile(const std::string& path);

std::unique_ptr<FileSystem> nativeFileSystem();
// Standard output; one per process.
Terminal& nativeTerminal();

// What replaceNativeFile asks of a regular file that stands at the target
// already, judged on the file the path led to, read without blocking.
struct TargetCheck {
  // It is replaced only when it is empty or starts with these bytes; when it
  // does not, `otherContent` says so.
  std::string_view start;
  std::string_view otherContent;
  // The open file the content is made from, named `sourceName`. On POSIX, a
  // file of another user is replaced only when that user may read `source`:
  // the replacement keeps its owner. None: anyone's file is replaced.
  std::FILE* source = nullptr;
  std::string_view sourceName;
};

// Replaces the file at `path`, spelled as the OS spells it (no DOS lookup),
// with streamed content by the common policy, when `check` allows. `reason`
// says why it failed or was refused. Only a regular file is replaced.
Replaced replaceNativeFile(const std::string& path, ContentProducer& content, std::string& reason,
                           const TargetCheck& check = {});

}  // namespace vorlux

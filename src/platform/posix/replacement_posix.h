// The POSIX replacement primitives, for the file systems of this folder.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/replacement.h"

namespace vorlux {

// The file at the end of a chain of symbolic links.
struct Target {
  std::string path;
  bool exists = false;
  // Every link on the way belongs to the running user or to the owner of the
  // directory it is in, as the kernel's protected_symlinks rule asks.
  bool trustedLinks = true;
  struct stat status {};
};

// Nothing when a link cannot be read or the chain does not end; errno says
// why.
std::optional<Target> followLinks(std::string path);

std::unique_ptr<ReplacementPrimitives> posixPrimitives(Target target, bool isInput);

}  // namespace vorlux

// Reading directory listings with getdents64, 8 KiB at a time: the size of
// a directory that holds a host's files, so most take one batch.
#include "platform/linux/directory_listing.h"

#include <errno.h>
#include <unistd.h>

namespace vorlux {
namespace {

constexpr std::size_t listingCapacity = 8192;

}  // namespace

bool DirectoryListing::readBatch(int directory) {
  buffer_.resize(listingCapacity);
  errno = 0;
  const ssize_t listed = getdents64(directory, buffer_.data(), buffer_.size());
  if (listed <= 0) return false;
  size_ = static_cast<std::size_t>(listed);
  return true;
}

bool DirectoryListing::leftRoom() const { return size_ <= listingCapacity / 2; }

}  // namespace vorlux

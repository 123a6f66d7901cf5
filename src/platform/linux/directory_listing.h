// A directory's entries as Linux's getdents64 hands them over: a batch at a
// time into one buffer of the listing's own, with no DIR stream to allocate.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <vector>

namespace vorlux {

class DirectoryListing {
 public:
  // Reads the next batch of entries of `directory`, a descriptor open for
  // reading, in place of the last one. False at the end, with errno 0 and
  // the last batch kept, or with errno set when the read fails.
  bool readBatch(int directory);

  // Calls `visit` with the name of each entry in the batch.
  template <typename Visit>
  void forEachName(Visit visit) const {
    for (std::size_t offset = 0; offset < size_;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + offset);
      offset += entry->d_reclen;
      visit(static_cast<const char*>(entry->d_name));
    }
  }

  // Whether the batch left more than half the buffer free, as a file system
  // that had no more to give does, though not every one fills the buffer.
  bool leftRoom() const;

 private:
  std::vector<char> buffer_;
  std::size_t size_ = 0;
};

}  // namespace vorlux

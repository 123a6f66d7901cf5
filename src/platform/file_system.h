// The file operations the program needs, behind one interface so that the
// core can run against the real OS or an in-memory fake. Paths are DOS-style
// byte strings as the program forms them ("C:\ZELDOR\SYSDAT1.DAT"); each
// implementation decides how to find them on its own file system.
// Every call reports failure as false and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlux {

// An open file. Only the implementation that opened it knows what `id` means.
struct FileHandle {
  int id = -1;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file read-only, without locking anyone out.
  // Never creates a file and never blocks.
  virtual bool openForReading(std::string_view path, FileHandle& file) = 0;

  // Reads up to `buffer.size()` bytes from `offset`; `count` becomes 0 at or
  // past the end of the file. A regular file gives fewer only where it ends.
  // At most 32,768 bytes, DOS's largest read, are asked for at once.
  virtual bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer,
                      std::size_t& count) = 0;

  virtual bool close(FileHandle file) = 0;

  // Puts `content` in place of the file at `path`, or creates it, so that a
  // reader opening it at any moment gets the whole old content or the whole
  // new one. Refuses a file the user may not write and any file this file
  // system has opened for reading: the inputs are never written. On failure
  // the old file is left as it was. Never creates a directory.
  virtual bool replaceFile(std::string_view path, std::string_view content) = 0;
};

}  // namespace vorlux

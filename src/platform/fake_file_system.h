// An in-memory file system for tests: files are byte strings keyed by the
// path as the program formed it. It records what was opened and written, and
// can be told to fail any one call.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vorlux {

enum class FileCall { openForReading, openForWriting, read, write, close };

class FakeFileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override;
  bool openForWriting(std::string_view path, FileHandle& file) override;
  bool read(FileHandle file, std::span<char> buffer, std::size_t& count) override;
  bool write(FileHandle file, std::string_view bytes) override;
  bool close(FileHandle file) override;

  // Makes the `occurrence`-th call (counting from 1) of `call` fail.
  void failCall(FileCall call, int occurrence);

  // Directories where files can be created: "" allows any.
  std::set<std::string> writableDirectories = {""};
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;  // every path passed to an open, in order
  std::size_t writes = 0;
  std::size_t maxReadSize = std::numeric_limits<std::size_t>::max();

  std::size_t openCount() const { return openFiles_.size(); }

 private:
  struct OpenFile {
    std::string path;
    std::size_t position = 0;
  };

  bool failsNow(FileCall call);
  bool mayCreate(std::string_view path) const;

  std::map<FileCall, int> calls_;
  std::map<FileCall, int> failAt_;
  std::map<int, OpenFile> openFiles_;
  int nextId_ = 3;
};

}  // namespace vorlux

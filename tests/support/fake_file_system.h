// An in-memory file system for tests: files are byte strings keyed by the
// path as the program formed it. It records what was opened and replaced,
// and can be told to fail any one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vorlux {

enum class FileCall { openForReading, readAt, close, replaceFile };

class FakeFileSystem : public FileSystem {
 public:
  bool openForReading(std::string_view path, FileHandle& file) override;
  bool readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer,
              std::size_t& count) override;
  bool close(FileHandle file) override;
  bool replaceFile(std::string_view path, std::string_view content) override;

  // Makes the `occurrence`-th call (counting from 1) of `call` fail.
  void failCall(FileCall call, int occurrence);

  std::set<std::string> readOnly;
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;    // every path opened for reading, in order
  std::vector<std::string> replaced;  // every path asked to be replaced, in order
  // Cuts each read to this many bytes, so that a reader's buffer can end
  // anywhere in the file.
  std::size_t maxReadSize = std::numeric_limits<std::size_t>::max();
  std::size_t bytesRead = 0;  // by every read together

  std::size_t openCount() const { return openFiles_.size(); }

 private:
  bool failsNow(FileCall call);

  std::map<FileCall, int> calls_;
  std::map<FileCall, int> failAt_;
  std::map<int, std::string> openFiles_;  // the path of each open file
  std::set<std::string> inputs_;
  int nextId_ = 3;
};

}  // namespace vorlux

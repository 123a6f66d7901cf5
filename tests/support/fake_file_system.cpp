/*
 * Each of the four file operations first asks failsNow whether this call was planted to fail,
 * except that close first drops its handle. A successful open hands out a numbered handle, which
 * readAt and close look up. It also marks the path as an input for good, and replaceFile refuses
 * such a path even after it is closed.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>

namespace vorlux {

// Calls made before failCall count too: after two reads, a failure planted at occurrence 3 hits
// the next read, and only that one.
bool FakeFileSystem::failsNow(FileCall call) {
  const int occurrence = ++calls_[call];
  const auto failing = failAt_.find(call);
  return failing != failAt_.end() && failing->second == occurrence;
}

void FakeFileSystem::failCall(FileCall call, int occurrence) { failAt_[call] = occurrence; }

bool FakeFileSystem::openForReading(std::string_view path, FileHandle& file) {
  opened.emplace_back(path);
  if (failsNow(FileCall::openForReading)) return false;
  const std::string key(path);
  if (!files.contains(key)) return false;
  inputs_.insert(key);
  file.id = nextId_++;
  openFiles_[file.id] = key;
  return true;
}

bool FakeFileSystem::readAt(FileHandle file, std::uint32_t offset, std::span<char> buffer,
                            std::size_t& count) {
  if (failsNow(FileCall::readAt)) return false;
  const auto open = openFiles_.find(file.id);
  if (open == openFiles_.end()) return false;
  const std::string& content = files[open->second];
  // An offset past the end is clamped, so the read succeeds with a count of 0.
  const std::size_t start = std::min<std::size_t>(offset, content.size());
  count = std::min({buffer.size(), content.size() - start, maxReadSize});
  std::memcpy(buffer.data(), content.data() + start, count);
  bytesRead += count;
  return true;
}

bool FakeFileSystem::close(FileHandle file) {
  // Erased before the planted failure is weighed, so a close that fails still leaves nothing open.
  const bool wasOpen = openFiles_.erase(file.id) == 1;
  return !failsNow(FileCall::close) && wasOpen;
}

bool FakeFileSystem::replaceFile(std::string_view path, std::string_view content) {
  replaced.emplace_back(path);
  if (failsNow(FileCall::replaceFile)) return false;
  const std::string key(path);
  if (inputs_.contains(key) || readOnly.contains(key)) return false;
  files[key] = content;
  return true;
}

}  // namespace vorlux

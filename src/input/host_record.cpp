#include "input/host_record.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace vorlux {

void hostDataPath(std::string_view hostDirectory, HostDataPath& path) {
  path.size = 0;
  path.append(hostDirectory).append("\\SYSDAT1.DAT");
}

bool probeHostData(FileSystem& files, std::string_view path) {
  FileHandle file;
  if (!files.openForReading(path, file)) return false;
  return files.close(file);
}

bool readHostRecord(FileSystem& files, std::string_view path, HostRecord& record) {
  std::span<char> unread(record.bytes.data(), record.length);
  FileHandle file;
  bool read = files.openForReading(path, file);
  if (read) {
    std::size_t count = 0;
    while (!unread.empty()) {
      read = files.read(file, unread, count);
      if (!read || count == 0) break;
      unread = unread.subspan(count);
    }
    read = files.close(file) && read;
  }
  std::fill(unread.begin(), unread.end(), '\0');
  return read;
}

std::int32_t totalCalls(const HostRecord& record, std::uint16_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(record.bytes[offset + i]);
  }
  return static_cast<std::int32_t>(value);
}

CallerNumber callerNumber(std::int32_t total) {
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + 1u);
  CallerNumber number;
  char* const end =
      std::to_chars(number.bytes.data(), number.bytes.data() + number.bytes.size(), next).ptr;
  number.size = static_cast<std::size_t>(end - number.bytes.data());
  return number;
}

}  // namespace vorlux

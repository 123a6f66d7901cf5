#include "input/host_record.h"

#include <span>

namespace vorlux {

std::string hostDataPath(std::string_view hostDirectory) {
  return std::string(hostDirectory) + "\\SYSDAT1.DAT";
}

void probeHostData(FileSystem& files, ErrorTrap& trap, std::string_view path) {
  FileHandle file;
  if (!files.openForReading(path, file)) {
    trap.recordFailure();
    return;
  }
  if (!files.close(file)) trap.recordFailure();
}

void readHostRecord(FileSystem& files, ErrorTrap& trap, std::string_view path, HostRecord& record) {
  FileHandle file;
  if (!files.openForReading(path, file)) {
    trap.recordFailure();
    return;
  }
  std::span<char> unread(record);
  std::size_t count = 0;
  while (!unread.empty()) {
    if (!files.read(file, unread, count)) {
      trap.recordFailure();
      break;
    }
    if (count == 0) break;
    unread = unread.subspan(count);
  }
  if (!files.close(file)) trap.recordFailure();
}

std::int32_t totalCalls(const HostRecord& record, std::uint16_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(record[offset + i]);
  }
  return static_cast<std::int32_t>(value);
}

std::string callerNumber(std::int32_t total) {
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + 1u);
  return std::to_string(next);
}

std::vector<MessageLine> hostDataMissingMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT does not exist. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

std::vector<MessageLine> hostRecordUnreadableMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT could not be read. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

}  // namespace vorlux

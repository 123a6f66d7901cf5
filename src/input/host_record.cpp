#include "input/host_record.h"

namespace vorlux {

void hostDataPath(std::string_view hostDirectory, HostDataPath& path) {
  path.size = 0;
  path.append(hostDirectory).append(hostDataInHost);
}

bool probeHostData(FileSystem& files, std::string_view path) {
  FileHandle file;
  if (!files.openForReading(path, file)) return false;
  return files.close(file);
}

bool readHostRecord(FileSystem& files, std::string_view path, HostRecord& record) {
  record.counter.fill('\0');
  FileHandle file;
  if (!files.openForReading(path, file)) return false;
  std::size_t count = 0;
  const bool read = files.readAt(file, record.counterOffset, record.counter, count);
  return files.close(file) && read;
}

std::int32_t totalCalls(const HostRecord& record) {
  std::uint32_t value = 0;
  // The lowest byte is stored first: hex 10 27 00 00 gives 0x2710, which is 10000. The cast keeps
  // bytes from 0x80 up from being sign-extended.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(record.counter[i]);
  return static_cast<std::int32_t>(value);
}

CallerNumber callerNumber(std::int32_t total) {
  // Adding as unsigned lets 2147483647 wrap to -2147483648 without signed overflow; the magnitude,
  // 2147483648, has just the ten digits the buffer holds.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + 1u);
  // Digits lowest first; the magnitude of the lowest number fits 32 unsigned bits.
  std::uint32_t magnitude = next < 0 ? 0u - static_cast<std::uint32_t>(next) : next;
  char digits[10];
  std::size_t count = 0;
  // Runs at least once, so a total of -1 gives "0" and not an empty text.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  CallerNumber number;
  if (next < 0) number.push_back('-');
  while (count > 0) number.push_back(digits[--count]);
  return number;
}

}  // namespace vorlux

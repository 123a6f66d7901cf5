#include "input/config_file.h"

#include "base/ascii.h"
#include "base/fixed_names.h"
#include "input/config_file_detail.h"

namespace vorlux {
namespace {

using detail::TextReader;

constexpr char carriageReturn = '\x0D';
constexpr char lineFeed = '\x0A';
constexpr char nul = '\x00';
constexpr char endOfFile = '\x1A';  // Ctrl-Z: DOS text files end here

// Makes sure the byte at `reader.next` is buffered. False at the end of the
// file; a failed read counts as the end.
bool fill(TextReader& reader) {
  if (reader.next < reader.buffered) return true;
  if (reader.ended) return false;
  std::size_t count = 0;
  if (!reader.files.readAt(reader.file, reader.offset, reader.buffer, count)) {
    reader.failed = true;
    reader.ended = true;
    return false;
  }
  if (count == 0) {
    reader.ended = true;
    return false;
  }
  reader.offset += static_cast<std::uint32_t>(count);
  reader.buffered = count;
  reader.next = 0;
  return true;
}

// Nothing from here on is ever read.
void endHere(TextReader& reader) {
  reader.ended = true;
  reader.buffered = 0;
  reader.next = 0;
}

// The next byte, left in place; false at the end of the file or at Ctrl-Z.
bool peekByte(TextReader& reader, char& byte) {
  if (!fill(reader)) return false;
  byte = reader.buffer[reader.next];
  if (byte == endOfFile) {
    endHere(reader);
    return false;
  }
  return true;
}

}  // namespace

namespace detail {

bool readTextLine(TextReader& reader, ConfigLine& line) {
  line.size = 0;
  char byte;
  if (!peekByte(reader, byte)) return false;
  // A CR right after an LF that belongs to the line belongs to it too.
  bool afterLineFeed = false;
  std::size_t lineBytes = 0;
  do {
    ++reader.next;
    if (byte == carriageReturn && !afterLineFeed) {
      char after;
      if (peekByte(reader, after) && after == lineFeed) ++reader.next;
      break;
    }
    // Bytes past the line's capacity are read and dropped.
    if (byte != nul) line.push_back(byte);
    afterLineFeed = byte == lineFeed;
    if (++lineBytes == configLineReadLimit) endHere(reader);
  } while (peekByte(reader, byte));
  // A read error part-way through loses the whole line.
  if (reader.failed) {
    line.size = 0;
    return false;
  }
  return true;
}

std::string_view normalizeConfigLine(std::span<char> line) {
  for (char& byte : line) {
    byte = asciiUpper(byte);
  }
  std::size_t first = 0;
  std::size_t end = line.size();
  while (first < end && line[first] == ' ') ++first;
  while (end > first && line[end - 1] == ' ') --end;
  return {line.data() + first, end - first};
}

}  // namespace detail

namespace {

std::string_view normalized(ConfigLine& line) {
  return detail::normalizeConfigLine(std::span(line.bytes.data(), line.size));
}

}  // namespace

bool openConfig(FileSystem& files, FileHandle& config) {
  return files.openForReading(configFileName, config);
}

ConfigRead readConfig(FileSystem& files, FileHandle config, ConfigLines& lines) {
  TextReader reader(files, config);
  bool complete = true;
  for (ConfigLine& line : lines) complete = detail::readTextLine(reader, line) && complete;
  return {{normalized(lines[0]), normalized(lines[1]), normalized(lines[2])}, complete};
}

}  // namespace vorlux

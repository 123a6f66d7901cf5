#include "input/config_file.h"

namespace vorlux {
namespace {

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
  if (!reader.files.read(reader.file, reader.buffer, count)) {
    reader.failed = true;
    reader.ended = true;
    return false;
  }
  if (count == 0) {
    reader.ended = true;
    return false;
  }
  reader.buffered = count;
  reader.next = 0;
  return true;
}

std::optional<char> peekByte(TextReader& reader) {
  if (!fill(reader)) return std::nullopt;
  const char byte = reader.buffer[reader.next];
  if (byte == endOfFile) {
    // Nothing from here on is ever read.
    reader.ended = true;
    reader.buffered = 0;
    reader.next = 0;
    return std::nullopt;
  }
  return byte;
}

char takeByte(TextReader& reader) { return reader.buffer[reader.next++]; }

std::string trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool openConfig(FileSystem& files, FileHandle& config) {
  return files.openForReading("VORLUX.CFG", config);
}

ConfigRead readConfig(FileSystem& files, FileHandle config) {
  TextReader reader(files, config);
  const std::optional<std::string> line1 = readTextLine(reader);
  const std::optional<std::string> line2 = readTextLine(reader);
  const std::optional<std::string> line3 = readTextLine(reader);
  return {{normalizeConfigLine(line1.value_or("")), normalizeConfigLine(line2.value_or("")),
           normalizeConfigLine(line3.value_or(""))},
          line1 && line2 && line3};
}

std::optional<std::string> readTextLine(TextReader& reader) {
  if (!peekByte(reader)) return std::nullopt;
  std::string line;
  // A CR right after an LF that belongs to the line belongs to it too.
  bool afterLineFeed = false;
  while (const std::optional<char> byte = peekByte(reader)) {
    takeByte(reader);
    if (*byte == carriageReturn && !afterLineFeed) {
      if (peekByte(reader) == lineFeed) takeByte(reader);
      break;
    }
    if (*byte != nul && line.size() < maxConfigLineLength) line += *byte;
    afterLineFeed = *byte == lineFeed;
  }
  // A read error part-way through loses the whole line.
  if (reader.failed) return std::nullopt;
  return line;
}

std::string normalizeConfigLine(std::string_view line) {
  std::string upper(line);
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 0x20);
  }
  return trimBlanks(upper);
}

}  // namespace vorlux

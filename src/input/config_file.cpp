#include "input/config_file.h"

#include <array>
#include <optional>

namespace vorlux {
namespace {

constexpr char carriageReturn = '\x0D';
constexpr char lineFeed = '\x0A';
constexpr char nul = '\x00';
constexpr char endOfFile = '\x1A';  // Ctrl-Z: DOS text files end here

// Makes sure the byte at `reader.next` is buffered. False at the end of the
// file; a failed read counts as the end and is recorded.
bool fill(TextReader& reader, ErrorTrap& trap) {
  if (reader.next < reader.buffer.size()) return true;
  if (reader.ended) return false;
  std::array<char, 4096> chunk;
  std::size_t count = 0;
  if (!reader.files.read(reader.file, chunk, count)) {
    trap.recordFailure();
    reader.failed = true;
    reader.ended = true;
    return false;
  }
  if (count == 0) {
    reader.ended = true;
    return false;
  }
  reader.buffer.assign(chunk.data(), count);
  reader.next = 0;
  return true;
}

std::optional<char> peekByte(TextReader& reader, ErrorTrap& trap) {
  if (!fill(reader, trap)) return std::nullopt;
  const char byte = reader.buffer[reader.next];
  if (byte == endOfFile) {
    // Nothing from here on is ever read.
    reader.ended = true;
    reader.buffer.clear();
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

FileHandle openConfig(FileSystem& files, ErrorTrap& trap) {
  FileHandle config;
  if (!files.openForReading("VORLUX.CFG", config)) trap.recordFailure();
  return config;
}

RunConfig readConfig(FileSystem& files, FileHandle config, ErrorTrap& trap) {
  TextReader reader(files, config);
  const std::string line1 = readTextLine(reader, trap);
  const std::string line2 = readTextLine(reader, trap);
  const std::string line3 = readTextLine(reader, trap);
  return {normalizeConfigLine(line1), normalizeConfigLine(line2), normalizeConfigLine(line3)};
}

std::string readTextLine(TextReader& reader, ErrorTrap& trap) {
  if (!peekByte(reader, trap)) {
    trap.recordFailure();
    return {};
  }
  std::string line;
  // A CR right after an LF that belongs to the line belongs to it too.
  bool afterLineFeed = false;
  while (const std::optional<char> byte = peekByte(reader, trap)) {
    takeByte(reader);
    if (*byte == carriageReturn && !afterLineFeed) {
      if (peekByte(reader, trap) == lineFeed) takeByte(reader);
      break;
    }
    if (*byte != nul) line += *byte;
    afterLineFeed = *byte == lineFeed;
  }
  // A read error part-way through loses the whole line.
  if (reader.failed) return {};
  return line;
}

std::string normalizeConfigLine(std::string_view line) {
  std::string upper(line);
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 0x20);
  }
  return trimBlanks(upper);
}

std::vector<MessageLine> configMissingMessage() {
  return {{"ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is"},
          {"       in your current directory when VorLUX loads."}};
}

std::vector<MessageLine> configTooShortMessage() {
  return {{"ERROR: VORLUX.CFG does not have enough lines. Check your setup and make"},
          {"       sure this file is set up correctly."}};
}

}  // namespace vorlux

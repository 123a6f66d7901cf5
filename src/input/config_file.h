// VORLUX.CFG: three lines (host directory, screen name, greeting choice),
// read with the line rules of DOS text files and normalised to upper case
// without surrounding blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"
#include "run/error_trap.h"

namespace vorlux {

struct RunConfig {
  std::string hostDirectory;
  std::string screenName;
  std::string greetingChoice;
};

// An open text file read line by line through a buffer of its own.
struct TextReader {
  TextReader(FileSystem& fileSystem, FileHandle openFile) : files(fileSystem), file(openFile) {}

  FileSystem& files;
  FileHandle file;
  std::string buffer;
  std::size_t next = 0;
  bool ended = false;   // end of file, Ctrl-Z or a failed read
  bool failed = false;  // a read failed
};

// Opens VORLUX.CFG in the current directory; records a failure when it cannot.
FileHandle openConfig(FileSystem& files, ErrorTrap& trap);

// Reads and normalises the first three lines. A line that cannot be read is
// recorded as a failure and left empty.
RunConfig readConfig(FileSystem& files, FileHandle config, ErrorTrap& trap);

// Reads one line; fails (recorded, empty result) when no byte is left.
std::string readTextLine(TextReader& reader, ErrorTrap& trap);

std::string normalizeConfigLine(std::string_view line);

std::vector<MessageLine> configMissingMessage();
std::vector<MessageLine> configTooShortMessage();

}  // namespace vorlux

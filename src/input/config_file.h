// VORLUX.CFG: three lines (host directory, screen name, greeting choice),
// read with the line rules of DOS text files and normalised to upper case
// without surrounding blanks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/limits.h"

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
  std::array<char, 4096> buffer;
  std::size_t buffered = 0;  // bytes of `buffer` that hold file content
  std::size_t next = 0;
  bool ended = false;   // end of file, Ctrl-Z or a failed read
  bool failed = false;  // a read failed
};

// The three lines, normalised, and whether every one of them could be read.
// A line that cannot be read is left empty.
struct ConfigRead {
  RunConfig values;
  bool complete = false;
};

// Opens VORLUX.CFG in the current directory.
bool openConfig(FileSystem& files, FileHandle& config);

ConfigRead readConfig(FileSystem& files, FileHandle config);

// One line, or nothing when no byte is left or a read fails.
std::optional<std::string> readTextLine(TextReader& reader);

std::string normalizeConfigLine(std::string_view line);

}  // namespace vorlux

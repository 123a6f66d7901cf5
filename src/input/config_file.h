// VORLUX.CFG: three lines (host directory, screen name, greeting choice),
// read with the line rules of DOS text files and normalised to upper case
// without surrounding blanks.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/file_system.h"
#include "platform/fixed_text.h"
#include "platform/limits.h"

namespace vorlux {

// The three values, each a view into the `ConfigLines` they were read into.
struct RunConfig {
  std::string_view hostDirectory;
  std::string_view screenName;
  std::string_view greetingChoice;
};

// A line as read: its first `configValueLimit` bytes, so memory stays bounded
// whatever the file holds.
using ConfigLine = FixedText<configValueLimit>;
// Where the three lines are kept for the whole run.
using ConfigLines = std::array<ConfigLine, 3>;

// An open text file read line by line through a buffer of its own.
struct TextReader {
  TextReader(FileSystem& fileSystem, FileHandle openFile) : files(fileSystem), file(openFile) {}

  FileSystem& files;
  FileHandle file;
  std::array<char, 512> buffer;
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

ConfigRead readConfig(FileSystem& files, FileHandle config, ConfigLines& lines);

// Reads one line into `line`; false, with `line` empty, when no byte is left
// or a read fails.
bool readTextLine(TextReader& reader, ConfigLine& line);

// Upper-cases `line` in place; the result is the part without blanks at
// either end.
std::string_view normalizeConfigLine(std::span<char> line);

}  // namespace vorlux

// The steps of reading VORLUX.CFG that readConfig puts together, open to the
// config reader's own tests, which check the line rules one line at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "input/config_file.h"

namespace vorlux::detail {

// An open text file read line by line through a buffer of its own.
struct TextReader {
  TextReader(FileSystem& fileSystem, FileHandle openFile) : files(fileSystem), file(openFile) {}

  FileSystem& files;
  FileHandle file;
  std::uint32_t offset = 0;  // in the file, of the next read
  std::size_t buffered = 0;  // bytes of `buffer` that hold file content
  std::size_t next = 0;
  bool ended = false;   // end of file, Ctrl-Z or a failed read
  bool failed = false;  // a read failed
  // Last, so that code reaches the counters at short offsets (see FixedText).
  std::array<char, 64> buffer;  // a config of three short lines is one read
};

// Reads one line into `line`; false, with `line` empty, when no byte is left
// or a read fails.
bool readTextLine(TextReader& reader, ConfigLine& line);

// Upper-cases `line` in place; the result is the part without blanks at
// either end.
std::string_view normalizeConfigLine(std::span<char> line);

}  // namespace vorlux::detail

// VORLUX.CFG: three lines (host directory, screen name, greeting choice),
// read with the line rules of DOS text files and normalised to upper case
// without surrounding blanks.
#pragma once

#include <array>
#include <string_view>

#include "base/fixed_text.h"
#include "base/limits.h"
#include "platform/file_system.h"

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

// The three lines, normalised, and whether every one of them could be read.
// A line that cannot be read is left empty.
struct ConfigRead {
  RunConfig values;
  bool complete = false;
};

// Opens VORLUX.CFG in the current directory.
bool openConfig(FileSystem& files, FileHandle& config);

ConfigRead readConfig(FileSystem& files, FileHandle config, ConfigLines& lines);

}  // namespace vorlux

// SYSDAT1.DAT, the host's system data file: its first fixed-length record
// holds the running total of calls, from which the caller number is formed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"
#include "run/edition_profile.h"
#include "run/error_trap.h"

namespace vorlux {

// Record 1 of the host data file; all zero bytes until it is read.
using HostRecord = std::vector<char>;

std::string hostDataPath(std::string_view hostDirectory);

// Checks that the file can be opened, without reading it.
void probeHostData(FileSystem& files, ErrorTrap& trap, std::string_view path);

// Reads the first `record.size()` bytes; a shorter file leaves the rest zero.
void readHostRecord(FileSystem& files, ErrorTrap& trap, std::string_view path, HostRecord& record);

// The signed 32-bit little-endian counter at `offset`.
std::int32_t totalCalls(const HostRecord& record, std::uint16_t offset);

// The decimal text of `total` + 1, wrapping in 32 bits.
std::string callerNumber(std::int32_t total);

std::vector<MessageLine> hostDataMissingMessage(std::string_view hostDirectory);
std::vector<MessageLine> hostRecordUnreadableMessage(std::string_view hostDirectory);

}  // namespace vorlux

// SYSDAT1.DAT, the host's system data file: its first fixed-length record
// holds the running total of calls, from which the caller number is formed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vorlux {

// Where an edition's host keeps the counter.
struct HostRecordLayout {
  std::uint16_t hostRecordLength;
  std::uint16_t totalCallsOffset;  // of a signed 32-bit little-endian counter
};

// Record 1 of the host data file; all zero bytes until it is read.
using HostRecord = std::vector<char>;

std::string hostDataPath(std::string_view hostDirectory);

// Whether the file can be opened (and closed again), without reading it.
bool probeHostData(FileSystem& files, std::string_view path);

// Reads the first `record.size()` bytes; a shorter file leaves the rest zero.
// False when opening, reading or closing failed; whatever was read stays.
bool readHostRecord(FileSystem& files, std::string_view path, HostRecord& record);

// The signed 32-bit little-endian counter at `offset`.
std::int32_t totalCalls(const HostRecord& record, std::uint16_t offset);

// The decimal text of `total` + 1, wrapping in 32 bits.
std::string callerNumber(std::int32_t total);

}  // namespace vorlux

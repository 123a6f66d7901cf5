// SYSDAT1.DAT, the host's system data file: its first fixed-length record
// holds the running total of calls, from which the caller number is formed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/fixed_names.h"
#include "base/limits.h"
#include "platform/file_system.h"

namespace vorlux {

// Where an edition's host keeps the counter.
struct HostRecordLayout {
  std::uint16_t length;
  std::uint16_t totalCallsOffset;  // of a signed 32-bit little-endian counter
};

// What a run keeps of record 1 of the host data file: the counter's bytes,
// zero wherever the file gave none. Only those four bytes are read.
struct HostRecord {
  explicit HostRecord(const HostRecordLayout& layout) : counterOffset(layout.totalCallsOffset) {}

  std::uint32_t counterOffset;
  std::array<char, 4> counter{};
};

// Composed into storage of the caller's: where a config value may be long,
// the path is too large for a small stack.
void hostDataPath(std::string_view hostDirectory, HostDataPath& path);

// Whether the file can be opened (and closed again), without reading it.
bool probeHostData(FileSystem& files, std::string_view path);

// Reads the counter's bytes at their offset; those past the end of the file
// count as zero. False when opening, reading or closing failed; whatever was
// read of the counter stays, and the rest is zero.
bool readHostRecord(FileSystem& files, std::string_view path, HostRecord& record);

// The signed 32-bit little-endian counter.
std::int32_t totalCalls(const HostRecord& record);

// The decimal text of `total` + 1, wrapping in 32 bits.
CallerNumber callerNumber(std::int32_t total);

}  // namespace vorlux

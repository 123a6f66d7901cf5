#include "input/host_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_file_system.h"

namespace vorlux {
namespace {

constexpr char path[] = "C:\\ZELDOR\\SYSDAT1.DAT";
// The two hosts' layouts.
constexpr HostRecordLayout proLayout = {4096, 1457};
constexpr HostRecordLayout classicLayout = {256, 121};

std::string littleEndian(std::uint32_t value) {
  std::string bytes;
  // Lowest byte first: 0x0102 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A host data file of `length` bytes with `total` at `offset`, cut to `length`.
std::string hostFile(std::size_t length, std::size_t offset, std::uint32_t total) {
  // Sized to hold the whole counter even when it lies past `length`, since `replace` throws for an
  // offset beyond the end. The nonzero filler makes a read from the wrong offset show up in the
  // number.
  std::string bytes(std::max(length, offset + 4), '\xEE');
  bytes.replace(offset, 4, littleEndian(total));
  bytes.resize(length);
  return bytes;
}

std::string callerNumberFrom(const std::string& file, const HostRecordLayout& layout) {
  FakeFileSystem files;
  files.files[path] = file;
  HostRecord record(layout);
  EXPECT_TRUE(readHostRecord(files, path, record));
  EXPECT_EQ(files.openCount(), 0u);
  return std::string(callerNumber(totalCalls(record)).view());
}

TEST(CallerNumber, IsTheTotalPlusOneWrappingIn32Bits) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "1"},
      {41, "42"},
      {-1, "0"},
      {-5, "-4"},
      {2147483647, "-2147483648"},
      {-2147483648, "-2147483647"},
  };
  for (const auto& [total, number] : cases) EXPECT_EQ(callerNumber(total), number) << total;
}

TEST(ReadHostRecord, TakesTheCounterFromEachEditionsLayout) {
  EXPECT_EQ(callerNumberFrom(hostFile(4096, 1457, 41), proLayout), "42");
  EXPECT_EQ(callerNumberFrom(hostFile(256, 121, 0xFFFFFFFB), classicLayout), "-4");
  // LUX-511 reads only its 256-byte record, whatever follows it.
  EXPECT_EQ(callerNumberFrom(hostFile(9000, 121, 1233), classicLayout), "1234");
}

TEST(ReadHostRecord, ReadsOnlyTheCounter) {
  for (const HostRecordLayout& layout : {proLayout, classicLayout}) {
    FakeFileSystem files;
    files.files[path] = hostFile(4096, layout.totalCallsOffset, 41);
    HostRecord record(layout);
    EXPECT_TRUE(readHostRecord(files, path, record));
    EXPECT_EQ(files.bytesRead, 4u) << layout.length;
  }
}

TEST(ReadHostRecord, TheBytesPastTheEndOfTheFileCountAsZero) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "1"},
      // The file ends right where the counter starts.
      {hostFile(1457, 1457, 99), "1"},
      // 1459 bytes: the two low bytes of the counter are in the file.
      {hostFile(1459, 1457, 0x12340102), "259"},
      {hostFile(1460, 1457, 0x12340102), "3408131"},
      // The file ends with the counter.
      {hostFile(1461, 1457, 0x12340102), "305398019"},
  };
  for (const auto& [file, number] : cases) {
    EXPECT_EQ(callerNumberFrom(file, proLayout), number) << file.size();
  }
  EXPECT_EQ(callerNumberFrom(hostFile(120, 121, 7), classicLayout), "1");
}

TEST(ReadHostRecord, ReportsEachFailingStep) {
  for (FileCall call : {FileCall::openForReading, FileCall::readAt, FileCall::close}) {
    FakeFileSystem files;
    files.files[path] = hostFile(4096, 1457, 5);
    files.failCall(call, 1);
    HostRecord record(proLayout);
    record.counter.fill('\xAA');
    EXPECT_FALSE(readHostRecord(files, path, record)) << static_cast<int>(call);
    EXPECT_EQ(files.openCount(), 0u);
    // A failed open or read leaves nothing undefined behind.
    EXPECT_EQ(totalCalls(record), call == FileCall::close ? 5 : 0);
  }
}

TEST(ProbeHostData, OpensAndClosesWithoutReading) {
  FakeFileSystem files;
  files.files[path] = "x";
  files.failCall(FileCall::readAt, 1);
  EXPECT_TRUE(probeHostData(files, path));
  EXPECT_EQ(files.openCount(), 0u);
  EXPECT_FALSE(probeHostData(files, "C:\\ELSEWHERE\\SYSDAT1.DAT"));
  files.failCall(FileCall::close, 2);  // the first was the probe above
  EXPECT_FALSE(probeHostData(files, path)) << "a failed close";
}

std::string hostDataPathOf(std::string_view hostDirectory) {
  auto path = std::make_unique<HostDataPath>();
  // Text already in the storage must be replaced, not extended.
  path->append("an earlier path");
  hostDataPath(hostDirectory, *path);
  return std::string(path->view());
}

TEST(HostDataPath, JoinsByPlainConcatenation) {
  EXPECT_EQ(hostDataPathOf("C:\\ZELDOR"), "C:\\ZELDOR\\SYSDAT1.DAT");
  EXPECT_EQ(hostDataPathOf(""), "\\SYSDAT1.DAT");
  // The separator is added even after a trailing backslash, so a root directory gives two.
  EXPECT_EQ(hostDataPathOf("C:\\"), "C:\\\\SYSDAT1.DAT");
}

}  // namespace
}  // namespace vorlux

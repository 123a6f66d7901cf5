// What every OS's file system must do when asked for bytes at an offset,
// checked on one real file; each OS's tests open it their own way.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace vorlux {

// The file holds "0123456789". Bytes at an offset are those the file holds,
// none at or past its end; once closed, the handle gives a failure, not an end.
inline void expectReadsAtAnOffset(FileSystem& files, FileHandle file) {
  const std::pair<std::uint32_t, std::string> cases[] = {
      {2, "2345"}, {0, "0123"}, {8, "89"}, {10, ""}, {4000, ""}};
  for (const auto& [offset, bytes] : cases) {
    char buffer[4];
    std::size_t count = 99;
    ASSERT_TRUE(files.readAt(file, offset, buffer, count)) << offset;
    ASSERT_LE(count, sizeof buffer) << offset;
    EXPECT_EQ(std::string(buffer, count), bytes) << offset;
  }
  EXPECT_TRUE(files.close(file));
  char buffer[4];
  std::size_t count = 0;
  EXPECT_FALSE(files.readAt(file, 0, buffer, count)) << "a closed handle";
}

}  // namespace vorlux

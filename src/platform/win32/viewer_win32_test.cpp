/*
 * Checks the viewer's unnamed temporary file on a real disk, by counting the matching names in the
 * user's temporary directory before it is made, while it is open and after it is closed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/viewer.h"

namespace vorlux {
namespace {

// The names of the viewer's temporaries in the user's temporary directory.
int temporariesInTheUsersDirectory() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) return -1;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((std::wstring(directory) + L"VVW*.tmp").c_str(), &found);
  // A search that finds no match fails, so this counts as none.
  if (search == INVALID_HANDLE_VALUE) return 0;
  // The first match came with the search handle.
  int count = 1;
  while (FindNextFileW(search, &found)) ++count;
  FindClose(search);
  return count;
}

TEST(Win32Viewer, TheCopyStandsInTheUsersTemporaryDirectoryAndGoesWhenClosed) {
  const int before = temporariesInTheUsersDirectory();
  ASSERT_GE(before, 0);
  std::FILE* copy = unnamedTemporaryFile();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(temporariesInTheUsersDirectory(), before + 1);
  // Text mode would alter these bytes: "\n" would gain a "\r", and 0x1A would end the reading.
  const std::string bytes = "@X0FHello\r\n\x1A";
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), copy), bytes.size());
  ASSERT_EQ(std::fseek(copy, 0, SEEK_SET), 0);
  // One byte of spare room lets the read show anything beyond what was written.
  std::string readBack(bytes.size() + 1, '\0');
  EXPECT_EQ(std::fread(readBack.data(), 1, readBack.size(), copy), bytes.size());
  readBack.resize(bytes.size());
  EXPECT_EQ(readBack, bytes);
  std::fclose(copy);
  EXPECT_EQ(temporariesInTheUsersDirectory(), before);
}

}  // namespace
}  // namespace vorlux

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/native.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed afterwards.
class Win32Files : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vorlux-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(GetTickCount()));
    ASSERT_TRUE(fs::create_directory(root_));
  }

  void TearDown() override {
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the directory as they are spelled there.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

  // The display file opened the way a host might hold it, sharing `share`.
  HANDLE hold(const std::string& name, DWORD share) const {
    return CreateFileW((root_ / name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  fs::path root_;
};

TEST_F(Win32Files, ReplacesTheFileWholeUnderItsOwnSpelling) {
  write("number.bbs", "old screen");
  EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
  EXPECT_EQ(names(), std::set<std::string>{"number.bbs"});
  EXPECT_EQ(read("number.bbs"), "new");
  EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NEW.BBS"), "first"));
  EXPECT_EQ(read("NEW.BBS"), "first");
}

TEST_F(Win32Files, AFileTheHostHoldsOpenIsReplacedOrRewrittenAsItsSharingAllows) {
  const struct {
    const char* holder;
    DWORD share;
    bool written;
    std::string content;
  } cases[] = {
      {"shares deleting too", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, "new"},
      {"shares reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, true, "new"},
      {"shares reading only", FILE_SHARE_READ, false, "old screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    write("NUMBER.BBS", "old screen");
    const HANDLE held = hold("NUMBER.BBS", c.share);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"), c.written);
    CloseHandle(held);
    EXPECT_EQ(read("NUMBER.BBS"), c.content);
    EXPECT_EQ(names(), std::set<std::string>{"NUMBER.BBS"}) << "no temporary is left";
  }
}

TEST_F(Win32Files, ReadOnlyFilesAndTheInputsAreNeverWritten) {
  write("READONLY.BBS", "kept");
  ASSERT_NE(SetFileAttributesW((root_ / "READONLY.BBS").c_str(), FILE_ATTRIBUTE_READONLY), 0);
  write("SYSDAT1.DAT", "host data");
  ASSERT_NE(CreateHardLinkW((root_ / "LINK.BBS").c_str(), (root_ / "SYSDAT1.DAT").c_str(), nullptr),
            0);

  const auto files = nativeFileSystem();
  FileHandle input;
  ASSERT_TRUE(files->openForReading(path("SYSDAT1.DAT"), input));
  ASSERT_TRUE(files->close(input));
  EXPECT_FALSE(files->replaceFile(path("READONLY.BBS"), "new"));
  EXPECT_FALSE(files->replaceFile(path("SYSDAT1.DAT"), "new"));
  EXPECT_FALSE(files->replaceFile(path("LINK.BBS"), "new")) << "the same file by another name";
  EXPECT_EQ(read("READONLY.BBS"), "kept");
  EXPECT_EQ(read("SYSDAT1.DAT"), "host data");
  EXPECT_EQ(names(), (std::set<std::string>{"LINK.BBS", "READONLY.BBS", "SYSDAT1.DAT"}));
}

// The new content is marked for backup whatever the old file's mark.
TEST_F(Win32Files, HiddenAndSystemAttributesAreKeptAndArchiveIsSet) {
  const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const DWORD checked = hiddenSystem | FILE_ATTRIBUTE_ARCHIVE;
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                                 hiddenSystem, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
    SCOPED_TRACE(attributes);
    write("NUMBER.BBS", "old screen");
    ASSERT_NE(SetFileAttributesW((root_ / "NUMBER.BBS").c_str(), attributes), 0);
    EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
    EXPECT_EQ(GetFileAttributesW((root_ / "NUMBER.BBS").c_str()) & checked,
              (attributes & hiddenSystem) | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(read("NUMBER.BBS"), "new");
    EXPECT_EQ(names(), std::set<std::string>{"NUMBER.BBS"}) << "no temporary is left";
    SetFileAttributesW((root_ / "NUMBER.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(Win32Files, AKilledRunsTemporaryIsRemovedOnceItIsOld) {
  write("NUMBER.BBS", "old screen");
  write("VLX0A1B2.TMP", "a killed run's");
  write("VLX0A1B3.TMP", "a run writing now");
  // Narrowed, this name would be the fresh temporary's (U+0133 to '3').
  const fs::path lookalike = root_ / L"VLX0A1B\u0133.TMP";
  std::ofstream(lookalike) << "not a temporary's name";
  for (const fs::path& old : {root_ / "VLX0A1B2.TMP", lookalike}) {
    const HANDLE file = CreateFileW(old.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ull * 10'000'000;  // an hour, in 100 ns
    const FILETIME hourAgo{time.LowPart, time.HighPart};
    EXPECT_NE(SetFileTime(file, nullptr, nullptr, &hourAgo), 0);
    CloseHandle(file);
  }
  EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
  EXPECT_FALSE(fs::exists(root_ / "VLX0A1B2.TMP"));
  EXPECT_TRUE(fs::exists(root_ / "VLX0A1B3.TMP"));
  EXPECT_TRUE(fs::exists(lookalike));
  EXPECT_EQ(read("NUMBER.BBS"), "new");
}

}  // namespace
}  // namespace vorlux

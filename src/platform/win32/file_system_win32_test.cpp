// The Windows files and their replacement, on real files in a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/native.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/replacement_win32.h"
#include "support/read_at_checks.h"

namespace vorlux {
namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed afterwards.
class ScratchFolder : public testing::Test {
 protected:
  // Process id and tick count keep runs side by side apart. create_directory returns false for a
  // folder that already exists, so a name clash fails the test instead of sharing another's files.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vorlux-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(GetTickCount()));
    ASSERT_TRUE(fs::create_directory(root_));
  }

  void TearDown() override {
    // Windows will not delete a read-only file, so the attributes are reset first. One level is
    // enough: the tests put files only directly into root_.
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and no
  // handle of the test's stands in the way of the replacement. An existing file is truncated.
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }

  // A file that cannot be opened reads as an empty string, so compare with non-empty content to
  // notice one that is gone.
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

  // Sets the file's last write `seconds` away from now, into the past when
  // negative.
  void age(const fs::path& file, long long seconds) const {
    // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs, and FILE_FLAG_BACKUP_SEMANTICS lets the
    // call open a directory too, which the sweep test ages as well.
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, shareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    // An hour back is -3600 * 10,000,000 = -36,000,000,000 units. Added to the unsigned QuadPart
    // it wraps modulo 2^64, which gives the right earlier time.
    time.QuadPart += seconds * 10'000'000;  // in 100 ns
    const FILETIME when{time.LowPart, time.HighPart};
    EXPECT_NE(SetFileTime(handle, nullptr, nullptr, &when), 0);
    CloseHandle(handle);
  }

  fs::path root_;
};

// The native file system and its replacement, as the editions and the
// viewer use them.
using Win32Files = ScratchFolder;

// Content for the streamed replacement, as vorlux-view writes a picture.
struct Bytes : ContentProducer {
  // Only a view is kept, so the text must outlive the producer; the tests pass literals.
  explicit Bytes(std::string_view bytes) : bytes(bytes) {}
  bool produce(ByteSink& sink) override { return sink.write(bytes); }
  std::string_view bytes;
};

TEST_F(Win32Files, ReadsAtAnOffset) {
  write("SYSDAT1.DAT", "0123456789");
  const auto files = nativeFileSystem();
  FileHandle file;
  ASSERT_TRUE(files->openForReading(path("SYSDAT1.DAT"), file));
  expectReadsAtAnOffset(*files, file);
}

TEST_F(Win32Files, ReplacesTheFileWholeUnderItsOwnSpelling) {
  write("number.bbs", "old screen");
  // The name is asked for in capitals while the directory has it in small letters; the one entry
  // left must keep the small letters.
  EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
  EXPECT_EQ(names(), std::set<std::string>{"number.bbs"});
  EXPECT_EQ(read("number.bbs"), "new");
  // With no such file to look up, the spelling asked for is used and the file is created.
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
  // A holder that does not share deleting blocks a rename over the file, so in the second case the
  // content can only arrive by writing into the file itself. The third blocks writing as well, and
  // the old content must survive whole.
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
  // A hard link is a second name of the same file, so a guard that compared paths would miss it;
  // the file's identity is what has to match.
  ASSERT_NE(CreateHardLinkW((root_ / "LINK.BBS").c_str(), (root_ / "SYSDAT1.DAT").c_str(), nullptr),
            0);

  // One object serves the whole test, because the inputs are remembered in it. A second
  // nativeFileSystem() would start with none noted.
  const auto files = nativeFileSystem();
  FileHandle input;
  ASSERT_TRUE(files->openForReading(path("SYSDAT1.DAT"), input));
  // Closing does not forget the input: it was noted when opened and stays refused as a target
  // afterwards.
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
  // The braces make each element a DWORD; a list that mixes the int macros with hiddenSystem would
  // have no single type to deduce.
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                                 hiddenSystem, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
    SCOPED_TRACE(attributes);
    write("NUMBER.BBS", "old screen");
    ASSERT_NE(SetFileAttributesW((root_ / "NUMBER.BBS").c_str(), attributes), 0);
    EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
    // For a hidden file both sides are 0x2 | 0x20 = 0x22; for a normal one, 0x80 & 0x6 leaves 0
    // and only 0x20 is expected. Bits outside `checked` are not compared.
    EXPECT_EQ(GetFileAttributesW((root_ / "NUMBER.BBS").c_str()) & checked,
              (attributes & hiddenSystem) | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(read("NUMBER.BBS"), "new");
    EXPECT_EQ(names(), std::set<std::string>{"NUMBER.BBS"}) << "no temporary is left";
    // Windows refuses to recreate a hidden or system file opened without those attributes, so the
    // next round's write would fail if they stayed.
    SetFileAttributesW((root_ / "NUMBER.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// Only what a killed run of this user could have left goes: a plain file
// with no other name, not written for 15 minutes, that no run holds open.
TEST_F(Win32Files, TheSweepRemovesOnlyAKilledRunsOldTemporary) {
  // Ages are in seconds from now: -14 * 60 is 840 seconds back, 60 short of the 900 that make a
  // temporary stale.
  const long long hour = 3600;
  const struct {
    const char* what;
    const wchar_t* name;
    long long age;
    bool removed;
  } cases[] = {
      {"a killed run's", L"VLX0A1B2.TMP", -hour, true},
      {"a run writing now", L"VLX0A1B3.TMP", 0, false},
      {"just short of stale", L"VLX0A1B4.TMP", -14 * 60, false},
      {"dated in the future", L"VLX0A1B5.TMP", hour, false},
      {"with a second name", L"VLX0A1B6.TMP", -hour, false},
      {"a directory", L"VLX0A1B7.TMP", -hour, false},
      {"held open by a live run", L"VLX0A1B8.TMP", -hour, false},
      // Narrowed, this name would be a temporary's (U+0133 to '3').
      {"a lookalike name", L"VLX0A1B\u0133.TMP", -hour, false},
      {"another pattern", L"VLX0A1BG.TMP", -hour, false},
  };
  write("NUMBER.BBS", "old screen");
  for (const auto& c : cases) {
    const fs::path file = root_ / c.name;
    if (std::string_view(c.what) == "a directory") {
      ASSERT_TRUE(fs::create_directory(file));
    } else {
      std::ofstream(file) << c.what;
    }
    // Set after the stream has closed, since writing the content would renew the time.
    age(file, c.age);
  }
  ASSERT_NE(
      CreateHardLinkW((root_ / "LINK.TXT").c_str(), (root_ / L"VLX0A1B6.TMP").c_str(), nullptr), 0);
  // Set again once the link exists, so that the second name, and not a recent time, is what must
  // save the file.
  age(root_ / L"VLX0A1B6.TMP", -hour);
  // Share mode 0 refuses others an open for reading, writing or deleting, as a run still busy with
  // its temporary would.
  const HANDLE live = CreateFileW((root_ / L"VLX0A1B8.TMP").c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  // The sweep has no call of its own here: replacing a file in the folder sets it off.
  EXPECT_TRUE(nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"));
  CloseHandle(live);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(root_ / c.name), !c.removed) << c.what;
  }
  EXPECT_EQ(read("NUMBER.BBS"), "new");
}

// Between the look and the write another file may take the name: the host
// data through a link, or any file in place of the one inspected.
TEST_F(Win32Files, TheFileWrittenInPlaceIsTheOneInspected) {
  write("SYSDAT1.DAT", "host data");
  write("NUMBER.BBS", "old screen");
  write("OTHER.BBS", "another file");
  const HANDLE input = CreateFileW((root_ / "SYSDAT1.DAT").c_str(), GENERIC_READ, shareAll, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  // The identity belongs to the file and not to the handle, so it can be noted after the handle is
  // closed.
  const std::optional<FileIdentity> inputIdentity = identityOf(input);
  CloseHandle(input);
  ASSERT_TRUE(inputIdentity);
  InputGuard<FileIdentity> inputs;
  ASSERT_TRUE(inputs.note(*inputIdentity));

  const auto missing = win32Primitives((root_ / "NEW.BBS").wstring(), inputs);
  EXPECT_EQ(missing->inspect().kind, TargetKind::missing);
  // The name was free when inspected and now leads to the input, so the open has to check again
  // what it got.
  ASSERT_NE(CreateHardLinkW((root_ / "NEW.BBS").c_str(), (root_ / "SYSDAT1.DAT").c_str(), nullptr),
            0);
  EXPECT_FALSE(missing->openInPlace()) << "the host data by another name";

  const auto existing = win32Primitives((root_ / "NUMBER.BBS").wstring(), inputs);
  EXPECT_EQ(existing->inspect().kind, TargetKind::regular);
  // The move puts a different file under the inspected name. It is no input, so only a comparison
  // with the identity seen by inspect can tell.
  ASSERT_NE(MoveFileExW((root_ / "OTHER.BBS").c_str(), (root_ / "NUMBER.BBS").c_str(),
                        MOVEFILE_REPLACE_EXISTING),
            0);
  EXPECT_FALSE(existing->openInPlace()) << "another file than the one inspected";
  EXPECT_FALSE(existing->failureReason().empty());

  // A refused open must not have truncated anything on its way.
  EXPECT_EQ(read("SYSDAT1.DAT"), "host data");
  EXPECT_EQ(read("NUMBER.BBS"), "another file");
}

// A caller's judge reads the file that the replacement inspects, whichever
// file stands at the name by then: one swapped in after the primitives were
// made is refused when the judge refuses it and written when it passes.
TEST_F(Win32Files, TheJudgeReadsTheFileThatStandsThereWhenReplaced) {
  const TargetJudge judge = [](HANDLE file) -> std::string_view {
    char head[3];
    DWORD count = 0;
    if (ReadFile(file, head, sizeof head, &count, nullptr) == 0) return "could not be read";
    return std::string_view(head, count) == "PNG" ? std::string_view() : "not a picture";
  };
  const struct {
    const char* swappedIn;
    Replaced replaced;
    std::string_view reason;
    const char* left;  // at the name afterwards
  } cases[] = {
      {"text, the display file", Replaced::refused, "not a picture", "text, the display file"},
      {"PNG, another picture", Replaced::renamed, "", "PNG, the new picture"},
  };
  for (const auto& swap : cases) {
    SCOPED_TRACE(swap.swappedIn);
    write("PICTURE.PNG", "PNG, the old picture");
    const InputGuard<FileIdentity> inputs;
    const auto primitives = win32Primitives((root_ / "PICTURE.PNG").wstring(), inputs, judge);
    write("SWAPPED.PNG", swap.swappedIn);
    ASSERT_NE(MoveFileExW((root_ / "SWAPPED.PNG").c_str(), (root_ / "PICTURE.PNG").c_str(),
                          MOVEFILE_REPLACE_EXISTING),
              0);
    EXPECT_EQ(replaceWhole(*primitives, "PNG, the new picture"), swap.replaced);
    EXPECT_EQ(primitives->failureReason(), swap.reason);
    EXPECT_EQ(read("PICTURE.PNG"), swap.left);
    EXPECT_EQ(names(), std::set<std::string>{"PICTURE.PNG"});
  }
}

// Nothing is opened by such a name: the open of a port may wait for the line.
TEST_F(Win32Files, ADeviceOrDirectoryIsNeverWritten) {
  ASSERT_TRUE(fs::create_directory(root_ / "PICTURE.PNG"));
  for (const std::string name : {"NUL", "COM1.PNG", "lpt1.png", "AUX", "PICTURE.PNG"}) {
    SCOPED_TRACE(name);
    Bytes content("picture");
    std::string reason;
    // Both ways in are tried: the streamed one, which gives a reason, and the file system's, which
    // only returns false.
    EXPECT_EQ(replaceNativeFile(path(name), content, reason), Replaced::refused);
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(nativeFileSystem()->replaceFile(path(name), "screen"));
  }
  EXPECT_EQ(names(), std::set<std::string>{"PICTURE.PNG"});
}

// ReplaceFileW refuses a name without a folder; the current directory is
// meant.
TEST_F(Win32Files, AFileNamedWithoutAFolderIsReplaced) {
  wchar_t previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_NE(SetCurrentDirectoryW(root_.c_str()), 0);
  // The first round creates the file; the second finds it there and has to replace it.
  for (const std::string_view picture : {"first", "second"}) {
    Bytes content(picture);
    std::string reason;
    EXPECT_EQ(replaceNativeFile("T.PNG", content, reason), Replaced::renamed) << reason;
  }
  // The current directory belongs to the whole process, and Windows will not remove a folder that
  // is one, so it is restored before TearDown.
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(read("T.PNG"), "second");
  EXPECT_EQ(names(), std::set<std::string>{"T.PNG"});
}

// A file with two names is written in place. A second writer in place
// waits for the first, while readers read on. The turn is the writer's
// alone: even a shared hold of it keeps the next one waiting.
TEST_F(Win32Files, WritersInPlaceTakeTurnsAndReadersNeverWait) {
  write("NUMBER.BBS", "old screen");
  ASSERT_NE(CreateHardLinkW((root_ / "OTHER.BBS").c_str(), (root_ / "NUMBER.BBS").c_str(), nullptr),
            0);
  const HANDLE writer =
      CreateFileW((root_ / "NUMBER.BBS").c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  OVERLAPPED turn{};
  turn.Offset = static_cast<DWORD>(inPlaceTurnOffset);
  turn.OffsetHigh = static_cast<DWORD>(inPlaceTurnOffset >> 32);
  ASSERT_NE(LockFileEx(writer, 0, 0, 1, 0, &turn), 0);

  bool replaced = false;
  std::thread second(
      [&] { replaced = nativeFileSystem()->replaceFile(path("NUMBER.BBS"), "new"); });
  Sleep(500);
  EXPECT_EQ(read("NUMBER.BBS"), "old screen") << "written during another writer's turn";
  UnlockFileEx(writer, 0, 1, 0, &turn);
  second.join();
  CloseHandle(writer);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(read("OTHER.BBS"), "new");
  EXPECT_EQ(names(), (std::set<std::string>{"NUMBER.BBS", "OTHER.BBS"}));
}

}  // namespace
}  // namespace vorlux

/*
 * Checks by tables of cases how DOS paths are cut into drive, directory and name, and which names
 * DOS can hold or Windows takes for devices. The split goes by the bytes alone, so drive,
 * directory and name put together give the path back. What directoryOf and inDirectory are
 * expected to return follows from that split: the first gives drive and directory, the second puts
 * a new name after them in bounded, NUL-ended text. The tests share no state.
 */
#include "base/dos_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlux {
namespace {

namespace fs = std::filesystem;

TEST(DosPath, SplitsIntoDriveDirectoryAndName) {
  struct Case {
    std::string_view path, drive, directory, name;
  };
  // A drive is one ASCII letter and a colon, so "1:" counts as directory. The directory keeps its
  // last separator: that tells "c:\NUMBER.BBS", in the root, from "C:NUMBER.BBS", in the drive's
  // current directory.
  const Case cases[] = {
      {"C:\\ZELDOR\\DISPLAY\\NUMBER.BBS", "C:", "\\ZELDOR\\DISPLAY\\", "NUMBER.BBS"},
      {"c:\\NUMBER.BBS", "c:", "\\", "NUMBER.BBS"},
      {"C:NUMBER.BBS", "C:", "", "NUMBER.BBS"},
      {"C:", "C:", "", ""},
      {"DISPLAY/NUMBER.BBS", "", "DISPLAY/", "NUMBER.BBS"},
      {"..\\DISPLAY/NODE1\\NUMBER", "", "..\\DISPLAY/NODE1\\", "NUMBER"},
      {"\\NUMBER.BBS", "", "\\", "NUMBER.BBS"},
      {"\\\\HOST\\SHARE\\NUMBER.BBS", "", "\\\\HOST\\SHARE\\", "NUMBER.BBS"},
      {"C:\\ZELDOR\\", "C:", "\\ZELDOR\\", ""},
      {"NUMBER.BBS", "", "", "NUMBER.BBS"},
      {"", "", "", ""},
      // A colon past the drive ends the directory too (on Windows it
      // opens a data stream).
      {"C:\\SCREEN:NUMBER", "C:", "\\SCREEN:", "NUMBER"},
      {"1:NUMBER", "", "1:", "NUMBER"},
      {"\x84:NUMBER", "", "\x84:", "NUMBER"},
  };
  for (const Case& each : cases) {
    const PathParts<char> parts = splitPath(each.path);
    EXPECT_EQ(parts.drive, each.drive) << each.path;
    EXPECT_EQ(parts.directory, each.directory) << each.path;
    EXPECT_EQ(parts.name, each.name) << each.path;
    EXPECT_EQ(directoryOf(each.path), std::string(each.drive) + std::string(each.directory))
        << each.path;
  }
}

// Windows's full paths, in UTF-16.
TEST(DosPath, SplitsWidePathsTheSameWay) {
  const PathParts<wchar_t> parts = splitPath(L"C:\\ZELDOR\\DISPLAY\\NUMBER.BBS");
  EXPECT_TRUE(parts.drive == L"C:");
  EXPECT_TRUE(parts.directory == L"\\ZELDOR\\DISPLAY\\");
  EXPECT_TRUE(parts.name == L"NUMBER.BBS");
  // The last separator of either kind ends the directory, here "/" after two kinds were mixed.
  EXPECT_TRUE(directoryOf(L"\\\\HOST\\SHARE/\u00C4RGER.BBS") == L"\\\\HOST\\SHARE/");
  EXPECT_TRUE(directoryOf(L"C:NUMBER.BBS") == L"C:");
  EXPECT_TRUE(directoryOf(L"NUMBER.BBS").empty());
}

TEST(DosPath, DriveNumbersCountFromA) {
  struct Case {
    std::string_view path;
    unsigned number;
  };
  // "@" and "[" are the bytes just outside A to Z, "`" and "{" those just outside a to z, and \xC1
  // is "A" with its high bit set. In "ZELDOR\C:" the colon is not the second byte, so it names no
  // drive.
  const Case cases[] = {
      {"A:\\NUMBER.BBS", 1},
      {"b:NUMBER.BBS", 2},
      {"C:\\ZELDOR", 3},
      {"Z:", 26},
      {"\\ZELDOR\\NUMBER.BBS", 0},
      {"ZELDOR\\C:", 0},
      {"@:X", 0},
      {"[:X", 0},
      {"`:X", 0},
      {"{:X", 0},
      {"\xC1:X", 0},
      {"C", 0},
      {"", 0},
  };
  for (const Case& each : cases) EXPECT_EQ(driveNumber(each.path), each.number) << each.path;
}

// What DOS takes: whatever fits, and no NUL, which would end the name early.
TEST(DosPath, DosTextTakesOnlyWhatDosCanUse) {
  DosText<8> text;
  EXPECT_TRUE(text.append("NUMBER"));
  // 6 + 2 bytes fill the capacity of 8 exactly, so the next single byte is refused. The NUL then
  // stands at index 8, beyond the counted capacity.
  EXPECT_TRUE(text.append(".B"));
  EXPECT_FALSE(text.append("B")) << "past the capacity";
  EXPECT_EQ(text.view(), "NUMBER.B");
  EXPECT_EQ(text.text[text.size], '\0');
  text.clear();
  EXPECT_TRUE(text.append("NUM"));
  // The length must be given: a view made from the bare literal would stop at the NUL and hold
  // just "X", which fits.
  EXPECT_FALSE(text.append(std::string_view("X\0Y", 3)));
  EXPECT_EQ(text.view(), "NUM") << "a refused part leaves the text as it was";
  EXPECT_EQ(text.text[3], '\0');
}

TEST(DosPath, NamesGoBesideTheFileInItsDirectory) {
  struct Case {
    std::string_view path, formed;
  };
  const Case cases[] = {
      {"C:\\ZELDOR\\DISPLAY\\NUMBER.BBS", "C:\\ZELDOR\\DISPLAY\\VLX00001.TMP"},
      {"C:NUMBER.BBS", "C:VLX00001.TMP"},
      {"DISPLAY/NUMBER.BBS", "DISPLAY/VLX00001.TMP"},
      {"NUMBER.BBS", "VLX00001.TMP"},
  };
  for (const Case& each : cases) {
    DosName formed;
    EXPECT_TRUE(inDirectory(each.path, "VLX00001.TMP", formed)) << each.path;
    EXPECT_EQ(formed.view(), each.formed);
    EXPECT_EQ(formed.text[formed.size], '\0');
  }
  // DOS's longest path holds a directory of 68 bytes and a name of 12, no more.
  const std::string directory = "C:\\" + std::string(64, 'D') + "\\";
  // 3 + 64 + 1 makes 68 bytes, and the 12 of the new name make 80. One more byte in front makes
  // 81, which must be refused, not cut short.
  DosName formed;
  EXPECT_TRUE(inDirectory(directory + "NUMBER.BBS", "VLX00001.TMP", formed));
  EXPECT_EQ(formed.view(), directory + "VLX00001.TMP");
  EXPECT_FALSE(inDirectory("D" + directory + "NUMBER.BBS", "VLX00001.TMP", formed));
}

TEST(DosName, NamesDosHoldsAsTheyAre) {
  const std::string_view held[] = {
      "NUMBER",
      "N",
      "NUMBERSCREEN",  // DOS cuts it to NUMBERSC
      "NODE1\\NUMBER",
      "NODE1/NUMBER",
      "..\\NUMBER",
      "NUM.BER",
      "NUM-BER_1~!#$%&'()@^`{}",
      "\x84RGER",  // CP437
      "\xFF",
  };
  for (std::string_view name : held) EXPECT_TRUE(dosCanHoldName(name)) << name;
}

TEST(DosName, NamesDosCannotHoldAreRefused) {
  // Strings with a length, as the last name holds a NUL. \x01 and \x1F end their literals because
  // a following "B" would be read as another hexadecimal digit. A blank is refused in the
  // directory part too.
  const std::string refused[] = {
      "",        "NODE1\\",  "NODE1/",   "NUM BER", " NUMBER",        "NUM*",
      "*",       "NUM?ER",   "NUM\"BER", "NUM+BER", "NUM,BER",        "NUM:BER",
      "NUM;BER", "NUM=BER",  "NUM[BER",  "NUM]BER", "NUM|BER",        "NUM<BER",
      "NUM>BER", "NUM\tBER", "NUM\x01",  "NUM\x1F", "NODE 1\\NUMBER", std::string("NUM\0BER", 7),
  };
  for (const std::string& name : refused) EXPECT_FALSE(dosCanHoldName(name)) << name;
}

// Windows opens these names as devices wherever they stand.
TEST(DeviceNames, AreKnownInAnyCaseWithAnyExtension) {
  for (const wchar_t* name :
       {L"CON", L"prn", L"Aux", L"NUL", L"COM1", L"com9", L"LPT1", L"LPT9", L"NUL.BBS",
        L"nul.tar.gz", L"C:\\ZELDOR\\DISPLAY\\COM1.BBS", L"DISPLAY/AUX", L"C:NUL", L"NUL .BBS",
        L"COM1:", L"LPT2..", L"COM\u00B9", L"LPT\u00B3.TXT"}) {
    EXPECT_TRUE(namesDevice(name)) << fs::path(name).string();
  }
  for (const wchar_t* name :
       {L"COM0", L"LPT10", L"CONX", L"NULL", L"XNUL.BBS", L"AUX_", L"NUMBER.BBS", L"NUL\\X.BBS",
        L"C:\\CON\\NUMBER.BBS", L"COM", L".NUL", L"COM\u00B4", L""}) {
    EXPECT_FALSE(namesDevice(name)) << fs::path(name).string();
  }
}

}  // namespace
}  // namespace vorlux

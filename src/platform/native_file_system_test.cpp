#include "platform/native_file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vorlux {
namespace {

// The files of a fake OS by name, each with its identity; what was closed
// and what was replaced.
struct FakeDisk {
  std::map<std::string, int, std::less<>> identities;
  std::set<int> closed;
  std::set<std::string> replaced;
};

FakeDisk* disk = nullptr;

// An OS whose handles are the files' identities, and whose primitives
// refuse any target that the guard holds, as every OS's do.
class FakeOs {
 public:
  using Identity = int;

  bool openInput(std::string_view path, FileHandle& file) {
    const auto found = disk->identities.find(path);
    if (found == disk->identities.end()) return false;
    file.id = found->second;
    return true;
  }

  const Identity* identify(FileHandle file) {
    opened_ = file.id;
    return &opened_;
  }

  bool readAt(FileHandle, std::uint32_t, std::span<char>, std::size_t& count) {
    count = 0;
    return true;
  }

  bool close(FileHandle file) { return disk->closed.insert(file.id).second; }

  Replaced replace(std::string_view path, const InputGuard<Identity>& inputs, std::string_view) {
    const auto found = disk->identities.find(path);
    if (found != disk->identities.end() && inputs.guards(found->second)) return Replaced::refused;
    disk->replaced.emplace(path);
    return Replaced::renamed;
  }

 private:
  Identity opened_ = 0;
};

// The inputs a run opened are never written, by any name; one past what the
// guard holds is not opened at all, since it would be read unguarded.
TEST(NativeFileSystem, WritesNoInputAndOpensNoneItCannotGuard) {
  FakeDisk files;
  files.identities = {{"VORLUX.CFG", 10},
                      {"SYSDAT1.DAT", 11},
                      {"HOST\\LINK.DAT", 11},
                      {"THIRD.DAT", 12},
                      {"NUMBER.BBS", 20}};
  disk = &files;
  NativeFileSystem<FakeOs> system;
  FileHandle config, host, third;
  EXPECT_TRUE(system.openForReading("VORLUX.CFG", config));
  EXPECT_TRUE(system.openForReading("SYSDAT1.DAT", host));
  EXPECT_FALSE(system.openForReading("THIRD.DAT", third)) << "a third input read unguarded";
  EXPECT_EQ(files.closed, std::set<int>{12}) << "the refused input is closed again";

  for (const char* input : {"VORLUX.CFG", "SYSDAT1.DAT", "HOST\\LINK.DAT"}) {
    EXPECT_FALSE(system.replaceFile(input, "screen")) << input;
  }
  EXPECT_TRUE(system.replaceFile("NUMBER.BBS", "screen"));
  EXPECT_TRUE(system.replaceFile("NEW.BBS", "screen"));
  EXPECT_EQ(files.replaced, (std::set<std::string>{"NUMBER.BBS", "NEW.BBS"}));
  disk = nullptr;
}

}  // namespace
}  // namespace vorlux

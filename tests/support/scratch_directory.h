// A fixture for tests that touch the real file system: a fresh directory
// that is the current directory while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlux {

class ScratchDirectory : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vorlux-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  static void makeFile(const std::filesystem::path& path, const std::string& content = "") {
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // What `body` returns when it runs under a file-size limit of `bytes`,
  // with SIGXFSZ ignored so that a write past the limit fails instead of
  // ending the test.
  template <typename Body>
  static auto underFileSizeLimit(rlim_t bytes, Body body) {
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto result = body();
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    signal(SIGXFSZ, previousHandler);
    return result;
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

}  // namespace vorlux

#include "platform/linux/descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/scratch_directory.h"

namespace vorlux {
namespace {

using DescriptorLoops = ScratchDirectory;

// A file-size limit just below the write's end lets the first call take all
// but the last byte and refuses the rest: the loop must go on from where the
// first call stopped, and fail there. Going on from `offset` again would
// succeed, writing the last byte over the first.
TEST_F(DescriptorLoops, WriteAtAcrossTheFileSizeLimitFailsWhereTheFirstCallStopped) {
  const std::string before = "old bytes";
  const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (const std::size_t offset : {std::size_t{0}, std::size_t{5}}) {
    SCOPED_TRACE(offset);
    makeFile("screen", before);
    Descriptor file(open("screen", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(file.valid());

    int error = 0;
    const bool written = underFileSizeLimit(offset + bytes.size() - 1, [&] {
      const bool result = writeAllAt(file.get(), offset, bytes);
      error = errno;
      return result;
    });

    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read("screen"), before.substr(0, offset) + bytes.substr(0, bytes.size() - 1));
  }
}

}  // namespace
}  // namespace vorlux

/*
 * Drives PngWriter into memory and takes the result apart again with zlib, so the expected pixels
 * come from the test's own input and not from a stored picture. The helper writePng makes the
 * calls in the order the writer needs: begin, one writeScanline per row, finish. The helper chunks
 * then splits the bytes and checks their CRCs, and the first test inflates the joined data back to
 * pixels. The other tests cover calls out of turn, sizes that are refused and a sink that fails
 * partway.
 */
#include "png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace vorlux::view {
namespace {

// Keeps what it is given; refuses write number `failAt` (from 0) and counts
// any write tried after that.
struct MemorySink : vorlux::ByteSink {
  bool write(std::string_view bytes) override {
    // The count goes up even when the write is refused, so a writer that stops at once leaves
    // writes at failAt + 1, and each further attempt shows as a higher number.
    if (writes++ >= failAt) return false;
    data += bytes;
    return true;
  }
  std::string data;
  int writes = 0;
  int failAt = 1 << 30;
};

Palette greys() {
  Palette palette;
  // Multiplying by 17 spreads 16 greys over the full range: entry 15 is 255, white.
  for (int i = 0; i < 16; ++i) palette[i].fill(static_cast<unsigned char>(i * 17));
  return palette;
}

// Pixels that deflate poorly, so a few hundred scanlines fill several chunks.
std::vector<unsigned char> noise(std::size_t count) {
  std::vector<unsigned char> pixels(count);
  std::uint32_t state = 12345;
  for (auto& pixel : pixels) {
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run.
    state = state * 1103515245 + 12345;
    // The low bits of such a generator repeat after short periods and would compress well, so the
    // pixel comes from bits 16 to 19.
    pixel = (state >> 16) & 0x0F;
  }
  return pixels;
}

bool writePng(MemorySink& sink, std::uint32_t width, std::uint32_t height,
              const std::vector<unsigned char>& pixels) {
  PngWriter png(sink, width, height, greys());
  if (!png.begin()) return false;
  for (std::uint32_t y = 0; y < height; ++y)
    if (!png.writeScanline(&pixels[y * width])) return false;
  return png.finish();
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended over the bytes already gathered.
  // For example, 00 00 02 D0 gives 0x02D0, or 720.
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Chunk {
  std::string type, data;
};

// Splits a PNG into its chunks, checking each CRC.
std::vector<Chunk> chunks(const std::string& png) {
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::vector<Chunk> found;
  // A chunk without data still takes 12 bytes: 4 each for length, type and CRC.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = bigEndian(png, at);
    // The CRC covers the type and the data but not the length, so these two are cut out together.
    const std::string typeAndData = png.substr(at + 4, 4 + length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                            static_cast<uInt>(typeAndData.size()));
    EXPECT_EQ(bigEndian(png, at + 8 + length), crc) << typeAndData.substr(0, 4);
    found.push_back({typeAndData.substr(0, 4), typeAndData.substr(4)});
    at += 12 + length;
  }
  return found;
}

TEST(PngWriter, WritesHeaderPaletteDataAndEnd) {
  constexpr std::uint32_t width = 720, height = 400;
  const std::vector<unsigned char> pixels = noise(width * height);
  MemorySink sink;
  ASSERT_TRUE(writePng(sink, width, height, pixels));
  const std::vector<Chunk> found = chunks(sink.data);
  ASSERT_GE(found.size(), 5u);
  EXPECT_EQ(found[0].type, "IHDR");
  // 0x02D0 is 720 and 0x0190 is 400, followed by bit depth 4 and colour type 3 (palette). The
  // explicit length 13 keeps the string from ending at its first NUL.
  EXPECT_EQ(found[0].data, std::string("\0\0\x02\xD0\0\0\x01\x90\x04\x03\0\0\0", 13));
  EXPECT_EQ(found[1].type, "PLTE");
  EXPECT_EQ(found[1].data.size(), 48u);
  EXPECT_EQ(found[1].data.substr(45), "\xFF\xFF\xFF");
  EXPECT_EQ(found.back().type, "IEND");
  EXPECT_EQ(found.back().data, "");
  std::string compressed;
  // The IDAT chunks carry one zlib stream cut at arbitrary points, so they must be joined before
  // inflating.
  for (std::size_t i = 2; i + 1 < found.size(); ++i) {
    EXPECT_EQ(found[i].type, "IDAT");
    compressed += found[i].data;
  }

  const std::size_t stride = 1 + width / 2;
  // Each scanline is a filter byte and 360 bytes of pixel pairs, 361 in all. The spare byte at the
  // end lets a stream that is one byte too long show up in rawSize.
  std::string raw(stride * height + 1, '\0');
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  ASSERT_EQ(rawSize, stride * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(raw[y * stride], '\0') << "filter of scanline " << y;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned byte = static_cast<unsigned char>(raw[y * stride + 1 + x / 2]);
      // The left pixel of a pair sits in the high four bits: x = 4 and x = 5 share byte 2 after
      // the filter byte, high half first.
      ASSERT_EQ(x % 2 == 0 ? byte >> 4 : byte & 0x0F, pixels[y * width + x]) << x << "," << y;
    }
  }
}

TEST(PngWriter, TakesExactlyTheScanlinesOfItsHeight) {
  const std::vector<unsigned char> pixels(4, 1);
  MemorySink sink;
  PngWriter png(sink, 4, 1, greys());
  ASSERT_TRUE(png.begin());
  EXPECT_FALSE(png.finish());  // no scanline yet
  // The refused finish above must leave the writer usable, or this row would fail too.
  EXPECT_TRUE(png.writeScanline(pixels.data()));
  EXPECT_FALSE(png.writeScanline(pixels.data()));
  EXPECT_TRUE(png.finish());
  EXPECT_FALSE(png.finish());
}

TEST(PngWriter, RefusesSizesAPngCannotHave) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 1}, {3, 1}, {2, 0}, {2, pngSizeLimit + 1}, {pngSizeLimit + 1, 1}};
  for (const auto& [width, height] : cases) {
    MemorySink sink;
    PngWriter png(sink, width, height, greys());
    EXPECT_FALSE(png.begin()) << width << "x" << height;
    // The refusal has to come before the signature is written, so the sink stays empty.
    EXPECT_EQ(sink.data, "");
  }
}

TEST(PngWriter, StopsAtTheFirstWriteTheSinkRefuses) {
  constexpr std::uint32_t width = 720, height = 400;
  const std::vector<unsigned char> pixels = noise(width * height);
  MemorySink whole;
  ASSERT_TRUE(writePng(whole, width, height, pixels));
  ASSERT_GE(whole.writes, 6);  // signature, IHDR, PLTE, two or more IDAT, IEND
  // Each write of the complete run is refused once, so failures in begin, writeScanline and finish
  // are all reached.
  for (int failAt = 0; failAt < whole.writes; ++failAt) {
    MemorySink sink;
    sink.failAt = failAt;
    EXPECT_FALSE(writePng(sink, width, height, pixels)) << failAt;
    EXPECT_EQ(sink.writes, failAt + 1) << "writes after the refused one";
  }
}

}  // namespace
}  // namespace vorlux::view

// PNG framing: the signature, then chunks of a big-endian length, a type,
// the data and a CRC of type and data. Pixels go into IDAT chunks as zlib
// fills each buffer; a picture of any height takes the same memory.
#include "png_writer.h"

#include <cstring>

namespace vorlux::view {
namespace {

constexpr std::size_t chunkHeader = 8;   // length and type
constexpr std::size_t chunkTrailer = 4;  // CRC
constexpr std::size_t idatDataSize = 64 * 1024;

constexpr unsigned char bitDepth = 4;
constexpr unsigned char indexedColour = 3;
constexpr unsigned char noFilter = 0;

// Measured on screens of the host's markup (bench/view.sh): level 6 is
// seven times faster than 9 for 4% more bytes; unfiltered scanlines deflate
// better than any PNG filter, as usual for palette pictures.
constexpr int compressionLevel = 6;
constexpr int windowBits = 15;
constexpr int memoryLevel = 8;

void putBigEndian(char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (24 - 8 * i));
}

}  // namespace

PngWriter::PngWriter(vorlux::ByteSink& sink, std::uint32_t width, std::uint32_t height,
                     const Palette& palette)
    : sink_(sink), width_(width), height_(height), palette_(palette) {}

PngWriter::~PngWriter() {
  if (started_) deflateEnd(&zlib_);
}

bool PngWriter::writeChunk(const char* type, std::size_t dataSize) {
  putBigEndian(chunk_.data(), static_cast<std::uint32_t>(dataSize));
  std::memcpy(chunk_.data() + 4, type, 4);
  const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk_.data() + 4);
  const uLong crc = crc32(crc32(0, nullptr, 0), typeAndData, static_cast<uInt>(4 + dataSize));
  putBigEndian(chunk_.data() + chunkHeader + dataSize, static_cast<std::uint32_t>(crc));
  return sink_.write(std::string_view(chunk_.data(), chunkHeader + dataSize + chunkTrailer));
}

bool PngWriter::begin() {
  if (started_ || width_ == 0 || width_ % 2 != 0 || width_ > pngSizeLimit || height_ == 0 ||
      height_ > pngSizeLimit)
    return false;
  if (deflateInit2(&zlib_, compressionLevel, Z_DEFLATED, windowBits, memoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  started_ = true;
  scanline_.assign(1 + width_ / 2, '\0');
  scanline_[0] = static_cast<char>(noFilter);
  chunk_.assign(chunkHeader + idatDataSize + chunkTrailer, '\0');
  if (!sink_.write(pngSignature)) return false;

  char* header = chunk_.data() + chunkHeader;
  putBigEndian(header, width_);
  putBigEndian(header + 4, height_);
  const char rest[] = {bitDepth, indexedColour, 0, 0, 0};  // deflate, no filter set, no interlace
  std::memcpy(header + 8, rest, sizeof rest);
  if (!writeChunk("IHDR", 13)) return false;

  char* entries = chunk_.data() + chunkHeader;
  for (const Rgb& colour : palette_) entries = std::copy(colour.begin(), colour.end(), entries);
  if (!writeChunk("PLTE", 3 * palette_.size())) return false;

  zlib_.next_out = reinterpret_cast<Bytef*>(chunk_.data() + chunkHeader);
  zlib_.avail_out = idatDataSize;
  return true;
}

// Deflates what zlib holds, writing an IDAT chunk each time the buffer fills
// and, at the end, one for what is left.
bool PngWriter::deflateInto(int flush) {
  for (;;) {
    const int status = deflate(&zlib_, flush);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
    const bool full = zlib_.avail_out == 0;
    if (full || (status == Z_STREAM_END && zlib_.avail_out < idatDataSize)) {
      if (!writeChunk("IDAT", idatDataSize - zlib_.avail_out)) return false;
      zlib_.next_out = reinterpret_cast<Bytef*>(chunk_.data() + chunkHeader);
      zlib_.avail_out = idatDataSize;
    }
    if (status == Z_STREAM_END) return true;
    if (!full && zlib_.avail_in == 0 && flush == Z_NO_FLUSH) return true;
  }
}

bool PngWriter::writeScanline(const unsigned char* indices) {
  if (!started_ || scanlines_ == height_) return false;
  auto* packed = reinterpret_cast<unsigned char*>(scanline_.data() + 1);
  for (std::uint32_t i = 0; i < width_ / 2; ++i)
    packed[i] =
        static_cast<unsigned char>((indices[2 * i] & 0x0F) << 4 | (indices[2 * i + 1] & 0x0F));
  zlib_.next_in = reinterpret_cast<Bytef*>(scanline_.data());
  zlib_.avail_in = static_cast<uInt>(scanline_.size());
  if (!deflateInto(Z_NO_FLUSH)) return false;
  ++scanlines_;
  return true;
}

bool PngWriter::finish() {
  if (!started_ || finished_ || scanlines_ != height_) return false;
  finished_ = true;
  if (!deflateInto(Z_FINISH)) return false;
  return writeChunk("IEND", 0);
}

}  // namespace vorlux::view

// A PNG of 16 palette colours, 4 bits a pixel, written a scanline at a time:
// zlib deflates the pixels as they come and computes each chunk's CRC, so
// memory stays at zlib's state and one chunk's buffer whatever the height.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/replacement.h"

namespace vorlux::view {

using Rgb = std::array<unsigned char, 3>;
using Palette = std::array<Rgb, 16>;

// The bytes that every PNG file starts with.
constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";

// PNG's limit for a width or a height.
constexpr std::uint32_t pngSizeLimit = 0x7FFFFFFF;

class PngWriter {
 public:
  // Width and height in pixels, from 1 to pngSizeLimit; the width even, so
  // that a scanline fills its last byte.
  PngWriter(vorlux::ByteSink& sink, std::uint32_t width, std::uint32_t height,
            const Palette& palette);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The signature, the header and the palette.
  bool begin();
  // One scanline: `width` palette indices, each below 16. False after the
  // last one the height allows.
  bool writeScanline(const unsigned char* indices);
  // The rest of the pixels and the end; false unless every scanline came.
  bool finish();

 private:
  bool deflateInto(int flush);
  bool writeChunk(const char* type, std::size_t dataSize);

  vorlux::ByteSink& sink_;
  std::uint32_t width_, height_;
  Palette palette_;
  std::uint32_t scanlines_ = 0;
  bool started_ = false;
  bool finished_ = false;
  z_stream zlib_{};
  std::string scanline_;  // the filter byte, then the packed pixels
  std::string chunk_;     // length, type, data and room for the CRC
};

}  // namespace vorlux::view

// The picture sink: the font loaded, the display file read once for the
// picture's height and glyphs, then again to draw it straight into the
// replacement of the PNG file.
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "display_reader.h"
#include "picture.h"
#include "platform/native.h"
#include "psf_font.h"
#include "sinks.h"

namespace vorlux::view {
namespace {

// Far above any console font; keeps a wrong --font from filling memory.
constexpr std::size_t fontSizeLimit = 1 << 20;

bool loadFont(const std::string& path, Font& font) {
  if (path.empty()) {  // no --font, on Windows
    std::fputs(
        "vorlux-view: --png needs --font FILE on Windows: an 8x16 PSF console font\n"
        "(PSF 1 or 2, gzipped or not), such as default8x16.psf.gz from Debian's\n"
        "console-data package (/usr/share/consolefonts on a Debian machine; 7-Zip\n"
        "opens the package's .deb file too).\n",
        stderr);
    return false;
  }
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    const int error = errno;
    reportError(path, systemReason(error));
    if (error == ENOENT && path == vorlux::defaultConsoleFont()) {
      // console-data asks how to handle keymaps as it installs: the answer
      // that leaves the keyboard alone, or no question at all.
      std::fputs(
          "vorlux-view: the font comes with Debian's console-data package; install it with\n"
          "  DEBIAN_FRONTEND=noninteractive apt install console-data\n"
          "(or answer \"Don't touch keymap\" to its question), or give --font FILE.\n",
          stderr);
    }
    return false;
  }
  std::string bytes(fontSizeLimit + 1, '\0');
  const int count = gzread(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  int zlibError = Z_OK;
  const char* zlibReason = count < 0 ? gzerror(file, &zlibError) : "";
  const std::string readReason = zlibError == Z_ERRNO ? systemReason(errno) : zlibReason;
  gzclose(file);
  if (count < 0) {
    reportError(path, readReason);
    return false;
  }
  if (static_cast<std::size_t>(count) > fontSizeLimit) {
    reportError(path, "too large for a console font");
    return false;
  }
  bytes.resize(count);
  std::string error;
  if (parsePsf(bytes, font, error)) return true;
  reportError(path, error);
  return false;
}

// What the first reading tells the picture: its height, which the PNG's
// header needs, and the font's glyph for every byte, so that a font that
// lacks one fails before any output.
struct PicturePlan {
  GlyphTable glyphs;
  std::uint64_t rows = 0;
  std::uint32_t height = 0;
};

bool fontDrawsRows(const Options& options, const Font& font, const std::vector<Row>& rows,
                   PicturePlan& plan) {
  std::string error;
  if (findGlyphs(rows, font, plan.glyphs, error)) return true;
  reportError(options.fontPath, error);
  return false;
}

bool planPicture(const Options& options, const Font& font, DisplayReader& display,
                 PicturePlan& plan) {
  return display.readRows(options.macros, [&](const std::vector<Row>& rows) {
    if (!fontDrawsRows(options, font, rows, plan)) return false;
    plan.rows += rows.size();
    if (pictureHeight(plan.rows, plan.height)) return true;
    reportError(options.displayPath, "more than " + std::to_string(pictureRowLimit) +
                                         " rows, too long for a PNG picture");
    return false;
  });
}

// The second reading, drawn and deflated straight into the file's
// replacement.
class PictureContent : public vorlux::ContentProducer {
 public:
  PictureContent(const Options& options, const Font& font, DisplayReader& display,
                 PicturePlan& plan)
      : options_(options), font_(font), display_(display), plan_(plan) {}

  bool produce(vorlux::ByteSink& sink) override {
    PictureWriter picture(sink, font_, plan_.glyphs, plan_.height);
    if (!picture.begin()) return false;
    std::uint64_t rowsDrawn = 0;
    bool pictureFailed = false;
    const auto drawRows = [&](const std::vector<Row>& rows) {
      // A regular file may have been rewritten in place since the first
      // reading, so its rows are checked again.
      if (!fontDrawsRows(options_, font_, rows, plan_)) return false;
      for (const Row& row : rows) {
        if (rowsDrawn++ == plan_.rows) return changed();
        pictureFailed = !picture.addRow(row);
        if (pictureFailed) return false;
      }
      return true;
    };
    if (!display_.readRows(options_.macros, drawRows)) {
      reported = !pictureFailed;
      return false;
    }
    if (rowsDrawn != plan_.rows) {
      reported = true;
      return changed();
    }
    return picture.finish();
  }

  // The failure was this content's and has been reported: the display file
  // could not be read, or changed, or the font lacks a glyph. Otherwise it
  // was the sink's or, where the sink took every byte, zlib's.
  bool reported = false;

 private:
  bool changed() {
    reportError(options_.displayPath, "changed while the picture was drawn");
    return false;
  }

  const Options& options_;
  const Font& font_;
  DisplayReader& display_;
  PicturePlan& plan_;
};

}  // namespace

int writePicture(const Options& options) {
  Font font;
  DisplayReader display;
  PicturePlan plan;
  if (!loadFont(options.fontPath, font) || !display.open(options.displayPath, true) ||
      !planPicture(options, font, display, plan))
    return 1;
  const std::string& path = *options.pngPath;
  // An existing file that does not start as a PNG does is left alone: --png
  // was most likely given the display file by mistake.
  vorlux::TargetCheck check;
  check.start = pngSignature;
  check.otherContent = "not a PNG picture, so it is not overwritten";
  check.source = display.file();
  check.sourceName = options.displayPath;
  PictureContent picture(options, font, display, plan);
  std::string reason;
  if (vorlux::succeeded(vorlux::replaceNativeFile(path, picture, reason, check))) return 0;
  if (!picture.reported)
    reportError(path, reason.empty() ? "the picture could not be encoded" : reason);
  return 1;
}

}  // namespace vorlux::view

// vorlux-view: shows a display file as a caller's screen shows it, as text on
// standard output or as a PNG picture. The work is in the preview core; this
// file holds the options and everything that touches files and libraries.
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markup.h"
#include "picture.h"
#include "platform/native.h"
#include "psf_font.h"
#include "screen_output.h"
#include "text_output.h"

namespace {

using namespace vorlux::view;

constexpr const char* usageLine =
    "Usage: vorlux-view [--color=auto|always|never] [--set NAME=VALUE]... [--png FILE] "
    "[--font FILE] DISPLAY-FILE";
constexpr const char* defaultFont = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr std::size_t chunkSize = 64 * 1024;
// Far above any console font; keeps a wrong --font from filling memory.
constexpr std::size_t fontSizeLimit = 1 << 20;

enum class Colour { automatic, always, never };

struct Options {
  Colour colour = Colour::automatic;
  std::vector<Macro> macros = sampleMacros();
  std::optional<std::string> pngPath;
  std::string fontPath = defaultFont;
  std::string displayPath;
};

enum class Action { show, help, version, usageError };

void reportError(std::string_view path, std::string_view reason) {
  std::fprintf(stderr, "vorlux-view: %.*s: %.*s\n", static_cast<int>(path.size()), path.data(),
               static_cast<int>(reason.size()), reason.data());
}

std::string systemReason(int error) { return error != 0 ? std::strerror(error) : "cannot be read"; }

Action usageError(const std::string& message) {
  std::fprintf(stderr, "vorlux-view: %s\n%s\nTry 'vorlux-view --help' for more information.\n",
               message.c_str(), usageLine);
  return Action::usageError;
}

void showHelp() {
  std::printf(
      "%s\n"
      "Shows a display file in the ZelDOR host's markup as a caller's screen shows it.\n"
      "\n"
      "  --color=WHEN     colour the text: auto (on a terminal, unless NO_COLOR is set),\n"
      "                   always or never\n"
      "  --set NAME=VALUE show VALUE for the macro @NAME@ (any case); may be repeated\n"
      "  --png FILE       write the screen to FILE as a PNG picture instead\n"
      "  --font FILE      8x16 PSF console font for the picture, gzipped or not\n"
      "                   (default %s)\n"
      "  --help           show this help\n"
      "  --version        show the version\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a usage error.\n",
      usageLine, defaultFont);
}

bool applyOption(std::string_view name, std::string_view value, Options& options) {
  if (name == "--png") {
    options.pngPath = std::string(value);
  } else if (name == "--font") {
    options.fontPath = value;
  } else if (name == "--set") {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      usageError("--set needs NAME=VALUE, not '" + std::string(value) + "'");
      return false;
    }
    setMacro(options.macros, value.substr(0, equals), value.substr(equals + 1));
  } else if (value == "auto" || value == "always" || value == "never") {
    options.colour = value == "auto"     ? Colour::automatic
                     : value == "always" ? Colour::always
                                         : Colour::never;
  } else {
    usageError("invalid argument '" + std::string(value) + "' for '--color'");
    return false;
  }
  return true;
}

Action parseArguments(int argc, char** argv, Options& options) {
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help") return Action::help;
    if (argument == "--version") return Action::version;
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (name != "--png" && name != "--font" && name != "--set" && name != "--color")
      return usageError("unrecognized option '" + std::string(argument) + "'");
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc && name != "--color") {
      value = argv[++i];
    } else {
      return usageError("option '" + std::string(name) + "' needs a value");
    }
    if (!applyOption(name, value, options)) return Action::usageError;
  }
  if (files.size() != 1)
    return usageError(files.empty() ? "no display file given" : "only one display file at a time");
  options.displayPath = files.front();
  return Action::show;
}

// A display file named as a host's config names it (ZELDOR\DISPLAY\NUMBER.BBS)
// is found as the editions find it, when no file has that name as given.
std::FILE* openDisplayFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file || errno != ENOENT) return file;
  const std::optional<std::string> found = vorlux::findDosStyleName(path);
  errno = ENOENT;
  return found ? std::fopen(found->c_str(), "rb") : nullptr;
}

// Streams the display file through the markup reader, handing each batch of
// completed rows to `takeRows`, which may stop the reading by returning false.
bool readDisplayFile(const std::string& path, MarkupReader& reader,
                     const std::function<bool(std::vector<Row>&)>& takeRows) {
  std::FILE* file = openDisplayFile(path);
  if (!file) {
    reportError(path, systemReason(errno));
    return false;
  }
  std::vector<char> chunk(chunkSize);
  std::vector<Row> rows;
  bool ok = true;
  while (ok && !reader.ended) {
    const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file);
    feedMarkup(reader, std::string_view(chunk.data(), count), rows);
    ok = takeRows(rows);
    rows.clear();
    if (count < chunk.size()) break;
  }
  if (ok && std::ferror(file)) {
    reportError(path, systemReason(errno));
    ok = false;
  }
  std::fclose(file);
  if (!ok) return false;
  finishMarkup(reader, rows);
  return takeRows(rows);
}

bool writeToStandardOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  reportError("standard output", systemReason(errno));
  return false;
}

int showInTerminal(const Options& options) {
  const bool terminal = beginScreenOutput();
  const bool colour = options.colour == Colour::always ||
                      (options.colour == Colour::automatic && terminal && !std::getenv("NO_COLOR"));
  MarkupReader reader;
  reader.macros = options.macros;
  bool ok = readDisplayFile(options.displayPath, reader, [colour](std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) text += rowText(row, colour);
    return writeToStandardOutput(text);
  });
  if (std::fflush(stdout) != 0 && ok) {
    reportError("standard output", systemReason(errno));
    ok = false;
  }
  endScreenOutput();
  return ok ? 0 : 1;
}

bool loadFont(const std::string& path, Font& font) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    const int error = errno;
    reportError(path, systemReason(error));
    if (error == ENOENT && path == defaultFont) {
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

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";

// An existing file with content that does not start as a PNG does is left
// alone: --png was most likely given the display file by mistake.
bool mayOverwrite(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return true;  // missing, or a device
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return true;  // the replacement says why it cannot be written
  char start[pngSignature.size()];
  const std::size_t count = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return count == 0 || std::string_view(start, count) == pngSignature;
}

// What a first reading of the display file tells the picture: its height,
// which the PNG's header needs, and the font's glyph for every byte, so that
// a font that lacks one fails before any output.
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

bool planPicture(const Options& options, const Font& font, PicturePlan& plan) {
  MarkupReader reader;
  reader.macros = options.macros;
  return readDisplayFile(options.displayPath, reader, [&](std::vector<Row>& rows) {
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
  PictureContent(const Options& options, const Font& font, PicturePlan& plan)
      : options_(options), font_(font), plan_(plan) {}

  bool produce(vorlux::ByteSink& sink) override {
    PictureWriter picture(sink, font_, plan_.glyphs, plan_.height);
    std::uint64_t rowsDrawn = 0;
    MarkupReader reader;
    reader.macros = options_.macros;
    bool pictureFailed = false;
    const auto drawRows = [&](std::vector<Row>& rows) {
      if (!fontDrawsRows(options_, font_, rows, plan_)) return false;
      for (const Row& row : rows) {
        if (rowsDrawn++ == plan_.rows) return changed();
        pictureFailed = !picture.addRow(row);
        if (pictureFailed) return false;
      }
      return true;
    };
    pictureFailed = !picture.begin();
    const bool drawn = !pictureFailed && readDisplayFile(options_.displayPath, reader, drawRows) &&
                       (rowsDrawn == plan_.rows || changed());
    if (drawn) pictureFailed = !picture.finish();
    reported = !drawn && !pictureFailed;
    return drawn && !pictureFailed;
  }

  // The failure was this content's and has been reported: the display file
  // could not be read, or changed, or the font lacks a glyph. Otherwise it
  // was the sink's or, where the sink took every byte, zlib's.
  bool reported = false;

 private:
  // Another writer replaced the display file between the two readings.
  bool changed() {
    reportError(options_.displayPath, "changed while the picture was drawn");
    return false;
  }

  const Options& options_;
  const Font& font_;
  PicturePlan& plan_;
};

// Reads the display file twice: first to plan the picture, then to draw it.
int writePicture(const Options& options) {
  Font font;
  PicturePlan plan;
  if (!loadFont(options.fontPath, font) || !planPicture(options, font, plan)) return 1;
  const std::string& path = *options.pngPath;
  if (!mayOverwrite(path)) {
    reportError(path, "not a PNG picture, so it is not overwritten");
    return 1;
  }
  PictureContent picture(options, font, plan);
  std::string reason;
  if (vorlux::succeeded(vorlux::replaceNativeFile(path, picture, reason))) return 0;
  if (!picture.reported)
    reportError(path, reason.empty() ? "the picture could not be encoded" : reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(SIGXFSZ)
  // A file-size limit makes the write fail, with a message, instead of
  // killing the program half-way through a picture.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  Options options;
  switch (parseArguments(argc, argv, options)) {
    case Action::help:
      showHelp();
      return 0;
    case Action::version:
      std::printf("vorlux-view %s\n", VORLUX_VERSION);
      return 0;
    case Action::usageError:
      return 2;
    case Action::show:
      break;
  }
  return options.pngPath ? writePicture(options) : showInTerminal(options);
}

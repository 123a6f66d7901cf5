// vorlux-view: shows a display file as a caller's screen shows it, as text on
// standard output or as a PNG picture. This file reads the command line and
// hands the work to the sink it asks for.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native.h"
#include "sinks.h"

namespace {

using namespace vorlux::view;

constexpr const char* usageLine =
    "Usage: vorlux-view [--color=auto|always|never] [--set NAME=VALUE]... [--png FILE] "
    "[--font FILE] DISPLAY-FILE";

enum class Action { show, help, version, usageError };

// Returns the action so that parseArguments can report and leave in one statement; applyOption
// ignores it and returns false.
Action usageError(const std::string& message) {
  std::fprintf(stderr, "vorlux-view: %s\n%s\nTry 'vorlux-view --help' for more information.\n",
               message.c_str(), usageLine);
  return Action::usageError;
}

// The joined default-font text is a temporary that lives until printf returns, so its c_str()
// stays valid for the call.
void showHelp() {
  const std::string font = vorlux::defaultConsoleFont();
  std::printf(
      "%s\n"
      "Shows a display file in the ZelDOR host's markup as a caller's screen shows it.\n"
      "\n"
      "  --color=WHEN     colour the text: auto (on a terminal, unless NO_COLOR is set),\n"
      "                   always or never\n"
      "  --set NAME=VALUE show VALUE for the macro @NAME@ (any case); may be repeated\n"
      "  --png FILE       write the screen to FILE as a PNG picture instead\n"
      "  --font FILE      8x16 PSF console font for the picture, gzipped or not\n"
      "                   (%s)\n"
      "  --help           show this help\n"
      "  --version        show the version\n"
      "\n"
      "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a usage error.\n",
      usageLine, font.empty() ? "on Windows there is no default" : ("default " + font).c_str());
}

// Expects a name parseArguments has already accepted, since the last branches take whatever is
// left as --color. It reports a bad value itself, so the caller only has to stop.
bool applyOption(std::string_view name, std::string_view value, Options& options) {
  if (name == "--png") {
    options.pngPath = std::string(value);
  } else if (name == "--font") {
    options.fontPath = value;
  } else if (name == "--set") {
    const std::size_t equals = value.find('=');
    // The first '=' splits: "A=B=C" gives A the value "B=C", and "A=" an empty one, but "=B" has
    // no name and is refused.
    if (equals == std::string_view::npos || equals == 0) {
      usageError("--set needs NAME=VALUE, not '" + std::string(value) + "'");
      return false;
    }
    setMacro(options.macros, value.substr(0, equals), value.substr(equals + 1));
  } else if (value == "auto" || value == "always" || value == "never") {  // --color
    options.colour = value == "auto"     ? Colour::automatic
                     : value == "always" ? Colour::always
                                         : Colour::never;
  } else {
    usageError("invalid argument '" + std::string(value) + "' for '--color'");
    return false;
  }
  return true;
}

// Options and the file may come in any order. The first argument that settles the outcome wins:
// --help before an unknown option shows the help, after it the usage error stands.
Action parseArguments(int argc, char** argv, Options& options) {
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is too short to be an option, so it counts as a file name, as does everything
    // after "--".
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
    // Without an '=', equals is npos and substr yields the whole argument.
    const std::string_view name = argument.substr(0, equals);
    if (name != "--png" && name != "--font" && name != "--set" && name != "--color")
      return usageError("unrecognized option '" + std::string(argument) + "'");
    std::string_view value;
    if (equals != std::string_view::npos) {
      // "--font=" gives an empty value here and does not take the next argument.
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc && name != "--color") {
      // The next argument is taken whatever it looks like, so "--png --help" names a file
      // "--help". --color is left out of this: its value must be joined with '='.
      value = argv[++i];
    } else {
      return usageError("option '" + std::string(name) + "' needs a value");
    }
    if (!applyOption(name, value, options)) return Action::usageError;
  }
  // Checked only once all arguments are read, so a bad option is reported before a missing or
  // second file.
  if (files.size() != 1)
    return usageError(files.empty() ? "no display file given" : "only one display file at a time");
  options.displayPath = files.front();
  return Action::show;
}

}  // namespace

int main(int argc, char** argv) {
  // With a standard handle closed, the first file opened would take its
  // place, and a message could land in the picture or the display file's copy.
  vorlux::prepareFilterProcess();
  Options options;
  // Only show leaves the switch; the other actions end the run before any display file is opened.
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
  // The chosen sink's result becomes the exit status.
  return options.pngPath ? writePicture(options) : showInTerminal(options);
}

#include "console/report.h"

#include "base/fixed_names.h"

namespace vorlux {

void showBanner(Console& console, const BannerText& banner) { writeComposed(console, banner); }

void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber) {
  // The constant parts are kept whole; the config's values and the number
  // are written between them, in the path's colour.
  static constexpr Segment creating[] = {{10, "C"}, {2, "reating "}};
  static constexpr Segment forCaller[] = {
      {10, ".BBS F"}, {2, "or "}, {10, "C"}, {2, "aller "}, {10, "# "}};
  writeSegments(console, creating, false);
  setConsoleColour(console, 10);
  writeItem(console, hostDirectory);
  writeItem(console, displayFolderInHost);
  writeItem(console, screenName);
  writeSegments(console, forCaller, false);
  writeItem(console, callerNumber);
}

namespace {

// Ends the progress line with " - " and the outcome, then an empty line.
void completeProgress(Console& console, std::span<const Segment> completion) {
  writeSegments(console, completion, true);
  endLine(console);
}

}  // namespace

void showDone(Console& console) {
  static constexpr Segment done[] = {{2, " - "}, {10, "DONE "}};
  completeProgress(console, done);
}

void showFailed(Console& console) {
  static constexpr Segment failed[] = {{2, " - "}, {errorColour, "FAILED"}};
  completeProgress(console, failed);
}

void showText(Console& console, const Message& message) {
  for (std::string_view item : message.first) writeItem(console, item);
  endLine(console);
  writeItem(console, message.second);
  endLine(console);
}

void showError(Console& console, const Message& message) {
  // The colour stays set afterwards. After `showFailed`, which ends in the same one, the terminal
  // gets no new colour.
  setConsoleColour(console, errorColour);
  showText(console, message);
}

void showExit(Console& console) {
  static constexpr Segment exiting[] = {{9, "Exiting..."}};
  endLine(console);
  writeSegments(console, exiting, true);
}

}  // namespace vorlux

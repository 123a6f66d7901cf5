#include "console/report.h"

namespace vorlux {

void showBanner(Console& console, const BannerText& banner) { writeComposed(console, banner); }

void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber) {
  const Segment progress[] = {
      {10, "C"},        {2, "reating "}, {10, hostDirectory}, {10, "\\DISPLAY\\"},
      {10, screenName}, {10, ".BBS F"},  {2, "or "},          {10, "C"},
      {2, "aller "},    {10, "# "},      {10, callerNumber},
  };
  writeSegments(console, progress, false);
}

namespace {

// Ends the progress line with " - " and `outcome`, then an empty line.
void completeProgress(Console& console, const Segment& outcome) {
  const Segment completion[] = {{2, " - "}, outcome};
  writeSegments(console, completion, true);
  endLine(console);
}

}  // namespace

void showDone(Console& console) { completeProgress(console, {10, "DONE "}); }

void showFailed(Console& console) { completeProgress(console, {errorColour, "FAILED"}); }

void showText(Console& console, const Message& message) {
  for (const MessageLine* line : {&message.first, &message.second}) {
    for (std::string_view item : line->items) writeItem(console, item);
    endLine(console);
  }
}

void showError(Console& console, const Message& message) {
  setConsoleColour(console, errorColour);
  showText(console, message);
}

void showExit(Console& console) {
  constexpr Segment exiting[] = {{9, "Exiting..."}};
  endLine(console);
  writeSegments(console, exiting, true);
}

}  // namespace vorlux

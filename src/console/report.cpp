#include "console/report.h"

#include <string>

namespace vorlux {
namespace {

constexpr int versionColour = 11;
constexpr int dotColour = 9;

// "10.0c " in the banner: the program version's minor part carries the blank.
void writeVersion(Console& console, const BannerVersion& version, std::string_view after) {
  const std::string minor = std::string(version.minor) + std::string(after);
  const Segment segments[] = {
      {versionColour, version.major}, {dotColour, "."}, {versionColour, minor}};
  writeSegments(console, segments, false);
}

void writeBannerLine1(Console& console, const BannerFields& banner) {
  constexpr Segment title[] = {
      {15, "V"}, {7, "or"},     {15, "-LUX (C"}, {7, "aller "},   {15, "N"},  {7, "umber "},
      {15, "S"}, {7, "creen "}, {15, "G"},       {7, "enerator"}, {15, ") "},
  };
  constexpr Segment forWord[] = {{15, "F"}, {7, "or "}};
  writeSegments(console, title, false);
  writeVersion(console, banner.bannerProgramVersion, " ");
  writeSegments(console, forWord, false);
  writeSegments(console, banner.bannerHostName, false);
  writeVersion(console, banner.bannerHostVersion, "");
  endLine(console);
}

constexpr Segment bannerLine2[] = {
    {15, "B"}, {7, "y "},  {15, "Do"},   {11, "ri"},   {9, "mu"},  {1, "nd "},
    {15, "A"}, {7, "nd "}, {15, "Ve"},   {13, "stri"}, {5, "an "}, {15, "O"},
    {7, "f "}, {15, "K"},  {7, "ovrin"}, {15, "L"},    {7, "abs"},
};

}  // namespace

void showBanner(Console& console, const BannerFields& banner) {
  endLine(console);
  writeBannerLine1(console, banner);
  writeSegments(console, bannerLine2, true);
  endLine(console);
}

void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber) {
  const Segment progress[] = {
      {10, "C"},        {2, "reating "}, {10, hostDirectory}, {10, "\\DISPLAY\\"},
      {10, screenName}, {10, ".BBS F"},  {2, "or "},          {10, "C"},
      {2, "aller "},    {10, "# "},      {10, callerNumber},
  };
  writeSegments(console, progress, false);
}

void showDone(Console& console) {
  constexpr Segment done[] = {{2, " - "}, {10, "DONE "}};
  writeSegments(console, done, true);
  endLine(console);
}

void showFailed(Console& console) {
  constexpr Segment failed[] = {{2, " - "}, {errorColour, "FAILED"}};
  writeSegments(console, failed, true);
  endLine(console);
}

void showText(Console& console, const std::vector<MessageLine>& lines) {
  for (const MessageLine& line : lines) {
    for (std::string_view item : line) writeItem(console, item);
    endLine(console);
  }
}

void showError(Console& console, const std::vector<MessageLine>& lines) {
  setConsoleColour(console, errorColour);
  showText(console, lines);
}

void showExit(Console& console) {
  constexpr Segment exiting[] = {{9, "Exiting..."}};
  endLine(console);
  writeSegments(console, exiting, true);
}

}  // namespace vorlux

// Everything a run shows on the console: the banner, the progress line and
// its completion, error messages and the closing line; and the usage and
// version texts.
#pragma once

#include <span>
#include <string_view>

#include "base/version.h"
#include "console/console.h"

namespace vorlux {

constexpr int errorColour = 12;

// The parts of the first banner line that tell the editions apart.
struct BannerFields {
  Version programVersion;
  std::span<const Segment> hostName;
  Version hostVersion;
};

// How --version and --help name an edition: as its banner does,
// "Vor-LUX 10.0c For ZelDOR/Pro 10.00", and the hosts it serves,
// "ZelDOR/Pro 10.x".
struct EditionNames {
  FixedText<40> label;
  FixedText<16> hosts;
};

constexpr EditionNames composeEditionNames(const BannerFields& banner) {
  const Version& program = banner.programVersion;
  const Version& host = banner.hostVersion;
  EditionNames names{};
  names.label.append("Vor-LUX ").append(program.major).append(".").append(program.minor);
  names.label.append(" For ");
  for (const Segment& segment : banner.hostName) {
    names.label.append(segment.text);
    names.hosts.append(segment.text);
  }
  names.label.append(host.major).append(".").append(host.minor);
  names.hosts.append(host.major).append(".x");
  return names;
}

// The banner, shown with the terminal's own line end.
using BannerText = ComposedText;

namespace detail {

constexpr int versionColour = 11;
constexpr int dotColour = 9;

// "10.0c " in the banner: the program version's minor part carries the blank.
constexpr void writeVersion(Console& console, const Version& version, std::string_view after) {
  FixedText<16> minor{};
  minor.append(version.minor).append(after);
  const Segment segments[] = {
      {versionColour, version.major}, {dotColour, "."}, {versionColour, minor.view()}};
  writeSegments(console, segments, false);
}

constexpr Segment bannerTitle[] = {
    {15, "V"}, {7, "or"},     {15, "-LUX (C"}, {7, "aller "},   {15, "N"},  {7, "umber "},
    {15, "S"}, {7, "creen "}, {15, "G"},       {7, "enerator"}, {15, ") "},
};
constexpr Segment bannerForWord[] = {{15, "F"}, {7, "or "}};
constexpr Segment bannerLine2[] = {
    {15, "B"}, {7, "y "},  {15, "Do"},   {11, "ri"},   {9, "mu"},  {1, "nd "},
    {15, "A"}, {7, "nd "}, {15, "Ve"},   {13, "stri"}, {5, "an "}, {15, "O"},
    {7, "f "}, {15, "K"},  {7, "ovrin"}, {15, "L"},    {7, "abs"},
};

}  // namespace detail

// An empty line, the two banner lines and an empty line, by the same rules
// as everything else the console shows; meant to run when the program is
// compiled.
constexpr BannerText composeBanner(const BannerFields& banner) {
  Console console("\n");
  endLine(console);
  writeSegments(console, detail::bannerTitle, false);
  detail::writeVersion(console, banner.programVersion, " ");
  writeSegments(console, detail::bannerForWord, false);
  writeSegments(console, banner.hostName, false);
  detail::writeVersion(console, banner.hostVersion, "");
  endLine(console);
  writeSegments(console, detail::bannerLine2, true);
  endLine(console);
  return composedFrom(console);
}

void showBanner(Console& console, const BannerText& banner);

// Names the display file and the caller number; leaves the line open for
// showDone or showFailed.
void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber);

void showDone(Console& console);

// Completes the progress line when the display file could not be written.
void showFailed(Console& console);

void showError(Console& console, const Message& message);

void showExit(Console& console);

// Writes the lines of `message` in the current colour.
void showText(Console& console, const Message& message);

}  // namespace vorlux

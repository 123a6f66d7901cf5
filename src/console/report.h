// Everything a run shows on the console: the banner, the progress line and
// its completion, error messages and the closing line.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace vorlux {

constexpr int errorColour = 12;

// A version shown as major, ".", minor.
struct BannerVersion {
  std::string_view major;
  std::string_view minor;
};

// The parts of the first banner line that tell the editions apart.
struct BannerFields {
  BannerVersion bannerProgramVersion;
  std::span<const Segment> bannerHostName;
  BannerVersion bannerHostVersion;
};

void showBanner(Console& console, const BannerFields& banner);

// Names the display file and the caller number; leaves the line open for
// showDone or showFailed.
void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber);

void showDone(Console& console);

// Completes the progress line when the display file could not be written.
void showFailed(Console& console);

void showError(Console& console, const std::vector<MessageLine>& lines);

void showExit(Console& console);

// Writes `lines` in the terminal's own colours, as the usage and the version.
void showText(Console& console, const std::vector<MessageLine>& lines);

}  // namespace vorlux

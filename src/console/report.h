// Everything a run shows on the console: the banner, the progress line and
// its completion, error messages and the closing line.
#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"
#include "run/edition_profile.h"

namespace vorlux {

constexpr int errorColour = 12;

void showBanner(Console& console, const EditionProfile& edition);

// Names the display file and the caller number; leaves the line open for
// showDone or showFailed.
void showProgress(Console& console, std::string_view hostDirectory, std::string_view screenName,
                  std::string_view callerNumber);

void showDone(Console& console);

// Completes the progress line when the display file could not be written.
void showFailed(Console& console);

void showError(Console& console, const std::vector<MessageLine>& lines);

void showExit(Console& console);

}  // namespace vorlux

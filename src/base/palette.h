// The sixteen-colour PC text palette (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms) as SGR
// colour codes. The palette's order is not SGR's: palette 1 is blue, SGR 31
// is red.
#pragma once

namespace vorlux {

constexpr int sgrForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// Backgrounds have only the eight dark colours.
constexpr int sgrBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

}  // namespace vorlux

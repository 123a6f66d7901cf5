// The fixed names of the files a run reads and writes, as DOS spells them,
// and the storage for the paths it forms of them.
#pragma once

#include <string_view>

#include "base/fixed_text.h"
#include "base/limits.h"

namespace vorlux {

// The config, in the current directory.
inline constexpr std::string_view configFileName = "VORLUX.CFG";

// The paths formed from the config's host directory (line 1, "C:\ZELDOR")
// and screen name (line 2, "NUMBER"), always with these separators:
//   "C:\ZELDOR" hostDataInHost                                the host data
//   "C:\ZELDOR" displayFolderInHost "NUMBER" screenExtension  the screen
inline constexpr std::string_view hostDataInHost = "\\SYSDAT1.DAT";
inline constexpr std::string_view displayFolderInHost = "\\DISPLAY\\";
inline constexpr std::string_view screenExtension = ".BBS";

using HostDataPath = FixedText<configValueLimit + hostDataInHost.size()>;
using DisplayPath =
    FixedText<2 * configValueLimit + displayFolderInHost.size() + screenExtension.size()>;

// The temporaries beside a screen: "VLX", five upper-case hexadecimal
// digits and ".TMP", a fixed length whatever the screen's name, and a valid
// DOS name. DOS and Windows list them by the pattern itself.
inline constexpr std::string_view temporaryPattern = "VLX?????.TMP";

}  // namespace vorlux

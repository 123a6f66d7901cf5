// The constants that tell the two editions apart. Each program picks one
// profile at compile time; nothing at run time can choose another.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace vorlux {

// A version shown as major, ".", minor.
struct Version {
  std::string_view major;
  std::string_view minor;
};

struct EditionProfile {
  Version bannerProgramVersion;
  std::span<const Segment> bannerHostName;
  Version bannerHostVersion;
  Version creditProgramVersion;
  Version creditHostVersion;
  std::uint16_t hostRecordLength;
  std::uint16_t totalCallsOffset;
};

// For ZelDOR/Pro 10.x hosts.
extern const EditionProfile vorluxProfile;
// For ZelDOR 5.x hosts.
extern const EditionProfile lux511Profile;

}  // namespace vorlux

// The constants that tell the two editions apart, put together from the
// slices that the console, the screen and the host record reader each read.
// Each program picks one profile at compile time; nothing at run time can
// choose another. The banner and the screen's last lines are composed from
// them when the program is compiled.
#pragma once

#include "console/report.h"
#include "input/host_record.h"
#include "screen/display_file.h"

namespace vorlux {

struct EditionProfile {
  BannerText banner;
  EditionNames names;
  ScreenTail screenTail;
  HostRecordLayout hostRecord;
};

namespace detail {

constexpr Segment vorluxHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
constexpr Segment lux511HostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};

constexpr EditionProfile profile(const BannerFields& banner, const CreditVersions& credit,
                                 const HostRecordLayout& hostRecord) {
  return {composeBanner(banner), composeEditionNames(banner), composeScreenTail(credit),
          hostRecord};
}

}  // namespace detail

// Defined here, not in a source file of their own, so that what an edition
// shows for --help and --version is composed from them when the program is
// compiled.

// For ZelDOR/Pro 10.x hosts.
inline constexpr EditionProfile vorluxProfile =
    detail::profile({.programVersion = {"10", "0c"},
                     .hostName = detail::vorluxHostName,
                     .hostVersion = {"10", "00"}},
                    {.programVersion = {"10", "0c"}, .hostVersion = {"10", "0"}},
                    {.length = 4096, .totalCallsOffset = 1457});

// For ZelDOR 5.x hosts.
inline constexpr EditionProfile lux511Profile =
    detail::profile({.programVersion = {"5", "11a"},
                     .hostName = detail::lux511HostName,
                     .hostVersion = {"5", "11"}},
                    {.programVersion = {"5", "11"}, .hostVersion = {"5", "11"}},
                    {.length = 256, .totalCallsOffset = 121});

// Composed text that filled its storage would have been cut short; a counter
// past the record's end would not be the host's.
constexpr bool fitsWhole(const EditionProfile& edition) {
  const HostRecordLayout& record = edition.hostRecord;
  return edition.banner.text.room() > 0 && edition.names.label.room() > 0 &&
         edition.names.hosts.room() > 0 && edition.screenTail.room() > 0 &&
         record.totalCallsOffset + 4 <= record.length;
}
static_assert(fitsWhole(vorluxProfile) && fitsWhole(lux511Profile));

}  // namespace vorlux

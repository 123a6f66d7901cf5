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

// What an edition's runs use.
struct EditionProfile {
  BannerText banner;
  ScreenTail screenTail;
  HostRecordLayout hostRecord;
};

namespace detail {

constexpr EditionProfile profile(const BannerFields& banner, const CreditVersions& credit,
                                 const HostRecordLayout& hostRecord) {
  return {composeBanner(banner), composeScreenTail(credit), hostRecord};
}

inline constexpr Segment vorluxHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
inline constexpr Segment lux511HostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};

inline constexpr BannerFields vorluxBanner = {
    .programVersion = {"10", "0c"}, .hostName = vorluxHostName, .hostVersion = {"10", "00"}};
inline constexpr BannerFields lux511Banner = {
    .programVersion = {"5", "11a"}, .hostName = lux511HostName, .hostVersion = {"5", "11"}};

}  // namespace detail

// Defined here, not in a source file of their own, so that what an edition
// shows for --help and --version is composed when the program is compiled,
// from the names that only the compiler reads.

// For ZelDOR/Pro 10.x hosts.
inline constexpr EditionProfile vorluxProfile = detail::profile(
    detail::vorluxBanner, {.programVersion = {"10", "0c"}, .hostVersion = {"10", "0"}},
    {.length = 4096, .totalCallsOffset = 1457});
inline constexpr EditionNames vorluxNames = composeEditionNames(detail::vorluxBanner);

// For ZelDOR 5.x hosts.
inline constexpr EditionProfile lux511Profile = detail::profile(
    detail::lux511Banner, {.programVersion = {"5", "11"}, .hostVersion = {"5", "11"}},
    {.length = 256, .totalCallsOffset = 121});
inline constexpr EditionNames lux511Names = composeEditionNames(detail::lux511Banner);

// Composed text that filled its storage would have been cut short; a counter
// past the record's end would not be the host's.
constexpr bool fitsWhole(const EditionProfile& edition, const EditionNames& names) {
  const HostRecordLayout& record = edition.hostRecord;
  return edition.banner.text.room() > 0 && names.label.room() > 0 && names.hosts.room() > 0 &&
         edition.screenTail.room() > 0 && record.totalCallsOffset + 4 <= record.length;
}
static_assert(fitsWhole(vorluxProfile, vorluxNames) && fitsWhole(lux511Profile, lux511Names));

}  // namespace vorlux

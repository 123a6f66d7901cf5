/*
 * Builds each edition's constants at compile time from its version fields, host name and record
 * layout, and stops the build if a composed text fills its storage or the call counter overruns
 * the record.
 */
#include "run/edition_profile.h"

namespace vorlux {
namespace {

// The pieces join to "ZelDOR/Pro "; the last ends in the blank that parts the name from the
// version.
constexpr Segment vorluxHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
constexpr Segment lux511HostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};

// The credit has its own versions because they are spelled differently: "00" in one banner is "0"
// in its credit.
constexpr EditionProfile profile(const BannerFields& banner, const CreditVersions& credit,
                                 const HostRecordLayout& hostRecord) {
  return {composeBanner(banner), composeEditionNames(banner), composeScreenTail(credit),
          hostRecord};
}

}  // namespace

constexpr EditionProfile vorluxProfile = profile(
    {.programVersion = {"10", "0c"}, .hostName = vorluxHostName, .hostVersion = {"10", "00"}},
    {.programVersion = {"10", "0c"}, .hostVersion = {"10", "0"}},
    {.length = 4096, .totalCallsOffset = 1457});

constexpr EditionProfile lux511Profile = profile(
    {.programVersion = {"5", "11a"}, .hostName = lux511HostName, .hostVersion = {"5", "11"}},
    {.programVersion = {"5", "11"}, .hostVersion = {"5", "11"}},
    {.length = 256, .totalCallsOffset = 121});

// Composed text that filled its storage would have been cut short; a counter
// past the record's end would not be the host's.
constexpr bool fitsWhole(const EditionProfile& edition) {
  // The counter takes 4 bytes: 1457 + 4 = 1461 fits in 4096, and 121 + 4 = 125 in 256.
  const HostRecordLayout& record = edition.hostRecord;
  return edition.banner.text.room() > 0 && edition.names.label.room() > 0 &&
         edition.names.hosts.room() > 0 && edition.screenTail.room() > 0 &&
         record.totalCallsOffset + 4 <= record.length;
}
static_assert(fitsWhole(vorluxProfile) && fitsWhole(lux511Profile));

}  // namespace vorlux

#include "run/edition_profile.h"

namespace vorlux {
namespace {

constexpr Segment vorluxHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
constexpr Segment lux511HostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};

constexpr EditionProfile profile(const BannerFields& banner, const CreditVersions& credit,
                                 const HostRecordLayout& hostRecord) {
  return {composeBanner(banner), composeEditionNames(banner), composeScreenTail(credit),
          hostRecord};
}

}  // namespace

constexpr EditionProfile vorluxProfile =
    profile({.bannerProgramVersion = {"10", "0c"},
             .bannerHostName = vorluxHostName,
             .bannerHostVersion = {"10", "00"}},
            {.creditProgramVersion = {"10", "0c"}, .creditHostVersion = {"10", "0"}},
            {.hostRecordLength = 4096, .totalCallsOffset = 1457});

constexpr EditionProfile lux511Profile =
    profile({.bannerProgramVersion = {"5", "11a"},
             .bannerHostName = lux511HostName,
             .bannerHostVersion = {"5", "11"}},
            {.creditProgramVersion = {"5", "11"}, .creditHostVersion = {"5", "11"}},
            {.hostRecordLength = 256, .totalCallsOffset = 121});

// Composed text that filled its storage would have been cut short; a longer
// record would be read short, and a counter past its end never read.
constexpr bool fitsWhole(const EditionProfile& edition) {
  const HostRecordLayout& record = edition.hostRecord;
  return edition.banner.newline.text.room() > 0 && edition.banner.crLf.text.room() > 0 &&
         edition.names.label.room() > 0 && edition.names.hosts.room() > 0 &&
         edition.screenTail.room() > 0 && record.hostRecordLength <= maxHostRecordLength &&
         record.totalCallsOffset + 4 <= record.hostRecordLength;
}
static_assert(fitsWhole(vorluxProfile) && fitsWhole(lux511Profile));

}  // namespace vorlux

#include "run/edition_profile.h"

namespace vorlux {
namespace {

constexpr Segment vorluxHostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR/P"}, {7, "ro "}};
constexpr Segment lux511HostName[] = {{15, "Z"}, {7, "el"}, {15, "DOR "}};

}  // namespace

const EditionProfile vorluxProfile = {
    .banner = {.bannerProgramVersion = {"10", "0c"},
               .bannerHostName = vorluxHostName,
               .bannerHostVersion = {"10", "00"}},
    .credit = {.creditProgramVersion = {"10", "0c"}, .creditHostVersion = {"10", "0"}},
    .hostRecord = {.hostRecordLength = 4096, .totalCallsOffset = 1457},
};

const EditionProfile lux511Profile = {
    .banner = {.bannerProgramVersion = {"5", "11a"},
               .bannerHostName = lux511HostName,
               .bannerHostVersion = {"5", "11"}},
    .credit = {.creditProgramVersion = {"5", "11"}, .creditHostVersion = {"5", "11"}},
    .hostRecord = {.hostRecordLength = 256, .totalCallsOffset = 121},
};

}  // namespace vorlux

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

// For ZelDOR/Pro 10.x hosts.
extern const EditionProfile vorluxProfile;
// For ZelDOR 5.x hosts.
extern const EditionProfile lux511Profile;

}  // namespace vorlux

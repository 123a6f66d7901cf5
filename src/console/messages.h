// Every message a run can show, each as its lines of items. The items of a
// line are placed one by one by the line-fitting rule, so a long path moves
// to a line of its own.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vorlux {

Message configMissingMessage();
Message configTooShortMessage();
Message hostDataMissingMessage(std::string_view hostDirectory);
Message hostRecordUnreadableMessage(std::string_view hostDirectory);
Message displayNotWrittenMessage(std::string_view displayPath);

}  // namespace vorlux

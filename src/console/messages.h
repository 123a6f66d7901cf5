// Every message a run can show, each as its lines of items. The items of a
// line are placed one by one by the line-fitting rule, so a long path moves
// to a line of its own.
#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"

namespace vorlux {

std::vector<MessageLine> configMissingMessage();
std::vector<MessageLine> configTooShortMessage();
std::vector<MessageLine> hostDataMissingMessage(std::string_view hostDirectory);
std::vector<MessageLine> hostRecordUnreadableMessage(std::string_view hostDirectory);
std::vector<MessageLine> displayNotWrittenMessage(std::string_view displayPath);

}  // namespace vorlux

// Every message a run can show, each as its lines of items, and the usage
// and version texts. The items of a line are placed one by one by the
// line-fitting rule, so a long path moves to a line of its own.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace vorlux {

Message configMissingMessage();
Message configTooShortMessage();
Message hostDataMissingMessage(std::string_view hostDirectory);
Message hostRecordUnreadableMessage(std::string_view hostDirectory);
Message displayNotWrittenMessage(std::string_view displayPath);

// What --help shows: two lines that name the command and the hosts it serves
// ("ZelDOR/Pro 10.x"), then `usageLines`. "/?" is named where
// `slashQuestionAsksHelp`.
Message usageHeading(std::string_view command, std::string_view hosts, bool slashQuestionAsksHelp);
std::span<const std::string_view> usageLines(bool slashQuestionAsksHelp);

// What --version shows: the command and the release ("vorlux 1.0.0"), then
// the edition as its banner names it.
Message versionMessage(std::string_view command, std::string_view release, std::string_view label);

}  // namespace vorlux

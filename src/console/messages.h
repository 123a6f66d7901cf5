// Every message a run can show, each as its lines of items, and the usage
// and version texts. The items of a line are placed one by one by the
// line-fitting rule, so a long path moves to a line of its own.
#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/report.h"

namespace vorlux {

std::vector<MessageLine> configMissingMessage();
std::vector<MessageLine> configTooShortMessage();
std::vector<MessageLine> hostDataMissingMessage(std::string_view hostDirectory);
std::vector<MessageLine> hostRecordUnreadableMessage(std::string_view hostDirectory);
std::vector<MessageLine> displayNotWrittenMessage(std::string_view displayPath);

// What `--help` shows for the edition called `command` whose banner is
// `banner`; it names "/?" where `slashQuestionAsksHelp`.
std::vector<MessageLine> usageMessage(std::string_view command, const BannerFields& banner,
                                      bool slashQuestionAsksHelp);

// What `--version` shows: the release, then the edition as its banner names
// it, "vorlux 1.0.0 (Vor-LUX 10.0c For ZelDOR/Pro 10.00)".
std::vector<MessageLine> versionMessage(std::string_view command, std::string_view release,
                                        const BannerFields& banner);

}  // namespace vorlux

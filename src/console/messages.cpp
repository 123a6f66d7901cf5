#include "console/messages.h"

namespace vorlux {

std::vector<MessageLine> configMissingMessage() {
  return {{"ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is"},
          {"       in your current directory when VorLUX loads."}};
}

std::vector<MessageLine> configTooShortMessage() {
  return {{"ERROR: VORLUX.CFG does not have enough lines. Check your setup and make"},
          {"       sure this file is set up correctly."}};
}

std::vector<MessageLine> hostDataMissingMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT does not exist. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

std::vector<MessageLine> hostRecordUnreadableMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT could not be read. Check line 1 in your"},
          {"       VORLUX.CFG file."}};
}

std::vector<MessageLine> displayNotWrittenMessage(std::string_view displayPath) {
  return {{"ERROR: ", displayPath, " could not be written. Check lines 1 and 2"},
          {"       in your VORLUX.CFG file."}};
}

}  // namespace vorlux

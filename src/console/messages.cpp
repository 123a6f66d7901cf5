/*
 * Builds the error messages from views, copying no text, so a path passed in must outlive its
 * Message.
 */
#include "console/messages.h"

namespace vorlux {

Message configMissingMessage() {
  return {{"ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is"},
          "       in your current directory when VorLUX loads."};
}

Message configTooShortMessage() {
  return {{"ERROR: VORLUX.CFG does not have enough lines. Check your setup and make"},
          "       sure this file is set up correctly."};
}

Message hostDataMissingMessage(std::string_view hostDirectory) {
  // After "ERROR: " (7 bytes), a directory of 24 leaves just enough room for the last item's 49,
  // as 7 + 24 + 49 = 80; one of 25 sends that item to the next line.
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT does not exist. Check line 1 in your"},
          "       VORLUX.CFG file."};
}

Message hostRecordUnreadableMessage(std::string_view hostDirectory) {
  return {{"ERROR: ", hostDirectory, "\\SYSDAT1.DAT could not be read. Check line 1 in your"},
          "       VORLUX.CFG file."};
}

Message displayNotWrittenMessage(std::string_view displayPath) {
  return {{"ERROR: ", displayPath, " could not be written. Check lines 1 and 2"},
          "       in your VORLUX.CFG file."};
}

}  // namespace vorlux

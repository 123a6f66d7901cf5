#include "console/messages.h"

namespace vorlux {
namespace {

// "ZelDOR/Pro ", as one item per banner segment.
void appendHostName(MessageLine& line, const BannerFields& banner) {
  for (const Segment& segment : banner.bannerHostName) line.push_back(segment.text);
}

}  // namespace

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

std::vector<MessageLine> usageMessage(std::string_view command, const BannerFields& banner,
                                      bool slashQuestionAsksHelp) {
  MessageLine purpose = {"Writes the caller number screen of a "};
  appendHostName(purpose, banner);
  purpose.insert(purpose.end(), {banner.bannerHostVersion.major, ".x host. It reads VORLUX.CFG"});
  std::vector<MessageLine> lines = {
      {"Usage: ", command,
       slashQuestionAsksHelp ? " [--help | --version | /?]" : " [--help | --version]"},
      purpose,
      {"in the current directory, three lines of DOS text:"},
      {"  1. the host's directory, which holds SYSDAT1.DAT"},
      {"  2. the screen's name: the file written is <line 1>\\DISPLAY\\<line 2>.BBS"},
      {"  3. A to greet the caller by alias, anything else by first name"},
      {"Any other argument is ignored, so a batch file may pass anything."},
      {},
      {"  --help     show this help and exit"},
      {"  --version  show the version and exit"}};
  if (slashQuestionAsksHelp) lines.push_back({"  /?         show this help and exit"});
  return lines;
}

std::vector<MessageLine> versionMessage(std::string_view command, std::string_view release,
                                        const BannerFields& banner) {
  const BannerVersion& program = banner.bannerProgramVersion;
  const BannerVersion& host = banner.bannerHostVersion;
  MessageLine line = {command,       " ", release,       " (Vor-LUX ",
                      program.major, ".", program.minor, " For "};
  appendHostName(line, banner);
  line.insert(line.end(), {host.major, ".", host.minor, ")"});
  return {line};
}

}  // namespace vorlux

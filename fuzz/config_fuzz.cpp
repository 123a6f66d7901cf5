// libFuzzer target: any bytes as VORLUX.CFG. The normalised values must keep
// their shape, and must not depend on how many bytes each read returns. The
// first input byte picks that read size (1-64; 0 and above 64: no limit).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "input/config_file.h"
#include "support/fake_file_system.h"

namespace {

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

vorlux::ConfigRead readWholeConfig(std::string_view content, std::size_t maxReadSize,
                                   vorlux::ConfigLines& lines) {
  vorlux::FakeFileSystem files;
  files.files["VORLUX.CFG"] = std::string(content);
  files.maxReadSize = maxReadSize;
  vorlux::FileHandle config;
  // The file is there, so it must open.
  if (!vorlux::openConfig(files, config)) __builtin_trap();
  return vorlux::readConfig(files, config, lines);
}

// Upper case, no blank at either end, no byte that ends or is dropped from a
// line, a CR only where it belongs to the line (right after an LF), and no
// longer than a line is kept.
bool isNormalised(std::string_view value) {
  if (value.size() > vorlux::configValueLimit) return false;
  if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char byte = value[i];
    if ((byte >= 'a' && byte <= 'z') || byte == '\x00' || byte == '\x1A') return false;
    if (byte == '\x0D' && (i == 0 || value[i - 1] != '\x0A')) return false;
  }
  return true;
}

bool sameConfig(const vorlux::RunConfig& a, const vorlux::RunConfig& b) {
  return a.hostDirectory == b.hostDirectory && a.screenName == b.screenName &&
         a.greetingChoice == b.greetingChoice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t maxReadSize = data[0] >= 1 && data[0] <= 64 ? data[0] : unlimited;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Static: two sets of lines are too large for a fuzzer's stack.
  static vorlux::ConfigLines chunkedLines;
  static vorlux::ConfigLines wholeLines;
  const vorlux::ConfigRead chunked = readWholeConfig(content, maxReadSize, chunkedLines);
  const vorlux::RunConfig& config = chunked.values;
  if (!isNormalised(config.hostDirectory) || !isNormalised(config.screenName) ||
      !isNormalised(config.greetingChoice)) {
    __builtin_trap();
  }

  const vorlux::ConfigRead whole = readWholeConfig(content, unlimited, wholeLines);
  if (!sameConfig(chunked.values, whole.values) || chunked.complete != whole.complete) {
    __builtin_trap();
  }
  return 0;
}

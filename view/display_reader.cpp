// Reading the display file, and keeping a copy of one that cannot be read
// twice: a picture's header needs its height before the first pixel.
#include "display_reader.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/native.h"
#include "platform/viewer.h"

namespace vorlux::view {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;
// Far above any screen: a pipe that keeps on giving stops here instead of
// filling the disk with its copy.
constexpr std::size_t copyLimit = 8 << 20;

}  // namespace

void reportError(std::string_view path, std::string_view reason) {
  std::fprintf(stderr, "vorlux-view: %.*s: %.*s\n", static_cast<int>(path.size()), path.data(),
               static_cast<int>(reason.size()), reason.data());
}

std::string systemReason(int error) { return error != 0 ? std::strerror(error) : "cannot be read"; }

DisplayReader::~DisplayReader() {
  if (file_) std::fclose(file_);
  if (copy_) std::fclose(copy_);
}

bool DisplayReader::fail(std::string_view reason) {
  reportError(path_, reason);
  return false;
}

bool DisplayReader::copyFailed(int error) {
  return fail("could not be copied for the picture's second reading: " + systemReason(error));
}

bool DisplayReader::open(const std::string& path, bool readTwice) {
  path_ = path;
  // Named as a host's config names it (ZELDOR\DISPLAY\NUMBER.BBS), it is
  // found as the editions find it when no file has that name as given.
  file_ = vorlux::openNativeFile(path);
  if (!file_) {
    return fail(errno == EMLINK ? "has more than one name and could be another's file linked "
                                  "here, so it is not read"
                                : systemReason(errno));
  }
  if (readTwice && !vorlux::isRegularFile(file_)) {
    copy_ = vorlux::unnamedTemporaryFile();
    if (!copy_) return copyFailed(errno);
  }
  return true;
}

bool DisplayReader::readRows(const std::vector<Macro>& macros, const RowTaker& takeRows) {
  const bool copying = copy_ && !readBefore_;
  std::FILE* source = copy_ && readBefore_ ? copy_ : file_;
  if (readBefore_ && std::fseek(source, 0, SEEK_SET) != 0) return fail(systemReason(errno));
  readBefore_ = true;
  MarkupReader reader;
  reader.macros = macros;
  std::vector<char> chunk(chunkSize);
  std::vector<Row> rows;
  std::size_t bytesRead = 0;
  bool more = true;
  while (more && !reader.ended) {
    const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), source);
    const int readError = std::ferror(source) ? errno : 0;
    more = count == chunk.size();
    bytesRead += count;
    if (copying && bytesRead > copyLimit) {
      return fail("more than " + std::to_string(copyLimit >> 20) +
                  " MiB, too long to copy for the picture's second reading");
    }
    if (copying && std::fwrite(chunk.data(), 1, count, copy_) != count) return copyFailed(errno);
    feedMarkup(reader, std::string_view(chunk.data(), count), rows);
    if (!takeRows(rows)) return false;
    rows.clear();
    if (std::ferror(source)) return fail(systemReason(readError));
  }
  if (copying && std::fflush(copy_) != 0) return copyFailed(errno);
  finishMarkup(reader, rows);
  return takeRows(rows);
}

}  // namespace vorlux::view

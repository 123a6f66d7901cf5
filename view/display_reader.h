// The display file as the sinks read it: opened once, by the name given or
// as a host's config spells it, and streamed through the markup reader a
// chunk at a time. Errors go to standard error as "vorlux-view: PATH: reason".
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "markup.h"

namespace vorlux::view {

void reportError(std::string_view path, std::string_view reason);

// The system's text for `error`, or a plain one when there is no errno.
std::string systemReason(int error);

// Takes each batch of completed rows; returning false stops the reading.
using RowTaker = std::function<bool(const std::vector<Row>&)>;

class DisplayReader {
 public:
  DisplayReader() = default;
  ~DisplayReader();
  DisplayReader(const DisplayReader&) = delete;
  DisplayReader& operator=(const DisplayReader&) = delete;

  // Opens `path` or, when no file has that name, the file a host's config
  // means by it. With `readTwice`, a file that cannot be read twice (a pipe,
  // a terminal) is copied into an unnamed temporary file as it is first read,
  // up to a limit far above any screen, and the second reading reads the
  // copy. Reports a failure.
  bool open(const std::string& path, bool readTwice);

  // The file opened, not the copy.
  std::FILE* file() const { return file_; }

  // Streams the rows, from the first byte each time, to `takeRows`. Reports
  // a failure of its own; one of `takeRows` is that function's to report.
  bool readRows(const std::vector<Macro>& macros, const RowTaker& takeRows);

 private:
  bool fail(std::string_view reason);
  bool copyFailed(int error);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::FILE* copy_ = nullptr;
  bool readBefore_ = false;
};

}  // namespace vorlux::view

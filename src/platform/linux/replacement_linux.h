// The POSIX replacement primitives, on a place that a path walk found.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input_guard.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/path_walk.h"
#include "platform/replacement.h"

namespace vorlux {

// Why a caller will not have the existing target replaced, judged on the
// regular file the replacement opened (`file`, with `status`); nothing when
// it may be.
using TargetJudge = std::function<std::optional<std::string>(int file, const struct stat& status)>;

// Everything they do goes through the place's open directory and the file
// opened there, never through a path looked up again. `inputs` are the
// files the run reads, which are never written. `judge`, when given, has the
// last word on the file that is replaced, whichever file stands at the name
// by then.
std::unique_ptr<ReplacementPrimitives> linuxPrimitives(Place place,
                                                       const InputGuard<FileIdentity>& inputs,
                                                       TargetJudge judge = {});

}  // namespace vorlux

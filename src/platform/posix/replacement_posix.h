// The POSIX replacement primitives, on a place that a path walk found.
#pragma once

#include <memory>

#include "platform/input_guard.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/path_walk.h"
#include "platform/replacement.h"

namespace vorlux {

// Everything they do goes through the place's open directory and the file
// opened there, never through a path looked up again. `inputs` are the
// files the run reads, which are never written.
std::unique_ptr<ReplacementPrimitives> posixPrimitives(Place place,
                                                       const InputGuard<FileIdentity>& inputs);

}  // namespace vorlux

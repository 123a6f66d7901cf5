// The Windows replacement primitives, for the file system of this folder.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_guard.h"
#include "platform/replacement.h"

namespace vorlux {

// Which file a handle is open on, whatever name reached it.
struct FileIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(HANDLE handle);

// Writers in place lock this byte while they write, far past the end of any
// file, so that they take turns while readers, who read below it, never
// wait. Every build must lock the same byte.
constexpr ULONGLONG inPlaceTurnOffset = 1ull << 62;

// Why a caller will not have the existing target replaced, judged on the
// file on disk that the inspection opened (`file`, open for reading at its
// first byte); empty when it may be.
using TargetJudge = std::function<std::string_view(HANDLE file)>;

// `path` is used as it is spelled; `inputs` are the files the run reads,
// which are never written whatever name reaches them. `judge`, when given,
// decides on a target that can be read; one that cannot is left to the
// replacement.
std::unique_ptr<ReplacementPrimitives> win32Primitives(std::wstring path,
                                                       const InputGuard<FileIdentity>& inputs,
                                                       TargetJudge judge = {});

}  // namespace vorlux

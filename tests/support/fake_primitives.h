// Replacement primitives over one file in memory, for testing the policy:
// the target and its temporary are byte strings with a note of whose
// metadata they carry, and any one call can be made to fail.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/replacement.h"

namespace vorlux {

enum class PrimitiveCall {
  makeTemporary,  // with a name or without
  nameTemporary,
  writeTemporary,
  closeTemporary,
  renameOver,
  openInPlace,
  readInPlace,
  reserveInPlace,
  writeInPlace,
  truncateInPlace,
  closeInPlace,
};

// A file's content and where its metadata came from: "old" for the
// target's own, "new" for what a new file gets.
struct FakeFile {
  std::string content;
  std::string metadata;
  bool operator==(const FakeFile&) const = default;
};

class FakePrimitives : public ReplacementPrimitives {
 public:
  explicit FakePrimitives(std::optional<FakeFile> target = std::nullopt)
      : target(std::move(target)) {}

  TargetInfo inspect() override;
  void sweepTemporaries(bool (&removable)(const LeftFile&)) override;
  void holdInterrupts() override;
  void releaseInterrupts() override;
  unsigned long uniqueNumber() override { return firstName; }
  bool makeUnnamedTemporary() override;
  Creation createTemporary(std::string_view name) override;
  Creation nameTemporary(std::string_view name) override;
  bool writeTemporary(std::string_view bytes) override;
  MetadataKept copyMetadata() override;
  bool closeTemporary() override;
  bool renameOver() override;
  void removeTemporary() override;
  bool openInPlace() override;
  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override;
  bool reserveInPlace(std::size_t length) override;
  bool writeInPlace(std::size_t offset, std::string_view bytes) override;
  bool truncateInPlace(std::size_t length) override;
  bool closeInPlace() override;
  std::string_view failureReason() const override { return "planted failure"; }

  // Makes the `occurrence`-th call (from 1) of `call` fail. A failing write
  // first writes half of its bytes, as a disk that fills up does.
  void failCall(PrimitiveCall call, int occurrence = 1) { failAt_[call] = occurrence; }

  TargetInfo info{TargetKind::regular};
  MetadataKept kept;
  std::optional<FakeFile> target;
  std::optional<FakeFile> temporary;
  // The files beside the target that a sweep lists, and the names it removed.
  std::vector<LeftFile> leftFiles;
  std::vector<std::string> removed;
  bool swept = false;
  // Where fresh names start, the names other files have, and the names
  // tried for the temporary, in order.
  unsigned long firstName = 0x1234;
  std::set<std::string> takenNames;
  std::vector<std::string> triedNames;
  std::string temporaryName;  // empty while it has none
  int holds = 0;              // interrupts held now (nesting)
  // Interrupts were held at every step that leaves a temporary or changes
  // the target.
  bool heldThroughout = true;
  std::vector<std::string> inPlaceWrites;  // the bytes of each writeInPlace
  // A temporary without a name until it is named, as Linux's O_TMPFILE.
  bool unnamedTemporary = false;
  int unheldTemporaryWrites = 0;  // written with interrupts let through

 private:
  bool failsNow(PrimitiveCall call);
  void noteHeld() { heldThroughout = heldThroughout && holds > 0; }

  std::map<PrimitiveCall, int> calls_;
  std::map<PrimitiveCall, int> failAt_;
  bool temporaryClosed_ = false;
  Creation create(std::string_view name);
  bool inPlaceOpen_ = false;
  std::string head_;  // what readInPlace read
};

}  // namespace vorlux

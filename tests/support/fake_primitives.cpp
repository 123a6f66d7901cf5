// The in-memory replacement primitives: see the header.
#include "support/fake_primitives.h"

#include <algorithm>

namespace vorlux {

// Counts the calls that succeed too, so a planted occurrence of 2 fails the second call and lets
// the third through. A caller that first tests its own state and refuses does not reach this, and
// so uses up no occurrence.
bool FakePrimitives::failsNow(PrimitiveCall call) {
  const int occurrence = ++calls_[call];
  const auto failing = failAt_.find(call);
  return failing != failAt_.end() && failing->second == occurrence;
}

TargetInfo FakePrimitives::inspect() { return info; }

void FakePrimitives::sweepTemporaries(bool (&removable)(const LeftFile&)) {
  swept = true;
  for (const LeftFile& file : leftFiles) {
    if (removable(file)) removed.emplace_back(file.name);
  }
}

void FakePrimitives::holdInterrupts() { ++holds; }

void FakePrimitives::releaseInterrupts() { --holds; }

bool FakePrimitives::makeUnnamedTemporary() {
  noteHeld();
  if (!unnamedTemporary || failsNow(PrimitiveCall::makeTemporary)) return false;
  temporary = FakeFile{"", "new"};
  temporaryClosed_ = false;
  return true;
}

// Shared by creating and naming: the name is recorded as tried even when it is taken, and
// temporaryName changes only on success, so the caller can go on to another name.
Creation FakePrimitives::create(std::string_view name) {
  triedNames.emplace_back(name);
  if (takenNames.count(std::string(name)) != 0) return Creation::taken;
  temporaryName = name;
  return Creation::made;
}

Creation FakePrimitives::createTemporary(std::string_view name) {
  noteHeld();
  // A planted failure comes before the name is tried, so triedNames does not grow; it shares its
  // count with makeUnnamedTemporary.
  if (failsNow(PrimitiveCall::makeTemporary)) return Creation::failed;
  const Creation creation = create(name);
  if (creation == Creation::made) {
    temporary = FakeFile{"", "new"};
    temporaryClosed_ = false;
  }
  return creation;
}

Creation FakePrimitives::nameTemporary(std::string_view name) {
  noteHeld();
  // Only a temporary that has no name yet can be given one.
  if (!temporary || !temporaryName.empty() || failsNow(PrimitiveCall::nameTemporary)) {
    return Creation::failed;
  }
  return create(name);
}

bool FakePrimitives::writeTemporary(std::string_view bytes) {
  if (!temporary || temporaryClosed_) return false;
  if (holds == 0) ++unheldTemporaryWrites;
  if (failsNow(PrimitiveCall::writeTemporary)) {
    // Five bytes leave the first two behind, so a test can see how the policy deals with a partly
    // written temporary.
    temporary->content.append(bytes.substr(0, bytes.size() / 2));
    return false;
  }
  temporary->content.append(bytes);
  return true;
}

// A single flag unset in `kept` is enough for "partly old"; without a temporary the flags are
// returned and nothing is marked.
MetadataKept FakePrimitives::copyMetadata() {
  if (temporary && kept.owner && kept.group && kept.mode && kept.extras) {
    temporary->metadata = "old";
  } else if (temporary) {
    temporary->metadata = "partly old";
  }
  return kept;
}

bool FakePrimitives::closeTemporary() {
  if (!temporary || temporaryClosed_ || failsNow(PrimitiveCall::closeTemporary)) return false;
  temporaryClosed_ = true;
  return true;
}

bool FakePrimitives::renameOver() {
  noteHeld();
  // The temporary must be closed and named before it can take the target's place; a refused or
  // failed rename leaves both files as they were.
  if (!temporary || !temporaryClosed_ || temporaryName.empty() ||
      failsNow(PrimitiveCall::renameOver)) {
    return false;
  }
  target = temporary;
  temporary.reset();
  temporaryName.clear();
  return true;
}

void FakePrimitives::removeTemporary() {
  temporary.reset();
  temporaryName.clear();
}

bool FakePrimitives::openInPlace() {
  noteHeld();
  if (inPlaceOpen_ || failsNow(PrimitiveCall::openInPlace)) return false;
  // A missing target is created empty, while an existing one keeps its content until it is written
  // or truncated.
  if (!target) target = FakeFile{"", "new"};
  inPlaceOpen_ = true;
  return true;
}

bool FakePrimitives::readInPlace(std::size_t length, std::string_view& head, std::size_t& size) {
  if (!inPlaceOpen_ || failsNow(PrimitiveCall::readInPlace)) return false;
  // Kept in a member because `head` is only a view; the next successful readInPlace overwrites the
  // bytes it points to.
  head_ = target->content.substr(0, length);
  head = head_;
  size = target->content.size();
  return true;
}

bool FakePrimitives::reserveInPlace(std::size_t) {
  return inPlaceOpen_ && !failsNow(PrimitiveCall::reserveInPlace);
}

bool FakePrimitives::writeInPlace(std::size_t offset, std::string_view bytes) {
  noteHeld();
  if (!inPlaceOpen_) return false;
  // Records the whole request, even when only half of it reaches the target.
  inPlaceWrites.emplace_back(bytes);
  const bool fails = failsNow(PrimitiveCall::writeInPlace);
  const std::string_view written = fails ? bytes.substr(0, bytes.size() / 2) : bytes;
  std::string& content = target->content;
  // Grows the target only when the write passes its end: 4 bytes at offset 8 of a 10-byte file
  // make it 12. A gap before the offset is filled with zero bytes.
  if (content.size() < offset + written.size()) content.resize(offset + written.size());
  std::copy(written.begin(), written.end(), content.begin() + static_cast<long>(offset));
  return !fails;
}

bool FakePrimitives::truncateInPlace(std::size_t length) {
  noteHeld();
  if (!inPlaceOpen_ || failsNow(PrimitiveCall::truncateInPlace)) return false;
  target->content.resize(length);
  return true;
}

bool FakePrimitives::closeInPlace() {
  const bool wasOpen = inPlaceOpen_;
  // Cleared before the planted failure is looked up, so the target counts as closed even when
  // closing fails.
  inPlaceOpen_ = false;
  return wasOpen && !failsNow(PrimitiveCall::closeInPlace);
}

}  // namespace vorlux

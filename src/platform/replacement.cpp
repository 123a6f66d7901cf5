// The replacement policy: which way a file is replaced, and what happens
// when a step fails. Only the primitives touch the OS.
#include "platform/replacement.h"

namespace vorlux {
namespace {

constexpr unsigned readBit = 4;
constexpr std::string_view hexDigits = "0123456789ABCDEF";
// Runs at the same moment take turns through the names; a hundred of them
// at once is more than a host has nodes.
constexpr int maxTemporaryAttempts = 100;

unsigned ownerBits(unsigned mode) { return (mode >> 6) & 7; }
unsigned groupBits(unsigned mode) { return (mode >> 3) & 7; }
unsigned otherBits(unsigned mode) { return mode & 7; }

// Whether everyone who could read the old file can read a copy that has what
// `kept` says. A copy whose owner was not kept belongs to the running user;
// one whose group was not kept has the running user's group.
bool readersKeepAccess(const TargetInfo& target, const MetadataKept& kept) {
  if (!kept.mode || !kept.extras) return false;
  // Another group would get what the old group had.
  if (!kept.group && groupBits(target.mode) != otherBits(target.mode)) return false;
  // The old owner then reads as anyone else: whether they are in the group
  // is not known, and a copy that needs it would lock them out.
  if (!kept.owner && (ownerBits(target.mode) & readBit) != 0 &&
      (otherBits(target.mode) & readBit) == 0) {
    return false;
  }
  return true;
}

struct TemporarySink : ByteSink {
  explicit TemporarySink(ReplacementPrimitives& primitives) : primitives(primitives) {}
  bool write(std::string_view bytes) override { return primitives.writeTemporary(bytes); }
  ReplacementPrimitives& primitives;
};

struct WholeContent : ContentProducer {
  explicit WholeContent(std::string_view bytes) : bytes(bytes) {}
  bool produce(ByteSink& sink) override { return sink.write(bytes); }
  std::string_view bytes;
};

enum class Attempt { renamed, failed, noTemporary };

// Tries fresh names until `create` makes a file under one; only a name that
// another file has is worth another try. Consecutive names: two runs that
// start apart take different ones, and a clash moves on by one.
template <typename Create>
bool underFreshName(ReplacementPrimitives& primitives, Create create) {
  const unsigned long start = primitives.uniqueNumber();
  for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt) {
    const Creation creation =
        create(temporaryName(start + static_cast<unsigned long>(attempt)).view());
    if (creation != Creation::taken) return creation == Creation::made;
  }
  return false;
}

// Called with interrupts held, and returns with them held.
Attempt throughTemporary(ReplacementPrimitives& primitives, const TargetInfo& target,
                         ContentProducer& content, bool streamed) {
  const bool unnamed = primitives.makeUnnamedTemporary();
  if (!unnamed && !underFreshName(primitives, [&](std::string_view name) {
        return primitives.createTemporary(name);
      })) {
    return Attempt::noTemporary;
  }
  // Streaming a picture takes seconds, and Ctrl-C should not wait for it.
  // While the temporary has no name, an interrupted run leaves nothing.
  const bool interruptible = streamed && unnamed;
  if (interruptible) primitives.releaseInterrupts();
  TemporarySink sink(primitives);
  const bool produced = content.produce(sink);
  if (interruptible) primitives.holdInterrupts();
  Attempt attempt = Attempt::renamed;
  if (!produced) {
    attempt = Attempt::failed;
  } else if (target.kind == TargetKind::regular &&
             !readersKeepAccess(target, primitives.copyMetadata())) {
    attempt = Attempt::noTemporary;
  } else if (unnamed && !underFreshName(primitives, [&](std::string_view name) {
               return primitives.nameTemporary(name);
             })) {
    attempt = Attempt::failed;
  } else if (!primitives.closeTemporary()) {
    attempt = Attempt::failed;
  } else if (!primitives.renameOver()) {
    attempt = Attempt::noTemporary;
  }
  if (attempt != Attempt::renamed) primitives.removeTemporary();
  return attempt;
}

// Writes over the old content without cutting it first, and puts it back if
// a write fails, so FAILED always leaves the old content whole.
Replaced inPlace(ReplacementPrimitives& primitives, std::string_view content) {
  if (!primitives.openInPlace()) return Replaced::failed;
  std::string_view head;
  std::size_t oldSize = 0;
  if (!primitives.readInPlace(content.size(), head, oldSize) ||
      !primitives.reserveInPlace(content.size())) {
    primitives.closeInPlace();
    return Replaced::failed;
  }
  if (primitives.writeInPlace(0, content) && primitives.truncateInPlace(content.size())) {
    return primitives.closeInPlace() ? Replaced::inPlace : Replaced::failed;
  }
  // Putting the old bytes back writes only within the old size, where the
  // file has its blocks already: a full disk that stopped the new bytes does
  // not stop these.
  primitives.writeInPlace(0, head);
  primitives.truncateInPlace(oldSize);
  primitives.closeInPlace();
  return Replaced::failed;
}

// `whole` is the content when it is in memory, so that it may be written in
// place; streamed content may not.
Replaced replace(ReplacementPrimitives& primitives, ContentProducer& content,
                 const std::string_view* whole) {
  const TargetInfo target = primitives.inspect();
  // A device or FIFO would take the screen without keeping it, and could
  // hold the run: only a regular file is written.
  if (target.kind == TargetKind::refused || target.kind == TargetKind::other || target.isInput) {
    return Replaced::refused;
  }
  if (target.kind == TargetKind::regular && target.readOnly) return Replaced::refused;
  primitives.sweepTemporaries(isStaleTemporary);
  primitives.holdInterrupts();
  // A file with other names keeps them all by being written in place.
  const Attempt attempt = target.linkCount > 1
                              ? Attempt::noTemporary
                              : throughTemporary(primitives, target, content, whole == nullptr);
  Replaced replaced = attempt == Attempt::renamed ? Replaced::renamed : Replaced::failed;
  if (attempt == Attempt::noTemporary && whole) replaced = inPlace(primitives, *whole);
  primitives.releaseInterrupts();
  return replaced;
}

}  // namespace

Replaced replaceWhole(ReplacementPrimitives& primitives, std::string_view content) {
  WholeContent producer(content);
  return replace(primitives, producer, &content);
}

Replaced replaceWhole(ReplacementPrimitives& primitives, ContentProducer& content) {
  return replace(primitives, content, nullptr);
}

// The pattern with its '?'s filled in, the last digit of `unique` last.
TemporaryName temporaryName(unsigned long unique) {
  TemporaryName name;
  name.append(temporaryPattern);
  for (std::size_t at = temporaryNameLength; at-- > 0;) {
    if (name.bytes[at] != '?') continue;
    name.bytes[at] = hexDigits[unique & 0xF];
    unique >>= 4;
  }
  return name;
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != temporaryNameLength) return false;
  for (std::size_t at = 0; at < temporaryNameLength; ++at) {
    const bool matches = temporaryPattern[at] == '?'
                             ? hexDigits.find(name[at]) != std::string_view::npos
                             : name[at] == temporaryPattern[at];
    if (!matches) return false;
  }
  return true;
}

bool isStaleTemporary(const LeftFile& file) {
  return isTemporaryName(file.name) && file.runnersOwn && file.age > staleTemporaryAge;
}

}  // namespace vorlux

// How a file is replaced whole, decided once for every OS. Each OS supplies
// a few primitives on one target file (`ReplacementPrimitives`); the policy
// (`replaceWhole`) decides from what they report whether to rename a
// complete temporary over the target, write it in place, or fail.
// Freestanding-friendly: no exceptions, no iostreams, header-only std parts.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/fixed_names.h"
#include "base/fixed_text.h"

namespace vorlux {

// Where streamed content goes. A write that returns false has failed; the
// producer stops and reports false.
class ByteSink {
 public:
  virtual bool write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// Content that is never whole in memory (a picture row by row): `produce`
// writes all of it into `sink`, in chunks of any size, and returns false if
// a write failed or it could not make its content.
class ContentProducer {
 public:
  virtual bool produce(ByteSink& sink) = 0;

 protected:
  ~ContentProducer() = default;
};

enum class TargetKind {
  missing,  // nothing there yet: a new file is made
  regular,
  other,    // a device, a FIFO, a directory: never written
  refused,  // cannot be reached safely, or may not be written: left alone
};

// What stands at the target now.
struct TargetInfo {
  TargetKind kind = TargetKind::missing;
  bool readOnly = false;  // the running user may not write it (a DOS read-only file)
  bool isInput = false;   // a file this run reads (the host data): never written
  // Permission bits with the set-ID and sticky bits (07777); 0644 where the
  // OS has none, so that every class may read.
  unsigned mode = 0644;
  unsigned linkCount = 1;  // names of the file; more than one is written in place
};

// What `copyMetadata` could give the temporary from the target.
struct MetadataKept {
  bool owner = true;
  bool group = true;
  bool mode = true;    // every permission bit, set-ID and sticky included
  bool extras = true;  // ACLs, extended attributes, Windows attributes
  bool operator==(const MetadataKept&) const = default;
};

enum class Creation {
  made,
  taken,  // the name is another file's: worth another name
  failed,
};

// A file beside the target with a temporary's pattern, as the OS lists it.
struct LeftFile {
  std::string_view name;
  long age;  // seconds since it was last written; below zero when dated later
  // A plain file with no other name that belongs to the running user, where
  // the file system records owners; for root, also one that has what a root
  // run gives its temporary for the target (the target's owner, group and
  // mode): a root run killed before its rename leaves that.
  bool runnersOwn;
};

// The per-OS work on one target, fixed when the object is made, in three
// groups: inspecting the target, the temporary, and the write in place; and
// the interrupts that wait meanwhile. Every call reports failure as false
// and leaves the OS's reason for `failureReason`.
class ReplacementPrimitives {
 public:
  virtual ~ReplacementPrimitives() = default;

  // Inspecting the target.
  virtual TargetInfo inspect() = 0;

  // Lists the files beside the target whose names match `temporaryPattern`
  // and removes each that `removable` approves of, acting on what it
  // looked at. A killed run's temporary is found this way.
  virtual void sweepTemporaries(bool (&removable)(const LeftFile&)) = 0;

  // The temporary: made, named, written, given the target's metadata,
  // closed, renamed over the target or removed. Temporaries are new, empty
  // files beside the target that only the running user may open until
  // `copyMetadata`; one for a missing target has a new file's mode.
  //
  // A number that differs from run to run, where fresh temporary names
  // start.
  virtual unsigned long uniqueNumber() = 0;
  // A temporary without a name, where the OS has such files, so that a
  // killed run leaves nothing; false where it has none.
  virtual bool makeUnnamedTemporary() { return false; }
  // A temporary called `name`; `taken` when a file has that name already.
  virtual Creation createTemporary(std::string_view name) = 0;
  // Gives the unnamed temporary, written and closed to writing, the name
  // `name` just before it is renamed.
  virtual Creation nameTemporary(std::string_view) { return Creation::failed; }
  virtual bool writeTemporary(std::string_view bytes) = 0;
  // Gives the written temporary the existing target's metadata, as much as
  // the OS permits. Called after the content, which may clear set-ID bits.
  virtual MetadataKept copyMetadata() = 0;
  // Ends writing; close errors count.
  virtual bool closeTemporary() = 0;
  // Puts the closed temporary in the target's place. On failure the target
  // is as it was and the temporary is still there. Where the OS's rename
  // does not replace a file (DOS), the target is removed first: a reader may
  // find no file for a moment, never a cut one.
  virtual bool renameOver() = 0;
  // Removes the temporary, whatever state it is in. Never fails visibly.
  virtual void removeTemporary() = 0;

  // The write in place: the target itself opened, its old bytes read,
  // room reserved, written over and cut to length, closed. `openInPlace`
  // creates it if it is missing.
  virtual bool openInPlace() = 0;
  // Up to `length` bytes from the start, in storage of the primitives' own
  // that `head` views until the next call, and the current size.
  virtual bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) = 0;
  // Makes sure `length` bytes fit without changing what a reader sees.
  virtual bool reserveInPlace(std::size_t length) = 0;
  virtual bool writeInPlace(std::size_t offset, std::string_view bytes) = 0;
  virtual bool truncateInPlace(std::size_t length) = 0;
  virtual bool closeInPlace() = 0;

  // Interrupts (Ctrl-C, SIGINT, SIGTERM, SIGHUP, SIGQUIT) wait while held;
  // releasing delivers those that came meanwhile. A hold may follow a release.
  virtual void holdInterrupts() = 0;
  virtual void releaseInterrupts() = 0;

  // The reason of the last failure, for a message ("No space left on device");
  // empty when no call failed (the content itself could not be made). A
  // target that only a write in place could take says why here as well.
  virtual std::string_view failureReason() const = 0;
};

enum class Replaced {
  renamed,  // a reader saw the whole old content or the whole new
  inPlace,  // written over the target, old bytes kept on failure
  refused,  // read-only, an input, a stranger's link, or the OS refused it: untouched
  failed,   // not written; the target keeps its old content
};

inline bool succeeded(Replaced replaced) {
  return replaced == Replaced::renamed || replaced == Replaced::inPlace;
}

// Replaces the target with `content`: through a temporary when the readers
// of the old file keep what they had, otherwise in place without losing the
// old content on failure.
Replaced replaceWhole(ReplacementPrimitives& primitives, std::string_view content);

// The same for streamed content, which cannot be written in place safely:
// where no temporary can be used, the result is `failed`.
Replaced replaceWhole(ReplacementPrimitives& primitives, ContentProducer& content);

// Temporary names: `temporaryPattern` with the hexadecimal digits of
// `unique`.
constexpr std::size_t temporaryNameLength = temporaryPattern.size();
using TemporaryName = FixedText<temporaryNameLength>;
TemporaryName temporaryName(unsigned long unique);
bool isTemporaryName(std::string_view name);
// A run is over within seconds; a temporary this old is a killed run's.
constexpr long staleTemporaryAge = 15 * 60;  // seconds

// What a sweep removes: only what a killed run of the running user's could
// have left.
bool isStaleTemporary(const LeftFile& file);

}  // namespace vorlux

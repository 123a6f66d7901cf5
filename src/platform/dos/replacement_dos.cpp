// The DOS steps of replacing a file, for the common policy. DOS's rename does
// not replace a file, so the old one is removed first and the temporary
// renamed into its place: a reader may find no file for a moment, never a
// cut one. Temporaries are made with create-new under names formed here.
// Names are kept in storage sized for DOS paths: no heap.
#include "platform/dos/replacement_dos.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/limits.h"

namespace vorlux {
namespace {

using dos::attributesOf;
using dos::closeHandle;
using dos::FoundFile;
using dos::openHandle;
using dos::removeFile;
using dos::seekTo;
using dos::setAttributes;

constexpr std::uint16_t readOnlyAttribute = 0x01;
constexpr std::uint16_t keptAttributes = 0x26;  // hidden, system, archive
constexpr std::uint16_t archiveAttribute = 0x20;
// Stale temporaries removed by one run at most.
constexpr std::size_t staleBatch = 8;

// A name formed beside the target, kept off the small stack: one file is
// replaced at a time, and the sweep's names are formed before the
// temporary's.
DosName temporaryPath;

// What is read back of a file, off the stack as well: a temporary, and the
// old bytes that a write in place keeps, as many as the longest screen an
// edition writes.
std::array<char, screenLimit> readBack;

// Seconds since 1980 of a DOS date and time (as the directory keeps them,
// and as AH=2Ah and 2Ch give the clock), good until 2099.
std::uint32_t secondsSince1980(unsigned year, unsigned month, unsigned day, unsigned hour,
                               unsigned minute, unsigned second) {
  static constexpr std::uint16_t daysBefore[12] = {0,   31,  59,  90,  120, 151,
                                                   181, 212, 243, 273, 304, 334};
  const unsigned years = year - 1980;
  std::uint32_t days = years * 365 + (years + 3) / 4 + daysBefore[(month - 1) % 12] + day - 1;
  if (years % 4 == 0 && month > 2) ++days;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

std::uint32_t secondsOf(std::uint16_t date, std::uint16_t time) {
  return secondsSince1980(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11,
                          (time >> 5) & 63, (time & 31) * 2);
}

std::uint32_t secondsNow() {
  const dos::Clock now = dos::clockNow();
  return secondsSince1980(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// The DOS steps of replacing one file.
class DosPrimitives final : public ReplacementPrimitives {
 public:
  // `content` is what the temporary must hold, where it is whole in memory.
  DosPrimitives(const DosName& target, bool isInput, const std::string_view* content)
      : target_(target), isInput_(isInput), content_(content) {}

  TargetInfo inspect() override {
    TargetInfo info;
    info.isInput = isInput_;
    std::uint16_t handle = 0;
    std::uint16_t error = 0;
    if (!openHandle(dos::openReadDenyNone, target_.text, handle, error)) {
      // A directory, or a name DOS refuses.
      info.kind = error == dos::fileNotFound || error == dos::pathNotFound ? TargetKind::missing
                                                                           : TargetKind::refused;
      return info;
    }
    // NUL, CON or PRN: nothing to replace, and a printer may block.
    const bool device = dos::isDeviceHandle(handle);
    closeHandle(handle);
    if (device) {
      info.kind = TargetKind::refused;
      return info;
    }
    info.kind = TargetKind::regular;
    // Emulators do not all report the read-only bit (DOSBox never does), but
    // they refuse to open for writing a file their host may not write.
    if (attributesOf(target_, attributes_) && (attributes_ & readOnlyAttribute) != 0) {
      info.readOnly = true;
    } else if (!openHandle(dos::openWriteDenyNone, target_.text, handle, error)) {
      info.readOnly = true;
    } else {
      closeHandle(handle);
    }
    return info;
  }

  // Find first and next (AH=4Eh, 4Fh) list them through the DTA, which stays
  // set after this returns: it is kept off the stack. The listing is read
  // whole before anything is removed; past `staleBatch` names, a later run
  // removes the rest. DOS has no owners and no second names, and lists only
  // plain files here.
  void sweepTemporaries(bool (&removable)(const LeftFile&)) override {
    static FoundFile found;
    dos::setTransferArea(&found);
    DosName& sweptPath = temporaryPath;
    if (!inDirectory(target_.view(), temporaryPattern, sweptPath)) return;
    const std::uint32_t now = secondsNow();
    char stale[staleBatch][sizeof found.name];
    std::size_t count = 0;
    for (bool more = dos::findFirst(sweptPath); more && count < staleBatch;
         more = dos::findNext()) {
      const long age =
          static_cast<long>(now) - static_cast<long>(secondsOf(found.date, found.time));
      if (removable({found.name, age, true})) {
        std::copy_n(found.name, sizeof found.name, stale[count++]);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (inDirectory(target_.view(), stale[i], sweptPath)) removeFile(sweptPath);
    }
    sweptPath.clear();
  }

  void holdInterrupts() override { dos::holdBreak(); }
  void releaseInterrupts() override {
    // A Ctrl-C ends the run as it would have, now that the file is whole.
    if (dos::releaseBreak()) dos::exitProcess(0);
  }

  // The BIOS clock: runs that start apart begin at different names.
  unsigned long uniqueNumber() override { return dos::clockTicks(); }

  // Create-new (AH=5Bh) fails when the name exists, so two runs on one
  // directory never share a temporary.
  Creation createTemporary(std::string_view name) override {
    std::uint16_t error = 0;
    if (inDirectory(target_.view(), name, temporaryPath) &&
        openHandle(dos::createNewFile, temporaryPath.text, temporaryHandle_, error)) {
      temporaryOpen_ = true;
      return Creation::made;
    }
    temporaryPath.clear();
    return error == dos::fileExists ? Creation::taken : Creation::failed;
  }

  // A disk that takes what it has no room for (DOSBox 0.74 on a full FAT
  // image, which then serves it back until the emulator ends) still counts
  // its free space truly: nothing is written past it.
  bool writeTemporary(std::string_view bytes) override {
    return hasRoomFor(bytes.size()) && dos::writeAll(temporaryHandle_, bytes);
  }

  MetadataKept copyMetadata() override {
    MetadataKept kept;
    // A new file has the archive bit already.
    if ((attributes_ & keptAttributes & ~archiveAttribute) != 0) {
      kept.extras = setAttributes(temporaryPath, attributes_ & keptAttributes);
    }
    return kept;
  }

  // A network redirector may report a write that its disk did not keep:
  // the closed temporary is read back against the content before it may
  // replace anything. Streamed content, which is not kept, cannot be; no
  // edition streams.
  bool closeTemporary() override {
    temporaryOpen_ = false;
    return closeHandle(temporaryHandle_) && (content_ == nullptr || temporaryHolds(*content_));
  }

  // Remove, then rename: DOS's rename (AH=56h) refuses an existing name.
  bool renameOver() override {
    if (!removeFile(target_) && !missing()) return false;
    if (!dos::renameFile(temporaryPath, target_)) return false;
    temporaryPath.clear();
    return true;
  }

  void removeTemporary() override {
    if (temporaryOpen_) closeHandle(temporaryHandle_);
    temporaryOpen_ = false;
    if (temporaryPath.size != 0) removeFile(temporaryPath);
    temporaryPath.clear();
  }

  bool openInPlace() override {
    std::uint16_t error = 0;
    if (openHandle(dos::openReadWriteDenyNone, target_.text, inPlaceHandle_, error)) return true;
    return error == dos::fileNotFound &&
           openHandle(dos::createNewFile, target_.text, inPlaceHandle_, error);
  }

  // A longer content than `readBack` holds is not written in place on DOS.
  bool readInPlace(std::size_t length, std::string_view& head, std::size_t& size) override {
    std::span<char> kept(readBack);
    std::uint32_t end = 0;
    std::uint32_t position = 0;
    if (length > kept.size() || !seekTo(inPlaceHandle_, 0, 2, end) ||
        !seekTo(inPlaceHandle_, 0, 0, position)) {
      return false;
    }
    size = end;
    std::size_t got = 0;
    if (!dos::readAll(inPlaceHandle_, kept.first(length), got)) return false;
    head = {kept.data(), got};
    return true;
  }

  // Room for `length` bytes: what the file has, and the drive's free space.
  bool reserveInPlace(std::size_t length) override {
    std::uint32_t size = 0;
    if (!seekTo(inPlaceHandle_, 0, 2, size)) return false;
    return length <= size || hasRoomFor(length - size);
  }

  bool writeInPlace(std::size_t offset, std::string_view bytes) override {
    std::uint32_t position = 0;
    return seekTo(inPlaceHandle_, offset, 0, position) && dos::writeAll(inPlaceHandle_, bytes);
  }

  // A write of no bytes ends the file where the pointer stands, which a
  // redirector or an emulator may ignore (DOSBox on a full FAT image): the
  // file's end says whether it did.
  bool truncateInPlace(std::size_t length) override {
    std::uint32_t position = 0;
    std::uint32_t end = 0;
    return seekTo(inPlaceHandle_, length, 0, position) && dos::writeHandle(inPlaceHandle_, "", 0) &&
           seekTo(inPlaceHandle_, 0, 2, end) && end == length;
  }

  bool closeInPlace() override { return closeHandle(inPlaceHandle_); }

  // Only vorlux-view asks why, and it is not built for DOS.
  std::string_view failureReason() const override { return "DOS error"; }

 private:
  // The closed temporary holds `content` and nothing after it, as one read
  // gives it: a content longer than the longest screen never does, and is
  // not written on DOS.
  bool temporaryHolds(std::string_view content) {
    std::uint16_t handle = 0;
    std::uint16_t error = 0;
    if (!openHandle(dos::openReadDenyNone, temporaryPath.text, handle, error)) return false;
    std::size_t count = 0;
    const bool same = dos::readHandle(handle, readBack, count) &&
                      std::string_view(readBack.data(), count) == content;
    return closeHandle(handle) && same;
  }

  bool missing() const {
    std::uint16_t attributes = 0;
    return !attributesOf(target_, attributes);
  }

  // The target's drive has `bytes` free, and says so.
  bool hasRoomFor(std::size_t bytes) const {
    std::uint32_t free = 0;
    return dos::freeSpace(driveNumber(target_.view()), free) && bytes <= free;
  }

  // The caller's, which outlives this object.
  const DosName& target_;
  const bool isInput_;
  const std::string_view* content_;
  std::uint16_t temporaryHandle_ = 0;
  bool temporaryOpen_ = false;
  std::uint16_t inPlaceHandle_ = 0;
  std::uint16_t attributes_ = 0;
};

}  // namespace

Replaced replaceDosFile(const DosName& name, bool isInput, std::string_view content) {
  DosPrimitives primitives(name, isInput, &content);
  return replaceWhole(primitives, content);
}

Replaced replaceDosFile(const DosName& name, bool isInput, ContentProducer& content) {
  DosPrimitives primitives(name, isInput, nullptr);
  return replaceWhole(primitives, content);
}

}  // namespace vorlux

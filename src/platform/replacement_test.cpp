/*
 * Runs the replacement policy on a fake target and checks both the returned result and what is
 * left behind. The replacement tests each set up a FakePrimitives, plant failures or target
 * properties in it, call replaceWhole and then read the fake's records, such as the target, the
 * temporary, the holds and the names tried. Planting has to come before the call, because the
 * policy inspects the target at its start. Tables of cases cover paths that differ in one or two
 * planted conditions; the last tests cover the sweep, the search for a free name and the form of
 * the names.
 */
#include "platform/replacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_primitives.h"

namespace vorlux {
namespace {

// At 39 bytes against 14, the new screen written over this one leaves 25 old bytes behind until
// the file is truncated, so a missed truncation shows in the target.
const std::string oldScreen = "the old screen, longer than the new one";
const std::string newScreen = "the new screen";
// The second string marks whose metadata the file carries. It is "old" after a rename with
// everything copied and after a write in place alike, so both routes end in replacedFile and only
// the result tells them apart.
const FakeFile oldFile{oldScreen, "old"};
const FakeFile replacedFile{newScreen, "old"};

struct Case {
  const char* name;
  // A plain function pointer, so the lambdas in the tables cannot capture; they reach the fake
  // through the argument alone.
  void (*plant)(FakePrimitives&);
  Replaced replaced;
  std::optional<FakeFile> target;  // after the run
};

// An existing regular file, each step failing in turn.
const Case failingSteps[] = {
    {"nothing fails", [](FakePrimitives&) {}, Replaced::renamed, replacedFile},
    {"no temporary can be made",
     [](FakePrimitives& p) { p.failCall(PrimitiveCall::makeTemporary); }, Replaced::inPlace,
     replacedFile},
    {"writing the temporary", [](FakePrimitives& p) { p.failCall(PrimitiveCall::writeTemporary); },
     Replaced::failed, oldFile},
    {"closing the temporary", [](FakePrimitives& p) { p.failCall(PrimitiveCall::closeTemporary); },
     Replaced::failed, oldFile},
    {"the rename is refused", [](FakePrimitives& p) { p.failCall(PrimitiveCall::renameOver); },
     Replaced::inPlace, replacedFile},
    {"then opening in place",
     [](FakePrimitives& p) {
       // A refused rename counts as having no usable temporary, which sends whole content on to
       // the write in place. Both failures are needed to get here.
       p.failCall(PrimitiveCall::renameOver);
       p.failCall(PrimitiveCall::openInPlace);
     },
     Replaced::failed, oldFile},
    {"then reading the old bytes",
     [](FakePrimitives& p) {
       // Failing the temporary is the shortest way into the in-place path, so the second failure
       // is the one under test in this case and the next ones.
       p.failCall(PrimitiveCall::makeTemporary);
       p.failCall(PrimitiveCall::readInPlace);
     },
     Replaced::failed, oldFile},
    {"then reserving the space",
     [](FakePrimitives& p) {
       p.failCall(PrimitiveCall::makeTemporary);
       p.failCall(PrimitiveCall::reserveInPlace);
     },
     Replaced::failed, oldFile},
    {"then writing in place",
     [](FakePrimitives& p) {
       p.failCall(PrimitiveCall::makeTemporary);
       p.failCall(PrimitiveCall::writeInPlace);
     },
     Replaced::failed, oldFile},
    {"then truncating",
     [](FakePrimitives& p) {
       // By now the 14 new bytes lie over the start of the old screen and its tail is untouched.
       // Writing the saved 14-byte head back makes the old content whole again.
       p.failCall(PrimitiveCall::makeTemporary);
       p.failCall(PrimitiveCall::truncateInPlace);
     },
     Replaced::failed, oldFile},
    // Nothing is left to put the old bytes back with.
    {"then closing in place",
     [](FakePrimitives& p) {
       p.failCall(PrimitiveCall::makeTemporary);
       p.failCall(PrimitiveCall::closeInPlace);
     },
     Replaced::failed, replacedFile},
    // What the old file's readers keep decides between rename and in place.
    {"owner not kept, the group reads",
     [](FakePrimitives& p) {
       // The old owner now reads as others do, and the last digit, 4, lets others read, so nobody
       // is locked out and the rename stands.
       p.info.mode = 02664;
       p.kept.owner = false;
     },
     Replaced::renamed, FakeFile{newScreen, "partly old"}},
    // The old owner may not be in the group that the copy keeps.
    {"owner not kept, the owner and the group read",
     [](FakePrimitives& p) {
       p.info.mode = 0660;
       p.kept.owner = false;
     },
     Replaced::inPlace, replacedFile},
    {"owner not kept, only the owner reads",
     [](FakePrimitives& p) {
       // The group's digit, 2, plays no part because the group was kept. The owner could read and
       // others may not, which is enough to rule the copy out.
       p.info.mode = 0620;
       p.kept.owner = false;
     },
     Replaced::inPlace, replacedFile},
    {"group not kept, only the group reads",
     [](FakePrimitives& p) {
       // The copy would carry the runner's group, and the digits for group and others differ, 4
       // against 0, so that group would gain a right to read it never had.
       p.info.mode = 0640;
       p.kept.group = false;
     },
     Replaced::inPlace, replacedFile},
    // Members of the runner's group would lose what they read as others.
    {"group not kept, only the others read",
     [](FakePrimitives& p) {
       p.info.mode = 0604;
       p.kept.group = false;
     },
     Replaced::inPlace, replacedFile},
    {"group not kept, it has what all have",
     [](FakePrimitives& p) {
       // Group and others both have 4, so a change of group alters nobody's access and the rename
       // goes ahead.
       p.info.mode = 0644;
       p.kept.group = false;
     },
     Replaced::renamed, FakeFile{newScreen, "partly old"}},
    {"set-ID bits not kept",
     [](FakePrimitives& p) {
       // The same bits pass above with only the owner lost. A mode that was not kept in full rules
       // out the copy before any bits are compared.
       p.info.mode = 02664;
       p.kept.mode = false;
     },
     Replaced::inPlace, replacedFile},
    {"ACLs not kept", [](FakePrimitives& p) { p.kept.extras = false; }, Replaced::inPlace,
     replacedFile},
    {"other names of the file", [](FakePrimitives& p) { p.info.linkCount = 2; }, Replaced::inPlace,
     replacedFile},
    {"read-only", [](FakePrimitives& p) { p.info.readOnly = true; }, Replaced::refused, oldFile},
    {"an input", [](FakePrimitives& p) { p.info.isInput = true; }, Replaced::refused, oldFile},
    {"a stranger's link", [](FakePrimitives& p) { p.info.kind = TargetKind::refused; },
     Replaced::refused, oldFile},
};

TEST(ReplaceWhole, EachStepFailingInTurn) {
  for (const Case& c : failingSteps) {
    SCOPED_TRACE(c.name);
    FakePrimitives primitives(oldFile);
    c.plant(primitives);
    EXPECT_EQ(replaceWhole(primitives, newScreen), c.replaced);
    EXPECT_EQ(primitives.target, c.target);
    EXPECT_FALSE(primitives.temporary) << "a temporary is left";
    EXPECT_EQ(primitives.holds, 0) << "interrupts are still held";
    EXPECT_TRUE(primitives.heldThroughout);
    // Refusals return before the sweep and before interrupts are held, while every other outcome,
    // failures included, comes after both.
    EXPECT_EQ(primitives.swept, c.replaced != Replaced::refused);
  }
}

TEST(ReplaceWhole, InPlaceReservesBeforeWritingAndPutsTheOldBytesBack) {
  FakePrimitives primitives(oldFile);
  primitives.failCall(PrimitiveCall::makeTemporary);
  primitives.failCall(PrimitiveCall::reserveInPlace);
  EXPECT_EQ(replaceWhole(primitives, newScreen), Replaced::failed);
  EXPECT_TRUE(primitives.inPlaceWrites.empty()) << "written after the reserve failed";

  // The sizes are swapped here: 14 old bytes, 39 new ones. Putting back the 14 saved bytes is not
  // enough if the failed write made the file grow, so the policy also truncates to the old size.
  FakePrimitives longer(FakeFile{newScreen, "old"});
  longer.failCall(PrimitiveCall::makeTemporary);
  longer.failCall(PrimitiveCall::writeInPlace);
  EXPECT_EQ(replaceWhole(longer, oldScreen), Replaced::failed);
  EXPECT_EQ(longer.target, (FakeFile{newScreen, "old"})) << "the longer write is cut back";
}

TEST(ReplaceWhole, ANewFileGetsANewFilesMetadata) {
  FakePrimitives primitives;
  primitives.info.kind = TargetKind::missing;
  EXPECT_EQ(replaceWhole(primitives, newScreen), Replaced::renamed);
  // Metadata is copied only from a regular target. With none there, the temporary keeps the
  // metadata it was created with.
  EXPECT_EQ(primitives.target, (FakeFile{newScreen, "new"}));
}

// A device or FIFO would take the screen without keeping it.
TEST(ReplaceWhole, OnlyARegularFileIsWritten) {
  FakePrimitives primitives(FakeFile{"old", "old"});
  primitives.info.kind = TargetKind::other;
  EXPECT_EQ(replaceWhole(primitives, newScreen), Replaced::refused);
  EXPECT_EQ(primitives.target, (FakeFile{"old", "old"}));
  EXPECT_FALSE(primitives.temporary);
}

// Content written into the sink in three pieces.
struct ThreePieces : ContentProducer {
  // The && chain stops at the first failed write and reports false, as ContentProducer requires;
  // the policy then drops the temporary.
  bool produce(ByteSink& sink) override {
    return sink.write("the ") && sink.write("new ") && sink.write("screen");
  }
};

TEST(ReplaceWhole, StreamedContentIsNeverWrittenInPlace) {
  // (name, planted failure, result, target after)
  const Case cases[] = {
      {"nothing fails", [](FakePrimitives&) {}, Replaced::renamed, replacedFile},
      {"no temporary", [](FakePrimitives& p) { p.failCall(PrimitiveCall::makeTemporary); },
       Replaced::failed, oldFile},
      {"the rename is refused", [](FakePrimitives& p) { p.failCall(PrimitiveCall::renameOver); },
       Replaced::failed, oldFile},
      {"a write", [](FakePrimitives& p) { p.failCall(PrimitiveCall::writeTemporary, 2); },
       Replaced::failed, oldFile},
      {"ACLs not kept", [](FakePrimitives& p) { p.kept.extras = false; }, Replaced::failed,
       oldFile},
  };
  // The missing temporary, the refused rename and the lost ACLs give inPlace for whole content in
  // the first table. A stream cannot be produced again from memory, so here they end as failed
  // with the old file intact.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePrimitives primitives(oldFile);
    c.plant(primitives);
    ThreePieces content;
    EXPECT_EQ(replaceWhole(primitives, content), c.replaced);
    EXPECT_EQ(primitives.target, c.target);
    EXPECT_TRUE(primitives.inPlaceWrites.empty());
    EXPECT_FALSE(primitives.temporary);
    EXPECT_EQ(primitives.holds, 0);
  }
}

// A long stream may be interrupted while its temporary has no name, since a
// killed run then leaves nothing; interrupts wait from the naming on.
TEST(ReplaceWhole, InterruptsWaitOnlyOnceSomethingCouldBeLeft) {
  const struct {
    const char* name;
    bool streamed;
    bool unnamed;
    // Interrupts are released only around a stream into an unnamed temporary, so its three pieces
    // count as 3. Whole content is a single write and stays held even when the temporary has no
    // name.
    int unheldWrites;
  } cases[] = {
      {"streamed into an unnamed temporary", true, true, 3},
      {"streamed into a named temporary", true, false, 0},
      {"whole content, one write", false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePrimitives primitives(oldFile);
    primitives.unnamedTemporary = c.unnamed;
    ThreePieces streamed;
    // The argument's type picks the overload: a ContentProducer is streamed, while the string
    // becomes a view that may also be written in place.
    EXPECT_EQ(c.streamed ? replaceWhole(primitives, streamed) : replaceWhole(primitives, newScreen),
              Replaced::renamed);
    EXPECT_EQ(primitives.target, replacedFile);
    EXPECT_EQ(primitives.unheldTemporaryWrites, c.unheldWrites);
    EXPECT_TRUE(primitives.heldThroughout) << "the rename was not held";
    EXPECT_EQ(primitives.holds, 0);
  }
}

// A sweep removes only what a killed run of the running user's could have
// left: a temporary's name, old, and the user's own plain file.
std::string nameOf(unsigned long unique) { return std::string(temporaryName(unique).view()); }

TEST(ReplaceWhole, TheSweepRemovesOnlyTheRunnersOldTemporaries) {
  // The limit is 15 * 60 = 900 seconds and the comparison is strict, so 901 is the youngest age
  // removed and 900 stays.
  const long old = staleTemporaryAge + 1;
  const struct {
    LeftFile file;
    bool removed;
  } cases[] = {
      {{"VLX0A1B2.TMP", old, true}, true},
      {{"VLX0A1B2.TMP", staleTemporaryAge, true}, false},  // a run may still be writing it
      {{"VLX0A1B2.TMP", -old, true}, false},               // dated later than now
      {{"VLX0A1B2.TMP", old, false}, false},  // another user's, or a file with other names
      {{"VLX0A1B2.BBS", old, true}, false},
      {{"VLX0A1BG.TMP", old, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.name);
    FakePrimitives primitives(oldFile);
    primitives.leftFiles = {c.file};
    EXPECT_EQ(replaceWhole(primitives, newScreen), Replaced::renamed);
    EXPECT_EQ(primitives.removed.size(), c.removed ? 1u : 0u);
  }
}

// A name another file has is passed over for the next; any other failure
// ends the search, and so do a hundred names taken.
TEST(ReplaceWhole, ATemporaryTakesTheFirstFreeName) {
  FakePrimitives beside(oldFile);
  // These assertions rely on the fake's numbers starting at 0x1234, which gives VLX01234.TMP as
  // the first name.
  beside.takenNames = {nameOf(0x1234), nameOf(0x1235)};
  EXPECT_EQ(replaceWhole(beside, newScreen), Replaced::renamed);
  EXPECT_EQ(beside.triedNames,
            (std::vector<std::string>{nameOf(0x1234), nameOf(0x1235), nameOf(0x1236)}));

  FakePrimitives crowded(oldFile);
  // Takes 0x1234 to 0x1297, exactly the names that the limit of 100 attempts can reach. The next
  // one is free but is not tried, and the content goes in place.
  for (unsigned long unique = 0x1234; unique < 0x1234 + 100; ++unique) {
    crowded.takenNames.insert(nameOf(unique));
  }
  EXPECT_EQ(replaceWhole(crowded, newScreen), Replaced::inPlace);
  EXPECT_EQ(crowded.triedNames.size(), 100u);

  FakePrimitives failing(oldFile);
  failing.failCall(PrimitiveCall::makeTemporary);
  EXPECT_EQ(replaceWhole(failing, newScreen), Replaced::inPlace);
  EXPECT_TRUE(failing.triedNames.empty()) << "a failure that is no clash was tried again";

  // An unnamed temporary gets its name the same way, just before the rename.
  FakePrimitives unnamed(oldFile);
  unnamed.unnamedTemporary = true;
  unnamed.takenNames = {nameOf(0x1234)};
  EXPECT_EQ(replaceWhole(unnamed, newScreen), Replaced::renamed);
  EXPECT_EQ(unnamed.triedNames, (std::vector<std::string>{nameOf(0x1234), nameOf(0x1235)}));
  FakePrimitives unnameable(oldFile);
  unnameable.unnamedTemporary = true;
  // Unlike a failure to create a temporary, a failure to name one that is already written ends the
  // run as failed, with no write in place even for whole content.
  unnameable.failCall(PrimitiveCall::nameTemporary);
  EXPECT_EQ(replaceWhole(unnameable, newScreen), Replaced::failed);
  EXPECT_EQ(unnameable.target, oldFile);
  EXPECT_FALSE(unnameable.temporary);
}

TEST(TemporaryNames, AreFixedLengthDosNamesThatAreRecognised) {
  // Only the low five hexadecimal digits fit the pattern: 0 is padded to VLX00000.TMP, and
  // 0xFFFFFFFF is cut to VLXFFFFF.TMP.
  for (unsigned long unique : {0ul, 0xABCDEul, 0xFFFFFFFFul}) {
    const std::string name = nameOf(unique);
    EXPECT_EQ(name.size(), 12u) << "a DOS name, 8 and 3";
    EXPECT_TRUE(isTemporaryName(name)) << name;
  }
  // Digits are filled in from the right, the lowest first, so E lands next to the dot and the
  // number reads in its usual order.
  EXPECT_EQ(nameOf(0xABCDEul), "VLXABCDE.TMP");
  for (const char* other :
       {"NUMBER.BBS", "VLXABCDE.TMP~", "VLXABCDG.TMP", "vlxabcde.tmp", "VLXABCDE.BBS"}) {
    // The names break the pattern in different ways: a character too many, a G that is no
    // hexadecimal digit, lower case, another extension. A looser match would let the sweep take
    // files that are not temporaries.
    EXPECT_FALSE(isTemporaryName(other)) << other;
  }
}

}  // namespace
}  // namespace vorlux

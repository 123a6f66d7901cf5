#include "platform/input_guard.h"

#include <gtest/gtest.h>

namespace vorlux {
namespace {

// Identities as an OS might report them; the guard only compares them.
struct Identity {
  int device;
  int file;
  bool operator==(const Identity&) const = default;
};

constexpr Identity config{1, 10};
constexpr Identity hostData{1, 11};
constexpr Identity third{2, 10};

// A run reads two inputs. A third would be read unguarded, so it is refused,
// and the two already noted stay guarded.
TEST(InputGuard, GuardsTwoInputsAndRefusesAThird) {
  InputGuard<Identity> inputs;
  EXPECT_FALSE(inputs.guards(config));
  EXPECT_TRUE(inputs.note(config));
  EXPECT_TRUE(inputs.note(config)) << "an input opened again takes no more room";
  EXPECT_TRUE(inputs.note(hostData));
  EXPECT_FALSE(inputs.note(third)) << "noted without room for it";
  EXPECT_TRUE(inputs.guards(config));
  EXPECT_TRUE(inputs.guards(hostData));
  EXPECT_FALSE(inputs.guards(third));
  EXPECT_TRUE(inputs.note(hostData)) << "a known input is still let through when full";
}

}  // namespace
}  // namespace vorlux

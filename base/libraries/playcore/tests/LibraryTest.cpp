// The library entry and the physics declarations.
#include <gtest/gtest.h>

#include "kernel/Core.h"
#include "playcore/Physics.h"
#include "playcore/PlaycoreLib.h"

using namespace yarvo::playcore;

// Entry and exit both report success when repeated, and the core passed in stays the one instance
// throughout.
TEST(PlaycoreLibrary, EntryAndExitMayBeCalledAgain) {
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  EXPECT_TRUE(InitLib(*core));
  EXPECT_TRUE(InitLib(*core));  // does nothing the second time
  EXPECT_EQ(yarvo::kernel::cl_Core::GetInstance(), core);
  EXPECT_TRUE(ExitLib());
  EXPECT_TRUE(ExitLib());
}

// The factory gives null here, so callers have to check the manager before use.
TEST(PlaycoreLibrary, PhysicsHasNoBackEndAndItsRayCastFlagsAreBits) {
  EXPECT_EQ(cl_PhysicsFactory::GetPhysicsManager(), nullptr);
  EXPECT_EQ(i_PhysicsScene::c_RAYCAST_IGNORE_WORLD | i_PhysicsScene::c_RAYCAST_IGNORE_ENTITIES, 3);
  int const flags[] = {
      i_PhysicsScene::c_RAYCAST_IGNORE_WORLD, i_PhysicsScene::c_RAYCAST_IGNORE_ENTITIES,
      i_PhysicsScene::c_RAYCAST_FORCE_POLYGON_ACCURACY, i_PhysicsScene::c_RAYCAST_CHECK_COLLIDING,
      i_PhysicsScene::c_RAYCAST_CHECK_NON_COLLIDING};
  int all = 0;
  // Collects the flags one by one; a bit used twice would show in the test against those gathered
  // so far. Five separate bits add up to 1 + 2 + 4 + 8 + 16 = 31.
  for (int flag : flags) {
    EXPECT_EQ(all & flag, 0);
    all |= flag;
  }
  EXPECT_EQ(all, 31);
}

#include <gtest/gtest.h>

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Root.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"

namespace yarvo::orvelgameobjects {
namespace {

// The program binds the library through its entry and then makes the world and every game
// object by class name.
TEST(GameObjectsLib, MakesTheWorldAndTheObjectBaseByName) {
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  for (char const* name : {"cl_OrvelWorld", "cl_OrvelObject", "cl_Dynasty", "cl_Settlement",
                           "cl_Market", "cl_Inventory"}) {
    cl_Root* made = cl_ClassRegistrar::CreateObject(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_STREQ(made->NameOfClass(), name);
    delete made;
  }
  EXPECT_TRUE(ExitLib());
}

}  // namespace
}  // namespace yarvo::orvelgameobjects

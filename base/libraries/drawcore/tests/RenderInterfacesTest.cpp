// The renderer entry without an implementation, and the render interfaces as nodes of the
// kernel's tree.
#include <gtest/gtest.h>

#include "FakeObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "drawcore/RenderLog.h"
#include "drawcore/Renderer3D.h"
#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::drawcore;

// Both a null name and an unknown class name must come back as null, and neither may leave a
// half-made instance behind for GetInstance. The log is read after both attempts, so it shows that
// an error was written, not which call wrote it.
TEST(Renderer3DEntry, WithoutAnImplementationThereIsNoRenderer) {
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  services::cl_LogCapture log;
  EXPECT_EQ(i_Renderer3D::CreateRenderer3D(nullptr), nullptr);
  EXPECT_EQ(i_Renderer3D::CreateRenderer3D("cl_NoSuchRenderer"), nullptr);
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "no renderer implementation"));
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  // With no renderer in place destruction must do nothing, however often it is called.
  i_Renderer3D::DestroyRenderer3D();
  i_Renderer3D::DestroyRenderer3D();
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
}

TEST(Renderer3DEntry, InterfacesAreRegisteredUnderTheirBases) {
  struct st_Case {
    char const* name;
    char const* base;
  } const cases[] = {{"i_Renderer3D", "cl_CoreNode"},     {"i_Camera3D", "i_Object3D"},
                     {"i_Terrain3D", "cl_RootRef"},       {"i_ScreenTexture", "i_Object2D"},
                     {"i_Object2D", "cl_PropertyHolder"}, {"i_Light", "i_Effect3D"}};
  for (auto const& c : cases) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(c.name);
    ASSERT_NE(cs, nullptr) << c.name;
    // A null create function marks a class that can be looked up by name and walked to its base,
    // but not instantiated through the registrar.
    EXPECT_EQ(cs->m_CreateFunc, nullptr);
    EXPECT_STREQ(cs->m_pBaseCS->m_ClassName, c.base);
  }
}

// Render objects live in the core's node tree and carry kernel properties, vectors included.
TEST(Renderer3DEntry, RenderObjectsAreNodesOfTheCore) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  ASSERT_NE(core, nullptr);
  cl_SmartPointer<drawtest::cl_FakeObject> object = new drawtest::cl_FakeObject();
  // A node outside the tree answers with the text "(null)", not a null pointer: EXPECT_STREQ would
  // fail on the latter.
  EXPECT_STREQ(object->GetName(true), "(null)");
  // Nobody registers \RenderTest beforehand; registering the object has to make that parent as
  // well.
  ASSERT_TRUE(core->RegisterNode(*object, "\\RenderTest\\MainCam"));
  // Lookup ignores case.
  EXPECT_EQ(core->FindNode("\\rendertest\\MAINCAM"), object.Get());
  EXPECT_EQ(object->GetParent(), core->FindNode("\\RenderTest"));

  object->SetValueFloat("Speed", 2.5f);
  cl_VectorProperty::SetValueVector(*object, "Position", services::cl_Vector3(1, 2, 3));
  services::cl_Vector3 position;
  EXPECT_TRUE(cl_VectorProperty::GetValueVector(*object, "Position", position));
  EXPECT_EQ(position, services::cl_Vector3(1, 2, 3));
  EXPECT_EQ(object->GetValueFloat("Speed"), 2.5f);

  // The core is shared by the whole process, so the parent is fetched here and removed last,
  // leaving none of this test's nodes to later tests.
  kernel::cl_CoreNode* group = core->FindNode("\\RenderTest");
  object->Remove();
  EXPECT_EQ(core->FindNode("\\RenderTest\\MainCam"), nullptr);
  group->Remove();
}

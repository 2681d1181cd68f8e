// The renderer entry without an implementation, and the node and property stand-ins the
// render interfaces stand on until the kernel's own arrive.
#include <gtest/gtest.h>

#include "drawcore/Camera3D.h"
#include "drawcore/RenderLog.h"
#include "drawcore/Renderer3D.h"
#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::drawcore;

TEST(Renderer3DEntry, WithoutAnImplementationThereIsNoRenderer) {
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  services::cl_LogCapture log;
  EXPECT_EQ(i_Renderer3D::CreateRenderer3D(nullptr), nullptr);
  EXPECT_EQ(i_Renderer3D::CreateRenderer3D("cl_NoSuchRenderer"), nullptr);
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "no renderer implementation"));
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
  i_Renderer3D::DestroyRenderer3D();
  i_Renderer3D::DestroyRenderer3D();
  EXPECT_EQ(i_Renderer3D::GetInstance(), nullptr);
}

TEST(Renderer3DEntry, InterfacesAreRegisteredUnderTheirBases) {
  struct st_Case {
    char const* name;
    char const* base;
  } const cases[] = {{"i_Renderer3D", "cl_CoreNode"}, {"i_Camera3D", "i_Object3D"},
                     {"i_Terrain3D", "cl_RootRef"},   {"i_ScreenTexture", "i_Object2D"},
                     {"i_Object2D", "cl_PropertyHolder"}, {"i_Light", "i_Effect3D"}};
  for (auto const& c : cases) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(c.name);
    ASSERT_NE(cs, nullptr) << c.name;
    EXPECT_EQ(cs->m_CreateFunc, nullptr);
    EXPECT_STREQ(cs->m_pBaseCS->m_ClassName, c.base);
  }
}

TEST(KernelSeam, FirstSettingFixesThePropertyKind) {
  cl_PropertyHolder holder;
  holder.SetValueInt("Speed", 3);
  holder.SetValueFloat("Speed", 2.9f);
  EXPECT_EQ(holder.GetValueInt("Speed"), 2);
  EXPECT_EQ(holder.GetValueFloat("Speed"), 2.0f);
  holder.SetValueString("Speed", "fast");
  EXPECT_EQ(holder.GetValueInt("Speed"), 2);
  EXPECT_EQ(holder.GetValueString("Speed"), nullptr);
  int untouched = 7;
  EXPECT_FALSE(holder.GetValueInt("Missing", untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(KernelSeam, NodesFindChildrenByPathIgnoringCase) {
  cl_SmartPointer<cl_CoreNode> root = new cl_CoreNode();
  cl_SmartPointer<cl_CoreNode> renderer = new cl_CoreNode("Renderer");
  cl_SmartPointer<cl_CoreNode> camera = new cl_CoreNode("MainCam");
  root->AddChild(*renderer);
  renderer->AddChild(*camera);
  EXPECT_EQ(root->FindNode("\\Renderer\\MainCam"), camera.Get());
  EXPECT_EQ(root->FindNode("\\renderer\\maincam"), camera.Get());
  EXPECT_EQ(root->FindNode("\\Renderer\\Other"), nullptr);
  EXPECT_TRUE(renderer->RemoveChild(*camera));
  EXPECT_FALSE(renderer->RemoveChild(*camera));
  EXPECT_EQ(camera->GetParent(), nullptr);
  EXPECT_STREQ(cl_CoreNode().GetName(true), "(null)");
}

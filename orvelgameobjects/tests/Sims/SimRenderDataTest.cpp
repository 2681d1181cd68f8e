// A sim's render data: its character model hangs on the model of the vehicle it rides, at the
// vehicle's attach point, and goes when the sim's render data are cleaned up, its render model
// back in the factory's pool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SimsFixture.h"
#include "SoundSystemDouble.h"
#include "VehicleFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"

namespace simfixture {
namespace {

using services::cl_Vector3;

class SimRenderDataTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    Open(CharacterTablesSql() + objtest::ReadData("db/CharModels.sql") + "\n" +
         objtest::ReadData("db/FacialExpressions.sql") + "\n");
    for (char const* file :
         {"characters/sim.model.json", "characters/CharacterAnimation.model.json"}) {
      std::filesystem::path const target = m_Root / "data" / file;
      std::filesystem::create_directories(target.parent_path());
      std::ofstream(target) << objtest::ReadData(file);
    }
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
    kernel::cl_PropertyHolder description;
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_TRUE(m_spScene);
  }
  void TearDown() override {
    m_spScene = nullptr;
    if (m_spWorld3D) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    SimFixture::TearDown();
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
};

// A sim's model is the object of its shown render model: a looping sound hangs on it, and a sim
// that is not shown has none.
TEST_F(SimRenderDataTest, TheSimsModelIsItsShownRenderObjectWhereItsSoundsHang) {
  cl_Sim* sim = NewSim();
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->GetModel(), nullptr) << "no character model yet";
  EXPECT_FALSE(sim->IsVisible()) << "a model made on demand has nothing lent to show yet";
  cl_CharacterModel* model = sim->GetCharacterModel();
  ASSERT_NE(model, nullptr);
  model->SetScene(m_spScene);
  model->SetVisible(true);
  ASSERT_NE(model->GetRenderModel(), nullptr);
  EXPECT_TRUE(sim->IsVisible());
  drawcore::i_Object3D* shown = model->GetRenderModel()->GetObject3D();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(sim->GetModel(), shown);

  cl_SmartPointer<sounddouble::cl_SoundSystemDouble> sounds =
      new sounddouble::cl_SoundSystemDouble();
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*sounds, "\\SoundSystem"));
  ASSERT_TRUE(sim->Attach3DSound("ambient/mill.wav", 1.0f));
  ASSERT_EQ(sounds->m_Samples.size(), 1u);
  EXPECT_EQ(sounds->m_Samples[0]->m_Calls.front(), "attach") << "at the sim, not at a fixed place";
  EXPECT_TRUE(sim->Detach3DSound());
  kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");

  model->SetVisible(false);
  EXPECT_EQ(sim->GetModel(), nullptr);
  EXPECT_FALSE(sim->IsVisible());
}

// Cleaning up a shown sim's render data returns its render model to the pool, takes its object
// out of the scene and lets the character model go; without render data nothing goes.
TEST_F(SimRenderDataTest, CleaningUpRenderDataDeletesTheCharacterModel) {
  cl_Sim* sim = NewSim();
  ASSERT_NE(sim, nullptr);
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_NE(model, nullptr);
  model->SetScene(m_spScene);
  model->SetVisible(true);
  ASSERT_NE(model->GetObject3D(), nullptr);
  drawcore::i_Object3D* object = model->GetObject3D();
  EXPECT_EQ(object->GetScene(), m_spScene.Get());
  cl_CharacterModelFactory& factory = *cl_CharacterModelFactory::GetInstance();

  EXPECT_TRUE(sim->CleanUpRenderData());
  EXPECT_EQ(sim->GetCharacterModel(), model) << "no render data yet: the model stays";
  EXPECT_NE(model->GetRenderModel(), nullptr);

  std::size_t const pooled = factory.GetPooledRenderModelCount();
  sim->FakeInitRenderData();
  EXPECT_TRUE(sim->CleanUpRenderData());
  EXPECT_FALSE(sim->IsRenderDataInit());
  EXPECT_EQ(sim->GetCharacterModel(), nullptr);
  EXPECT_EQ(factory.GetPooledRenderModelCount(), pooled + 1);
  EXPECT_EQ(object->GetScene(), nullptr);
}

}  // namespace
}  // namespace simfixture

namespace vehicletest {
namespace {

// The vehicles' world with the data pack's character looks, so that riders show models.
class SimRidingTest : public VehicleFixture {
 protected:
  void SetUp() override {
    VehicleFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    DropDatabase();
    MakeDatabase(std::string(terraintest::kTerrainTables) +
                 simfixture::CharacterTablesSql(objtest::ReadData("db/CharModels.sql") + "\n" +
                                                objtest::ReadData("db/FacialExpressions.sql") +
                                                "\n") +
                 objtest::ReadData("db/DynastyColors.sql"));
    for (char const* file :
         {"characters/sim.model.json", "characters/CharacterAnimation.model.json"}) {
      std::ofstream(m_Root / "data" / file) << objtest::ReadData(file);
    }
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
  }
  void TearDown() override {
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    VehicleFixture::TearDown();
  }
};

// A character entering a cart hangs its shown model on the cart's model; placed, the model
// takes the cart's attach point and rotation whatever the rider's own; leaving, it comes off.
TEST_F(SimRidingTest, ARiderHangsOnTheVehiclesModelAtItsAttachPoint) {
  cl_Cart* cart = NewCart(EN_CT_MIDDLE);
  cl_Sim* sim = NewSim();
  ASSERT_NE(cart, nullptr);
  ASSERT_NE(sim, nullptr);
  drawcore::i_Object3D* carrier = cart->GetAttachModel();
  ASSERT_NE(carrier, nullptr);
  ASSERT_TRUE(sim->BeamMeUp(cart, true));
  cl_CharacterModel* model = sim->GetCharacterModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetParentObject3D(), carrier);
  ASSERT_NE(model->GetObject3D(), nullptr) << "shown";
  EXPECT_EQ(model->GetObject3D()->GetParentObject(), carrier);

  cart->SetAttachedPosition({0.0f, -14.0f, 68.0f});
  cart->SetAttachedRotation({-7.0f, 0.0f, 0.0f});
  EXPECT_TRUE(sim->SetPosition({5.0f, 0.0f, 5.0f}));
  EXPECT_TRUE(sim->SetRotation({0.0f, 90.0f, 0.0f}));
  EXPECT_EQ(model->GetPosition(), cl_Vector3(0.0f, -14.0f, 68.0f));
  EXPECT_EQ(model->GetRotation(), cl_Vector3(-7.0f, 0.0f, 0.0f));

  ASSERT_TRUE(cart->LeaveAssignedArea(sim));
  EXPECT_EQ(model->GetParentObject3D(), nullptr);
  if (drawcore::i_Object3D* object = model->GetObject3D()) {
    EXPECT_NE(object->GetParentObject(), carrier);
  }
}

}  // namespace
}  // namespace vehicletest

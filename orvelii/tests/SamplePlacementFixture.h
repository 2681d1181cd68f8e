// The building placement on the data pack's sample world, shown through the stand-in renderer
// (its picks and its terrain's heights) with a main camera that looks straight down: the
// placement module attached to the probe game, a local player's dynasty with a builder, the
// cursor where the test puts it, and the builder's source the HUD would be.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "OrvelWorldFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelii/ObjectCreationController.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace placementctrl {

using namespace yarvo;
using orvelgameobjects::cl_OrvelWorld;
using orvelii::cl_ObjectCreationCtrl;
using services::cl_Vector3;

// Sample prototypes: a bakery that stands on a town's plots, a farm of the free land, a fishing
// hut whose orientation the shore fixes, and a herb patch that has no model.
constexpr int kBakery = 9;
constexpr int kFarm = 5;
constexpr int kFishingHut = 1451;
constexpr int kHerbPatch = 24;
// Inside the west town's building area (a bakery snaps to the plot at (-2950, -800)), free land
// south of the towns, and land too near the west town's area.
cl_Vector3 const kPlotPick(-3200.0f, 0.0f, -900.0f);
cl_Vector3 const kFreeLand(0.0f, 0.0f, 3000.0f);
cl_Vector3 const kNearTown(-2200.0f, 0.0f, 3000.0f);

// The controller with the cursor the test sets.
class cl_TestCreator : public cl_ObjectCreationCtrl {
 public:
  int m_X = 512;
  int m_Y = 384;

 protected:
  void ReadCursor(int& x, int& y) override {
    x = m_X;
    y = m_Y;
  }
};

struct cl_Builder : orvelii::i_BuilderSource {
  orvelgameobjects::cl_OrvelObject* m_pActive = nullptr;
  orvelgameobjects::cl_OrvelObject* GetActiveCharacter() override { return m_pActive; }
};

inline cl_SmartPointer<playcore::cl_InputEvent> Event(char const* name,
                                                      shellkit::EN_DEVICE_EVENTTYPE type,
                                                      float value = 0.0f) {
  return new playcore::cl_InputEvent(nullptr, name, value, type);
}

class SamplePlacement : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    services::cl_Database::DestroyInstance();
    services::cl_Database* database = services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    orvelgameobjects::cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    StartDrawing();
    if (HasFatalFailure() || !m_pRenderer) return;
    // The world is shown: its terrain's scene is made in the renderer's 3D world.
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(m_spWorld3D);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->ReadFile("Worlds/Sample.wld", bytes));
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    ASSERT_TRUE(loaded);
    if (m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = loaded;
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    ASSERT_TRUE(m_spWorld->InitPhysicsData());
    ASSERT_NE(m_spWorld->GetScene3D(), nullptr);
    m_pDynasty = orvelgameobjects::cl_Dynasty::Create(m_spWorld, -1, true, false);
    ASSERT_NE(m_pDynasty, nullptr);
    m_pDynasty->ChangeMoney(50000.0f, "IncomeOther", false);
    m_spWorld->SetLocalPlayerDynastyId(m_pDynasty->GetID());
    m_pSim = yarvo::DynamicCast<orvelgameobjects::cl_Sim>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
    ASSERT_NE(m_pSim, nullptr);
    ASSERT_TRUE(m_pDynasty->AddMember(*m_pSim));
    m_Builder.m_pActive = m_pSim;
    m_spCreator = new cl_TestCreator();
    m_spGame->AttachModule(cl_ObjectCreationCtrl::kModuleName, *m_spCreator);
  }
  void TearDown() override {
    if (m_spCreator) m_spGame->DetachModule(cl_ObjectCreationCtrl::kModuleName);
    m_spCreator = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
    if (m_spWorld3D) core->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    // The builder's character filled the characters' shared tables from this test's database.
    orvelgameobjects::cl_CharacterSystem::ClearLookupTables();
    OrvelWorldFixture::TearDown();
  }

  // The renderer at "\Renderer" with its main camera: the stand-in's unless a test draws for real.
  virtual void StartDrawing() { StartRenderer(); }
  // The main camera straight above the point, `height` over the ground; the screen's centre
  // (the test creator's cursor) looks at it.
  void LookDownAt(cl_Vector3 const& point, float height = 3000.0f) {
    m_spCamera->SetPosition({point.x, Ground(point) + height, point.z});
    m_spCamera->SetRotation({90.0f, 0.0f, 0.0f});
  }
  float Ground(cl_Vector3 const& point) {
    drawcore::i_Terrain3D* terrain = m_spWorld->GetScene3D()->GetTerrain();
    return terrain ? terrain->GetHeightAt(point.x, point.z) : 0.0f;
  }
  // The opener's protocol: type, builder's source, enabled through the game.
  bool Open(int type) {
    m_spCreator->SetBuildingType(type);
    m_spCreator->SetHud(&m_Builder);
    return m_spGame->EnableModule(cl_ObjectCreationCtrl::kModuleName,
                                  cl_ObjectCreationCtrl::kPriority);
  }
  int Input(char const* name, shellkit::EN_DEVICE_EVENTTYPE type, float value = 0.0f) {
    cl_SmartPointer<playcore::cl_InputEvent> event = Event(name, type, value);
    return m_spCreator->InputEvent(event);
  }
  // A mouse movement and the frame that follows it.
  void Move(float step = 0.02f) {
    Input("CAM_MOVE_X", shellkit::EN_DEVICE_MOVEMENT, 0.0f);
    m_spCreator->RenderFrame(0.0f, step);
  }
  static cl_Vector3 Colour(drawcore::i_Object3D* object, char const* name) {
    cl_Vector3 colour(-1, -1, -1);
    if (object) drawcore::cl_VectorProperty::GetValueVector(*object, name, colour);
    return colour;
  }
  bool Enabled() { return m_spCreator->GetValueInt("Enabled") == 1; }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  orvelgameobjects::cl_Dynasty* m_pDynasty = nullptr;
  orvelgameobjects::cl_Sim* m_pSim = nullptr;
  cl_Builder m_Builder;
  cl_SmartPointer<cl_TestCreator> m_spCreator;
};

}  // namespace placementctrl

// A sim's particle effects (the level-up sparkle): played in the sim's scene at its place, only
// while the main camera shows that scene and the sim's model is shown with a head, and only for
// effect files of the particles folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SimClockFixture.h"
#include "SoundSystemDouble.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Terrain.h"
#include "renderer/Testing.h"
#include "services/Log.h"

namespace simclocktest {
namespace {

namespace record = platform::renderer::testing;

class SimParticleEffectTest : public SimClockFixture {
 protected:
  std::string MoreSql() const override {
    return SimClockFixture::MoreSql() + objtest::ReadData("db/CharModels.sql") + "\n";
  }
  void SetUp() override {
    SimClockFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
    std::filesystem::path const data = m_Root / "data";
    std::filesystem::create_directories(data / "characters");
    for (char const* model : {"sim.model.json", "CharacterAnimation.model.json"}) {
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters" / model,
          data / "characters" / model);
    }
    // The terrain's height image: 2 × 2 flat cells (an uncompressed 24-bit TGA).
    std::filesystem::create_directories(data / "textures");
    unsigned char const tga[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
    std::ofstream(data / "textures" / "High_Ab.tga", std::ios::binary)
        .write(reinterpret_cast<char const*>(tga), sizeof(tga));

    // The level-up's sound goes to a sound system that plays nothing.
    m_spSounds = new sounddouble::cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    StartRenderer();
    m_spWorld3D = m_pRenderer->CreateWorld(nullptr);
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
    cl_CharacterModelFactory::GetInstance()->Init(m_spWorld);
    kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Terrain");
    m_pTerrain = DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &properties));
    ASSERT_NE(m_pTerrain, nullptr);
    ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
    ASSERT_NE(m_pTerrain->GetScene(), nullptr);
    kernel::cl_PropertyHolder description;
    m_spOtherScene = m_spWorld3D->CreateScene(description, 0, 0);
    ASSERT_NE(m_spOtherScene, nullptr);
    m_spCamera->SetScene(m_pTerrain->GetScene());

    m_pPlayer = NewDynasty(true);
    m_spWorld->SetLocalPlayerDynastyId(m_pPlayer->GetID());
  }
  void TearDown() override {
    for (auto& model : m_Shown) model->SetVisible(false);
    m_Shown.clear();
    if (m_spCamera) m_spCamera->SetScene(nullptr);
    m_spOtherScene = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld3D) core->UnregisterNode(*m_spWorld3D);
    m_spWorld3D = nullptr;
    core->UnregisterNode("\\SoundSystem");
    m_spSounds = nullptr;
    SimClockFixture::TearDown();
    cl_CharacterModelFactory::DestroyInstance();
    cl_CharacterModel::FreeStaticData();
  }

  // A sim of the dynasty standing in the terrain at the place, its model shown there.
  cl_Sim* Standing(cl_Dynasty* dynasty, services::cl_Vector3 const& place, bool shown = true) {
    cl_Sim* sim = Person(30, 1);
    if (dynasty) sim->SetDynasty(dynasty);
    sim->SetMoveArea(m_pTerrain, true);
    sim->SetPosition(place);
    cl_CharacterModel* model = sim->GetCharModel();
    EXPECT_NE(model, nullptr);
    if (model && shown) {
      model->SetScene(m_pTerrain->GetScene());
      model->SetVisible(true);
      EXPECT_NE(model->GetObject3D(), nullptr);
      m_Shown.push_back(model);
    }
    return sim;
  }
  static std::vector<record::st_Call> Particles() {
    std::vector<record::st_Call> out;
    for (record::st_Call const& call : record::Calls())
      if (call.m_Kind == record::EN_CALL_START_PARTICLE) out.push_back(call);
    return out;
  }

  cl_SmartPointer<sounddouble::cl_SoundSystemDouble> m_spSounds;
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spOtherScene;
  cl_Terrain* m_pTerrain = nullptr;
  cl_Dynasty* m_pPlayer = nullptr;
  std::vector<cl_SmartPointer<cl_CharacterModel>> m_Shown;
};

// The effect starts in the terrain's scene at the sim's place, with the values 1.0 and 10.0 and
// both flags set.
TEST_F(SimParticleEffectTest, TheEffectStartsInTheSimsSceneAtItsPlace) {
  cl_Sim* sim = Standing(m_pPlayer, {120.0f, 5.0f, -40.0f});
  record::ClearCalls();
  sim->RunParticleEffect("levelup.nif");
  std::vector<record::st_Call> const started = Particles();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].m_Name, "particles/levelup.nif");
  EXPECT_EQ(started[0].m_Args, (std::vector<double>{120.0, 5.0, -40.0, 1.0, 10.0, 1.0, 1.0}));
}

// Nothing plays where the player would not see it, or for a sim that cannot show it.
TEST_F(SimParticleEffectTest, NothingPlaysUnseenWithoutAModelOrOutsideTheParticlesFolder) {
  enum { kTerrain, kOther, kNone };
  struct {
    char const* what;
    bool shown;
    bool inArea;
    int camera;
    char const* file;
  } const cases[] = {
      {"the camera shows another scene", true, true, kOther, "levelup.nif"},
      {"the camera shows no scene", true, true, kNone, "levelup.nif"},
      {"the model is hidden", false, true, kTerrain, "levelup.nif"},
      {"no move area", true, false, kTerrain, "levelup.nif"},
      {"a name leaving the folder", true, true, kTerrain, "../levelup.nif"},
      {"an absolute name", true, true, kTerrain, "/levelup.nif"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* sim = Standing(m_pPlayer, {10.0f, 0.0f, 10.0f}, c.shown);
    if (!c.inArea) sim->SetMoveArea(nullptr, true);
    m_spCamera->SetScene(c.camera == kTerrain ? m_pTerrain->GetScene()
                         : c.camera == kOther ? m_spOtherScene.Get()
                                              : nullptr);
    record::ClearCalls();
    sim->RunParticleEffect(c.file);
    EXPECT_TRUE(Particles().empty());
  }
}

// A level-up sparkles on the local player's own sims only, on every kind of them; other
// dynasties' sims level up without it.
TEST_F(SimParticleEffectTest, ALevelUpSparklesForTheLocalPlayersSimsOnly) {
  cl_Sim* head = Standing(m_pPlayer, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(m_pPlayer->AddMember(*head));
  cl_Sim* worker = Standing(m_pPlayer, {50.0f, 0.0f, 0.0f});
  cl_Sim* rival = Standing(NewDynasty(false), {90.0f, 0.0f, 0.0f});
  cl_Sim* nobody = Standing(nullptr, {130.0f, 0.0f, 0.0f});
  record::ClearCalls();
  for (cl_Sim* sim : {head, worker, rival, nobody}) sim->NotifyLevelUp(2);
  std::vector<record::st_Call> const started = Particles();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].m_Name, "particles/levelup.nif");
  EXPECT_EQ(started[0].m_Args[0], 0.0);
  EXPECT_EQ(started[1].m_Args[0], 50.0);
}

}  // namespace
}  // namespace simclocktest

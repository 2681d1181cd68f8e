// Ground animal flocks and miscellaneous model objects: the prototype table, the number of
// animals, an animal's step (keeping off ground people cannot walk on, standing on the ground),
// showing and hiding by the camera's distance and the show switch, the record in its three
// layouts; a misc object's model shown, hidden, dropped and loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AreaFixture.h"
#include "RecordStream.h"
#include "SimFixture.h"
#include "ViewMask.h"
#include "World3DFixture.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/MiscObject.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "renderer/Testing.h"
#include "services/Random.h"

namespace {

using namespace worldtest;
using yarvo::services::cl_Vector3;
namespace rendertest = yarvo::platform::renderer::testing;

constexpr unsigned char kMeadow = 1;  // people walk here
constexpr unsigned char kMarsh = 9;   // people cannot

// Exposes the step of one animal.
class cl_FlockProbe : public cl_GroundAnimalFlock {
 public:
  using cl_GroundAnimalFlock::ProcessAnimal;
};

// A world shown from a main camera at the origin: the stand-in renderer's world with a flat
// outdoor scene "\World3D\Terrain" of 41 x 41 cells of 100 units centred on the origin, all
// meadow, the animals' models of the data pack, and the people's pattern.
class FlockTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "Animals",
                          m_Root / "data" / "Animals");
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = areatest::FlatScene(*m_World3D, m_Root / "data", 41);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_pGround = m_spScene->GetTerrain();
    m_spWorld->SetTerrain3D(m_spScene);
    for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y)
      for (int x = 0; x < m_pGround->GetMaterialMapWidth(); ++x)
        m_pGround->SetTerrainType(x, y, kMeadow);
    auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(finder, nullptr);
    playcore::cl_PathTerrainTypePreferencePattern* people =
        finder->GetPrefPattern(cl_SimMoveBehavior::s_iOutdoorPatternID);
    people->SetFactor(kMeadow, 1.0f);
    people->SetFactor(kMarsh, 2000.0f);
    m_spCamera = yarvo::drawcore::i_Renderer3D::GetInstance()->CreateCamera();
    // Registering the camera makes a plain "\Renderer" node when there is none; it goes again.
    m_bMadeRendererNode = !kernel::cl_Core::GetInstance()->FindNode("\\Renderer");
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
    rendertest::ClearModelLoads();
    services::cl_LocalRand::SetSeedForTests(7);
  }
  void TearDown() override {
    cl_GroundAnimalFlock::ms_ShowAnimals = true;
    playcore::cl_SimWorld::SetEditor(false);
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = nullptr;
    if (m_spCamera) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spCamera);
    m_spCamera = nullptr;
    // Left behind, it would take the place of the next test's renderer at that path.
    if (m_bMadeRendererNode && kernel::cl_Core::GetInstance()->FindNode("\\Renderer"))
      kernel::cl_Core::GetInstance()->UnregisterNode("\\Renderer");
    m_bMadeRendererNode = false;
    m_spScene = nullptr;
    m_World3D.reset();
    OrvelWorldFixture::TearDown();
  }

  cl_GroundAnimalFlock* NewFlock(int proto, int count, cl_Vector3 const& at = {0, 0, 0},
                                 float range = 1000.0f) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    properties.SetValueFloat("Range", range);
    properties.SetValueInt("Count", count);
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
    auto* flock = yarvo::DynamicCast<cl_GroundAnimalFlock>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_GroundAnimalFlock", &properties)));
    EXPECT_NE(flock, nullptr);
    return flock;
  }
  bool Shown(cl_GroundAnimalFlock::st_Animal const& animal) const {
    return animal.m_spModel && animal.m_spModel->GetScene() == m_spScene.Get();
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  drawcore::i_Terrain3D* m_pGround = nullptr;  // the scene holds it
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  bool m_bMadeRendererNode = false;  // the camera's registration made "\Renderer"
};

TEST_F(FlockTest, APrototypeOutsideTheTableActsAsTheLastAndTheSettingsAreHeld) {
  struct st_Case {
    int proto, reads;
    char const* model;
  } const cases[] = {
      {9, 6, "animals/cow.nif"},  {-1, 6, "animals/cow.nif"},    {0, 0, "animals/sheep01.nif"},
      {2, 2, "animals/stag.nif"}, {3, 3, "animals/chicken.nif"}, {4, 4, "animals/sheep01.nif"},
      {5, 5, "animals/pig.nif"},
  };
  for (st_Case const& c : cases) {
    rendertest::ClearModelLoads();
    cl_GroundAnimalFlock* flock = NewFlock(c.proto, 2);
    ASSERT_NE(flock, nullptr);
    EXPECT_EQ(flock->GetProto(), static_cast<unsigned>(c.reads)) << c.proto;
    EXPECT_EQ(flock->GetValueInt("Proto"), c.reads) << c.proto;
    ASSERT_TRUE(flock->InitRenderData());
    EXPECT_EQ(rendertest::ModelLoads(), (std::vector<std::string>{c.model, c.model})) << c.proto;
    // Each model of the data pack has the flock's animations.
    for (auto const& animal : flock->GetAnimals())
      EXPECT_NE(animal.m_pAnimation, nullptr) << c.proto;
  }
  EXPECT_EQ(cl_GroundAnimalFlock::GetPrototype(9).m_fSpeed, 80.0f);
  EXPECT_EQ(cl_GroundAnimalFlock::GetPrototype(9).m_fHome, 200.0f);

  // A range below 1 would be a modulus of 0; a count past the most a flock keeps is cut.
  kernel::cl_PropertyHolder odd;
  odd.SetValueFloat("Range", 0.0f);
  odd.SetValueInt("Count", 1000);
  auto* flock = yarvo::DynamicCast<cl_GroundAnimalFlock>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_GroundAnimalFlock", &odd)));
  ASSERT_NE(flock, nullptr);
  EXPECT_EQ(flock->GetRange(), 1.0f);
  EXPECT_EQ(flock->GetAnimalCount(), cl_GroundAnimalFlock::kMaxCount);
  ASSERT_TRUE(flock->InitRenderData());
  for (auto const& animal : flock->GetAnimals()) {
    EXPECT_EQ(animal.m_Pos.x, -0.5f);
    EXPECT_EQ(animal.m_Pos.z, -0.5f);
  }
  EXPECT_FALSE(flock->Init(m_spWorld, &odd)) << "once";
}

TEST_F(FlockTest, TheCountTakesAnimalsFromTheEndAndAddsNewOnes) {
  cl_GroundAnimalFlock* flock = NewFlock(1, 8);
  ASSERT_NE(flock, nullptr);
  EXPECT_EQ(flock->GetAnimals().size(), 0u) << "made with the render data";
  ASSERT_TRUE(flock->InitRenderData());
  flock->SetupRenderData(0.0f, 0.1f);
  // The animals by their models.
  auto models = [flock] {
    std::vector<drawcore::i_Object3D*> out;
    for (auto const& animal : flock->GetAnimals()) out.push_back(animal.m_spModel);
    return out;
  };
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> before;
  for (auto const& animal : flock->GetAnimals()) {
    before.push_back(animal.m_spModel);
    EXPECT_TRUE(Shown(animal));
  }
  ASSERT_EQ(before.size(), 8u);
  std::vector<drawcore::i_Object3D*> const firstThree = {before[0], before[1], before[2]};

  flock->SetAnimalCount(3);
  EXPECT_EQ(flock->GetAnimalCount(), 3u);
  EXPECT_EQ(models(), firstThree);
  for (size_t i = 3; i < 8; ++i)
    EXPECT_EQ(before[i]->GetScene(), nullptr) << "left the scene " << i;

  rendertest::ClearModelLoads();
  flock->SetAnimalCount(8);
  std::vector<drawcore::i_Object3D*> const eight = models();
  ASSERT_EQ(eight.size(), 8u);
  EXPECT_EQ(rendertest::ModelLoads().size(), 5u);
  EXPECT_TRUE(std::equal(firstThree.begin(), firstThree.end(), eight.begin()));
  for (size_t i = 3; i < 8; ++i) {
    cl_GroundAnimalFlock::st_Animal const& added = flock->GetAnimals()[i];
    EXPECT_FALSE(added.m_bVisible);
    EXPECT_GE(added.m_Pos.x, -500.0f);
    EXPECT_LT(added.m_Pos.x, 500.0f);
  }
  flock->SetAnimalCount(8);
  EXPECT_EQ(rendertest::ModelLoads().size(), 5u) << "the same count again makes nothing";
  EXPECT_EQ(models(), eight);

  // Dropped render data keep the count: the next set-up makes as many again.
  flock->CleanUpRenderData();
  EXPECT_TRUE(flock->GetAnimals().empty());
  EXPECT_EQ(flock->GetAnimalCount(), 8u);
  ASSERT_TRUE(flock->InitRenderData());
  EXPECT_EQ(flock->GetAnimals().size(), 8u);
}

// One walking animal 1000 in front of the flock's centre, heading for it (the target is the
// centre too), with marsh or meadow 200 ahead.
TEST_F(FlockTest, AnAnimalFacingGroundPeopleCannotWalkOnTurnsAsideAtAQuarterSpeed) {
  constexpr float kStep = 0.1f;
  struct st_Case {
    unsigned char ahead;
    float heading, moved;
  } const cases[] = {
      {kMeadow, 180.0f, 40.0f * kStep},  // sheep walk at 40
      {kMarsh, 180.0f - 90.0f * kStep,
       10.0f * kStep},  // a quarter of it, turning towards heading - 90
  };
  for (st_Case const& c : cases) {
    m_pGround->SetTerrainType(m_pGround->WorldToMaterialMapX(0.0f),
                              m_pGround->WorldToMaterialMapY(800.0f), c.ahead);
    cl_SmartPointer<cl_FlockProbe> flock = new cl_FlockProbe();
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Count", 1);
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", cl_Vector3(0, 50, 0));
    ASSERT_TRUE(flock->Init(m_spWorld, &properties));
    ASSERT_TRUE(flock->InitRenderData());
    flock->SetTarget({0, 0, 0}, 6.0f);
    ASSERT_NE(flock->GetAnimal(0), nullptr);
    cl_GroundAnimalFlock::st_Animal& sheep = *flock->GetAnimal(0);
    sheep.m_Pos = {0, 0, 1000};
    sheep.m_Rotation = {0, 180, 0};
    sheep.m_fSpeed = 40.0f;
    sheep.m_fWalkTimer = 100.0f;
    sheep.m_bWalking = true;
    sheep.m_bFast = false;

    flock->ProcessAnimal(sheep, kStep);
    EXPECT_NEAR(sheep.m_Rotation.y, c.heading, 1e-3f) << int(c.ahead);
    float const radians = c.heading * services::kDegToRad;
    EXPECT_NEAR(sheep.m_Pos.x, c.moved * std::sin(radians), 1e-3f) << int(c.ahead);
    EXPECT_NEAR(sheep.m_Pos.z, 1000.0f + c.moved * std::cos(radians), 1e-3f) << int(c.ahead);
    EXPECT_EQ(sheep.m_Pos.y, -50.0f) << "stands on the ground below the flock";
    flock->CleanUp();
  }
}

// A herd bigger than fifteen steps every animal with all the others near it as neighbours:
// twenty sheep in a row walk apart from each other.
TEST_F(FlockTest, ABigHerdStepsEveryAnimalWithAllItsNeighbours) {
  cl_SmartPointer<cl_FlockProbe> flock = new cl_FlockProbe();
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Count", 20);
  properties.SetValueFloat("Range", 100.0f);
  ASSERT_TRUE(flock->Init(m_spWorld, &properties));
  ASSERT_TRUE(flock->InitRenderData());
  ASSERT_EQ(flock->GetAnimals().size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    cl_GroundAnimalFlock::st_Animal& sheep = *flock->GetAnimal(i);
    sheep.m_Pos = {static_cast<float>(i) * 5.0f, 0, 0};
    sheep.m_Rotation = {0, 0, 0};
    sheep.m_fSpeed = 40.0f;
    sheep.m_fWalkTimer = 100.0f;
    sheep.m_bWalking = true;
  }
  flock->SetTarget({0, 0, 2000}, 6.0f);  // ahead of them all
  for (size_t i = 0; i < 20; ++i) flock->ProcessAnimal(*flock->GetAnimal(i), 0.1f);
  // The first turns left, away from all nineteen on its right (headings are not wrapped), the
  // last turns right, away from all on its left.
  EXPECT_LT(flock->GetAnimals().front().m_Rotation.y, -1.0f);
  EXPECT_GT(flock->GetAnimals().back().m_Rotation.y, 1.0f);
  flock->CleanUp();
}

TEST_F(FlockTest, AnimalsShowNearTheCameraAndTheSwitchHidesAllButOverriddenFlocks) {
  cl_GroundAnimalFlock* placed = NewFlock(1, 3);
  cl_GroundAnimalFlock* resourceFlock = NewFlock(2, 3);
  ASSERT_TRUE(placed && resourceFlock);
  resourceFlock->SetOverrideShowAnimals(true);
  auto frame = [&] {
    placed->SetupRenderData(0.0f, 0.1f);
    resourceFlock->SetupRenderData(0.0f, 0.1f);
  };
  auto shown = [&](cl_GroundAnimalFlock& flock) {
    return std::all_of(flock.GetAnimals().begin(), flock.GetAnimals().end(),
                       [&](auto const& animal) { return animal.m_bVisible && Shown(animal); });
  };
  auto hidden = [&](cl_GroundAnimalFlock& flock) {
    return std::none_of(flock.GetAnimals().begin(), flock.GetAnimals().end(),
                        [&](auto const& animal) { return animal.m_bVisible || Shown(animal); });
  };
  frame();
  ASSERT_EQ(placed->GetAnimals().size(), 3u);
  EXPECT_TRUE(shown(*placed));
  EXPECT_TRUE(shown(*resourceFlock));
  cl_GroundAnimalFlock::ms_ShowAnimals = false;
  frame();
  EXPECT_TRUE(hidden(*placed));
  EXPECT_TRUE(shown(*resourceFlock)) << "the override keeps it";
  cl_GroundAnimalFlock::ms_ShowAnimals = true;
  frame();
  EXPECT_TRUE(shown(*placed));

  // By the camera's distance: shown below 10000, kept and stepped up to 11250, hidden beyond.
  cl_GroundAnimalFlock* one = NewFlock(1, 1);
  one->SetupRenderData(0.0f, 0.1f);
  ASSERT_NE(one->GetAnimal(0), nullptr);
  cl_GroundAnimalFlock::st_Animal& sheep = *one->GetAnimal(0);
  struct st_Step {
    float x;
    bool visible;
  } const steps[] = {{11251, false}, {10500, false}, {9999, true},
                     {11250, true},  {11251, false}, {10500, false}};
  for (st_Step const& s : steps) {
    sheep.m_Pos = {s.x, 0, 0};
    sheep.m_fSpeed = 0.0f;
    sheep.m_fWalkTimer = 0.0f;
    one->SetupRenderData(0.0f, 0.1f);
    EXPECT_EQ(sheep.m_bVisible, s.visible) << s.x;
    EXPECT_EQ(Shown(sheep), s.visible) << s.x;
  }
}

TEST_F(FlockTest, AStandingAnimalIdlesAndSetsOffOnceItsWalkTimeIsUp) {
  cl_GroundAnimalFlock* flock = NewFlock(0, 1);
  flock->SetupRenderData(0.0f, 0.1f);
  ASSERT_NE(flock->GetAnimal(0), nullptr);
  cl_GroundAnimalFlock::st_Animal& sheep = *flock->GetAnimal(0);
  ASSERT_NE(sheep.m_pAnimation, nullptr);
  int const walk = sheep.m_pAnimation->GetAnimationID("sheep_walk");
  sheep.m_Pos = {0, 0, 0};
  sheep.m_fWalkTimer = 59.0f;
  sheep.m_fSpeed = 0.0f;
  // Standing: the walk time grows by 1 to 4 a second; past 60 the speed picks up, and above
  // half the sheep's 40 it walks.
  int frames = 0;
  while (!sheep.m_bWalking && frames < 200) {
    flock->SetupRenderData(0.0f, 0.1f);
    ++frames;
  }
  ASSERT_TRUE(sheep.m_bWalking) << frames;
  EXPECT_GT(sheep.m_fWalkTimer, 50.0f);
  EXPECT_EQ(sheep.m_pAnimation->GetCurrentAnimation(), walk);
  EXPECT_NE(sheep.m_Pos, cl_Vector3(0, 0, 0)) << "it walks";
  // The walk time runs down at the prototype's rate; the sheep slows and stands again.
  frames = 0;
  while (sheep.m_bWalking && frames < 1000) {
    flock->SetupRenderData(0.0f, 0.1f);
    ++frames;
  }
  EXPECT_FALSE(sheep.m_bWalking) << frames;
  EXPECT_NE(sheep.m_pAnimation->GetCurrentAnimation(), walk);
}

// In the editor the flock shows a marker to pick it by; its place follows the "Pos" property.
TEST_F(FlockTest, TheEditorsMarkerFollowsThePlace) {
  std::filesystem::create_directories(m_Root / "data");
  std::ofstream(m_Root / "data" / "MoveCube.model.json") << R"({"nodes": [{"name": "Cube"}]})";
  playcore::cl_SimWorld::SetEditor(true);
  cl_GroundAnimalFlock* flock = NewFlock(0, 2, {100, 0, 100});
  ASSERT_NE(flock, nullptr);
  ASSERT_TRUE(flock->InitRenderData());
  cl_SmartPointer<drawcore::i_Object3D> marker = flock->GetModel();
  ASSERT_NE(marker, nullptr);
  EXPECT_STREQ(marker->GetModelName(), "MoveCube.nif");
  EXPECT_EQ(marker->GetScene(), m_spScene.Get());
  EXPECT_EQ(marker->GetValueInt("GameObj"), flock->GetID());
  drawcore::cl_VectorProperty::SetValueVector(*flock, "Pos", cl_Vector3(-300, 0, 50));
  EXPECT_EQ(flock->GetFlockPosition(), cl_Vector3(-300, 0, 50));
  cl_Vector3 at;
  marker->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(-300, 0, 50));
  flock->CleanUpRenderData();
  EXPECT_EQ(marker->GetScene(), nullptr);
  EXPECT_EQ(flock->GetModel(), nullptr);
}

// ---- the record

class FlockRecord : public FlockTest {
 protected:
  cl_GroundAnimalFlock* Source() {
    cl_GroundAnimalFlock* flock = NewFlock(5, 4, {100, 0, 200}, 300.0f);
    flock->SetOverrideShowAnimals(true);
    flock->SetTarget({10, 0, -20}, 2.5f);
    return flock;
  }
};

TEST_F(FlockRecord, EachLayoutLoadsWhatItHolds) {
  cl_GroundAnimalFlock* source = Source();
  ASSERT_NE(source, nullptr);
  struct st_Case {
    unsigned version;
    unsigned count;
    int proto;
    cl_Vector3 position, target;
    float time;
    bool show;
  } const cases[] = {
      {2, 4, 5, {100, 0, 200}, {10, 0, -20}, 2.5f, true},
      {1, 4, 5, {0, 0, 0}, {0, 0, 0}, 0.0f, false},      // the first frame draws a target
      {0, 8, 0, {100, 0, 200}, {0, 0, 0}, 0.0f, false},  // the place from "Pos", eight animals
  };
  for (st_Case const& c : cases) {
    recordtest::t_Bytes bytes;
    simtest::WithVersion(cl_GroundAnimalFlock::m_cs, c.version,
                         [&] { bytes = recordtest::Savegame(*source); });
    cl_SmartPointer<cl_GroundAnimalFlock> read =
        recordtest::LoadedFrom<cl_GroundAnimalFlock>(bytes);
    ASSERT_NE(read, nullptr) << c.version;
    EXPECT_EQ(read->GetAnimalCount(), c.count) << c.version;
    EXPECT_EQ(read->GetProto(), static_cast<unsigned>(c.proto)) << c.version;
    EXPECT_EQ(read->GetRange(), c.version > 0 ? 300.0f : cl_GroundAnimalFlock::kDefaultRange)
        << c.version;
    EXPECT_EQ(read->GetFlockPosition(), c.position) << c.version;
    EXPECT_EQ(read->GetTarget(), c.target) << c.version;
    EXPECT_EQ(read->GetTargetTime(), c.time) << c.version;
    EXPECT_EQ(read->GetOverrideShowAnimals(), c.show) << c.version;
    if (c.version == 2) {
      EXPECT_EQ(recordtest::Savegame(*read), bytes) << "the same bytes again";
    }
  }
}

// The flock's own fields of the first layout close its record: count, range, prototype.
TEST_F(FlockRecord, AFlockOfTooManyAnimalsFailsAndARangeBelowOneReadsAsOne) {
  cl_GroundAnimalFlock* source = Source();
  ASSERT_NE(source, nullptr);
  recordtest::t_Bytes saved;
  simtest::WithVersion(cl_GroundAnimalFlock::m_cs, 1, [&] {
    // The record alone, without the objects it links.
    services::cl_MemStream memory;
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(0);
    out.SetStream(&memory);
    source->Save(out);
    out.SetStream(nullptr);
    saved.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  });
  ASSERT_GE(saved.size(), 12u);
  auto put = [](recordtest::t_Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  size_t const count = saved.size() - 12, range = saved.size() - 8;
  struct st_Case {
    uint32_t count;
    float range;
    bool loads;
    float readRange;
  } const cases[] = {
      {64, 300.0f, true, 300.0f}, {65, 300.0f, false, 0.0f}, {0xFFFFFFFF, 300.0f, false, 0.0f},
      {2, 0.0f, true, 1.0f},      {2, -40.0f, true, 1.0f},   {2, std::nanf(""), true, 1.0f},
  };
  for (st_Case const& c : cases) {
    recordtest::t_Bytes bytes = saved;
    put(bytes, count, c.count);
    uint32_t rangeBits = 0;
    std::memcpy(&rangeBits, &c.range, 4);
    put(bytes, range, rangeBits);
    cl_SmartPointer<cl_GroundAnimalFlock> read = new cl_GroundAnimalFlock();
    bool loaded = false;
    simtest::WithVersion(cl_GroundAnimalFlock::m_cs, 1, [&] {
      loaded = recordtest::ReadFrom(
          bytes, [&](kernel::cl_SerializeStream& stream) { return read->Load(stream); });
    });
    EXPECT_EQ(loaded, c.loads) << c.count << " " << c.range;
    if (!c.loads) {
      EXPECT_EQ(read->GetAnimalCount(), 0u) << "nothing half-read";
      continue;
    }
    EXPECT_EQ(read->GetAnimalCount(), c.count);
    EXPECT_EQ(read->GetRange(), c.readRange) << c.range;
  }
}

// The wander target is each viewer's own: two peers' saves compare with it masked.
TEST_F(FlockRecord, TheViewMaskSetsTheWanderTargetAsideWhileTheSaveIsTaken) {
  cl_GroundAnimalFlock* flock = Source();
  ASSERT_NE(flock, nullptr);
  std::pair<cl_Vector3, float> const during = viewmask::WithViewMasked(
      *m_spWorld, [&] { return std::make_pair(flock->GetTarget(), flock->GetTargetTime()); });
  EXPECT_EQ(during.first, cl_Vector3(0, 0, 0));
  EXPECT_EQ(during.second, 0.0f);
  EXPECT_EQ(flock->GetTarget(), cl_Vector3(10, 0, -20));
  EXPECT_EQ(flock->GetTargetTime(), 2.5f);
}

// ---- misc objects

using MiscObjectTest = FlockTest;

TEST_F(MiscObjectTest, HidingFlipsHiddenAndADroppedModelComesBackFromItsProperties) {
  cl_SmartPointer<cl_MiscObject> misc = new cl_MiscObject();
  EXPECT_STREQ(misc->GetValueString("Identifier"), "MiscObject");
  EXPECT_FALSE(misc->Init()) << "initialised by construction";
  misc->SetIdentifier("Well");
  EXPECT_STREQ(misc->GetIdentifier(), "Well");

  // Without a model nothing is set or kept.
  EXPECT_FALSE(misc->IsModelHidden());
  EXPECT_FALSE(misc->SetPosition({1, 2, 3}));
  EXPECT_FALSE(misc->SetScale(2.0f));
  EXPECT_EQ(misc->GetProperty("Pos"), nullptr);
  cl_Vector3 at;
  EXPECT_FALSE(misc->GetPosition(at));
  EXPECT_FALSE(misc->SetModel("animals/nothing.nif"));
  EXPECT_FALSE(misc->SetModel("../animals/pig.nif")) << "model files stay in the data folder";
  EXPECT_EQ(misc->GetModel(), nullptr);

  ASSERT_TRUE(misc->SetModel("animals/pig.nif"));
  cl_SmartPointer<drawcore::i_Object3D> model = misc->GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetScene(), m_spScene.Get());
  EXPECT_EQ(model->GetValueInt("ZTest"), 1);
  EXPECT_EQ(model->GetValueInt("CoreNodeID"), misc->GetUniqueID());
  EXPECT_EQ(model->GetValueFloat("Alpha"), 0.9f);
  EXPECT_STREQ(misc->GetValueString("Filename"), "animals/pig.nif");
  EXPECT_FALSE(misc->IsModelHidden()) << "no \"Hidden\" yet";
  ASSERT_TRUE(misc->SetPosition({100, 5, -200}));
  ASSERT_TRUE(misc->SetRotation({0, 45, 0}));

  misc->HideModel();
  EXPECT_TRUE(misc->IsModelHidden());
  misc->ShowModel();
  EXPECT_FALSE(misc->IsModelHidden());
  EXPECT_EQ(misc->GetModel(), model.Get()) << "the same model";

  rendertest::ClearModelLoads();
  misc->RemoveModelFromScene();
  EXPECT_EQ(misc->GetModel(), nullptr);
  EXPECT_EQ(model->GetScene(), nullptr);
  misc->ShowModel();
  ASSERT_NE(misc->GetModel(), nullptr);
  EXPECT_EQ(rendertest::ModelLoads(), std::vector<std::string>{"animals/pig.nif"});
  EXPECT_EQ(misc->GetModel()->GetScene(), m_spScene.Get());
  ASSERT_TRUE(misc->GetPosition(at));
  EXPECT_EQ(at, cl_Vector3(100, 5, -200));
  cl_Vector3 turn;
  misc->GetModel()->GetRotation(turn);
  EXPECT_NEAR(turn.y, 45.0f, 1e-3f);

  EXPECT_TRUE(misc->CleanUp());
  EXPECT_EQ(misc->GetModel(), nullptr);
  EXPECT_FALSE(misc->CleanUp());
  EXPECT_TRUE(misc->Init());
}

}  // namespace

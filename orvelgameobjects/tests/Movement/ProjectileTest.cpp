// Projectiles: their flight along the parabola over a map and beside one, hits and expiry, the
// aim at a building's fire locators, launches that fail, the fight's launch and its drop, their
// life in the world, and their record in all its versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "World3DFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Projectile.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/Position.h"
#include "services/MemStream.h"

namespace movetest {
namespace {

using recordtest::t_Bytes;

// A fight control that notes every hit its object asks it to apply.
class cl_NotingFightCtrl : public cl_FightCtrl {
 public:
  en_FightResult ProcessUpdate(float) override { return EN_FIGHT_GOES_ON; }
  bool ApplyDamageToTarget(float damage, int attackAnim, float) override {
    m_Hits.push_back({damage, attackAnim});
    return true;
  }
  std::vector<std::pair<float, int>> m_Hits;
};

// A game object that shoots, with a fight control that notes the hits.
class cl_Shooter : public cl_OrvelObject {
 public:
  cl_NotingFightCtrl* Noting() {
    if (!m_spFightCtrl) m_spFightCtrl = new cl_NotingFightCtrl();
    return static_cast<cl_NotingFightCtrl*>(m_spFightCtrl.Get());
  }
};

constexpr int kProjectileMap = 900;  // above every ID the test hands out
constexpr float kStep = 0.0625f;     // 1/16 s: a flight of 1 s reaches its top after 8 steps

class ProjectileTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    AddMap(kProjectileMap, Open(8, 8));
  }
  // A shooter standing at `at`, over the map or beside every map, noting its hits unless it is to
  // be saved.
  cl_Shooter* Shooter(cl_Vector3 const& at, bool overMap = true, bool noting = true) {
    auto* shooter =
        Enter(cl_SmartPointer<cl_Shooter>(new cl_Shooter()), m_spWorld->GetNextObjectID());
    if (noting) shooter->Noting();
    if (overMap) shooter->SetMoveArea(m_spWorld->GetObjectByID(kProjectileMap), true);
    shooter->SetPosition(at);
    return shooter;
  }
  cl_OrvelObject* Target(cl_Vector3 const& at) {
    auto* target =
        Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), m_spWorld->GetNextObjectID());
    target->SetPosition(at);
    return target;
  }
  cl_Building* Building(cl_Vector3 const& at, int fireLocators) {
    cl_SmartPointer<cl_Building> made = DynamicCast<cl_Building>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Building")));
    auto* building = Enter(made, m_spWorld->GetNextObjectID());
    building->SetPosition(at);
    for (int n = 1; n <= fireLocators; ++n) {
      cl_SmartPointer<playcore::cl_Position> locator = new playcore::cl_Position();
      locator->SetPosition(FireAt(n));
      building->GetLocatorCarrier()->AddLocator(("Fire" + std::to_string(n)).c_str(), locator);
    }
    return building;
  }
  static cl_Vector3 FireAt(int n) { return cl_Vector3(1000.0f + 100.0f * n, 50.0f, 0.0f); }
  static cl_Vector3 AimOf(i_Projectile* projectile) {
    if (auto* ball = DynamicCast<cl_Cannonball>(projectile)) return ball->GetFlight().m_AimPoint;
    return DynamicCast<cl_ThrownObject>(projectile)->GetFlight().m_AimPoint;
  }
};

// A shot's flight time is its distance over its speed; over a map its height runs along the line
// from the launch to the aim point and its top lies dist × arc above that line, at half time. It
// hits once its clock has run past the end, and not before.
TEST_F(ProjectileTest, FlightTimeTopOfTheArcAndTheHit) {
  struct st_Case {
    char const* model;
    cl_Vector3 aim;  // from the shooter at the origin
    float arc;
    float top;  // height at half time: the line's middle plus dist × arc
  } const cases[] = {
      {"ship_cannonball.nif",
       {0.0f, 1080.0f, 1440.0f},
       0.1f,
       540.0f + 180.0f},                                             // 1800 units at 1800/s
      {"torch.nif", {0.0f, 360.0f, 480.0f}, 0.5f, 180.0f + 300.0f},  // 600 units at 600/s
      {"Cannon", {1440.0f, 0.0f, 1080.0f}, 0.5f, 900.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    cl_Shooter* shooter = Shooter({0, 0, 0});
    float flight = 0.0f;
    i_Projectile* projectile =
        shooter->ThrowObject(Target(c.aim), c.model, flight, c.arc, cl_Vector3());
    ASSERT_NE(projectile, nullptr);
    EXPECT_FLOAT_EQ(flight, 1.0f);
    for (int step = 1; step <= 8; ++step)
      ASSERT_TRUE(projectile->ProcessPhysicsEvent(step * kStep, kStep));
    EXPECT_NEAR(projectile->GetPosition().y, c.top, 0.01f);
    for (int step = 9; step <= 16; ++step) projectile->ProcessPhysicsEvent(step * kStep, kStep);
    EXPECT_FALSE(projectile->HasHit()) << "the clock stands at the end, not past it";
    EXPECT_NEAR(projectile->GetPosition().y, c.aim.y, 0.01f);
    projectile->ProcessPhysicsEvent(17 * kStep, kStep);
    EXPECT_TRUE(projectile->HasHit());
    EXPECT_FALSE(projectile->ProcessPhysicsEvent(18 * kStep, kStep))
        << "a projectile that has hit stands";
  }
}

// Beside every map the arc adds to the height reached so far; the thrown object spins as it
// flies, the cannonball does not; both hit once their clock has run out.
TEST_F(ProjectileTest, BesideAMapTheArcAddsUpAndOnlyTheThrownObjectSpins) {
  for (char const* model : {"cannon", "torch"}) {
    SCOPED_TRACE(model);
    cl_Shooter* shooter = Shooter({0, 0, 0}, false);
    float flight = 0.0f;
    i_Projectile* projectile =
        shooter->ThrowObject(Target({0, 0, 1800}), model, flight, 0.5f, cl_Vector3());
    float const pitch = projectile->GetRotation().x;
    float last = 0.0f;
    int steps = 0;
    while (!projectile->HasHit() && steps < 1000) {
      projectile->ProcessPhysicsEvent(steps * 0.01f, 0.01f);
      ++steps;
      if (steps == 1) {
        EXPECT_GT(projectile->GetPosition().y, last);
      }
      last = projectile->GetPosition().y;
    }
    EXPECT_TRUE(projectile->HasHit());
    bool const thrown = std::string(model) == "torch";
    EXPECT_NEAR(steps * 0.01f, flight, 0.02f);
    EXPECT_EQ(projectile->GetRotation().x != pitch, thrown);
  }
}

// Within about 22.4 units horizontally of its aim point a projectile hits in its first step,
// however high or low the aim point lies.
TEST_F(ProjectileTest, CloseToItsAimPointItHitsInTheFirstStep) {
  struct st_Case {
    cl_Vector3 aim;
    bool hit;
  } const cases[] = {
      {{22.3f, 0.0f, 0.0f}, true},  {{0.0f, 900.0f, 22.3f}, true}, {{15.0f, -300.0f, 16.0f}, true},
      {{22.5f, 0.0f, 0.0f}, false}, {{16.0f, 0.0f, 16.0f}, false}, {{0.0f, 0.0f, 0.0f}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aim.x << "," << c.aim.y << "," << c.aim.z);
    cl_Shooter* shooter = Shooter({0, 0, 0});
    float flight = 0.0f;
    i_Projectile* projectile =
        shooter->ThrowObject(Target(c.aim), "torch", flight, 0.5f, cl_Vector3());
    cl_Vector3 const start = projectile->GetPosition();
    projectile->ProcessPhysicsEvent(0.0f, 0.001f);
    EXPECT_EQ(projectile->HasHit(), c.hit);
    if (c.hit) {
      EXPECT_EQ(projectile->GetPosition(), start) << "a hit does not move it";
    }
  }
}

// A fight's projectile lives 10 s: one that has not arrived by then expires, and its shooter lets
// it go without damage; one that hits carries its payload with the animation of its kind.
TEST_F(ProjectileTest, ExpiryCarriesNoDamageAHitCarriesItsPayload) {
  cl_Shooter* shooter = Shooter({0, 0, 0});
  cl_OrvelObject* far = Target({0, 0, 600.0f * 40.0f});
  float flight = 0.0f;
  i_Projectile* slow = shooter->ThrowObject(far, "torch", flight, 0.5f, cl_Vector3());
  EXPECT_FLOAT_EQ(flight, 40.0f);
  slow->SetPayload(12.0f);
  for (int step = 0; step < 19; ++step) slow->ProcessPhysicsEvent(step * 0.5f, 0.5f);
  EXPECT_FALSE(slow->IsDestroyed()) << "9.5 s";
  slow->ProcessPhysicsEvent(9.5f, 0.5f);
  EXPECT_TRUE(slow->IsDestroyed());
  EXPECT_FALSE(slow->HasHit());
  EXPECT_EQ(slow->GetLifetime(), 0.0f);
  shooter->ProcessPhysicsEvent(10.0f, 0.1f);
  EXPECT_TRUE(shooter->GetProjectiles().empty());
  EXPECT_TRUE(slow->cl_SimObject::IsDestroyed());
  EXPECT_TRUE(shooter->Noting()->m_Hits.empty());

  for (auto [model, anim] : {std::pair{"cannon", 4}, std::pair{"torch", 3}}) {
    i_Projectile* close =
        shooter->ThrowObject(Target({0, 0, 10}), model, flight, 0.5f, cl_Vector3());
    close->SetPayload(7.5f);
    close->ProcessPhysicsEvent(10.0f, 0.1f);
    shooter->ProcessPhysicsEvent(10.1f, 0.1f);
    ASSERT_FALSE(shooter->Noting()->m_Hits.empty());
    EXPECT_EQ(shooter->Noting()->m_Hits.back(), std::make_pair(7.5f, anim)) << model;
  }
}

// A launch at a building aims at one of its fire locators, drawn from the world's generator:
// 1 to 5 for a cannonball, 1 to 4 for a thrown object; a building without them is aimed at
// itself.
TEST_F(ProjectileTest, ALaunchAtABuildingAimsAtAFireLocator) {
  m_spWorld->SetRandomSeed(93);
  cl_Shooter* shooter = Shooter({0, 0, 0});
  cl_Building* walled = Building({1000, 0, 500}, 5);
  struct st_Case {
    char const* model;
    std::set<int> locators;
  } const cases[] = {{"cannon", {1, 2, 3, 4, 5}}, {"torch", {1, 2, 3, 4}}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.model);
    std::set<int> aimed;
    for (int shot = 0; shot < 60; ++shot) {
      float flight = 0.0f;
      cl_Vector3 const aim =
          AimOf(shooter->ThrowObject(walled, c.model, flight, 0.5f, cl_Vector3()));
      int const n = static_cast<int>((aim.x - 1000.0f) / 100.0f + 0.5f);
      ASSERT_EQ(aim, FireAt(n));
      aimed.insert(n);
    }
    EXPECT_EQ(aimed, c.locators);
  }
  float flight = 0.0f;
  EXPECT_EQ(
      AimOf(shooter->ThrowObject(Building({300, 0, 0}, 0), "cannon", flight, 0.1f, cl_Vector3())),
      cl_Vector3(300, 0, 0));

  // The same seed, the same locators.
  auto sequence = [&](unsigned seed) {
    m_spWorld->SetRandomSeed(seed);
    std::vector<float> aims;
    for (int shot = 0; shot < 10; ++shot) {
      aims.push_back(AimOf(shooter->ThrowObject(walled, "cannon", flight, 0.1f, cl_Vector3())).x);
    }
    return aims;
  };
  EXPECT_EQ(sequence(7), sequence(7));
}

// Without shooter, target or the shooter's world a launch gives 0.0 (the base) or -1.0, leaves the
// projectile unlaunched, so it never steps and counts as invalid.
TEST_F(ProjectileTest, AFailedLaunchNeverSteps) {
  cl_Shooter* shooter = Shooter({5, 0, 5});
  cl_OrvelObject* target = Target({100, 0, 100});
  cl_SmartPointer<cl_Shooter> loose = new cl_Shooter();
  struct st_Case {
    char const* name;
    cl_OrvelObject* shooter;
    cl_OrvelObject* target;
  } const cases[] = {{"no shooter", nullptr, target},
                     {"no target", shooter, nullptr},
                     {"no world", loose, target}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_SmartPointer<i_Projectile> base = new i_Projectile();
    cl_SmartPointer<i_Projectile> ball = new cl_Cannonball();
    cl_SmartPointer<i_Projectile> torch = new cl_ThrownObject();
    EXPECT_EQ(base->Init(c.shooter, c.target, "m", 10.0f, 0.5f, cl_Vector3()), 0.0f);
    EXPECT_EQ(ball->Init(c.shooter, c.target, "m", 10.0f, 0.5f, cl_Vector3()), -1.0f);
    EXPECT_EQ(torch->Init(c.shooter, c.target, "m", 10.0f, 0.5f, cl_Vector3()), -1.0f);
    for (i_Projectile* p : {base.Get(), ball.Get(), torch.Get()}) {
      EXPECT_TRUE(p->IsInvalid());
      EXPECT_FALSE(p->ProcessPhysicsEvent(0.0f, 20.0f));
      EXPECT_FALSE(p->IsDestroyed()) << "it neither flies nor expires";
      EXPECT_EQ(p->GetPosition(), cl_Vector3());
    }
  }
}

// The fight launches a cannonball flat with its shot model and a torch high from beside the
// thrower's head (the offset turns with the thrower); without a target the projectile is defused:
// it goes with its shooter's next step and carries nothing.
TEST_F(ProjectileTest, TheFightsLaunchAndItsDrop) {
  cl_Shooter* shooter = Shooter({0, 0, 0});
  shooter->SetRotation(cl_Vector3(0, 90, 0));
  cl_OrvelObject* target = Target({1800, 0, 0});

  i_Projectile* ball = shooter->SpawnProjectile(EN_PROJECTILE_CANNONBALL);
  EXPECT_FLOAT_EQ(ball->LaunchFromFight(shooter, target), 1.0f);
  EXPECT_STREQ(ball->GetModelName().GetBuffer(), "particles/BoozyBreathBeer.nif");
  EXPECT_EQ(ball->GetArc(), 0.1f);
  EXPECT_EQ(ball->GetOffset(), cl_Vector3());
  EXPECT_EQ(ball->GetLifetime(), 10.0f);

  i_Projectile* torch = shooter->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  EXPECT_GT(torch->LaunchFromFight(shooter, target), 2.9f);
  EXPECT_STREQ(torch->GetModelName().GetBuffer(), "Handheld_Device/ANIM_torch.nif");
  EXPECT_EQ(torch->GetArc(), 0.5f);
  cl_Vector3 offset(-37.921f, 153.942f, 7.019f);
  offset.Rotate(cl_Vector3(0, 90, 0));
  EXPECT_EQ(torch->GetOffset(), offset);
  EXPECT_EQ(torch->GetPosition(), offset);

  i_Projectile* dropped = shooter->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  dropped->SetPayload(30.0f);
  EXPECT_EQ(dropped->LaunchFromFight(shooter, nullptr), -1.0f);
  EXPECT_TRUE(dropped->HasHit());
  EXPECT_EQ(dropped->GetPayload(), 0.0f);

  // The two launched ones fly on; the dropped one waits behind them and then goes alone.
  ball->Impact();
  torch->Impact();
  shooter->ProcessPhysicsEvent(0.0f, 0.1f);
  shooter->ProcessPhysicsEvent(0.1f, 0.1f);
  ASSERT_EQ(shooter->GetProjectiles().size(), 1u);
  shooter->ProcessPhysicsEvent(0.2f, 0.1f);
  EXPECT_TRUE(shooter->GetProjectiles().empty());
  auto const& hits = shooter->Noting()->m_Hits;
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits.back().first, 0.0f);
}

// A projectile is an object of the world from its spawn; once its shooter lets it go it leaves
// the world with its next step, launched or not.
TEST_F(ProjectileTest, AProjectileLivesInTheWorldUntilItsShooterLetsItGo) {
  cl_Shooter* shooter = Shooter({0, 0, 0});
  cl_SmartPointer<i_Projectile> unlaunched = shooter->SpawnProjectile(EN_PROJECTILE_CANNONBALL);
  cl_SmartPointer<i_Projectile> launched = shooter->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
  ASSERT_TRUE(unlaunched && launched);
  EXPECT_EQ(m_spWorld->GetObjectByID(unlaunched->GetID()), unlaunched.Get());
  launched->Init(shooter, Target({5, 0, 5}), "torch", 10.0f, 0.5f, cl_Vector3());
  launched->ProcessPhysicsEvent(0.0f, 0.1f);
  ASSERT_TRUE(launched->HasHit());

  shooter->ProcessPhysicsEvent(0.1f, 0.1f);  // the invalid one goes, then the one that hit
  EXPECT_TRUE(shooter->GetProjectiles().empty());
  for (i_Projectile* p : {unlaunched.Get(), launched.Get()}) p->ProcessPhysicsEvent(0.2f, 0.1f);
  m_spWorld->RemoveObjects();
  EXPECT_EQ(m_spWorld->GetObjectByID(unlaunched->GetID()), nullptr);
  EXPECT_EQ(m_spWorld->GetObjectByID(launched->GetID()), nullptr);
}

// Shown, a fight's projectile carries the model of its kind (the data pack's) from its launch
// point and lets it go with its render data; a world without display shows none and flies alike.
TEST_F(ProjectileTest, AShownProjectileCarriesTheFightsModel) {
  for (char const* model :
       {"particles/BoozyBreathBeer.model.json", "Handheld_Device/ANIM_torch.model.json"}) {
    std::filesystem::path const to = m_Root / "data" / model;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / model, to,
                               std::filesystem::copy_options::overwrite_existing);
  }
  world3dtest::cl_World3D world3D;
  cl_Shooter* shooter = Shooter({0, 0, 0});
  cl_OrvelObject* target = Target({0, 0, 3000});
  for (auto [type, file] :
       {std::pair{EN_PROJECTILE_CANNONBALL, "particles/BoozyBreathBeer.nif"},
        std::pair{EN_PROJECTILE_THROWN_OBJECT, "Handheld_Device/ANIM_torch.nif"}}) {
    SCOPED_TRACE(file);
    i_Projectile* shown = shooter->SpawnProjectile(type);
    i_Projectile* unseen = shooter->SpawnProjectile(type);
    shown->LaunchFromFight(shooter, target);
    unseen->LaunchFromFight(shooter, target);
    m_spWorld->SetRenderable(true);
    EXPECT_TRUE(shown->ProcessPhysicsEvent(0.0f, 0.1f));
    m_spWorld->SetRenderable(false);
    EXPECT_TRUE(unseen->ProcessPhysicsEvent(0.0f, 0.1f));
    ASSERT_NE(shown->GetObject3D(), nullptr);
    EXPECT_STREQ(shown->GetObject3D()->GetModelName(), file);
    EXPECT_EQ(unseen->GetObject3D(), nullptr);
    EXPECT_EQ(shown->GetPosition(), unseen->GetPosition());
    shown->CleanUpRenderData();
    EXPECT_EQ(shown->GetObject3D(), nullptr);
  }
}

// ---- records

// The record alone, without the object-graph protocol (its links stay empty).
t_Bytes RecordOf(i_Projectile& projectile) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(0);
  out.SetStream(&memory);
  EXPECT_TRUE(projectile.Save(out));
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

bool LoadRecord(t_Bytes const& bytes, i_Projectile& projectile) {
  return recordtest::ReadFrom(
      bytes, [&](yarvo::kernel::cl_SerializeStream& in) { return projectile.Load(in); });
}

// Loads `bytes` as a record of the stored class version `version`.
bool LoadAsVersion(t_Bytes const& bytes, unsigned version, i_Projectile& projectile) {
  st_ObjectCreateStruct& own = *projectile.GetCreateStruct();
  unsigned const keptBase = i_Projectile::m_cs.m_ClassVersion, keptOwn = own.m_ClassVersion;
  i_Projectile::m_cs.m_ClassVersion = version;
  own.m_ClassVersion = version;
  bool const loaded = LoadRecord(bytes, projectile);
  i_Projectile::m_cs.m_ClassVersion = keptBase;
  own.m_ClassVersion = keptOwn;
  return loaded;
}

void Erase(t_Bytes& bytes, size_t at, size_t count) {
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// A launched projectile's record loads to the same bytes. The older layouts lack the launch
// offset (version 1 and 0), the launch height and the ship flag (version 1 and 0) and the arc
// (version 0): they load with the offset zero, the height not taken, no ship and the arc 0.5.
TEST_F(ProjectileTest, RecordsOfEveryVersion) {
  cl_Shooter* shooter = Shooter({10, 20, 30});
  shooter->SetRotation(cl_Vector3(0, 45, 0));
  for (char const* model : {"cannon", "torch"}) {
    SCOPED_TRACE(model);
    bool const cannon = std::string(model) == "cannon";
    float flight = 0.0f;
    cl_SmartPointer<i_Projectile> shot =
        shooter->ThrowObject(Target({700, 40, -300}), model, flight, 0.25f, cl_Vector3(1, 2, 3));
    shot->SetPayload(6.5f);
    shot->ProcessPhysicsEvent(0.0f, 0.05f);
    shot->CleanUp();  // its links go: the record alone holds none
    t_Bytes const record = RecordOf(*shot);

    cl_SmartPointer<i_Projectile> again = cannon
                                              ? static_cast<i_Projectile*>(new cl_Cannonball())
                                              : static_cast<i_Projectile*>(new cl_ThrownObject());
    ASSERT_TRUE(LoadRecord(record, *again));
    EXPECT_EQ(RecordOf(*again), record);
    EXPECT_EQ(again->GetPayload(), 6.5f);
    EXPECT_EQ(again->GetArc(), 0.25f);

    // The subclass's part: 3 + 3 + 2 floats, a bool, the aim point, the height, (the ship
    // flag,) the link; the base's part ends with the arc and the offset.
    size_t const own = 8 * 4 + 1 + 12 + 4 + (cannon ? 1 : 0) + 4;
    size_t const baseEnd = record.size() - own;
    t_Bytes v1 = record;
    Erase(v1, baseEnd + 8 * 4 + 1 + 12, 4 + (cannon ? 1 : 0));  // height (and ship flag)
    Erase(v1, baseEnd - 12, 12);                                // offset
    t_Bytes v0 = v1;
    Erase(v0, baseEnd - 12 - 4, 4);  // arc
    for (auto const& [version, bytes, arc] :
         {std::tuple{1u, v1, 0.25f}, std::tuple{0u, v0, 0.5f}}) {
      SCOPED_TRACE(version);
      cl_SmartPointer<i_Projectile> old = cannon
                                              ? static_cast<i_Projectile*>(new cl_Cannonball())
                                              : static_cast<i_Projectile*>(new cl_ThrownObject());
      ASSERT_TRUE(LoadAsVersion(bytes, version, *old));
      EXPECT_EQ(old->GetArc(), arc);
      EXPECT_EQ(old->GetOffset(), cl_Vector3());
      EXPECT_EQ(old->GetPayload(), 6.5f);
      EXPECT_EQ(old->GetPosition(), shot->GetPosition());
      st_ProjectileFlight const& flight =
          cannon ? DynamicCast<cl_Cannonball>(old.Get())->GetFlight()
                 : DynamicCast<cl_ThrownObject>(old.Get())->GetFlight();
      EXPECT_EQ(flight.m_fStartHeight, st_ProjectileFlight::kHeightNotTaken);
      EXPECT_EQ(flight.m_AimPoint, AimOf(shot));
      if (cannon) {
        EXPECT_FALSE(DynamicCast<cl_Cannonball>(old.Get())->IsFromShip());
      }
    }
    // Every cut of the record fails whole.
    for (size_t cut = record.size() - own - 12; cut < record.size(); ++cut) {
      cl_SmartPointer<i_Projectile> part = cannon
                                               ? static_cast<i_Projectile*>(new cl_Cannonball())
                                               : static_cast<i_Projectile*>(new cl_ThrownObject());
      EXPECT_FALSE(LoadRecord(
          t_Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)), *part))
          << cut;
    }
  }
}

// In a savegame the projectiles in flight come back with their shooter and target and fly on as
// the ones that were never saved. (The shooter stands beside the map: the test's maps are not
// part of the world's save.)
TEST_F(ProjectileTest, InFlightThroughASavegame) {
  cl_Shooter* shooter = Shooter({0, 0, 0}, false, false);
  cl_OrvelObject* target = Target({900, 0, 900});
  float flight = 0.0f;
  cl_SmartPointer<i_Projectile> ball =
      shooter->ThrowObject(target, "cannon", flight, 0.1f, cl_Vector3());
  cl_SmartPointer<i_Projectile> torch =
      shooter->ThrowObject(target, "torch", flight, 0.5f, cl_Vector3(0, 100, 0));
  for (i_Projectile* p : {ball.Get(), torch.Get()}) p->ProcessPhysicsEvent(0.0f, 0.1f);

  constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  t_Bytes const saved = worldsave::SaveWorld(*m_spWorld, kPlain);
  cl_SmartPointer<playcore::cl_SimWorld> loaded = worldsave::LoadWorld(saved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*loaded, kPlain), saved);
  for (i_Projectile* original : {ball.Get(), torch.Get()}) {
    auto* copy = DynamicCast<i_Projectile>(loaded->GetObjectByID(original->GetID()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetShooter(), nullptr);
    EXPECT_EQ(copy->GetShooter()->GetID(), shooter->GetID());
    EXPECT_EQ(copy->GetTarget()->GetID(), target->GetID());
    EXPECT_EQ(copy->GetShooter()->GetProjectiles().size(), 2u);
    for (int step = 1; step < 5; ++step) {
      original->ProcessPhysicsEvent(step * 0.1f, 0.1f);
      copy->ProcessPhysicsEvent(step * 0.1f, 0.1f);
    }
    EXPECT_EQ(copy->GetPosition(), original->GetPosition());
    EXPECT_EQ(copy->GetRotation(), original->GetRotation());
    EXPECT_EQ(copy->HasHit(), original->HasHit());
  }
  loaded->Exit();
}

}  // namespace
}  // namespace movetest

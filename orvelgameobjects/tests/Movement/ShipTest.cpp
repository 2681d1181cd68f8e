// The ship: its set-up by type, its two banks and their salvos, the hit roll and the range, its
// impacts and fight controller, crew and fire orders, anchoring; the shot's arc and flight, its
// hit through the shooter's controller, its ground and water ends; both records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "WorldSavegame.h"
#include "VehicleFixture.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipCommand.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/Shot.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace vehicletest {

// A fight controller that only notes the hits its shots bring.
class cl_HitNotingFightCtrl : public cl_FightCtrl {
 public:
  bool ApplyDamageToTarget(float damage, int attackAnim, float attackLength) override {
    m_Hits.push_back({damage, static_cast<float>(attackAnim), attackLength});
    return true;
  }
  std::vector<cl_Vector3> m_Hits;
};

// A ship whose fight controller a test chooses.
class cl_WatchedShip : public cl_Ship {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_WatchedShip"; }
  char const* NameOfBaseClass() const override { return "cl_Ship"; }
  void SetFightCtrl(cl_FightCtrl* controller) { m_spFightCtrl = controller; }
};
YARVO_IMPLEMENT_CLASS(cl_WatchedShip, cl_Ship, 0)

namespace {

using recordtest::t_Bytes;

constexpr int kCannonMod = 2950;

class ShipTest : public VehicleFixture {
 protected:
  void SetUp() override {
    VehicleFixture::SetUp();
    std::filesystem::path const ships = m_Root / "data" / "scripts" / "Ships";
    std::filesystem::create_directories(ships);
    std::ofstream(ships / "InitShip.lua") << objtest::ReadData("scripts/Ships/InitShip.lua");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
    m_spWorld->SetRandomSeed(7);
    // Flat ground at 0 without water: the ships sail on the plane, their shots end on it.
    m_pGround = m_spWorld->GetTerrain3D();
    ASSERT_NE(m_pGround, nullptr);
    for (int y = 0; y < m_pGround->GetHeightMapHeight(); ++y)
      for (int x = 0; x < m_pGround->GetHeightMapWidth(); ++x) m_pGround->SetGridHeight(x, y, 0.0f);
    m_pGround->UpdateHeights(0, 0, m_pGround->GetHeightMapWidth(), m_pGround->GetHeightMapHeight());
    m_pGround->SetWaterLevel(-1000000.0f, 0.0f, 0.0f);
  }
  // The core's hold on the manager would keep it, and its Lua state, for the next test.
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    VehicleFixture::TearDown();
  }
  drawcore::i_Terrain3D* m_pGround = nullptr;

  cl_Ship* NewShip(en_CartType type, cl_Vector3 const& position, float heading = 0.0f,
                   char const* cls = "cl_Ship") {
    auto* ship =
        DynamicCast<cl_Ship>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(cls, nullptr)));
    EXPECT_NE(ship, nullptr);
    if (!ship) return nullptr;
    EXPECT_TRUE(ship->InitByType(type));
    ship->SetMoveArea(m_pTerrain, true);
    ship->SetAssignedArea(m_pTerrain);
    ship->SetPosition(position);
    ship->SetRotation({0.0f, heading, 0.0f});
    return ship;
  }
  // A ship with `cannons` before impacts and the cannon factor `mod`.
  void Arm(cl_Ship& ship, float cannons, float mod = 1.0f) {
    ship.SetValueFloat("ShipCannonCntBase", cannons);
    ship.GetImpactHolder().AddImpact(cl_GImpact(kCannonMod, mod, -1.0f));
  }
  std::vector<cl_Shot*> Shots() {
    std::vector<cl_Shot*> shots;
    for (auto const& [id, object] : m_spWorld->GetObjects()) {
      if (auto* shot = DynamicCast<cl_Shot>(static_cast<cl_Root*>(object.Get()));
          shot && !shot->HasLeft()) {
        shots.push_back(shot);
      }
    }
    return shots;
  }
  std::vector<std::string> Particles() { return NamesOf(record::EN_CALL_START_PARTICLE); }
};

TEST_F(ShipTest, EachTypeSetsUpItsModelSizeAndHull) {
  struct st_Row {
    en_CartType type;
    char const* model;
    float radius;
    en_MovePattern pattern;
  } const rows[] = {
      {EN_CT_FISHERBOOT, "ships/Fisherboat0", 150.0f, EN_MOVEPATTERN_FISHERBOAT},
      {EN_CT_MERCHANTMAN_SMALL, "ships/Cogsmall0", 200.0f, EN_MOVEPATTERN_COG},
      {EN_CT_MERCHANTMAN_BIG, "ships/Cogbig0", 275.0f, EN_MOVEPATTERN_COG_BIG},
      {EN_CT_WARSHIP, "ships/Hulk0", 320.0f, EN_MOVEPATTERN_HULK},
      {EN_CT_CORSAIR, "ships/Carrack0", 235.0f, EN_MOVEPATTERN_CARRACK},
  };
  // Each sailing pattern a row of its own, as the terrain numbers them.
  for (st_Row const& row : rows) SetMovePatternID(row.pattern, 20 + row.type);
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.type);
    cl_Ship* ship = NewShip(row.type, {1000.0f, 0.0f, 1000.0f});
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->GetType(), row.type);
    EXPECT_STREQ(ship->GetModelName().GetBuffer(), row.model);
    EXPECT_EQ(ship->GetRadius(), row.radius);
    auto* sailing = DynamicCast<cl_ShipMoveBehavior>(ship->GetMoveCtrl()->GetMovementBehavior());
    ASSERT_NE(sailing, nullptr);
    EXPECT_EQ(sailing->GetPatternID(), 20 + row.type);
    EXPECT_EQ(ship->GetAvoidanceRadius(), 3.0f * row.radius);
    EXPECT_EQ(ship->GetParkingDistance(), 2.0f * row.radius);
    EXPECT_EQ(ship->GetLoadingDistance(), 2500.0f);
    // "Ships/InitShip.lua" gave the hull its hit points before they were read.
    EXPECT_EQ(ship->GetMaxHP(), 400.0f);
    EXPECT_EQ(ship->GetValueInt("ShipCannonCntBase"), 8);
    EXPECT_TRUE(ship->GetState(STATE_MONITORDAMAGE));
    EXPECT_EQ(ship->GetValueFloat("SteerSkill"), 1.0f);
    EXPECT_NE(ship->GetTypeFlags() & 8, 0);
    EXPECT_EQ(std::string(ship->GetName()).find(std::to_string(ship->GetID())) != std::string::npos,
              true);
  }
  cl_Ship* ship = NewShip(EN_CT_FISHERBOOT, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ship, nullptr);
  for (int type : {0, 3, 9, -1}) EXPECT_FALSE(ship->InitByType(en_CartType(type))) << type;
  EXPECT_EQ(ship->GetType(), EN_CT_FISHERBOOT);
  // A second Init is refused; a ship without its hold cannot be set up.
  EXPECT_FALSE(ship->Init(m_spWorld, nullptr));
  cl_SmartPointer<cl_Ship> bare = new cl_Ship();
  EXPECT_FALSE(bare->InitByType(EN_CT_WARSHIP));
}

// The set-up takes away impact 350 given by its own source, and only that one.
TEST_F(ShipTest, TheSetUpDropsOnlyItsOwnImpact) {
  auto* ship =
      DynamicCast<cl_Ship>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_NE(ship, nullptr);
  for (int32_t source : {static_cast<int32_t>(0xA6AB76E5u), 7}) {
    cl_GImpact impact(350, 1.0f, 1, -1.0f);
    impact.SetSource(source);
    ship->GetImpactHolder().AddImpact(impact);
  }
  ASSERT_EQ(ship->GetImpactHolder().GetImpactCount(350), 2);
  ASSERT_TRUE(ship->InitByType(EN_CT_WARSHIP));
  ASSERT_EQ(ship->GetImpactHolder().GetImpactCount(350), 1);
  EXPECT_EQ(ship->GetImpactHolder().GetImpactVector().back().GetSource(), 7);
}

TEST_F(ShipTest, OnlyTheBanksFacingSidewaysFire) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f}, 30.0f);
  ASSERT_NE(ship, nullptr);
  // Angles relative to the ship's heading of 30: the beam on either side within 40 degrees.
  struct st_Case {
    float relative;
    int bank;
  } const cases[] = {{0.0f, -1},  {44.0f, -1},  {46.0f, 0},   {90.0f, 0},
                     {124.0f, 0}, {126.0f, -1}, {180.0f, -1}, {224.0f, -1},
                     {226.0f, 1}, {270.0f, 1},  {304.0f, 1},  {306.0f, -1}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.relative);
    float const heading = (30.0f + c.relative) * 3.14159265f / 180.0f;
    cl_Vector3 const aim(3000.0f * std::sin(heading), 0.0f, 3000.0f * std::cos(heading));
    EXPECT_EQ(ship->GetBankByTarget(nullptr, aim), c.bank);
    EXPECT_EQ(ship->CanFire(aim), c.bank >= 0);
    EXPECT_EQ(ship->GetFireTime(aim), c.bank >= 0 ? 0.0f : 99999.0f);
  }
  // The side vectors point out of the banks' sides.
  EXPECT_NEAR(ship->GetSide(0).GetEulerAngleY(), 120.0f, 0.01f);
  EXPECT_NEAR(ship->GetSide(1).GetEulerAngleY(), 300.0f, 0.01f);
  // A fire order from the bow does nothing.
  ship->Fire(nullptr, {3000.0f * std::sin(0.5236f), 0.0f, 3000.0f * std::cos(0.5236f)});
  EXPECT_EQ(ship->GetBankState(0), cl_Ship::EN_BANK_READY);
  EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_READY);
  EXPECT_FALSE(ship->GetFightPlayerControlled());
}

TEST_F(ShipTest, ASalvoFiresAtItsPaceAndReloadsWithTheWake) {
  struct st_Case {
    float cannons;
    int perSide;
    std::vector<int> shotsPerTick;  // until the bank reloads
  } const cases[] = {
      {4.0f, 2, {1, 1, 0}},                // 2 a side: reload on the third tick
      {24.0f, 12, {2, 2, 2, 2, 2, 2, 0}},  // above 10 a side: two per tick
      {1.0f, 0, {0}},                      // no cannon to a side: straight to the reload
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.cannons);
    cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(ship, nullptr);
    Arm(*ship, c.cannons);
    cl_Vector3 const aim(-3000.0f, 0.0f, 0.0f);  // bank 1, the port side at heading 0
    ship->Fire(nullptr, aim);
    EXPECT_EQ(ship->GetCannonsPerSide(), c.perSide);
    EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_FIRING);
    EXPECT_TRUE(ship->GetFightPlayerControlled());
    EXPECT_EQ(ship->GetFireTime(aim), 6.0f);
    EXPECT_FALSE(ship->CanFire(aim));
    size_t before = Shots().size();
    for (size_t tick = 0; tick < c.shotsPerTick.size(); ++tick) {
      ship->ProcessFiring(0.0f, 0.15f, 1);
      size_t const now = Shots().size();
      EXPECT_EQ(static_cast<int>(now - before), c.shotsPerTick[tick]) << "tick " << tick;
      before = now;
    }
    EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_RELOADING);
    EXPECT_FLOAT_EQ(ship->GetFireTime(aim), 6.0f);
    EXPECT_EQ(ship->GetBankState(0), cl_Ship::EN_BANK_READY);
    record::ClearCalls();
    for (int step = 0; step < 59; ++step) ship->ProcessFiring(0.0f, 0.1f, 1);
    EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_RELOADING);
    EXPECT_TRUE(Particles().empty());
    ship->ProcessFiring(0.0f, 0.2f, 1);
    EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_READY);
    EXPECT_EQ(ship->GetBankShotCount(1), 0);
    EXPECT_EQ(Particles(), std::vector<std::string>{"particles/kielwater.nif"});
    EXPECT_TRUE(ship->CanFire(aim));
    for (cl_Shot* shot : Shots()) m_spWorld->DetachObject(*shot);
    m_spWorld->RemoveObjects();
  }
}

TEST_F(ShipTest, TheHitChanceFollowsRangeAngleAndTheTargetsSize) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 4000.0f});
  ASSERT_TRUE(ship && target);
  ASSERT_EQ(target->GetParkingDistance(), 400.0f);
  cl_Vector3 const dir(0.0f, 0.0f, 1.0f);
  // Broadside on at 4000: 120 - 25 - 50, and a ship of its size takes 50 more.
  target->SetRotation({0.0f, 90.0f, 0.0f});
  EXPECT_EQ(cl_Ship::HitChance(target, 4000.0f, dir), -5);
  // Bow on at 1000: 120 - 6.25 cut to 113, less 50.
  target->SetRotation({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(cl_Ship::HitChance(target, 1000.0f, dir), 63);
}

TEST_F(ShipTest, AShotHitsForADrawUpToTheChanceAndElseMissesScattered) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f}, 90.0f);
  ASSERT_NE(ship, nullptr);
  Arm(*ship, 2.0f);  // one shot a salvo
  struct st_Case {
    float distance, targetHeading;
    int chance;
  } const cases[] = {{4000.0f, 90.0f, -5}, {1000.0f, 0.0f, 63}};
  int hits = 0, misses = 0;
  for (st_Case const& c : cases) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, c.distance}, c.targetHeading);
      ASSERT_NE(target, nullptr);
      m_spWorld->SetRandomSeed(seed);
      services::cl_Random peek = m_spWorld->GetRandom();
      int const roll = peek.Rand(100);
      ship->Fire(target, {});
      ASSERT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_FIRING);
      ship->ProcessFiring(0.0f, 0.15f, 1);
      std::vector<cl_Shot*> const shots = Shots();
      ASSERT_EQ(shots.size(), 1u);
      cl_Shot& shot = *shots[0];
      bool const hit = roll <= c.chance;
      hits += hit;
      misses += !hit;
      EXPECT_EQ(shot.GetTargetObject(), hit ? target : nullptr);
      if (hit) {
        EXPECT_EQ(shot.GetEndPoint(), target->GetPosition());
      } else {
        EXPECT_LE(std::fabs(shot.GetEndPoint().x), 500.0f);
        EXPECT_LE(std::fabs(shot.GetEndPoint().z - c.distance), 500.0f);
      }
      // Firing at a target joins a battle with it.
      EXPECT_GE(ship->GetBattleID(), 0);
      m_spWorld->DetachObject(shot);
      m_spWorld->DetachObject(*target);
      m_spWorld->RemoveObjects();
      ship->BattleAbort();
      for (int step = 0; step < 80; ++step) ship->ProcessFiring(0.0f, 0.1f, 1);
    }
  }
  EXPECT_GT(hits, 0);
  EXPECT_GT(misses, 0);
}

TEST_F(ShipTest, BeyondEightThousandAShotFallsShortAndHarmsNobody) {
  auto* ship = DynamicCast<cl_WatchedShip>(
      NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f}, 90.0f, "cl_WatchedShip"));
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 9000.0f});
  ASSERT_TRUE(ship && target);
  cl_SmartPointer<cl_HitNotingFightCtrl> fight = new cl_HitNotingFightCtrl();
  ship->SetFightCtrl(fight);
  Arm(*ship, 2.0f);
  ship->Fire(target, {});
  ship->ProcessFiring(0.0f, 0.15f, 1);
  std::vector<cl_Shot*> const shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  cl_Shot* shot = shots[0];
  EXPECT_EQ(shot->GetTargetObject(), nullptr);
  EXPECT_LE(std::fabs(shot->GetEndPoint().x), 500.0f);
  EXPECT_LE(std::fabs(shot->GetEndPoint().z - 8000.0f), 500.0f);
  // 0.00025 a unit of the way from the muzzle, some 8000.
  EXPECT_NEAR(shot->GetFlightTime(), 2.0f, 0.15f);
  for (int step = 0; step < 40 && !shot->HasLeft(); ++step) shot->Fly(0.1f);
  EXPECT_TRUE(shot->HasLeft());
  EXPECT_TRUE(fight->m_Hits.empty());
  EXPECT_EQ(target->GetHP(), target->GetMaxHP());
}

TEST_F(ShipTest, AimPointsPackIntoThirtyTwoBits) {
  for (cl_Vector3 const& aim :
       {cl_Vector3(-8000.0f, 0.0f, 12000.0f), cl_Vector3(0.0f, 0.0f, 0.0f),
        cl_Vector3(-128000.0f, 0.0f, 131068.0f), cl_Vector3(4.0f, 0.0f, -4.0f)}) {
    EXPECT_EQ(cl_Ship::IntToFireTarget(cl_Ship::FireTargetToInt(aim)), aim);
  }
  // A height is dropped; the resolution is 4 units.
  EXPECT_EQ(cl_Ship::IntToFireTarget(cl_Ship::FireTargetToInt({5.0f, 300.0f, 11.0f})),
            cl_Vector3(4.0f, 0.0f, 8.0f));
  EXPECT_EQ(cl_Ship::FireTargetToInt({-8000.0f, 0.0f, 12000.0f}), int((35000 << 16) | 30000));
}

TEST_F(ShipTest, AShotFliesAnArcAndItsHitDamagesThroughTheShootersController) {
  auto* ship = DynamicCast<cl_WatchedShip>(
      NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f}, 90.0f, "cl_WatchedShip"));
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 2000.0f});
  ASSERT_TRUE(ship && target);
  cl_SmartPointer<cl_HitNotingFightCtrl> fight = new cl_HitNotingFightCtrl();
  ship->SetFightCtrl(fight);
  struct st_Case {
    float length, arc, flight;
  } const cases[] = {{1000.0f, 300.0f, 0.25f}, {5000.0f, 500.0f, 1.25f}, {20000.0f, 1000.0f, 3.0f}};
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_Shot> shot = new cl_Shot();
    shot->Launch({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, nullptr, {0.0f, 0.0f, c.length}, ship);
    EXPECT_FLOAT_EQ(shot->GetArcHeight(), c.arc) << c.length;
    EXPECT_FLOAT_EQ(shot->GetFlightTime(), c.flight) << c.length;
  }
  auto* shot =
      DynamicCast<cl_Shot>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Shot", nullptr)));
  ASSERT_NE(shot, nullptr);
  cl_Vector3 const muzzle(0.0f, 200.0f, 180.0f);
  shot->Launch(muzzle, {0.0f, 0.0f, 1.0f}, target, target->GetPosition(), ship);
  EXPECT_EQ(shot->GetTargetPoint(), target->GetPosition());
  float const flight = shot->GetFlightTime();
  ASSERT_GT(flight, 0.4f);
  // Halfway the shot stands the arc's height above the straight line.
  shot->Fly(flight / 2.0f);
  cl_Vector3 const mid = (muzzle + target->GetPosition()) * 0.5f;
  EXPECT_NEAR(shot->GetPosition().y, mid.y + shot->GetArcHeight(), 0.01f);
  EXPECT_NEAR(shot->GetPosition().z, mid.z, 0.01f);
  // The target moves on: the shot follows it and strikes it once, for 8 through the shooter.
  target->SetPosition({100.0f, 0.0f, 2100.0f});
  record::ClearCalls();
  int steps = 0;
  while (shot->Fly(0.1f)) ++steps;
  EXPECT_LE(steps, 8);
  ASSERT_EQ(fight->m_Hits.size(), 1u);
  EXPECT_EQ(fight->m_Hits[0], cl_Vector3(8.0f, -1.0f, 0.0f));
  EXPECT_EQ(shot->GetEndPoint(), target->GetPosition());
  EXPECT_EQ(Particles(), std::vector<std::string>{"particles/ship_hit.nif"});
  EXPECT_FALSE(shot->Fly(0.1f));
  EXPECT_EQ(fight->m_Hits.size(), 1u);

  // A short flight in steps of a tenth of a second still ends on its target.
  cl_Ship* close = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 600.0f});
  ASSERT_NE(close, nullptr);
  auto* quick =
      DynamicCast<cl_Shot>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Shot", nullptr)));
  ASSERT_NE(quick, nullptr);
  quick->Launch(muzzle, {0.0f, 0.0f, 1.0f}, close, close->GetPosition(), ship);
  ASSERT_LT(quick->GetFlightTime(), 0.15f);
  EXPECT_TRUE(quick->Fly(0.1f));
  EXPECT_FALSE(quick->Fly(0.1f));
  EXPECT_EQ(fight->m_Hits.size(), 2u);
}

TEST_F(ShipTest, AShotEndsOnceOnTheGroundOrInTheWater) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ship, nullptr);
  struct st_Case {
    float water;
    char const* effect;
  } const cases[] = {{-1000000.0f, "particles/ship_hit.nif"},
                     {150.0f, "particles/water_splash.nif"}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.effect);
    m_pGround->SetWaterLevel(c.water, 0.0f, 0.0f);
    auto* shot =
        DynamicCast<cl_Shot>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Shot", nullptr)));
    ASSERT_NE(shot, nullptr);
    int const id = shot->GetID();
    // Aimed below the ground: it ends before it gets there.
    shot->Launch({0.0f, 200.0f, 0.0f}, {0.7071f, 0.0f, 0.7071f}, nullptr,
                 {1000.0f, -100.0f, 1000.0f}, ship);
    record::ClearCalls();
    for (int step = 0; step < 200; ++step) shot->ProcessPhysicsEvent(0.0f, 0.02f);
    EXPECT_TRUE(shot->HasLeft());
    EXPECT_EQ(Particles(), std::vector<std::string>{c.effect});
    m_spWorld->RemoveObjects();
    EXPECT_EQ(m_spWorld->GetObjectByID(id), nullptr);
  }
}

TEST_F(ShipTest, ImpactsSetTheHoldAndTheHull) {
  cl_Ship* ship = NewShip(EN_CT_MERCHANTMAN_BIG, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ship, nullptr);
  ship->AddInventory(new cl_Inventory(), INVENTORY_SELL);
  ship->ProcessImpactEffect(2, 4.7f);
  EXPECT_EQ(ship->GetInventory(INVENTORY_STD)->GetMaxSlotCnt(), 4);
  ship->ProcessImpactEffect(3, 30.0f);
  EXPECT_EQ(ship->GetInventory(INVENTORY_STD)->GetSlotCapacity(), 30);
  EXPECT_EQ(ship->GetInventory(INVENTORY_SELL)->GetSlotCapacity(), 30);
  ship->ProcessImpactEffect(348, 0.0f);
  EXPECT_EQ(ship->GetMaxHP(), 400.0f);
  ship->ProcessImpactEffect(348, 1.5f);
  EXPECT_EQ(ship->GetMaxHP(), 600.0f);
}

TEST_F(ShipTest, AShipWithoutCannonsGetsAControllerThatFlees) {
  for (int cannons : {0, 1, 8}) {
    SCOPED_TRACE(cannons);
    cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(ship, nullptr);
    ship->SetValueInt("ShipCannonCntBase", cannons);
    cl_FightCtrl* fight = ship->CreateFightCtrl();
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->GetFleeFromFights(), cannons < 1);
    EXPECT_TRUE(fight->IsShipFight());
    EXPECT_EQ(ship->CreateFightCtrl(), fight);
  }
}

// The fight and avoidance rules for ships hold for the real ship: a ship's controller chases 16 s
// and 15000 far and strikes broadside (70 to 110 degrees off the bow) or under the player's fire
// order; a ship never separates as walkers do.
TEST_F(ShipTest, RealShipsFightBroadsideAndKeepOutOfTheWalkersSeparation) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ship, nullptr);
  ship->SetValueInt("ShipCannonCntBase", 8);
  cl_FightCtrl* fight = ship->CreateFightCtrl();
  ASSERT_NE(fight, nullptr);
  EXPECT_TRUE(fight->IsShipFight());
  EXPECT_FALSE(fight->GetFleeFromFights());
  EXPECT_FLOAT_EQ(fight->GetChaseTimeBase(), 16.0f);
  EXPECT_FLOAT_EQ(fight->GetChaseDistanceBase(), 15000.0f);
  cl_AvoidanceCtrl* avoidance = ship->GetAvoidCtrl();
  ASSERT_NE(avoidance, nullptr);
  avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  cl_Vector3 spot = ship->GetPosition();
  EXPECT_FALSE(avoidance->SeparateMe(spot));
  EXPECT_EQ(spot, ship->GetPosition());
  // A ship gathers every ship of the world, however far, and only ships.
  cl_Ship* near = NewShip(EN_CT_FISHERBOOT, {600.0f, 0.0f, 0.0f});
  cl_Ship* far = NewShip(EN_CT_FISHERBOOT, {9000.0f, 0.0f, 0.0f});
  cl_Cart* cart = NewCart(EN_CT_SMALL, {300.0f, 0.0f, 0.0f});
  ASSERT_TRUE(near && far && cart);
  cl_AvoidanceCtrl::CollectNeighbours(2000, ship, m_spWorld);
  std::vector<cl_MovingSimObject*> gathered;
  for (int i = 0; i < cl_AvoidanceCtrl::GetNeighbourCnt(); ++i)
    gathered.push_back(cl_AvoidanceCtrl::GetNeighbour(i));
  EXPECT_NE(std::find(gathered.begin(), gathered.end(), near), gathered.end());
  EXPECT_NE(std::find(gathered.begin(), gathered.end(), far), gathered.end());
  EXPECT_EQ(std::find(gathered.begin(), gathered.end(), cart), gathered.end());
  cl_AvoidanceCtrl::ClearNeighbours();
}

// The ships' switches are the session's: the world carries what the host's settings said at the
// start, whatever a peer's own settings say later.
TEST_F(ShipTest, TheShipsSwitchesAreSessionValues) {
  for (char const* key : {"ShipsUseWind", "ShipsArcadeBattle"}) {
    SCOPED_TRACE(key);
    std::string const name = std::string("Session:GAME/") + key;
    m_spWorld->RemoveProperty(name.c_str());
    Setting("GAME", key, 1);
    m_spWorld->ReadSessionSettings();
    EXPECT_EQ(m_spWorld->GetValueInt(name.c_str()), 1);
    Setting("GAME", key, 0);
    m_spWorld->ReadSessionSettings();
    EXPECT_EQ(m_spWorld->GetSessionInt("GAME", key, 0), 1);
  }
}

TEST_F(ShipTest, CrewAndFireOrdersRunOnTheShip) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {3000.0f, 0.0f, 0.0f});
  ASSERT_TRUE(ship && target);
  Arm(*ship, 8.0f);
  cl_SmartPointer<cl_ShipCommand> crew = cl_ShipCommand::MakeCrew(ship->GetID(), 12);
  EXPECT_TRUE(ship->ProcessCommand(*crew));
  EXPECT_EQ(ship->GetValueInt("ShipMenCnt"), 12);
  // A negative crew would pay the owner its wages: refused, the crew stays.
  cl_SmartPointer<cl_ShipCommand> negative = cl_ShipCommand::MakeCrew(ship->GetID(), -5);
  EXPECT_TRUE(ship->ProcessCommand(*negative));
  EXPECT_EQ(ship->GetValueInt("ShipMenCnt"), 12);
  // Unknown codes change nothing.
  cl_SmartPointer<cl_ShipCommand> odd = cl_ShipCommand::MakeCrew(ship->GetID(), 3);
  odd->SetCode(7);
  EXPECT_TRUE(ship->ProcessCommand(*odd));
  EXPECT_EQ(ship->GetValueInt("ShipMenCnt"), 12);
  // Fire at a point on the starboard side, then at the target object.
  cl_SmartPointer<cl_ShipCommand> atPoint =
      cl_ShipCommand::MakeFire(ship->GetID(), 0, cl_Ship::FireTargetToInt({2000.0f, 0.0f, 400.0f}));
  EXPECT_TRUE(ship->ProcessCommand(*atPoint));
  EXPECT_EQ(ship->GetBankState(0), cl_Ship::EN_BANK_FIRING);
  cl_SmartPointer<cl_ShipCommand> atPort = cl_ShipCommand::MakeFire(
      ship->GetID(), target->GetID(), cl_Ship::FireTargetToInt({-2000.0f, 0.0f, 0.0f}));
  // The object decides the bank: the target lies to starboard, whose bank is busy.
  EXPECT_TRUE(ship->ProcessCommand(*atPort));
  EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_READY);
  // An ID that names no game object fires at the point.
  cl_SmartPointer<cl_ShipCommand> nobody = cl_ShipCommand::MakeFire(
      ship->GetID(), 99999, cl_Ship::FireTargetToInt({-2000.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(ship->ProcessCommand(*nobody));
  EXPECT_EQ(ship->GetBankState(1), cl_Ship::EN_BANK_FIRING);
}

// A world with a ship mid-salvo at another and its shot in the air comes back from its
// savegame with both, and saves again to the same bytes.
TEST_F(ShipTest, TheShipAndItsShotsComeBackFromASavegame) {
  cl_Ship* ship = NewShip(EN_CT_CORSAIR, {0.0f, 0.0f, 0.0f});
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {3000.0f, 0.0f, 200.0f});
  ASSERT_TRUE(ship && target);
  Arm(*ship, 8.0f);
  ship->Fire(target, {});
  ship->ProcessFiring(0.0f, 0.15f, 0);
  ship->Fire(nullptr, {-2000.0f, 0.0f, 300.0f});
  ASSERT_EQ(ship->GetBankShotCount(0), 1);
  std::vector<cl_Shot*> const shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  shots[0]->Fly(0.2f);

  constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  t_Bytes const saved = worldsave::SaveWorld(*m_spWorld, kPlain);
  cl_SmartPointer<playcore::cl_SimWorld> loaded = worldsave::LoadWorld(saved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*loaded, kPlain), saved);
  auto* copy = DynamicCast<cl_Ship>(static_cast<cl_Root*>(loaded->GetObjectByID(ship->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), EN_CT_CORSAIR);
  EXPECT_EQ(copy->GetBankState(0), cl_Ship::EN_BANK_FIRING);
  EXPECT_EQ(copy->GetBankShotCount(0), 1);
  EXPECT_FLOAT_EQ(copy->GetBankTimer(0), 0.1f);
  EXPECT_EQ(copy->GetBankState(1), cl_Ship::EN_BANK_FIRING);
  EXPECT_EQ(copy->GetCannonsPerSide(), 4);
  EXPECT_TRUE(copy->GetFightPlayerControlled());
  auto* shot =
      DynamicCast<cl_Shot>(static_cast<cl_Root*>(loaded->GetObjectByID(shots[0]->GetID())));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetElapsed(), shots[0]->GetElapsed());
  EXPECT_EQ(shot->GetEndPoint(), shots[0]->GetEndPoint());
  EXPECT_EQ(shot->GetPosition(), shots[0]->GetPosition());
  // Its target and shooter are found again at its next step.
  shot->Fly(0.0f);
  ASSERT_NE(shot->GetShooter(), nullptr);
  EXPECT_EQ(shot->GetShooter()->GetID(), ship->GetID());
  EXPECT_EQ(shot->GetTargetObject() != nullptr, shots[0]->GetTargetObject() != nullptr);
  loaded->Exit();
}

TEST_F(ShipTest, TheShotRecordKeepsItsFlight) {
  cl_Ship* ship = NewShip(EN_CT_WARSHIP, {0.0f, 0.0f, 0.0f});
  cl_Ship* target = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 3000.0f});
  ASSERT_TRUE(ship && target);
  cl_SmartPointer<cl_Shot> shot = new cl_Shot();
  shot->Launch({0.0f, 200.0f, 180.0f}, {0.0f, 0.0f, 1.0f}, target, target->GetPosition(), ship);
  shot->SetPosition({0.0f, 300.0f, 900.0f});
  t_Bytes const first = recordtest::Savegame(*shot);
  cl_SmartPointer<cl_Shot> copy = recordtest::LoadedFrom<cl_Shot>(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetArcHeight(), shot->GetArcHeight());
  EXPECT_EQ(copy->GetFlightTime(), shot->GetFlightTime());
  EXPECT_EQ(copy->GetEndPoint(), shot->GetEndPoint());
  EXPECT_EQ(copy->GetPosition(), shot->GetPosition());
  EXPECT_EQ(recordtest::Savegame(*copy), first);
}

// Hiding a ship hides its model from the player unless it is nobody's or the player's own; a
// ship without a model cannot be hidden.
TEST_F(ShipTest, AShipHidesItsModelOnlyFromOtherPlayers) {
  std::filesystem::create_directories(m_Root / "data" / "ships");
  std::ofstream(m_Root / "data" / "ships" / "Cogsmall0.model.json")
      << R"({"nodes": [{"name": "Hull"}]})";
  cl_Ship* ship = NewShip(EN_CT_MERCHANTMAN_SMALL, {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ship, nullptr);
  cl_SmartPointer<cl_Ship> bare = new cl_Ship();
  EXPECT_FALSE(bare->SetInvisible(true));
  drawcore::i_Object3D* model = ship->GetModel();
  ASSERT_NE(model, nullptr);
  cl_Dynasty* player = NewDynasty(1);
  cl_Dynasty* other = NewDynasty(2);
  ASSERT_TRUE(player && other);
  m_spWorld->SetLocalPlayerDynastyId(player->GetID());
  struct st_Case {
    cl_Dynasty* dynasty;
    bool hide;
    int hidden;  // the model's "Hidden" afterwards
  } const cases[] = {{nullptr, true, 0}, {player, true, 0}, {other, true, 1}, {other, false, 0}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.dynasty ? c.dynasty->GetID() : -1);
    ship->SetDynasty(c.dynasty);
    EXPECT_TRUE(ship->SetInvisible(c.hide));
    EXPECT_EQ(model->GetValueInt("Hidden"), c.hidden);
  }
}

TEST_F(ShipTest, AHiddenShipIsHeldHalfTransparentByTheCameraUntilShownAgain) {
  std::filesystem::create_directories(m_Root / "data" / "ships");
  std::ofstream(m_Root / "data" / "ships" / "Fisherboat0.model.json")
      << R"({"materials": [{"name": "Hull"}]})";
  cl_Ship* ship = NewShip(EN_CT_FISHERBOOT, {1000.0f, 0.0f, 1000.0f});
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(ship->GetModel(), nullptr);
  // Without the game camera the ship hides all the same.
  EXPECT_TRUE(ship->SetInvisible(true));
  EXPECT_TRUE(ship->SetInvisible(false));

  cl_SmartPointer<cl_OrvelCameraCtrl> camera = new cl_OrvelCameraCtrl();
  m_spGame->AttachModule("CameraCtrl", *camera);
  cl_ObjectFadeMgr* fade = camera->GetFadeMgr();
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(ship->SetInvisible(true));
  cl_ObjectFadeMgr::st_FadeEntry const* held = fade->FindEntry(ship->GetModel());
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->m_bHold);
  EXPECT_EQ(held->m_iState, cl_ObjectFadeMgr::EN_FADED);
  for (int frame = 0; frame < 10; ++frame) {
    fade->ResetTouched();
    fade->Update(0.1f);
  }
  ASSERT_NE(fade->FindEntry(ship->GetModel()), nullptr);

  EXPECT_TRUE(ship->SetInvisible(false));
  EXPECT_FALSE(fade->FindEntry(ship->GetModel())->m_bHold);
  for (int frame = 0; frame < 2; ++frame) {
    fade->ResetTouched();
    fade->Update(0.016f);
  }
  EXPECT_EQ(fade->FindEntry(ship->GetModel()), nullptr);
  m_spGame->DetachModule("CameraCtrl");
}

}  // namespace
}  // namespace vehicletest

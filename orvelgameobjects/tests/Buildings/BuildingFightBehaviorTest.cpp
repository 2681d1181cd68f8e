// A building's guns: the weapon it takes against ships and against everything else, shots only
// from military buildings with damage drawn below the level's share, hits shown only for
// cannonballs, drawing and stowing that wait a drawn part of the reload; and a character that
// attacks a building takes up the torch.
#include <gtest/gtest.h>

#include <string>

#include "BuildingFixture.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"

namespace buildingtest {
namespace {

constexpr int kBastion = 2950;  // a military building of level 3
// MoreSql adds no row for this id, so the base fixture's own tables have to supply it.
constexpr int kFightHouse = 1;

class BuildingFightBehaviorTest : public BuildingFixture {
 protected:
  // The rows hold the numbers the tests count on. Row 502 reloads in 8.0, which gives the drawing
  // and stowing test its bounds of 4 and 8, and the torch reaches from 100 to 800, which takes in
  // the 500 between character and house in the last test. Changing a row here means changing those
  // expectations too.
  std::string MoreSql() const override {
    return R"(
INSERT INTO Buildings VALUES (2950, 'Bastion', 7, 30, 3, 0, 0, 0, 1, 800, 100, 2, 10, 1, NULL);
CREATE TABLE Weapons (id INTEGER PRIMARY KEY, name TEXT, damage REAL, weapontype INTEGER, minrange INTEGER,
  maxrange INTEGER, reload REAL, soundtype INTEGER, model TEXT);
INSERT INTO Weapons VALUES (0, 'Fists', 2.0, 1, 0, 0, 1.0, 0, NULL);
INSERT INTO Weapons VALUES (81, 'Torch', 4.0, 2, 100, 800, 3.0, 3, NULL);
INSERT INTO Weapons VALUES (502, 'TowerGunAgainstShips', 30.0, 2, 300, 3000, 8.0, 4, NULL);
INSERT INTO Weapons VALUES (504, 'TowerArchers', 10.0, 2, 150, 1500, 3.0, 2, NULL);
)";
  }

  void TearDown() override {
    BuildingFixture::TearDown();
    // A battle looks its impacts up by name in this fixture's tables: not the next test's.
    playcore::lookup::ClearGameLookups();
  }

  // The building's own fight control and behaviour.
  i_FightBehavior* Guns(cl_Building* building) {
    // A null building or control is only recorded as a failure and comes back as null, because
    // gtest's ASSERT macros cannot be used in a function that returns a value. Callers therefore
    // check the result before using it.
    cl_FightCtrl* control = building ? building->CreateFightCtrl() : nullptr;
    EXPECT_NE(control, nullptr);
    i_FightBehavior* behavior = control ? control->GetFightingBehavior() : nullptr;
    EXPECT_NE(DynamicCast<cl_BuildingFightBehavior>(behavior), nullptr);
    return behavior;
  }
};

TEST_F(BuildingFightBehaviorTest, OnlyAMilitaryBuildingFiresAndItsShotStaysBelowItsLevelsShare) {
  cl_Building* bastion = Build(kBastion);
  ASSERT_NE(bastion, nullptr);
  ASSERT_EQ(bastion->GetClass(), EN_BUILDINGCLASS_MILITARY);
  ASSERT_EQ(bastion->GetLevel(), 3);
  i_FightBehavior* guns = Guns(bastion);
  // Read only after Guns(), which is what creates the building's fight control.
  cl_FightCtrl* control = bastion->GetFightCtrl();
  ASSERT_TRUE(guns && control);
  st_WeaponValues* weapon = control->GetSelectedWeapon();
  ASSERT_GE(guns->DrawWeapon(EN_WEAPON_BUILDING, *weapon), 0.0f);
  // The factor is the level asserted above, and the damage is read after DrawWeapon has been
  // handed the same values. With a weapon damage of 10 the limit would be 30.
  float const most = 3.0f * weapon->m_fDamage;
  // Each extreme starts at the opposite end of the range, so the first payload inside it replaces
  // both.
  float lowest = most, highest = 0.0f;
  for (int shot = 0; shot < 50; ++shot) {
    int anim = -1;
    // A start value that is neither zero nor a likely result shows whether AttackRanged writes to
    // it: the bastion must set it to 0, the house must leave it at 7.
    float damage = 7.0f;
    cl_WeakPointer<i_Projectile> ball;
    EXPECT_FLOAT_EQ(guns->AttackRanged(anim, damage, &ball), 0.0f);
    EXPECT_EQ(anim, 4);
    EXPECT_FLOAT_EQ(damage, 0.0f);
    ASSERT_NE(DynamicCast<cl_Cannonball>(ball.Get()), nullptr);
    // The damage travels in the cannonball, which is why the out parameter is zero and the payload
    // is what gets measured.
    lowest = std::min(lowest, ball->GetPayload());
    highest = std::max(highest, ball->GetPayload());
  }
  EXPECT_GE(lowest, 0.0f);
  EXPECT_LT(highest, most);
  // A payload above the plain weapon damage can only come from the multiplied range. If the draw
  // is even over that range, about two shots in three exceed it, so 50 shots make a chance miss
  // negligible.
  EXPECT_GT(highest, weapon->m_fDamage) << "the level multiplies the weapon's damage";

  // A house has no guns: nothing is shot and nothing changes.
  cl_Building* house = Build(kFightHouse, {2000, 0, 0});
  i_FightBehavior* none = Guns(house);
  ASSERT_NE(none, nullptr);
  // The house does draw its weapon, so the missing shot below cannot be put down to an undrawn
  // gun.
  ASSERT_GE(none->DrawWeapon(EN_WEAPON_BUILDING, *house->GetFightCtrl()->GetSelectedWeapon()),
            0.0f);
  int anim = -1;
  float damage = 7.0f;
  cl_WeakPointer<i_Projectile> ball;
  EXPECT_FLOAT_EQ(none->AttackRanged(anim, damage, &ball), 0.0f);
  EXPECT_EQ(anim, -1);
  EXPECT_FLOAT_EQ(damage, 7.0f);
  EXPECT_EQ(ball.Get(), nullptr);
}

TEST_F(BuildingFightBehaviorTest, ABuildingTakesItsShipGunAgainstShipsAndShowsOnlyCannonballHits) {
  cl_Building* bastion = Build(kBastion);
  i_FightBehavior* guns = Guns(bastion);
  ASSERT_NE(guns, nullptr);
  auto* ship =
      DynamicCast<cl_Ship>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(guns->ChooseWeapon(ship), EN_WEAPON_BUILDING_VS_SHIP);
  EXPECT_EQ(guns->ChooseWeapon(NewSim()), EN_WEAPON_BUILDING);
  // With no target the choice falls back to the general gun.
  EXPECT_EQ(guns->ChooseWeapon(nullptr), EN_WEAPON_BUILDING);
  // Nothing has been drawn in this test, so readiness does not depend on a drawn weapon.
  EXPECT_TRUE(guns->IsReadyToStrike());
  struct st_Hit {
    int anim;
    // Only the animation differs between the rows. 4 is the one AttackRanged reports for a
    // cannonball, and -1 stands for no animation at all.
    float shown;
  } const hits[] = {{4, 2.0f}, {3, 0.0f}, {1, 0.0f}, {-1, 0.0f}};
  for (st_Hit const& hit : hits)
    EXPECT_FLOAT_EQ(guns->GotHit(hit.anim, 2, 12.0f, 1.0f), hit.shown) << hit.anim;
}

// A beaten building gives up: it leaves its battle, which goes on for those still in it.
TEST_F(BuildingFightBehaviorTest, ALosingBuildingLeavesItsBattle) {
  cl_Building* bastion = Build(kBastion);
  i_FightBehavior* guns = Guns(bastion);
  ASSERT_NE(guns, nullptr);
  cl_Sim* raider = NewSim();
  cl_Sim* other = NewSim();
  ASSERT_TRUE(raider && other);
  int const battle = raider->BattleJoin(bastion, false, false);
  ASSERT_GE(battle, 1);
  ASSERT_EQ(bastion->GetBattleID(), battle);
  // The second attacker keeps the battle populated once the building has gone.
  ASSERT_GE(other->BattleJoin(bastion, false, false), 1);
  guns->Lose();
  EXPECT_EQ(bastion->GetBattleID(), -1);
  cl_BattleCtrl::st_BattleInfo info;
  ASSERT_TRUE(m_spWorld->GetBattleCtrl()->GetBattleInfo(battle, info));
  // The lookup must still succeed after Lose(). Summing both sides then proves the building is in
  // neither, whichever one it had joined.
  EXPECT_EQ(info.m_VictimMembers.count(bastion->GetID()) +
                info.m_AggressorMembers.count(bastion->GetID()),
            0u);
  EXPECT_EQ(raider->GetBattleID(), battle);
}

TEST_F(BuildingFightBehaviorTest,
       DrawingAndStowingWaitAtLeastHalfTheReloadAndRefuseWhatDoesNotFit) {
  cl_Building* bastion = Build(kBastion);
  i_FightBehavior* guns = Guns(bastion);
  ASSERT_NE(guns, nullptr);
  st_WeaponValues* weapon = bastion->GetFightCtrl()->GetSelectedWeapon();
  EXPECT_FLOAT_EQ(guns->UnDrawWeapon(), -1.0f) << "nothing drawn";
  EXPECT_FLOAT_EQ(guns->DrawWeapon(4711, *weapon), -1.0f) << "no such weapon";
  EXPECT_FALSE(guns->IsWeaponDrawn());
  // The selected weapon was fetched before any drawing, yet the wait must fit the ship gun's
  // reload of 8.0: from 4 up to, but not including, 8. The 3.0 of row 504 would fall short.
  float const draw = guns->DrawWeapon(EN_WEAPON_BUILDING_VS_SHIP, *weapon);
  EXPECT_GE(draw, 4.0f);
  EXPECT_LT(draw, 8.0f);
  EXPECT_TRUE(guns->IsWeaponDrawn());
  EXPECT_FLOAT_EQ(guns->DrawWeapon(EN_WEAPON_BUILDING_VS_SHIP, *weapon), -1.0f) << "drawn already";
  float const stow = guns->UnDrawWeapon();
  EXPECT_GE(stow, 4.0f);
  EXPECT_LT(stow, 8.0f);
  EXPECT_FALSE(guns->IsWeaponDrawn());
  // A ruin neither draws nor stows.
  ASSERT_GE(guns->DrawWeapon(EN_WEAPON_BUILDING, *weapon), 0.0f);
  // The gun is drawn first, so the -1 that follows comes from the building's state and not from
  // having nothing to stow.
  bastion->SetState(STATE_DEAD, true);
  EXPECT_FLOAT_EQ(guns->UnDrawWeapon(), -1.0f);
  EXPECT_TRUE(guns->IsWeaponDrawn());
  // Only a building takes a building's behaviour.
  cl_SmartPointer<cl_FightCtrl> control = new cl_FightCtrl();
  EXPECT_FALSE(control->Init("cl_BuildingFightBehavior", NewSim()));
}

TEST_F(BuildingFightBehaviorTest, ACharacterWithoutARangedWeaponTakesTheTorchAgainstABuilding) {
  cl_Building* house = Build(kFightHouse, {500, 0, 0});
  cl_Sim* sim = NewSim();
  ASSERT_TRUE(house && sim);
  sim->SetPosition({0, 0, 0});
  ASSERT_TRUE(sim->Fight(nullptr, house, "fight", "", nullptr));
  // Fetched after Fight() has succeeded, since the engagement with the house is what is checked on
  // it.
  cl_FightCtrl* control = sim->GetFightCtrl();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->IsEngagingBuilding());
  EXPECT_EQ(control->GetFightingBehavior()->ChooseWeapon(house), EN_WEAPON_TORCH);
}

}  // namespace
}  // namespace buildingtest

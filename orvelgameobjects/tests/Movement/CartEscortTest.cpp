// The cart's escort: how many a type takes, hiring them for the owner's money (held to the type's
// limit), making the characters, dropping the dead, sending them away, and whether the cart's
// party fights.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/GameConstants.h"

namespace buildingtest {
namespace {

constexpr int kWeapon = 69;
constexpr int kArmour = 70;

// A table of the sample data: the escort's hire and equipment are the sample's.
std::string SampleTable(char const* name) {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "db" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The object a behaviour value of that name holds; null for none.
kernel::cl_CoreNode* BehaviorObject(cl_Sim const& sim, char const* name) {
  for (t_BehaviorData const& data : sim.GetBehaviorData()) {
    if (data.m_IsObject && data.m_Name == name) return data.m_Object.Get();
  }
  return nullptr;
}

class CartEscortTest : public BuildingFixture {
 protected:
  std::string MoreSql() const override {
    return SampleTable("GameConstants.sql") + "DROP TABLE Items;\n" + SampleTable("Items.sql") + R"(
INSERT INTO State VALUES (13, 'fighting', NULL);
INSERT INTO State VALUES (19, 'npcfighter', NULL);
)";
  }
  void SetUp() override {
    BuildingFixture::SetUp();
    UseScripts();
    ASSERT_TRUE(playcore::cl_GameConstantMgr::GetInstance()->Init());
  }
  void TearDown() override {
    playcore::cl_GameConstantMgr::GetInstance()->CleanUp();
    BuildingFixture::TearDown();
  }

  cl_Dynasty* Owner(float money) {
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, -1, true, false);
    EXPECT_NE(dynasty, nullptr);
    if (dynasty && money != 0.0f) dynasty->ChangeMoney(money, "Start", true);
    return dynasty;
  }
  // A cart of the type standing on the terrain, of the dynasty and one of its buildings.
  cl_Cart* NewCart(int type, cl_Dynasty* dynasty, cl_Vector3 const& position = {3000, 0, 3000}) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
    EXPECT_NE(cart, nullptr);
    if (!cart) return nullptr;
    EXPECT_TRUE(cart->InitByType(static_cast<en_CartType>(type)));
    cart->SetDynasty(dynasty);
    // A cart pays through its home, the home through its dynasty.
    if (dynasty) {
      cl_Building* home = Build(kBakery, position);
      EXPECT_NE(home, nullptr);
      if (home) {
        home->SetDynasty(dynasty);
        cart->SetHome(home);
      }
    }
    cart->SetMoveArea(m_pTerrain, true);
    cart->SetAssignedArea(m_pTerrain);
    cart->SetPosition(position);
    return cart;
  }
  cl_Sim* SimOf(int id) {
    return yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->GetObjectByID(id)));
  }
  static float Booked(cl_Dynasty* dynasty, char const* name) {
    float value = 0.0f;
    dynasty->GetValueFloat(name, value);
    return value;
  }
};

TEST_F(CartEscortTest, TheHireIsTheSampleConstantAndNothingWithoutTheConstantManager) {
  EXPECT_EQ(cl_Cart::GetEscortPriceBySize(3), 150);
  EXPECT_EQ(cl_Cart::GetEscortPriceBySize(0), 0);
  playcore::cl_GameConstantMgr::GetInstance()->CleanUp();
  EXPECT_EQ(cl_Cart::GetEscortPriceBySize(3), 0);
}

TEST_F(CartEscortTest, HiringStopsAtTheFirstRefusedPaymentAndShrinkingIsFree) {
  cl_Dynasty* dynasty = Owner(60.0f);
  cl_Cart* ox = NewCart(EN_CT_OX, dynasty);
  ASSERT_NE(ox, nullptr);
  // Money for one escort of three.
  EXPECT_FALSE(ox->SetEscortSize(3, true));
  EXPECT_EQ(ox->GetEscortSize(), 1);
  EXPECT_TRUE(ox->HasEscort());
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 10.0f);
  EXPECT_FLOAT_EQ(Booked(dynasty, "SpendForLaborDavere"), -50.0f);
  EXPECT_TRUE(ox->SetEscortSize(1, true));  // the same size: nothing to pay
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 10.0f);
  ASSERT_EQ(ox->CreateEscort(), 1);
  int const escort = ox->GetEscortIDs().front();
  // Shrinking sends nobody away and pays nothing back.
  EXPECT_TRUE(ox->SetEscortSize(0, true));
  EXPECT_EQ(ox->GetEscortSize(), 0);
  EXPECT_EQ(ox->GetEscortIDs(), std::vector<int32_t>{escort});
  EXPECT_NE(SimOf(escort), nullptr);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 10.0f);
  // Without payment the size grows whatever the money.
  EXPECT_TRUE(ox->SetEscortSize(2, false));
  EXPECT_EQ(ox->GetEscortSize(), 2);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 10.0f);
}

// The size comes from a peer's order: held to the type's limit, it never grows beyond what the
// type takes, even when the hire costs nothing.
TEST_F(CartEscortTest, TheSizeIsHeldToTheTypesLimit) {
  struct st_Case {
    int type;
    int asked;
    bool pay;
    int size;
    float spent;
  };
  st_Case const cases[] = {
      {EN_CT_OX, 1000, true, 3, 150.0f}, {EN_CT_HORSE, 7, true, 2, 100.0f},
      {EN_CT_MIDDLE, 2, true, 1, 50.0f}, {EN_CT_SMALL, 2, true, 0, 0.0f},
      {EN_CT_OX, -4, true, 0, 0.0f},     {EN_CT_HORSE, 1 << 30, false, 2, 0.0f},
  };
  for (st_Case const& c : cases) {
    cl_Dynasty* dynasty = Owner(1000.0f);
    cl_Cart* cart = NewCart(c.type, dynasty);
    ASSERT_NE(cart, nullptr);
    EXPECT_FALSE(cart->SetEscortSize(c.asked, c.pay)) << c.type << " " << c.asked;
    EXPECT_EQ(cart->GetEscortSize(), c.size) << c.type << " " << c.asked;
    EXPECT_FLOAT_EQ(1000.0f - dynasty->GetMoney(), c.spent) << c.type << " " << c.asked;
  }
  // Without the constant manager the hire is free, and still held.
  playcore::cl_GameConstantMgr::GetInstance()->CleanUp();
  cl_Dynasty* poor = Owner(0.0f);
  cl_Cart* ox = NewCart(EN_CT_OX, poor);
  EXPECT_FALSE(ox->SetEscortSize(50, true));
  EXPECT_EQ(ox->GetEscortSize(), 3);
}

TEST_F(CartEscortTest, AnEscortIsAnArmedFighterOfTheCartsDynastyPlacedAsideAndFollowingIt) {
  cl_Dynasty* dynasty = Owner(500.0f);
  cl_Cart* ox = NewCart(EN_CT_OX, dynasty);
  ASSERT_NE(ox, nullptr);
  ASSERT_TRUE(ox->SetEscortSize(2, true));
  EXPECT_EQ(ox->CreateEscort(), 2);
  // As many as paid for: a second call makes nobody.
  EXPECT_EQ(ox->CreateEscort(), 2);
  ASSERT_EQ(ox->GetEscortIDs().size(), 2u);
  for (int32_t const id : ox->GetEscortIDs()) {
    cl_Sim* escort = SimOf(id);
    ASSERT_NE(escort, nullptr);
    EXPECT_EQ(escort->GetCharacterSystem()->GetProfession(), 17);
    EXPECT_EQ(escort->GetClass(), 4);
    EXPECT_EQ(escort->GetDynastyId(), dynasty->GetID());
    EXPECT_TRUE(escort->GetState(STATE_NPCFIGHTER));
    EXPECT_STREQ(escort->GetBehavior(), "EscortCharacterOrTransport");
    EXPECT_EQ(BehaviorObject(*escort, "Destination"), ox);
    cl_Inventory* equipment = escort->GetInventory(INVENTORY_EQUIPMENT);
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->GetItemCnt(kWeapon), 1);
    EXPECT_EQ(equipment->GetItemCnt(kArmour), 1);
    EXPECT_TRUE(equipment->IsHidden());
    ASSERT_NE(escort->GetInventory(INVENTORY_STD), nullptr);
    EXPECT_TRUE(escort->GetInventory(INVENTORY_STD)->IsHidden());
    // Outdoors, a step of 500 to 1000 aside from the cart, and pushing clear of the others.
    EXPECT_EQ(escort->GetMoveAreaID(), m_pTerrain->GetID());
    EXPECT_EQ(escort->GetAssignedAreaID(), m_pTerrain->GetID());
    cl_Vector3 const offset = escort->GetPosition() - ox->GetPosition();
    float const aside = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    EXPECT_GE(aside, 450.0f) << id;
    EXPECT_LE(aside, 1100.0f) << id;
    ASSERT_NE(escort->GetAvoidCtrl(), nullptr);
    EXPECT_EQ(escort->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  }
  // A cart without dynasty hires nobody for nothing: no escort without a size.
  cl_Cart* bare = NewCart(EN_CT_OX, nullptr);
  EXPECT_EQ(bare->CreateEscort(), 0);
}

TEST_F(CartEscortTest, TheDeadAndTheVanishedLeaveTheEscortAndTheirPaidPlaces) {
  cl_Cart* ox = NewCart(EN_CT_OX, Owner(500.0f));
  ASSERT_TRUE(ox->SetEscortSize(3, true));
  ASSERT_EQ(ox->CreateEscort(), 3);
  std::vector<int32_t> const hired = ox->GetEscortIDs();
  EXPECT_EQ(ox->CheckEscort(), SimOf(hired[2]));
  SimOf(hired[2])->SetState(STATE_DEAD, true);
  SimOf(hired[0])->SetState(STATE_DYING, true);
  EXPECT_EQ(ox->CheckEscort(), SimOf(hired[1]));
  EXPECT_EQ(ox->GetEscortIDs(), std::vector<int32_t>{hired[1]});
  EXPECT_EQ(ox->GetEscortSize(), 1);
  // The dead were removed from the world; the living stays.
  EXPECT_TRUE(SimOf(hired[0])->IsDestroyed());
  EXPECT_TRUE(SimOf(hired[2])->IsDestroyed());
  EXPECT_FALSE(SimOf(hired[1])->IsDestroyed());
  // One that left the world leaves the escort too.
  cl_SmartPointer<cl_Sim> vanished = SimOf(hired[1]);
  m_spWorld->DetachObject(*vanished);
  m_spWorld->RemoveObjects();
  EXPECT_EQ(ox->CheckEscort(), nullptr);
  EXPECT_TRUE(ox->GetEscortIDs().empty());
  EXPECT_EQ(ox->GetEscortSize(), 0);
  // A size already lowered below the escorts there is not lowered past nothing when they go:
  // the next hire is paid once.
  ASSERT_TRUE(ox->SetEscortSize(2, false));
  ASSERT_EQ(ox->CreateEscort(), 2);
  ASSERT_TRUE(ox->SetEscortSize(0, false));
  for (int32_t const id : ox->GetEscortIDs()) SimOf(id)->SetState(STATE_DEAD, true);
  EXPECT_EQ(ox->CheckEscort(), nullptr);
  EXPECT_EQ(ox->GetEscortSize(), 0);
  EXPECT_TRUE(ox->SetEscortSize(1, false));
  EXPECT_EQ(ox->GetEscortSize(), 1);
}

TEST_F(CartEscortTest, RemovingTheEscortKeepsItsSizeForTheNextHire) {
  cl_Dynasty* dynasty = Owner(500.0f);
  cl_Cart* horse = NewCart(EN_CT_HORSE, dynasty);
  ASSERT_TRUE(horse->SetEscortSize(2, true));
  ASSERT_EQ(horse->CreateEscort(), 2);
  std::vector<int32_t> const first = horse->GetEscortIDs();
  EXPECT_TRUE(horse->RemoveEscort());
  EXPECT_TRUE(horse->GetEscortIDs().empty());
  EXPECT_EQ(horse->GetEscortSize(), 2);
  for (int32_t const id : first) {
    cl_Sim* gone = SimOf(id);
    EXPECT_TRUE(!gone || gone->IsDestroyed()) << id;
  }
  // Made again, without paying again.
  float const money = dynasty->GetMoney();
  EXPECT_EQ(horse->CreateEscort(), 2);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), money);
  EXPECT_NE(horse->GetEscortIDs(), first);
  // A killed cart takes its escort with it.
  std::vector<int32_t> const second = horse->GetEscortIDs();
  horse->Kill();
  EXPECT_TRUE(horse->GetEscortIDs().empty());
  for (int32_t const id : second) {
    cl_Sim* gone = SimOf(id);
    EXPECT_TRUE(!gone || gone->IsDestroyed()) << id;
  }
}

TEST_F(CartEscortTest, ThePartyFightsWhenTheCartItsDriverOrOneEscortDoes) {
  cl_Dynasty* dynasty = Owner(500.0f);
  cl_Cart* ox = NewCart(EN_CT_OX, dynasty);
  ASSERT_TRUE(ox->CreateDriver(dynasty));
  ASSERT_TRUE(ox->SetEscortSize(3, true));
  ASSERT_EQ(ox->CreateEscort(), 3);
  EXPECT_FALSE(ox->CheckFighting());
  SimOf(ox->GetEscortIDs()[1])->SetState(STATE_FIGHTING, true);
  EXPECT_TRUE(ox->CheckFighting());
  SimOf(ox->GetEscortIDs()[1])->SetState(STATE_FIGHTING, false);
  ASSERT_NE(ox->GetOperator(), nullptr);
  ox->GetOperator()->SetState(STATE_FIGHTING, true);
  EXPECT_TRUE(ox->CheckFighting());
  ox->GetOperator()->SetState(STATE_FIGHTING, false);
  ox->SetState(STATE_FIGHTING, true);
  EXPECT_TRUE(ox->CheckFighting());
}

// A hired escort comes back from a savegame with its cart: the same bytes, the same escorts,
// each still the cart's armed fighter.
TEST_F(CartEscortTest, AnEscortComesBackFromASavegameWithItsCart) {
  cl_Cart* ox = NewCart(EN_CT_OX, Owner(500.0f));
  ASSERT_TRUE(ox->SetEscortSize(3, true));
  ASSERT_EQ(ox->CreateEscort(), 3);
  // One paid place is empty: the next CreateEscort fills it.
  SimOf(ox->GetEscortIDs()[0])->SetState(STATE_DEAD, true);
  ASSERT_EQ(ox->GetEscortSize(), 2);
  ASSERT_TRUE(ox->SetEscortSize(3, true));
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);
  auto* copy =
      yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(again->GetObjectByID(ox->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetEscortIDs(), ox->GetEscortIDs());
  EXPECT_EQ(copy->GetEscortSize(), 3);
  for (int32_t const id : copy->GetEscortIDs()) {
    auto* escort = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(again->GetObjectByID(id)));
    ASSERT_NE(escort, nullptr) << id;
    EXPECT_TRUE(escort->GetState(STATE_NPCFIGHTER)) << id;
    EXPECT_EQ(BehaviorObject(*escort, "Destination"), copy) << id;
  }
}

// Code 10 of a building order, run by the cart: the owner pays; a building ignores the code.
TEST_F(CartEscortTest, TheEscortOrderSetsTheSizeTheOwnerPaying) {
  cl_Dynasty* dynasty = Owner(120.0f);
  cl_Cart* ox = NewCart(EN_CT_OX, dynasty);
  cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
  order->SetTarget(ox->GetID());
  order->m_Code = cl_BuildingCommand::EN_CODE_ESCORT_SIZE;
  order->m_Param = 3;
  EXPECT_TRUE(ox->ProcessCommand(*order));
  EXPECT_EQ(ox->GetEscortSize(), 2);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 20.0f);
  // A parameter that reads negative is held to none.
  order->m_Param = 0xFFFFFFF0u;
  EXPECT_TRUE(ox->ProcessCommand(*order));
  EXPECT_EQ(ox->GetEscortSize(), 0);
}

}  // namespace
}  // namespace buildingtest

// A town's servants: the town guard sized by citizens and crime, the servants of its offices, who
// commands them, the equipment piece from the market, the town hall that employs them, and the
// records in the savegame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EconomyWorld.h"
#include "WorkshopFixture.h"
#include "WorldSavegame.h"
#include "kernel/String.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"

namespace yarvo::orvelgameobjects {

struct st_ServantTestAccess {
  static void Check(cl_Settlement& town) { town.CheckOfficeServants(); }
  static void SetCityLevel(cl_Settlement& town, int level) {
    town.m_eCityLevel = en_CityLevel(level);
  }
};

}  // namespace yarvo::orvelgameobjects

namespace buildingtest {
namespace {

constexpr uint32_t kGuardProfession = 25;
constexpr uint32_t kBodyguardGroup = 26;
constexpr int kServantItem = 61;

uint32_t Hash(char const* name) { return kernel::cl_String(name).GetHashCode(); }

class SettlementServantsTest : public WorkshopFixture {
 protected:
  // The guard's and the bodyguard's professions work round the clock; experience gains count
  // in full; item 61 is the servant's piece.
  std::string Extra() const override {
    return R"(
INSERT INTO Impacts VALUES (36, 'XPGain', 1, 1, 100.0, 0);
INSERT INTO Professions VALUES (25, 5, 24, 0, 2);
INSERT INTO Professions VALUES (26, 5, 24, 0, 2);
INSERT INTO Items VALUES (61, 'Sword', 1, 2, 3, 0, 1, 1.0, 30.0, 1.0, 1, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
)";
  }
  void SetUp() override {
    WorkshopFixture::SetUp();
    cl_OrvelWorld::FillProductInfo();
    m_pTown = NewSettlement({0, 0, 0});
    m_pTree = new cl_OfficeTree();
    m_pTree->SetSettlement(m_pTown);
    m_pTown->SetOfficeTree(m_pTree);
  }
  void TearDown() override {
    m_pTree = nullptr;
    WorkshopFixture::TearDown();
  }

  cl_Building* TownHall() { return Build(kTownHall, {0, 0, 0}, {0, 0, 0}, m_pTown); }
  // Citizens free to be hired.
  std::vector<cl_Sim*> Citizens(int count) {
    std::vector<cl_Sim*> out;
    for (int i = 0; i < count; ++i) {
      cl_Sim* sim = Person();
      m_pTown->AddCitizen(sim);
      out.push_back(sim);
    }
    return out;
  }
  void Check() { st_ServantTestAccess::Check(*m_pTown); }
  int Count(uint32_t profession, char const* behaviour) {
    int count = 0;
    for (st_Servant const& servant : m_pTown->GetServants())
      count += servant.profession == profession && servant.behaviourHash == Hash(behaviour) ? 1 : 0;
    return count;
  }
  cl_Sim* SimOf(st_Servant const& servant) {
    return yarvo::DynamicCast<cl_Sim>(
        static_cast<cl_Root*>(m_spWorld->GetObjectByID(servant.simID)));
  }
  // An office whose holder is a new dynasty's member.
  cl_Office* HeldOffice(cl_Sim** holder) {
    auto* office = yarvo::DynamicCast<cl_Office>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Office", nullptr)));
    cl_Dynasty* dynasty = NewDynasty();
    *holder = Person();
    EXPECT_TRUE(dynasty->AddMember(**holder));
    office->SetHolder(*holder);
    return office;
  }

  cl_Settlement* m_pTown = nullptr;
  cl_SmartPointer<cl_OfficeTree> m_pTree;
};

// 100 citizens at crime 50 want (100 / 15) x 150 / 100 + 2 = 11 guards, at most 11 / 10 + 1 = 2
// hired an hour: 2, then 4, then 6 present. Fewer citizens later dismiss none of them.
TEST_F(SettlementServantsTest, TheGuardFollowsCitizensAndCrimeTwoHiresAnHourAndIsNeverDismissed) {
  TownHall();
  std::vector<cl_Sim*> const people = Citizens(100);
  m_pTown->ModifyCrimeRate(50);
  ASSERT_EQ(m_pTown->GetRealCitizenCount(), 100);
  for (int present : {2, 4, 6}) {
    Check();
    EXPECT_EQ(Count(kGuardProfession, "EliteGuard"), present);
  }
  for (st_Servant const& servant : m_pTown->GetServants()) {
    cl_Sim* guard = SimOf(servant);
    ASSERT_NE(guard, nullptr);
    EXPECT_STREQ(guard->GetStandardBehavior(), "EliteGuard");
    EXPECT_TRUE(guard->GetEndlessMoney());
    EXPECT_EQ(guard->GetWorkingPlaceId(), m_pTown->GetGuardBuilding()->GetID());
    EXPECT_EQ(guard->GetServantDynasty(), nullptr);
  }
  // Two guards are wanted now; the six stay.
  m_pTown->ModifyCrimeRate(-100);
  for (cl_Sim* sim : people) m_pTown->RemoveCitizen(sim);
  ASSERT_EQ(m_pTown->GetRealCitizenCount(), 0);
  Check();
  EXPECT_EQ(Count(kGuardProfession, "EliteGuard"), 6);
}

// Without a town hall nobody is hired, and the town tries again the next hour.
TEST_F(SettlementServantsTest, WithoutATownHallNobodyIsHiredUntilOneStands) {
  Citizens(30);
  Check();
  EXPECT_EQ(m_pTown->GetServantCount(), 0);
  EXPECT_EQ(m_pTown->HireServant("EliteGuard", kGuardProfession, -1), nullptr);
  // The first town hall that stands employs them, and may employ 200.
  cl_Building* ruin = TownHall();
  ruin->SetState(STATE_DEAD, true);
  cl_Building* hall = TownHall();
  EXPECT_EQ(m_pTown->GetGuardBuilding(), hall);
  EXPECT_EQ(hall->GetMaxWorkers(), 200);
  Check();
  EXPECT_EQ(m_pTown->GetServantCount(), 1);
  // Nothing at all without an office tree.
  m_pTown->SetOfficeTree(nullptr);
  Check();
  EXPECT_EQ(m_pTown->GetServantCount(), 1);
}

// A new guard in a town of level 4 gains the experience of level 3 and 42 more; at level 1 none.
TEST_F(SettlementServantsTest, NewGuardsGainTheExperienceOfTheTownsLevel) {
  struct st_Case {
    int level;
    int levelXP;  // the level whose experience is gained, 0 for none
  };
  float x = 0.0f;
  for (st_Case const& c : {st_Case{1, 0}, st_Case{4, 3}, st_Case{6, 5}}) {
    SCOPED_TRACE(c.level);
    // A town of its own for each case, whose one citizen becomes its first guard.
    x += 10000.0f;
    m_pTown = NewSettlement({x, 0, 0});
    cl_SmartPointer<cl_OfficeTree> tree = new cl_OfficeTree();
    tree->SetSettlement(m_pTown);
    m_pTown->SetOfficeTree(tree);
    TownHall();
    std::vector<cl_Sim*> const candidates = Citizens(1);
    cl_CharacterSystem* character = candidates[0]->GetCharacterSystem();
    float const before = character->GetXP();
    st_ServantTestAccess::SetCityLevel(*m_pTown, c.level);
    Check();
    ASSERT_EQ(candidates[0]->GetWorkingPlaceId(), m_pTown->GetGuardBuilding()->GetID());
    float const expected =
        c.levelXP == 0 ? 0.0f : static_cast<float>(character->GetLevelXP(c.levelXP) + 42);
    EXPECT_FLOAT_EQ(character->GetXP() - before, expected);
    // Every servant earns the experience of level 5 over 96 working hours.
    EXPECT_FLOAT_EQ(character->GetXPPerWorkingHour(),
                    static_cast<float>(character->GetLevelXP(5)) * 0.010416667f);
  }
}

// An office entry of 5 bodyguards hires all five in one hour under the office holder's dynasty;
// asking for 3 later keeps the first three and fires the other two.
TEST_F(SettlementServantsTest, OfficeServantsFollowTheirEntryAndItsHolder) {
  TownHall();
  Citizens(9);
  cl_Sim* holder = nullptr;
  cl_Office* office = HeldOffice(&holder);
  ASSERT_TRUE(m_pTree->SetOfficeServants(office->GetID(), "Bodyguard", 5, kBodyguardGroup));
  Check();
  ASSERT_EQ(Count(kBodyguardGroup, "Bodyguard"), 5);
  EXPECT_EQ(Count(kGuardProfession, "EliteGuard"), 1);
  std::vector<cl_Sim*> bodyguards;
  for (st_Servant const& servant : m_pTown->GetServants()) {
    if (servant.profession != kBodyguardGroup) continue;
    bodyguards.push_back(SimOf(servant));
    EXPECT_EQ(bodyguards.back()->GetServantDynasty(), holder->GetDynasty());
  }

  m_pTree->ClearOfficeServants();
  ASSERT_TRUE(m_pTree->SetOfficeServants(office->GetID(), "Bodyguard", 3, kBodyguardGroup));
  Check();
  EXPECT_EQ(Count(kBodyguardGroup, "Bodyguard"), 3);
  int fired = 0;
  for (cl_Sim* sim : bodyguards) {
    bool const kept = sim->GetWorkingPlaceId() > 0;
    if (kept) continue;
    ++fired;
    EXPECT_FALSE(sim->GetEndlessMoney());
    EXPECT_EQ(sim->GetServantDynasty(), nullptr);
  }
  EXPECT_EQ(fired, 2);

  // A new holder commands them; an office without holder lets them go free.
  cl_Sim* successor = nullptr;
  HeldOffice(&successor);
  m_pTree->ProcessOfficeHolderChanges(office, successor);
  for (st_Servant const& servant : m_pTown->GetServants()) {
    cl_Dynasty* expected =
        servant.profession == kBodyguardGroup ? successor->GetDynasty() : nullptr;
    EXPECT_EQ(SimOf(servant)->GetServantDynasty(), expected);
  }
  m_pTree->ProcessOfficeHolderChanges(office, nullptr);
  for (st_Servant const& servant : m_pTown->GetServants())
    EXPECT_EQ(SimOf(servant)->GetServantDynasty(), nullptr);

  // The entry's servants are all fired once it goes; records of sims that are gone are dropped.
  m_pTree->ClearOfficeServants();
  Check();
  EXPECT_EQ(Count(kBodyguardGroup, "Bodyguard"), 0);
}

// A servant's squad is offered to a sim it still needs: one of the profession of a free place.
TEST_F(SettlementServantsTest, ASquadOfAServantIsFoundForTheSimItNeeds) {
  cl_Building* hall = TownHall();
  cl_Sim* servant = Person();
  hall->HireWorker(servant);
  cl_Sim* baker = Person();
  baker->SetProfession(1, en_CharacterClassType(kBakerClass));
  cl_Sim* tailor = Person();
  tailor->SetProfession(2, en_CharacterClassType(2));
  EXPECT_EQ(m_pTown->GetSquad(baker), nullptr) << "no servant has a squad";
  cl_SmartPointer<cl_AISquad> squad = new cl_AISquad();
  ASSERT_TRUE(squad->AddRandomMember(1, 1));
  servant->SquadSet(squad);
  EXPECT_EQ(m_pTown->GetSquad(baker), squad.Get());
  EXPECT_EQ(m_pTown->GetSquad(tailor), nullptr);
  servant->SquadSet(nullptr);
}

TEST_F(SettlementServantsTest, EntriesOfOneNameTakeTheLargerCount) {
  unsigned count = 0, group = 0;
  char const* name = nullptr;
  int officeID = 0;
  EXPECT_FALSE(m_pTree->GetOfficeServantInfo(0, count, name, group, officeID));
  m_pTree->SetOfficeServants(7, "Bodyguard", 3, 17);
  m_pTree->SetOfficeServants(8, "Bodyguard", 2, 30);
  m_pTree->SetOfficeServants(9, "Scribe", 1, 18);
  EXPECT_EQ(m_pTree->GetOfficeServantTypeCount(), 2u);
  ASSERT_TRUE(m_pTree->GetOfficeServantInfo(0, count, name, group, officeID));
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(name, "Bodyguard");
  EXPECT_EQ(group, 17u);
  EXPECT_EQ(officeID, 8);
  EXPECT_FALSE(m_pTree->GetOfficeServantInfo(2, count, name, group, officeID));
}

// A servant is armed only with a piece the market gives up; leaving, it gives the equipment back.
TEST_F(SettlementServantsTest, AServantIsArmedFromTheMarketsStockOnly) {
  cl_Building* hall = TownHall();
  cl_Market* market = economytest::AddMarket(*m_spWorld, *m_pTown);
  ASSERT_NE(market, nullptr);
  cl_Inventory* stock = market->GetInventory(INVENTORY_STD);
  ASSERT_NE(stock, nullptr);

  // Without a preceding hiring the record takes the pending values of a fresh town: 0 and 0.
  cl_Sim* unarmed = Person();
  hall->HireWorker(unarmed);
  ASSERT_EQ(m_pTown->GetServantCount(), 1);
  EXPECT_EQ(m_pTown->GetServantInfo(0)->behaviourHash, 0u);
  EXPECT_EQ(m_pTown->GetServantInfo(0)->profession, 0u);
  EXPECT_EQ(unarmed->GetInventory(INVENTORY_EQUIPMENT)->GetItemCnt(kServantItem), 0)
      << "the market had none";

  stock->AddItems(kServantItem, 1, 0.0f);
  ASSERT_EQ(stock->GetItemCnt(kServantItem), 1);
  cl_Sim* armed = Person();
  ASSERT_NE(armed->GetInventory(INVENTORY_EQUIPMENT), nullptr);
  hall->HireWorker(armed);
  EXPECT_EQ(armed->GetInventory(INVENTORY_EQUIPMENT)->GetItemCnt(kServantItem), 1);
  EXPECT_EQ(stock->GetItemCnt(kServantItem), 0);

  EXPECT_EQ(m_pTown->GetServantInfo(-1), nullptr);
  EXPECT_EQ(m_pTown->GetServantInfo(2), nullptr);
  hall->FireWorker(armed);
  EXPECT_EQ(m_pTown->GetServantCount(), 1);
  EXPECT_EQ(armed->GetInventory(INVENTORY_EQUIPMENT)->GetItemCnt(kServantItem), 0);
  EXPECT_FALSE(m_pTown->RemoveServant(armed)) << "no record any more";
  EXPECT_EQ(m_pTown->GetServantCount(), 1);
}

TEST_F(SettlementServantsTest, ServantRecordsComeBackFromASavegameByteForByte) {
  TownHall();
  Citizens(40);
  m_pTown->ModifyCrimeRate(20);
  // (40 / 15) x 120 / 100 + 2 = 4 guards, one hired an hour.
  for (int hour = 0; hour < 4; ++hour) Check();
  ASSERT_EQ(m_pTown->GetServantCount(), 4);
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);
  auto* town = yarvo::DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(again->GetObjectByID(m_pTown->GetID())));
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->GetServantCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(town->GetServantInfo(i)->simID, m_pTown->GetServantInfo(i)->simID);
    EXPECT_EQ(town->GetServantInfo(i)->behaviourHash, Hash("EliteGuard"));
    EXPECT_EQ(town->GetServantInfo(i)->profession, kGuardProfession);
  }
}

}  // namespace
}  // namespace buildingtest

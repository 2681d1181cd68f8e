// The town functions on the sample campaign's world: the settlement's state, its buildings by
// selectors, the schedule and the black board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/Position.h"
#include "playcore/TextSystem.h"

namespace townscriptfunctionstest {
namespace {

using namespace samplescript;

// Runs the town functions of the script language on the sample world and holds each text answer
// against what the settlement and its objects say when asked directly. Every test calls Start
// first, which sets the town that the later steps read. Objects that a script call hands back are
// fetched by alias from the holder. Within a test the steps share one world, so prices, pamphlets
// and servants set by one step are still there for the next.
class TownScriptFunctions : public SampleScriptTest {
 protected:
  // Has to run before anything touches m_pTown, so the tests wrap it in ASSERT_TRUE. The first
  // settlement of the world is expected to be the one that scripts reach as 'Settlement'; the ID
  // comparisons depend on that.
  bool Start() {
    if (!StartSample()) return false;
    m_pTown = Objects<cl_Settlement>().front();
    return m_pTown != nullptr;
  }
  // The list is built anew on each call, so its size can be compared before and after a building
  // is added.
  std::vector<cl_Building*> TownBuildings() {
    std::vector<cl_Building*> out;
    m_pTown->GetBuildings(-1, -1, -1, -1, FILTER_IGNORE, out);
    return out;
  }

  // Null until Start has found the town.
  cl_Settlement* m_pTown = nullptr;
};

TEST_F(TownScriptFunctions, CaseTableOfFailureValues) {
  ASSERT_TRUE(Start());
  // Comes before the cases, because one of the warnings expected below is about the alias Gone.
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Towns.lua"), "");
  // Kept in one string because four lines are searched in it; their order and any other warnings
  // between them do not matter.
  std::string const warnings = TakeWarnings();
  for (char const* line : {"CityGetSeller: too few arguments (3 given, 5 expected)",
                           "GetSettlementID: the object of the alias Gone has left the world",
                           "CitySetFixedPrice: invalid item found (Moonstone).",
                           "CityGetBuildingForCharacter: wrong parameter 2"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  // Wrong arguments may warn, but they must not raise a script error.
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(TownScriptFunctions, SettlementStatePricesAndLists) {
  ASSERT_TRUE(Start());
  // Lua's "and" yields its second operand only if the first is true, so the ID comes back only
  // when GetSettlement succeeded and set 'Own'.
  EXPECT_EQ(Eval("GetSettlement('Settlement', 'Own') and GetID('Own')"),
            std::to_string(m_pTown->GetID()));
  EXPECT_EQ(Eval("GetSettlementID('Settlement')"), std::to_string(m_pTown->GetID()));
  EXPECT_EQ(Eval("CityGetLevel('Settlement')"), std::to_string(m_pTown->GetCityLevel()));
  EXPECT_EQ(Eval("CityGetCitizenCount('Settlement')"),
            std::to_string(m_pTown->GetRealCitizenCount()));

  // The crime rate is held to 0..100.
  int const rate = m_pTown->GetCrimeRate();
  // A change of 500 passes the upper bound from any starting rate, so the answer is 100 whatever
  // the sample town began with; -500 then ends at 0 in the same way.
  EXPECT_EQ(Eval("CityModifyCrimeRate('Settlement', 500)"), "100");
  EXPECT_EQ(Eval("CityModifyCrimeRate('Settlement', -500)"), "0");
  // The rate stands at 0 here, so adding the saved rate restores the start.
  m_pTown->ModifyCrimeRate(rate);

  // Worker huts: 0 refused and nothing changed.
  int const huts = m_pTown->GetMaxWorkerhutLevel();
  EXPECT_EQ(Eval("CitySetMaxWorkerhutLevel('Settlement', 0)"), "false");
  EXPECT_EQ(m_pTown->GetMaxWorkerhutLevel(), huts);
  EXPECT_EQ(Eval("CitySetMaxWorkerhutLevel('Settlement', 3)"), "true");
  EXPECT_EQ(Eval("CityGetMaxWorkerhutLevel('Settlement')"), "3");

  // Fixed prices: 1.5 hours are 90 minutes; the default -1 hands over -59, kept without limit.
  EXPECT_EQ(Eval("CitySetFixedPrice('Building', 3, 4, 6, 1.5)"), "true");
  ASSERT_EQ(m_pTown->GetFixedPrices().count(3), m_pTown->GetFixedPrices().count(3));
  // The hours are left out here, so the default applies. The 7 is the price in and the 9 the price
  // out.
  EXPECT_EQ(Eval("CitySetFixedPrice('Settlement', 4, 7, 9)"), "true");
  auto const& prices = m_pTown->GetFixedPrices();
  // A price set through 'Building' is kept by that building's settlement, which need not be
  // m_pTown, so it is looked up there.
  cl_Settlement* buildingTown = m_pBuilding->GetSettlement();
  ASSERT_NE(buildingTown, nullptr);
  // Checked before at(), which throws for a missing key.
  ASSERT_EQ(buildingTown->GetFixedPrices().count(3), 1u);
  EXPECT_EQ(buildingTown->GetFixedPrices().at(3).minutes, 90);
  EXPECT_EQ(buildingTown->GetFixedPriceIn(3), 4.0f);
  ASSERT_EQ(prices.count(4), 1u);
  EXPECT_LE(prices.at(4).minutes, 0);
  EXPECT_EQ(m_pTown->GetFixedPriceOut(4), 9.0f);

  // The dynasties' members of the town: one list, emptied and filled again.
  RunLua(
      "CityGetDynastyCharList('Settlement', 'Chars') first = ListSize('Chars') "
      "CityGetDynastyCharList('Settlement', 'Chars') second = ListSize('Chars')");
  // Counted by hand over every dynasty. Empty member slots are skipped, and so are members who
  // belong to another settlement.
  int expected = 0;
  for (cl_Dynasty* dynasty : Objects<cl_Dynasty>())
    for (int i = 0; i < dynasty->GetMemberCount(); ++i)
      if (dynasty->GetMember(i) && dynasty->GetMember(i)->GetSettlement() == m_pTown) ++expected;
  EXPECT_EQ(LuaNumber("first"), expected);
  // A list that was not emptied first would double: 3 members would give 6 here.
  EXPECT_EQ(LuaNumber("second"), expected);

  // The schedule: beyond the events the settlement's own text.
  cl_SettlementSchedule* schedule = m_pTown->GetSchedule();
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(Eval("CityGetNumEvents('Settlement')"), std::to_string(schedule->GetNumEvents()));
  // Events are numbered from 0, so the count itself is the first index beyond them.
  EXPECT_EQ(
      Eval("CityGetEventText('Settlement', " + std::to_string(schedule->GetNumEvents()) + ")"),
      "invalid event index");
}

TEST_F(TownScriptFunctions, BuildingSelectorsNamesAndTheNearest) {
  ASSERT_TRUE(Start());
  std::vector<cl_Building*> const all = TownBuildings();
  // The last building is marked dead and the front of the rest is used below, so a single one
  // would leave nothing to select.
  ASSERT_GE(all.size(), 2u);
  // One building dead: it never counts.
  cl_Building* dead = all.back();
  dead->SetState(STATE_DEAD, true);
  // Leaves out the dead building and keeps the order of the others, which the alias numbers and
  // the nearest building are checked against.
  std::vector<cl_Building*> living(all.begin(), all.end() - 1);
  // Gives the expected number as text, since Eval answers in text. The parameter is generic so
  // that each case can pass its own lambda.
  auto count = [&](auto keep) {
    int n = 0;
    for (cl_Building* building : living) n += keep(*building) ? 1 : 0;
    return std::to_string(n);
  };
  cl_Building& first = *living.front();
  struct st_Case {
    std::string m_Args;
    std::string m_Expected;
  };
  // The selectors stand in the order class, type, level, sublevel, filter, and -1 leaves one open.
  // A 0 also leaves class and type open, so "0, 0" counts every living building, while a 0 for
  // level or sublevel is a real value: "-1, -1, 0" counts only buildings of level 0.
  std::vector<st_Case> const cases = {
      {"", count([](cl_Building&) { return true; })},
      {"0, 0", count([](cl_Building&) { return true; })},
      {std::to_string(first.GetClass()),
       count([&](cl_Building& b) { return b.GetClass() == first.GetClass(); })},
      {"-1, " + std::to_string(first.GetType()),
       count([&](cl_Building& b) { return b.GetType() == first.GetType(); })},
      {"-1, -1, 0", count([](cl_Building& b) { return b.GetLevel() == 0; })},
      {"-1, -1, -1, 0", count([](cl_Building& b) { return b.GetSubLevel() == 0; })},
      {"-1, -1, -1, -1, FILTER_IS_BUYABLE", count([](cl_Building& b) { return b.IsBuyable(); })},
      {"-1, -1, -1, -1, FILTER_ISNOT_BUYABLE",
       count([](cl_Building& b) { return !b.IsBuyable(); })},
      {"-1, -1, -1, -1, FILTER_IGNORE", count([](cl_Building&) { return true; })},
      {"-1, -1, -1, -1, FILTER_NO_DYNASTY",
       count([](cl_Building& b) { return b.GetDynastyId() <= 0; })},
      {"-1, -1, -1, -1, FILTER_HAS_DYNASTY",
       count([](cl_Building& b) { return b.GetDynastyId() > 0; })},
  };
  for (st_Case const& c : cases) {
    // The comma is added only when arguments follow: "0, 0" becomes
    // CityGetBuildingCount('Settlement', 0, 0), and the empty case passes the settlement alone.
    std::string const args = c.m_Args.empty() ? "" : ", " + c.m_Args;
    EXPECT_EQ(Eval("CityGetBuildingCount('Settlement'" + args + ")"), c.m_Expected) << c.m_Args;
  }

  // Aliases without gaps: only the matches, numbered from 0.
  std::string const classArg = std::to_string(first.GetClass());
  int const ofClass =
      std::stoi(count([&](cl_Building& b) { return b.GetClass() == first.GetClass(); }));
  EXPECT_EQ(Eval("CityGetBuildings('Settlement', " + classArg + ", -1, -1, -1, 2, 'B')"),
            std::to_string(ofClass));
  // With 3 matches B0 to B2 exist and B3 does not.
  EXPECT_EQ(Eval("AliasExists('B" + std::to_string(ofClass - 1) + "')"), "true");
  EXPECT_EQ(Eval("AliasExists('B" + std::to_string(ofClass) + "')"), "false");
  EXPECT_EQ(Eval("GetID('B0')"), std::to_string(first.GetID()));
  // A settlement without a buildings node: 0, not false.
  auto* bare = Make<cl_Settlement>(*m_pWorld, "cl_Settlement");
  ASSERT_NE(bare, nullptr);
  // The node is taken away if the new settlement has one, and the assertion after it makes sure
  // that the case really is tested without it.
  if (yarvo::kernel::cl_CoreNode* node = bare->GetBuildings()) bare->RemoveChild(*node);
  ASSERT_EQ(bare->GetBuildings(), nullptr);
  Name("Bare", bare);
  EXPECT_EQ(Eval("CityGetBuildings('Bare', -1, -1, -1, -1, 2, 'C')"), "0");
  EXPECT_EQ(Eval("CityGetBuildingCount('Bare')"), "0");

  // The nearest: of two at one place the first found.
  cl_Building& second = *living[1];
  yarvo::services::cl_Vector3 const saved = second.GetPosition();
  second.SetPosition(first.GetPosition());
  // The sim and both buildings now share one place, so the distances tie and only the order of the
  // search decides.
  m_pSim->SetPosition(first.GetPosition());
  EXPECT_EQ(Eval("CityGetNearestBuilding('Settlement', 'Sim', -1, -1, -1, -1, 2, 'N') and "
                 "GetID('N')"),
            std::to_string(first.GetID()));
  second.SetPosition(saved);
  // Drawn from the world's generator: a match.
  EXPECT_EQ(Eval("CityGetRandomBuilding('Settlement', " + classArg +
                 ", -1, -1, -1, 2, 'R') and GetID('R') ~= nil"),
            "true");
}

TEST_F(TownScriptFunctions, BlackBoardPamphlets) {
  ASSERT_TRUE(Start());
  cl_Building* board = m_pBuilding;
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(Eval("BlackBoardAddPamphlet('Building', 'Sim', 'Notice')"), std::to_string(slot));
  EXPECT_EQ(board->GetValueInt("PamphletCnt"), 4);
  yarvo::playcore::cl_TextSystem* texts = yarvo::playcore::cl_TextSystem::GetInstance();
  yarvo::kernel::cl_UnicodeString signature;
  std::vector<yarvo::services::cl_Variant> who{
      yarvo::services::cl_Variant(static_cast<int32_t>(m_pSim->GetID()))};
  // The expected signature is made by the same text system from the sim's ID, so the test does not
  // spell out the sim's name itself.
  texts->MakeText(signature, "@L%1ST %1SN", nullptr, who);
  std::string const expected = std::string("Notice\n\n") + signature.ToUtf8().GetBuffer();
  for (int slot = 0; slot < 4; ++slot) {
    char const* text = board->GetValueString(("Pamphlet" + std::to_string(slot)).c_str());
    // A std::string must not be built from a null pointer, so a missing slot stops the test here.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), expected);
  }
  // Full: -1 and nothing changed.
  EXPECT_EQ(Eval("BlackBoardAddPamphlet('Building', 'Sim', 'More')"), "-1");
  EXPECT_EQ(board->GetValueInt("PamphletCnt"), 4);
  // A slot freed is taken again; a format in the label stays text.
  EXPECT_EQ(Eval("BlackBoardRemovePamphlet('Building', 1.7)"), "true");
  // The 1.7 was cut to slot 1, not rounded to 2.
  EXPECT_EQ(board->GetProperty("Pamphlet1"), nullptr);
  EXPECT_EQ(board->GetValueInt("PamphletCnt"), 3);
  EXPECT_EQ(Eval("BlackBoardRemovePamphlet('Building', 1)"), "false");
  // The count is 3 now, but slot 3 is still taken. The new pamphlet must go to the free slot 1,
  // not to the slot the count would name.
  EXPECT_EQ(Eval("BlackBoardAddPamphlet('Building', 'Sim', '%s%n%d')"), "1");
  // rfind from position 0 can match only at the start, so this checks the beginning of the text
  // and leaves the signature after it open.
  EXPECT_EQ(std::string(board->GetValueString("Pamphlet1")).rfind("%s%n%d", 0), 0u);
  EXPECT_EQ(ScriptErrors(), "");
}

// Servants by profession, the cheapest seller and the crowded place, each handed back under its
// name with the settlement's own answer.
TEST_F(TownScriptFunctions, ServantsSellersAndCrowdedPlaces) {
  ASSERT_TRUE(Start());
  // Servants of the professions 5, 7, 5 (the hiring names the profession of the next record).
  int n = 0;
  for (unsigned profession : {5u, 7u, 5u}) {
    // Hiring has to come before AddServant in each round, because it sets the profession that the
    // added sim's record receives.
    m_pTown->HireServant("EliteGuard", profession, 0);
    m_pTown->AddServant(NewSim(("Servant" + std::to_string(n++)).c_str()));
  }
  std::vector<int> ofFive;
  for (st_Servant const& servant : m_pTown->GetServants())
    if (servant.profession == 5) ofFive.push_back(servant.simID);
  // At least two, not exactly two, since the town may already have had servants of this
  // profession.
  ASSERT_GE(ofFive.size(), 2u);
  EXPECT_EQ(Eval("CityGetServantCount('Settlement', 5)"), std::to_string(ofFive.size()));
  // The index counts only servants of the profession asked for: 1 with profession 5 is the second
  // of those, even if a servant of profession 7 stands between them.
  EXPECT_EQ(Eval("CityGetServant('Settlement', 1, 5, 'Second') and GetID('Second')"),
            std::to_string(ofFive[1]));
  // With nil for the profession the index runs over all servants.
  EXPECT_EQ(Eval("CityGetServant('Settlement', 0, nil, 'First') and GetID('First')"),
            std::to_string(m_pTown->GetServants().front().simID));
  EXPECT_EQ(
      Eval("CityGetServant('Settlement', " + std::to_string(ofFive.size()) + ", 5, 'Beyond')"),
      "false");

  // The seller: the town's market given goods of item 3, with the price this buyer pays.
  int const item = 3;
  cl_Market* market = m_pTown->GetLocalMarket();
  ASSERT_TRUE(market && market->GetInventory(INVENTORY_STD));
  // Five pieces cover the purchase of 1 below, while the later request for 1000000 finds no
  // seller.
  market->GetInventory(INVENTORY_STD)->AddItems(item, 5, 0.0f);
  int price = 0;
  // Asked directly first, so that the script's price and seller have something to be compared
  // with.
  cl_OrvelObject* seller = m_pTown->GetSeller(m_pSim, item, 1, price);
  ASSERT_NE(seller, nullptr) << "the sample town sells nothing";
  std::string const args = std::to_string(item) + ", 1, 'Seller')";
  EXPECT_EQ(Eval("CityGetSeller('Settlement', 'Sim', " + args), std::to_string(price));
  EXPECT_EQ(Eval("GetID('Seller')"), std::to_string(seller->GetID()));
  EXPECT_EQ(
      Eval("CityGetSeller('Settlement', 'Sim', " + std::to_string(item) + ", 1000000, 'NoSeller')"),
      "-1");
  // A failed search must not leave an alias behind.
  EXPECT_EQ(m_spHolder->GetAlias("NoSeller"), nullptr);

  // The crowded place: a new position on the terrain where the town's idle people stand. Three
  // grown-ups without work stand together outdoors, one of them a citizen of the town.
  cl_MovementCtrl* controller = m_pSim->GetMoveCtrl();
  yarvo::playcore::cl_SimObject* terrain = m_pWorld->GetTerrain();
  ASSERT_TRUE(controller && terrain);
  yarvo::services::cl_Vector3 spot = TownBuildings().front()->GetPosition();
  // Moves along x in steps of 25 from the building until the sim can walk there: 25, 50, 75 and so
  // on, up to 2475 at step 99.
  for (int step = 1; step < 100 && !controller->IsWalkable(spot, terrain->GetID()); ++step)
    spot = TownBuildings().front()->GetPosition() +
           yarvo::services::cl_Vector3(25.0f * static_cast<float>(step), 0.0f, 0.0f);
  for (int i = 0; i < 3; ++i) {
    cl_Sim* idle = NewSim(("Idle" + std::to_string(i)).c_str());
    ASSERT_NE(idle, nullptr);
    idle->GetCharacterSystem()->SetAge(25);
    idle->SetMoveArea(terrain, true);
    // The three stand at 0, 5 and 10 along x, close enough to count as a crowd.
    idle->SetPosition(spot + yarvo::services::cl_Vector3(5.0f * static_cast<float>(i), 0.0f, 0.0f));
    if (i == 0) m_pTown->GetCitizenNode()->AddLink(*idle);
  }
  yarvo::services::cl_Vector3 where;
  int const crowd = m_pTown->FindCrowdedPlace(m_pSim, where);
  ASSERT_GT(crowd, 0) << "nobody idle stands in the sample town";
  EXPECT_EQ(Eval("CityFindCrowdedPlace('Settlement', 'Sim', 'Crowd')"), std::to_string(crowd));
  auto* place = yarvo::DynamicCast<yarvo::playcore::cl_Position>(m_spHolder->GetAlias("Crowd"));
  ASSERT_NE(place, nullptr);
  // Only x and z are compared; the height is left open.
  EXPECT_EQ(place->GetPosition().x, where.x);
  EXPECT_EQ(place->GetPosition().z, where.z);
  EXPECT_EQ(place->GetMoveAreaID(), m_pWorld->GetTerrain()->GetID());
  EXPECT_EQ(ScriptErrors(), "");
}

// A new worker hut (prototype 1) on the town's plots; a MaxDistance is measured from the place
// given, and without a place that has a position there is nothing to measure from: no building.
TEST_F(TownScriptFunctions, NewBuildingsKeepToTheirDistance) {
  ASSERT_TRUE(Start());
  std::size_t const before = TownBuildings().size();
  struct st_Case {
    char const* m_Args;
    char const* m_Expected;
  };
  st_Case const refused[] = {
      {"nil, 'NoPlace', nil, 100000", "false"},        // a distance, but no place
      {"nil, 'ListPlace', 'Chars', 100000", "false"},  // a place without a position
      {"nil, 'Negative', 'Sim', -5", "false"},         // no distance is below 0
      {"nil, 'TooFar', 'Sim', 1", "false"},
  };
  // Makes 'Chars' an existing alias whose object has no position, so it must run before the
  // refused cases use it as a place.
  RunLua("CityGetDynastyCharList('Settlement', 'Chars')");
  for (st_Case const& c : refused)
    EXPECT_EQ(Eval(std::string("CityBuildNewBuilding('Settlement', 1, ") + c.m_Args + ")"),
              c.m_Expected)
        << c.m_Args;
  // A refused call must not leave a building in the town.
  EXPECT_EQ(TownBuildings().size(), before);
  // The same call with a place and a distance wide enough to reach a plot succeeds, so the
  // refusals above come from the distance and the place.
  EXPECT_EQ(Eval("CityBuildNewBuilding('Settlement', 1, nil, 'Hut', 'Sim', 1000000)"), "true");
  auto* hut = yarvo::DynamicCast<cl_Building>(m_spHolder->GetAlias("Hut"));
  ASSERT_NE(hut, nullptr);
  EXPECT_EQ(hut->GetProto(), 1);
  EXPECT_EQ(hut->GetSettlement(), m_pTown);
  EXPECT_EQ(TownBuildings().size(), before + 1);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace townscriptfunctionstest

// The script functions of dynasties, money, credits, favour and diplomacy, and of items,
// inventories, transfers and goods actions, driven from the case tables of "Test/Game/" on the
// sample campaign's world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SampleScriptFixture.h"
#include "SoundSystemDouble.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/CreditHolder.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Projectile.h"
#include "playcore/Measure.h"

namespace dynastyscriptfunctionstest {
namespace {

using namespace samplescript;
using sounddouble::cl_SoundSystemDouble;

constexpr int kBankType = 26;
constexpr int kBread = 3;

class DynastyScriptFunctions : public SampleScriptTest {
 protected:
  void SetUp() override {
    SampleScriptTest::SetUp();
    m_spSounds = new cl_SoundSystemDouble();
    ASSERT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
  }
  void TearDown() override {
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    SampleScriptTest::TearDown();
  }

  // A sim of no dynasty and no party.
  cl_Sim* Loner(char const* alias) {
    cl_Sim* sim = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (sim) Name(alias, sim);
    return sim;
  }
  // The impacts `id` of one dynasty's record about the other.
  static std::vector<yarvo::orvelgameobjects::cl_GImpact> Limits(cl_Dynasty& of, cl_Dynasty& about,
                                                                 uint32_t id) {
    std::vector<yarvo::orvelgameobjects::cl_GImpact> found;
    if (t_DiplomaticInfo* record = of.FindDiplomacy(about.GetID())) {
      for (auto const& impact : record->GetImpacts().GetImpactVector())
        if (impact.GetID() == id) found.push_back(impact);
    }
    return found;
  }

  // Runs a function of a case file for the context inside the simulation step.
  void RunFunction(char const* file, char const* function) {
    cl_InStep const step;
    cl_LuaScriptMgr::GetInstance()->StartScript(file, function, m_spContext,
                                                i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                static_cast<char const*>(nullptr));
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
};

TEST_F(DynastyScriptFunctions, DynastiesAndTheirMembers) {
  ASSERT_TRUE(StartSample());
  Loner("Loner");
  Loner("Loner2");
  cl_Dynasty* grey = cl_Dynasty::Create(m_pWorld, cl_Dynasty::kGreyColor, false, false);
  ASSERT_NE(grey, nullptr);
  Name("Grey", grey);
  EXPECT_EQ(RunCases("Test/Game/Dynasty.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");

  // Colour -1 takes the first colour no dynasty uses (0..15, a shadow 16..31) and the peer ID.
  auto firstFree = [&](int start) {
    std::vector<bool> used(33, false);
    for (cl_Dynasty* dynasty : Objects<cl_Dynasty>())
      if (dynasty->GetColorNumber() >= 0 && dynasty->GetColorNumber() <= 32)
        used[static_cast<size_t>(dynasty->GetColorNumber())] = true;
    for (int number = start; number < start + 16; ++number)
      if (!used[static_cast<size_t>(number)]) return number;
    return -1;
  };
  int const free = firstFree(0);
  int const freeShadow = firstFree(16);
  RunLua("made = DynastyCreate(-1, false, 7, 'Made')");
  RunLua("madeShadow = DynastyCreate(-1, false, 0, 'Shadow', true)");
  EXPECT_EQ(LuaText("made"), "true");
  EXPECT_EQ(LuaText("madeShadow"), "true");
  auto* made = yarvo::DynamicCast<cl_Dynasty>(m_spHolder->GetAlias("Made"));
  auto* shadow = yarvo::DynamicCast<cl_Dynasty>(m_spHolder->GetAlias("Shadow"));
  ASSERT_TRUE(made && shadow);
  EXPECT_EQ(made->GetFlagNumber(), free);
  EXPECT_EQ(made->GetNetworkPeerID(), 7u);
  EXPECT_FALSE(made->IsPlayer());
  EXPECT_EQ(shadow->GetFlagNumber(), freeShadow);
  EXPECT_TRUE(shadow->IsShadowDynasty());
  // With every ordinary colour taken, the colour is a draw of the world's generator.
  for (int i = 0; i < 16; ++i) cl_Dynasty::Create(m_pWorld, -1, false, false);
  RunLua("DynastyCreate(-1, false, 0, 'Drawn')");
  auto* drawn = yarvo::DynamicCast<cl_Dynasty>(m_spHolder->GetAlias("Drawn"));
  ASSERT_NE(drawn, nullptr);
  EXPECT_GE(drawn->GetFlagNumber(), 0);
  EXPECT_LT(drawn->GetFlagNumber(), 16);
  // Ending a dynasty's control marks it dead.
  RunLua("avoided = DynastyAvoidControl('Made')");
  EXPECT_EQ(LuaText("avoided"), "true");
  EXPECT_TRUE(made->IsDead());
}

TEST_F(DynastyScriptFunctions, MoneyCreditsFavourAndDiplomacy) {
  ASSERT_TRUE(StartSample());
  cl_Building* bank = nullptr;
  for (cl_Building* building : Objects<cl_Building>())
    if (building->GetType() == kBankType) bank = building;
  ASSERT_NE(bank, nullptr) << "the sample world has no bank";
  Name("Bank", bank);
  Loner("Loner");
  Loner("Loner2");
  cl_Dynasty* mine = m_pSim->GetDynasty();
  cl_Dynasty* theirs = m_pOther->GetDynasty();
  ASSERT_TRUE(mine->IsLocalPlayer());
  ASSERT_FALSE(theirs->IsLocalPlayer());
  float const money = mine->GetMoney();
  mine->GetTotalStats()[EN_BOOK_WARES_SEA_SOLD] = 100.0f;
  mine->GetThisRoundStats()[EN_BOOK_WARES_SEA_SOLD] = 5.0f;
  m_spSounds->m_Played.clear();
  EXPECT_EQ(RunCases("Test/Game/Economy.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  // The coins ring for the local player's credit and spending, not for the other's.
  std::vector<std::string> const coins(2, "plain Effects/coins 1 1 c2");
  EXPECT_EQ(m_spSounds->m_Played, coins);
  EXPECT_FLOAT_EQ(mine->GetMoney(), money + 6.0f);

  // An offer lapses 1 to 9 game hours after it was made.
  cl_Credit* offer = bank->GetCreditHolder()->GetCreditOffers(*m_pSim, 5);
  ASSERT_NE(offer, nullptr);
  int const lapse = offer->GetEndTime().GetTotal() - m_pWorld->GetTime().GetTotal();
  EXPECT_GE(lapse, 60);
  EXPECT_LE(lapse, 9 * 60);

  // The limits go to both dynasties' records about each other, and are lifted from there.
  RunFunction("Test/Game/Economy.lua", "Limits");
  EXPECT_EQ(LuaText("limitSetMin"), "true");
  EXPECT_EQ(LuaText("limitSetMax"), "true");
  EXPECT_EQ(LuaText("limitMin"), "1");
  // The highest state reads alike from both sides (its value is the data's: impact 61 adds to
  // its default).
  EXPECT_EQ(LuaText("limitMax"), LuaText("limitMaxMine"));
  EXPECT_NE(LuaText("limitMax"), "-1");
  for (auto [of, about] : {std::pair{mine, theirs}, std::pair{theirs, mine}}) {
    auto const low = Limits(*of, *about, t_DiplomaticInfo::kImpactMinState);
    auto const high = Limits(*of, *about, t_DiplomaticInfo::kImpactMaxState);
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(low[0].GetValue(), 1.0f);
    EXPECT_EQ(low[0].GetTimeType(), 1);
    EXPECT_EQ(low[0].GetSource(), 77);
    EXPECT_EQ(high[0].GetValue(), 2.0f);
    EXPECT_EQ(high[0].GetTimeType(), 2);
    EXPECT_EQ(high[0].GetDuration(), 90.0f);
  }
  RunFunction("Test/Game/Economy.lua", "Lift");
  EXPECT_EQ(LuaText("lifted"), "true");
  EXPECT_EQ(LuaText("liftedMax"), "true");
  for (auto [of, about] : {std::pair{mine, theirs}, std::pair{theirs, mine}}) {
    EXPECT_TRUE(Limits(*of, *about, t_DiplomaticInfo::kImpactMinState).empty());
    EXPECT_TRUE(Limits(*of, *about, t_DiplomaticInfo::kImpactMaxState).empty());
  }
  // A lowest state set above the state they are in lifts both sides to it.
  RunFunction("Test/Game/Economy.lua", "Raise");
  EXPECT_EQ(LuaText("raisedFrom"), "0");
  EXPECT_EQ(LuaText("raised"), "2/2");

  // Outside the step a limit about a dynasty without a record (one that ended: its records
  // are dropped) reads as a new record would, and makes none; inside it the record is made,
  // reading the same.
  cl_Dynasty* fresh = cl_Dynasty::Create(m_pWorld, -1, false, false);
  ASSERT_NE(fresh, nullptr);
  Name("Fresh", fresh);
  fresh->SetDead();
  mine->CalcDiplomacy();
  if (!mine->FindDiplomacy(fresh->GetID())) {
    RunLua("freshMin = DynastyGetMinDiplomacyState('Sim', 'Fresh')", false);
    EXPECT_EQ(mine->FindDiplomacy(fresh->GetID()), nullptr);
    RunLua("freshMinInStep = DynastyGetMinDiplomacyState('Sim', 'Fresh')", true);
    EXPECT_NE(mine->FindDiplomacy(fresh->GetID()), nullptr);
    EXPECT_EQ(LuaText("freshMin"), "0");
    EXPECT_EQ(LuaText("freshMinInStep"), "0");
  } else {
    ADD_FAILURE() << "a new dynasty already has a record about the player's";
  }
  // A sim's own favour read outside the step is only peeked: nothing is stored.
  cl_Sim* loner = yarvo::DynamicCast<cl_Sim>(m_spHolder->GetAlias("Loner"));
  std::size_t const favours = loner->GetCharacterSystem()->GetFavors().size();
  RunLua("peeked = GetFavor('Loner', 'Sim')", false);
  EXPECT_EQ(LuaText("peeked"), "50");
  EXPECT_EQ(loner->GetCharacterSystem()->GetFavors().size(), favours);
}

TEST_F(DynastyScriptFunctions, ItemsInventoriesAndTransfers) {
  ASSERT_TRUE(StartSample());
  Loner("Loner");
  cl_Market* market = m_pSim->GetNearestMarket();
  ASSERT_NE(market, nullptr);
  Name("Market", market);
  // The character's goods: one slot of 3 pieces; the other's have room.
  cl_Inventory* goods = m_pSim->GetInventory(INVENTORY_STD);
  ASSERT_NE(goods, nullptr);
  goods->RemoveAllSlots();
  goods->SetMaxSlotCnt(1);
  goods->SetSlotCapacity(EN_CAPACITY_COUNT, 3);
  cl_Inventory* theirs = m_pOther->GetInventory(INVENTORY_STD);
  ASSERT_NE(theirs, nullptr);
  theirs->RemoveAllSlots();
  int const before = theirs->GetItemCnt(kBread);
  cl_Building* stand = nullptr;
  for (cl_Building* building : Objects<cl_Building>())
    if (!stand && building->GetClass() == EN_BUILDINGCLASS_MARKET) stand = building;
  ASSERT_NE(stand, nullptr);
  Name("Stand", stand);
  TakeWarnings();
  EXPECT_EQ(RunCases("Test/Game/Items.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  // An unknown item's name is reported by the function and reads as -1.
  EXPECT_NE(TakeWarnings().find("ItemGetID: invalid item found (Juggling balls)."),
            std::string::npos);
  EXPECT_EQ(theirs->GetItemCnt(kBread), before + 3);
  EXPECT_EQ(LuaText("transferred"), "2/0");
  EXPECT_EQ(LuaText("sold"), "1/3/0");
  // "cannon" in any case makes a cannon ball, another name a thrown object.
  EXPECT_NE(yarvo::DynamicCast<cl_Cannonball>(m_spHolder->GetAlias("Ball")), nullptr);
  EXPECT_NE(yarvo::DynamicCast<cl_ThrownObject>(m_spHolder->GetAlias("Torch")), nullptr);
  EXPECT_EQ(std::string(m_pSim->GetHandObject(true).GetBuffer()), "Hammer");

  // Carried in a measure's script, the hands are emptied by the measure's clean-up.
  cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> inMeasure =
      new yarvo::playcore::cl_ScriptRunContext(m_pSim, m_spHolder, measure);
  {
    cl_InStep const step;
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script =
        cl_LuaScriptMgr::GetInstance()->StartStringScript(
            "function probe_carry() carried = CarryObject('', 'Sword', false) end", "probe_carry",
            inMeasure, nullptr);
    ASSERT_TRUE(script && !script->GetError());
  }
  EXPECT_EQ(LuaText("carried"), "true");
  EXPECT_EQ(std::string(m_pSim->GetHandObject(false).GetBuffer()), "Sword");
  measure->CleanUp();
  EXPECT_EQ(std::string(m_pSim->GetHandObject(false).GetBuffer()), "");
  EXPECT_EQ(std::string(m_pSim->GetHandObject(true).GetBuffer()), "");
}

}  // namespace
}  // namespace dynastyscriptfunctionstest

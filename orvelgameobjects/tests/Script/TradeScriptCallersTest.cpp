// The data pack's trade and item-use measures ("Measures/ms_Trade.lua", "Measures/ms_UseItem.lua")
// on the sample world, ordered inside the simulation step: the trade sells the character's bread
// at a market stand, the item use eats one piece. They run without a script error or a refused
// call, and two worlds of one seed save the same bytes though each peer has its own local player.
#include <gtest/gtest.h>

#include <string>

#include "SampleScriptFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"

namespace tradescriptcallers {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 76;
constexpr int kTurns = 200;
constexpr int kBread = 3;

// The orders, given inside the simulation step as a key command every peer executes.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  cl_Orders(cl_Sim& trader, cl_Sim& eater, cl_Building& stand)
      : m_Trader(trader), m_Eater(eater), m_Stand(stand) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    Give();
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  cl_SmartPointer<yarvo::playcore::cl_Measure> m_spTrade;
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> m_spUse;
  int m_Started = 0;

 private:
  void Give() {
    for (cl_Sim* sim : {&m_Trader, &m_Eater})
      if (cl_Inventory* goods = sim->GetInventory(INVENTORY_STD)) goods->AddItems(kBread, 4, 0.0f);
    m_spTrade = new yarvo::playcore::cl_Measure();
    if (m_spTrade->Init("Trade")) {
      m_spTrade->SetDataFloat("Item", static_cast<float>(kBread));
      m_spTrade->SetDataFloat("Count", 3.0f);
      m_Started += m_Trader.StartMeasure(*m_spTrade, &m_Stand, -1,
                                         yarvo::playcore::EN_MEASURE_DRIVER_AI, nullptr, false);
    }
    // Item measures belong to the items' objects: the item use's script runs for the eater as
    // its measure runs it, with the measure's data.
    m_spUse = new yarvo::playcore::cl_AliasDataHolder();
    m_spUse->SetDataFloat("Item", static_cast<float>(kBread));
    cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
        new yarvo::playcore::cl_ScriptRunContext(&m_Eater, m_spUse, nullptr);
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script(
        cl_LuaScriptMgr::GetInstance()->StartScript("Measures/ms_UseItem.lua", "Run", context,
                                                    i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                    static_cast<char const*>(nullptr)));
    m_Started += script && !script->GetError() ? 1 : 0;
  }

  cl_Sim& m_Trader;
  cl_Sim& m_Eater;
  cl_Building& m_Stand;
};

struct st_Run {
  datapackday::t_Bytes save;
  std::string errors;    // script errors
  std::string refusals;  // lines of the script functions refusing a call
  int started = 0;
  float sold = -1.0f;
  float used = -1.0f;
  int traderBread = -1;
  int eaterBread = -1;
};

class TradeScriptCallers : public SampleScriptTest {
 protected:
  // The sample world of the seed, with the other dynasty as this peer's local player when
  // `otherLocal`.
  st_Run Run(unsigned seed, bool otherLocal) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    int const local = m_pWorld->GetLocalPlayerDynastyId();
    if (otherLocal) m_pWorld->SetLocalPlayerDynastyId(m_pOther->GetDynastyId());
    cl_Building* stand = nullptr;
    for (cl_Building* building : Objects<cl_Building>())
      if (!stand && building->GetClass() == EN_BUILDINGCLASS_MARKET) stand = building;
    EXPECT_NE(stand, nullptr);
    if (!stand) return run;
    cl_SmartPointer<cl_Orders> orders = new cl_Orders(*m_pSim, *m_pOther, *stand);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == 5) {
        PressRemoteKey(kOrderKey);
      }
      Turn();
    }
    run.started = orders->m_Started;
    if (orders->m_spTrade) orders->m_spTrade->GetDataFloat("Sold", run.sold);
    if (orders->m_spUse) orders->m_spUse->GetDataFloat("Used", run.used);
    run.traderBread = m_pSim->GetInventory(INVENTORY_STD)->GetItemCnt(kBread);
    run.eaterBread = m_pOther->GetInventory(INVENTORY_STD)->GetItemCnt(kBread);
    run.errors = ScriptErrors();
    run.refusals = Refusals({"invalid item found"});
    // Which dynasty is this peer's player is each peer's own, never the game's.
    m_pWorld->SetLocalPlayerDynastyId(local);
    run.save = MaskedSave();
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(TradeScriptCallers, SellAndEatAndSaveAlikeWhateverThePeersLocalPlayer) {
  st_Run const first = Run(94, false);
  st_Run const second = Run(94, true);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  EXPECT_EQ(second.errors, "");
  EXPECT_EQ(first.started, 2);
  // The trade sold 3 of the 4 pieces, the item use ate one.
  EXPECT_EQ(first.sold, 3.0f);
  EXPECT_EQ(first.traderBread, 1);
  EXPECT_EQ(first.used, 1.0f);
  EXPECT_EQ(first.eaterBread, 3);
  EXPECT_EQ(second.sold, first.sold);
  EXPECT_EQ(second.used, first.used);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace tradescriptcallers

// The commander's bonus from a script (CommandStructure) on a world with a warehouse, the one
// building kind of the data pack's tables that keeps ships: the commander's housemates and his
// dynasty's warehouse ships get impact 283, and lose it again.
#include <gtest/gtest.h>

#include <string>

#include "BuildingFixture.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"

namespace commandstructuretest {
namespace {

using namespace buildingtest;

// Builds a small world from added data rows, runs one Lua call through the script manager and
// reads the resulting impacts straight from the objects. The test sets up dynasty, homes,
// buildings and ships first, then the alias and the script context, because Command runs in that
// context. Bonus then shows who holds the impact after switching on, after switching off, and
// after switching off again.
constexpr int kWarehouse = 16;  // public building of type 38
constexpr uint32_t kMoveSpeed = 283;

class CommandStructureScript : public BuildingFixture {
 protected:
  // The IDs here must match the constants: 16 is what Build(kWarehouse) asks for, and 283 is what
  // Bonus looks for. The fourth building column, 38, is the type the test checks.
  std::string MoreSql() const override {
    return "INSERT INTO Buildings VALUES (16, 'Warehouse', 3, 38, 1, 0, 0, 0, 1, 3000, 500, 1, 10, "
           "1, NULL);\n"
           "INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);\n";
  }
  // CommandStructure('Commander', on) run for the commander inside the simulation step.
  std::string Command(bool on) {
    shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::GetInstance();
    std::string const code = std::string("function probe() return CommandStructure('Commander', ") +
                             (on ? "true" : "false") + ") end";
    manager->EnterSimulation();
    cl_SmartPointer<shellkit::cl_LuaScript> script =
        manager->StartStringScript(code.c_str(), "probe", m_spContext, nullptr);
    // Left before the result is checked, so a failed script cannot leave the simulation step open
    // for later calls.
    manager->LeaveSimulation();
    services::cl_Variant value;
    bool answer = false;
    // "?" marks a script that did not start or gave no boolean, so it matches neither expected
    // answer.
    if (!script || !script->GetReturnValue(value) || !value.GetBool(answer)) return "?";
    return answer ? "true" : "false";
  }
  // Matches both impact and source, so a speed impact from elsewhere is not counted; 0 means no
  // such entry.
  static float Bonus(cl_OrvelObject& object, int source) {
    for (cl_GImpact const& entry : object.GetImpactHolder().GetImpactVector())
      if (entry.GetID() == kMoveSpeed && entry.GetSource() == source) return entry.GetValue();
    return 0.0f;
  }

  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spHolder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spContext;
};

TEST_F(CommandStructureScript, HousematesAndWarehouseShipsGetTheBonusAndLoseIt) {
  UseScripts();
  shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                            &OrvelGameObjects_ScriptBinding);
  cl_Dynasty* dynasty = NewDynasty();
  cl_Building* house = Build(kHouse);
  cl_Building* warehouse = Build(kWarehouse, {1000, 0, 0});
  cl_Building* townHall = Build(kTownHall, {2000, 0, 0});
  ASSERT_TRUE(dynasty && house && warehouse && townHall);
  ASSERT_EQ(warehouse->GetType(), 38);
  cl_Sim* commander = NewSim();
  cl_Sim* mate = NewSim();
  ASSERT_TRUE(commander && mate);
  dynasty->AddMember(*commander);
  ASSERT_TRUE(commander->SetHome(house));
  ASSERT_TRUE(mate->SetHome(house));
  // Both buildings join the same dynasty, so the town hall's ship differs from the first warehouse
  // ship only in its building.
  for (cl_Building* building : {warehouse, townHall}) {
    building->SetDynasty(dynasty);
    dynasty->AddBuilding(*building);
  }
  cl_Cart* first = warehouse->BuyCart(EN_CT_FISHERBOOT, false);
  cl_Cart* second = warehouse->BuyCart(EN_CT_MERCHANTMAN_SMALL, false);
  cl_Cart* elsewhere = townHall->BuyCart(EN_CT_FISHERBOOT, false);
  ASSERT_TRUE(first && second && elsewhere);
  ASSERT_EQ(warehouse->GetCartCount(2), 2);
  // The alias must be the name that Command writes into its Lua code.
  m_spHolder->AddAlias("Commander", commander, false);
  m_spContext = new playcore::cl_ScriptRunContext(commander, m_spHolder, nullptr);

  int const source = commander->GetID();
  EXPECT_EQ(Command(true), "true");
  EXPECT_EQ(Bonus(*mate, source), 1.25f);
  // The commander is the source but gets no bonus himself, though he shares the house.
  EXPECT_EQ(Bonus(*commander, source), 0.0f);
  EXPECT_EQ(Bonus(*first, source), 1.2f);
  EXPECT_EQ(Bonus(*second, source), 1.2f);
  // A town hall's ship serves no commander.
  EXPECT_EQ(Bonus(*elsewhere, source), 0.0f);
  EXPECT_EQ(Command(false), "true");
  EXPECT_EQ(Bonus(*mate, source), 0.0f);
  EXPECT_EQ(Bonus(*first, source), 0.0f);
  EXPECT_EQ(Bonus(*second, source), 0.0f);
  // Nothing is left to remove, so the second switch-off answers false.
  EXPECT_EQ(Command(false), "false");
  // Members outlive TearDown, so the context is released here, before the fixture's clean-up.
  m_spContext = nullptr;
}

}  // namespace
}  // namespace commandstructuretest

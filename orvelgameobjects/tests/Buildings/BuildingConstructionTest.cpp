// Building a new building: payment and its messages, a price refunded when the building cannot
// be made, the cleared ground, people and carts sent out of the way, the plot or the free place's
// "NoStreet", the state under construction, the hand-over to the builder's dynasty and the
// presets around; the world's look-ups of the nearest building in loading range and of the
// outdoor locators.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "LockstepFixture.h"
#include "PlacementFixture.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/TextSystem.h"
#include "shellkit/LuaScriptMgr.h"
#include "renderer/Testing.h"

namespace placementtest {
namespace {

namespace record = yarvo::platform::renderer::testing;

class Construction : public PlacementFixture {
 protected:
  // The texts (the labels, without a text table) and first arguments of the quick messages the
  // HUD got, in order.
  std::vector<std::string> QuickMessages() const {
    std::vector<std::string> out;
    for (auto const& event : m_Hud->m_Events) {
      if (event->m_Type != cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE) continue;
      auto* text = yarvo::DynamicCast<playcore::i_TextObject>(event->m_spObject.Get());
      std::string line = text ? text->GetLocalizedText().ToUtf8().GetBuffer() : "(none)";
      int price = 0;
      if (text && !text->GetParams().empty() && text->GetParams()[0].GetInt32(price))
        line += " " + std::to_string(price);
      out.push_back(line);
    }
    return out;
  }
  static float Money(cl_Sim* sim) { return sim->GetDynasty()->GetMoney(); }
  static int NoStreet(cl_Building* building) {
    int value = 0;
    return building->GetValueInt("NoStreet", value) ? value : 0;
  }
};

TEST_F(Construction, TheBuilderPaysAndIsToldAndTheBuildingIsHisUnderConstruction) {
  cl_Sim* builder = Builder(1500.0f);
  PlainPreset("Box");
  record::ClearCalls();
  cl_Building* building =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, builder, {0, 0, 0}, {}, true);
  ASSERT_NE(building, nullptr);
  EXPECT_FLOAT_EQ(Money(builder), 500.0f);
  EXPECT_EQ(QuickMessages(), std::vector<std::string>{"BUILD_BUILDING_SUCCEDED 1000"});
  EXPECT_TRUE(building->GetState(STATE_BUILDING));
  EXPECT_EQ(building->GetDynasty(), builder->GetDynasty());
  EXPECT_EQ(building->GetOwnerSimID(), builder->GetID());
  EXPECT_EQ(NoStreet(building), 1);  // free ground: no road
  // The entry 130 in front stands 20 above the ground.
  EXPECT_FLOAT_EQ(building->GetPosition().y, 20.0f);
  // The presets of the new building's neighbourhood: none stands near, the new one gets its own.
  EXPECT_EQ(m_pPresets->GetCurrentPresets(), (std::map<int, int>{{building->GetID(), 1}}));

  // A second building: the dynasty cannot pay, is told so, and nothing is made or cleared.
  size_t const objects = m_spWorld->GetObjectCount();
  record::ClearCalls();
  EXPECT_EQ(m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, builder, {1000, 0, 0}, {}, true),
            nullptr);
  EXPECT_FLOAT_EQ(Money(builder), 500.0f);
  EXPECT_EQ(QuickMessages().back(), "BUILD_BUILDING_FAILED 1000");
  EXPECT_EQ(m_spWorld->GetObjectCount(), objects);
  EXPECT_TRUE(record::Calls().empty());
}

TEST_F(Construction, WithoutPaymentOrBuilderNothingIsChargedOrShown) {
  cl_Sim* builder = Builder(1500.0f);
  cl_Building* unpaid =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, builder, {0, 0, 0}, {}, false);
  ASSERT_NE(unpaid, nullptr);
  EXPECT_EQ(unpaid->GetDynasty(), builder->GetDynasty());
  cl_Building* ownerless =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, nullptr, {2000, 0, 0}, {}, true);
  ASSERT_NE(ownerless, nullptr);
  EXPECT_EQ(ownerless->GetDynasty(), nullptr);
  EXPECT_TRUE(ownerless->GetState(STATE_BUILDING));
  EXPECT_FLOAT_EQ(Money(builder), 1500.0f);
  EXPECT_TRUE(QuickMessages().empty());
  EXPECT_EQ(m_spWorld->BuildNewBuilding(999, nullptr, nullptr, builder, {}, {}, true), nullptr);
}

// The price is taken before the building is made: when making it fails, the price goes back
// (the cleared ground stays cleared).
TEST_F(Construction, APriceTakenForABuildingThatCannotBeMadeIsRefunded) {
  cl_Sim* builder = Builder(1500.0f);
  yarvo::fn_CreateInstance const make = cl_Building::m_cs.m_CreateFunc;
  cl_Building::m_cs.m_CreateFunc = nullptr;
  record::ClearCalls();
  cl_Building* building =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, builder, {0, 0, 0}, {}, true);
  cl_Building::m_cs.m_CreateFunc = make;
  EXPECT_EQ(building, nullptr);
  EXPECT_FLOAT_EQ(Money(builder), 1500.0f);
  EXPECT_FALSE(record::Calls().empty());  // the ground was cleared
}

// On a plot the building joins the area and its road is the painter's; a farm, whose class and
// type get no road, gets no "NoStreet" either.
TEST_F(Construction, APlotTakesTheBuildingWithoutNoStreet) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  areatest::cl_PlotProbe* area =
      Plot(*town, {{0, 0, 0}, {1400, 0, 0}, {1400, 0, 200}, {0, 0, 200}});
  cl_Building* farm =
      m_spWorld->BuildNewBuilding(kFarmRow, town, area, nullptr, {700, 0, 95}, {}, false);
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(NoStreet(farm), 0);
  ASSERT_EQ(area->GetEntries().size(), 1u);
  EXPECT_EQ(area->GetEntries()[0].building.Get(), farm);
  EXPECT_EQ(farm->GetSettlement(), town);
}

// A workshop on a plot gets its road to the settlement: the painter announces it to the HUD and
// lowers cells between the building and the town to road types.
TEST_F(Construction, AWorkshopOnAPlotGetsItsRoadToTheSettlementPainted) {
  cl_Settlement* town = NewSettlement({700, 0, 2500});
  areatest::cl_PlotProbe* area =
      Plot(*town, {{0, 0, 0}, {1400, 0, 0}, {1400, 0, 200}, {0, 0, 200}});
  auto roads = [this] {
    int cells = 0;
    for (int z = 0; z < m_pGround->GetMaterialMapHeight(); ++z)
      for (int x = 0; x < Cells(); ++x) cells += m_pGround->GetTerrainType(x, z) == 2 ? 1 : 0;
    return cells;
  };
  ASSERT_EQ(roads(), 0);
  cl_Building* workshop =
      m_spWorld->BuildNewBuilding(kRow, town, area, nullptr, {700, 0, 95}, {}, false);
  ASSERT_NE(workshop, nullptr);
  EXPECT_EQ(NoStreet(workshop), 0);
  // A road core from the building's side to the town's, at least the 23 cells between them.
  EXPECT_GE(roads(), 23);
  EXPECT_EQ(m_pGround->GetTerrainType(m_pGround->WorldToMaterialMapX(700),
                                      m_pGround->WorldToMaterialMapY(1500)),
            2);
  std::vector<int> events;
  for (auto const& event : m_Hud->m_Events) {
    if (event->m_Type == cl_HUDGameEvent::EN_TYPE_ROAD_START ||
        event->m_Type == cl_HUDGameEvent::EN_TYPE_ROAD_DONE)
      events.push_back(event->m_Type);
  }
  EXPECT_EQ(events, (std::vector<int>{cl_HUDGameEvent::EN_TYPE_ROAD_START,
                                      cl_HUDGameEvent::EN_TYPE_ROAD_DONE}));
}

// Ground marks within 800 of every sample point, wood and grass under them; a footprint side of
// 250 has 3 intervals at the clearing's spacing of 100.
TEST_F(Construction, ClearingTheGroundCoversTheFootprintsSamplePoints) {
  for (int y = 0; y < Cells(); ++y)
    for (int x = 0; x < Cells(); ++x) {
      m_pGround->SetWoodAt(x, y, 9);
      m_pGround->SetGrassAt(x, y, 9);
    }
  record::ClearCalls();
  std::vector<cl_Vector3> points = {{5, 5, 5}};
  EXPECT_FLOAT_EQ(m_spWorld->RemoveNearObjects(*cl_OrvelWorld::GetBuildingInfo(kSide250), {},
                                               {450, 0, 450}, points),
                  100.0f);
  ASSERT_EQ(points.size(), 1u + 4u * 2u);  // kept what it had; 250 → 3 intervals, 100 → 1
  int marks = 0;
  for (record::st_Call const& call : record::Calls()) {
    if (call.m_Kind != record::EN_CALL_REMOVE_DECORATION_INSTANCES) continue;
    ++marks;
    EXPECT_EQ(call.m_Args[2], 800.0);
    EXPECT_EQ(call.m_Args[3], 0xFFFF);
  }
  EXPECT_EQ(marks, 8);
  for (size_t i = 1; i < points.size(); ++i) {
    EXPECT_EQ(m_pGround->GetWoodAt(m_pGround->WorldToWoodMapX(points[i].x),
                                   m_pGround->WorldToWoodMapY(points[i].z)),
              0);
    EXPECT_EQ(m_pGround->GetGrassAt(m_pGround->WorldToGrassMapX(points[i].x),
                                    m_pGround->WorldToGrassMapY(points[i].z)),
              0);
  }
  EXPECT_EQ(m_pGround->GetWoodAt(0, 0), 9);
  m_spWorld->SetTerrain3D(nullptr);
  EXPECT_FLOAT_EQ(
      m_spWorld->RemoveNearObjects(*cl_OrvelWorld::GetBuildingInfo(kSide250), {}, {}, points),
      0.0f);
  EXPECT_EQ(points.size(), 9u);
}

// The movers' run away: the "Run" measure, whose script keeps it running.
class ConstructionMovers : public Construction {
 protected:
  std::string MoreSql() const override {
    std::filesystem::create_directories(m_Root / "data" / "scripts" / "Measures");
    std::ofstream(m_Root / "data" / "scripts" / "Measures" / "ms_Run.lua")
        << "function Run() Sleep(1000) end\n";
    return Construction::MoreSql() + R"sql(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER);
INSERT INTO Measures VALUES (14, 'Run', 'ms_Run.lua', NULL, 1, 0, 10);
)sql";
  }
  void SetUp() override {
    playcore::lookup::measure::Clear();
    Construction::SetUp();
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                                 "\\ScriptMgr");
  }
  void TearDown() override {
    Construction::TearDown();
    playcore::lookup::measure::Clear();
  }
};

// People found under flag 1 are put at the entry and sent running to a place 1,500 from the
// building; under flag 4 only objects of exactly the cart's class count, so a mover found only
// there stays, as does one out of reach.
TEST_F(ConstructionMovers, PeopleInTheFootprintArePutAtTheEntryAndSentRunning1500Away) {
  cl_MovingSimObject* walker = Mover({20, 0, 20}, 1, "cl_Sim");
  cl_MovingSimObject* other = Mover({-20, 0, -20}, 4);
  cl_MovingSimObject* far = Mover({900, 0, 900}, 1);
  cl_Building* building =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, nullptr, {0, 0, 0}, {}, false);
  ASSERT_NE(building, nullptr);
  playcore::cl_Position* entry = building->GetLocator("entry1");
  ASSERT_NE(entry, nullptr);
  EXPECT_FLOAT_EQ(walker->GetPosition().x, entry->GetPosition().x);
  EXPECT_FLOAT_EQ(walker->GetPosition().z, entry->GetPosition().z);
  playcore::cl_Measure* run = walker->GetCurrentMeasure();
  ASSERT_NE(run, nullptr);
  EXPECT_STREQ(run->GetMeasureName().GetBuffer(), "Run");
  auto* flight = yarvo::DynamicCast<playcore::cl_Position>(run->GetAlias("Destination"));
  ASSERT_NE(flight, nullptr);
  cl_Vector3 away = flight->GetPosition() - building->GetPosition();
  away.y = 0.0f;
  // 1,500 from the building's position, less the height between it and the mover, which the
  // flight point's ground height takes away.
  EXPECT_GT(away.Scalar(), 1400.0f);
  EXPECT_LE(away.Scalar(), 1500.01f);
  EXPECT_EQ(flight->GetMoveAreaID(), walker->GetMoveAreaID());
  for (cl_MovingSimObject* stays : {other, far}) EXPECT_EQ(stays->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(other->GetPosition(), cl_Vector3(-20, 0, -20));
  EXPECT_EQ(far->GetPosition(), cl_Vector3(900, 0, 900));
}

// The nearest building within 2,000 that holds the mover in its loading range: a house counts
// only for its own dynasty, a workshop for anyone.
TEST_F(Construction, TheNearestBuildingInLoadingRangeIsFoundAmongThoseThatServeTheMover) {
  cl_Sim* builder = Builder(0.0f);
  cl_MovingSimObject* mover = Mover({0, 0, 0}, 1);
  EXPECT_EQ(m_spWorld->GetNearestBuildingInLoadingDistance(nullptr), nullptr);
  EXPECT_EQ(m_spWorld->GetNearestBuildingInLoadingDistance(mover), nullptr);
  cl_Building* house = Build(kHouse, {50, 0, 0});
  house->SetTypeFlags(2);
  house->SetDynasty(builder->GetDynasty());
  cl_Building* box = Build(kBox, {-60, 0, 0});
  box->SetTypeFlags(2);
  EXPECT_EQ(m_spWorld->GetNearestBuildingInLoadingDistance(mover), box);
  mover->SetDynasty(builder->GetDynasty());
  EXPECT_EQ(m_spWorld->GetNearestBuildingInLoadingDistance(mover), house);
  mover->SetPosition({2500, 0, 0});
  EXPECT_EQ(m_spWorld->GetNearestBuildingInLoadingDistance(mover), nullptr);
}

// A player's build order goes through the real local relay (its network form written and read
// back) and is carried out in its frame: checked, paid, built for the builder's dynasty.
TEST_F(Construction, ABuildOrderTravelsThroughTheRelayAndBuildsInItsFrame) {
  cl_Sim* builder = Builder(5000.0f);
  cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
  game->SetValueString("SessionType", "LOCALHOST");
  game->SetValueFloat("SimulationFrameLength", 0.1f);
  cl_SmartPointer<playcore::cl_SimulationController> controller =
      new playcore::cl_SimulationController();
  controller->SetName("SimulationController");
  ASSERT_TRUE(controller->Init(game));
  ASSERT_TRUE(controller->AttachWorld(*m_spWorld));
  controller->Enable(0);
  cl_SmartPointer<cl_BuildBuildingCommand> order = new cl_BuildBuildingCommand();
  order->SetOwnerID(builder->GetID());
  order->SetProto(kBox);
  order->SetPosition({500, 0, 500});
  order->SetRotation({0, 90, 0});
  int const buildings = m_spWorld->CountOrvelObjects(static_cast<int>(cl_Building::m_cs));
  EXPECT_EQ(controller->ProcessCommand(static_cast<playcore::cl_Command&>(*order)),
            playcore::COMMAND_CONSUMED);
  EXPECT_EQ(m_spWorld->CountOrvelObjects(static_cast<int>(cl_Building::m_cs)),
            buildings);  // not before its frame
  game->Turn(*controller, 0.1f);
  game->Turn(*controller, 0.1f);
  std::vector<cl_OrvelObject*> made;
  m_spWorld->GetOrvelObjects(static_cast<int>(cl_Building::m_cs), &made);
  ASSERT_EQ(made.size(), static_cast<size_t>(buildings + 1));
  auto* building = yarvo::DynamicCast<cl_Building>(made.back());
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(building->GetProto(), kBox);
  EXPECT_EQ(building->GetDynasty(), builder->GetDynasty());
  EXPECT_FLOAT_EQ(building->GetRotation().y, 90.0f);
  EXPECT_FLOAT_EQ(Money(builder), 4000.0f);
  controller->Disable();
  controller->Exit();
}

TEST_F(Construction, OutdoorLocatorsOfANameAreTheTerrainsInChildOrder) {
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("OutdoorLocators");
  m_pTerrain->AddChild(*node);
  for (char const* name : {"Market", "Well", "market"}) {
    cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
    position->SetName(name);
    node->AddChild(*position);
  }
  std::vector<playcore::cl_Position*> found = {nullptr};
  m_spWorld->GetOutdoorLocator("MARKET", &found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[0]->GetName(), "Market");
  EXPECT_STREQ(found[1]->GetName(), "market");
}

}  // namespace
}  // namespace placementtest

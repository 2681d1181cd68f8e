// A town on the placement fixture's ground: worker houses of three levels and a large one,
// professions of either sex, the impact that keeps a citizen from work, a farm, a buildable
// resource, outdoor locators by name, and citizens put straight into their houses and the
// town's citizen node (so that setting them up runs none of the town's own checks).
#pragma once

#include <string>
#include <vector>

#include "PlacementFixture.h"
#include "SyncLogSwitch.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/Position.h"
#include "services/SyncLogger.h"

namespace towntest {

using namespace placementtest;

constexpr int kHousing = 2;      // worker housing, level 1, 4 people, a 200 x 200 box in the open
constexpr int kHousing2 = 1100;  // its level 2, 8 people
constexpr int kHousing3 = 1101;  // its level 3, 12 people
constexpr int kBarracks = 1102;  // worker housing of level 1 for 100 people, never placed
constexpr int kHall15 = 1103;    // worker housing of level 3 for 15 people, never placed
constexpr int kHerbs = 1110;     // a buildable resource (class 6, type 33), the box in the open
constexpr int kFarm = 1111;      // a farm (type 3), the box in the open
constexpr int kSmith = 10, kCarter = 20;
constexpr uint32_t kNoWork = 310;

inline char const* const kTownSql = R"(
INSERT INTO State VALUES (15, 'child', NULL);
INSERT INTO Impacts VALUES (310, 'NoWork', 1, 1, 0.0, 0);
INSERT INTO BuildingTypes VALUES (3, 'farm', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (33, 'buildableresource', 0, 0, 0);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, name TEXT, classid INTEGER, working_time INTEGER,
  working_start INTEGER, gender INTEGER, years4master INTEGER, list LIST);
INSERT INTO Professions VALUES (0, 'none', 0, 0, 0, 2, 1, '[]');
INSERT INTO Professions VALUES (10, 'smith', 2, 10, 8, 2, 4, '[]');
INSERT INTO Professions VALUES (20, 'carter', 2, 10, 8, 2, 4, '[]');
INSERT OR REPLACE INTO Buildings VALUES (2, 'Housing', 1, 1, 1, 0, 4, 0, 101, 500, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (1100, 'Housing2', 1, 1, 2, 0, 8, 0, 101, 900, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (1101, 'Housing3', 1, 1, 3, 0, 12, 0, 101, 1400, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (1102, 'Barracks', 1, 1, 1, 0, 100, 0, 0, 500, 100, 0, 10, 0, NULL);
INSERT INTO Buildings VALUES (1103, 'Hall15', 1, 1, 3, 1, 15, 0, 0, 500, 100, 0, 10, 0, NULL);
INSERT INTO Buildings VALUES (1110, 'HerbBox', 6, 33, 1, 0, 0, 0, 101, 300, 100, 2, 10, 1, NULL);
INSERT INTO Buildings VALUES (1111, 'FarmBox', 2, 3, 1, 0, 3, 0, 101, 800, 100, 2, 10, 1, NULL);
)";

class TownFixture : public PlacementFixture {
 protected:
  std::string MoreSql() const override { return PlacementFixture::MoreSql() + kTownSql; }
  void TearDown() override {
    synclogtest::Stop();
    PlacementFixture::TearDown();
  }

  // A town's worker house (or any building) at the position.
  cl_Building* House(cl_Settlement& town, int proto, cl_Vector3 const& position = {0, 0, 0}) {
    cl_Building* house = Build(proto, position, {0, 0, 0}, &town);
    EXPECT_NE(house, nullptr);
    return house;
  }
  // A sim of the age (and gender, -1: drawn), linked from the house's people node and as a
  // citizen of the town; with `home` set, the house is its home too.
  cl_Sim* Citizen(cl_Settlement& town, cl_Building* house, int age, int gender = -1,
                  bool home = false) {
    cl_Sim* sim = cl_Sim::Create(m_spWorld, nullptr, -1, gender, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->GetCharacterSystem()->SetAge(age);
    if (house && home) sim->SetHome(house);
    if (house && !house->GetPeopleNode()->IsLink(*sim)) house->GetPeopleNode()->AddLink(*sim);
    if (!town.GetCitizenNode()->IsLink(*sim)) town.GetCitizenNode()->AddLink(*sim);
    return sim;
  }
  // An outdoor locator of the map.
  void Locator(char const* name, cl_Vector3 const& position) {
    kernel::cl_CoreNode* node = m_pTerrain->FindChild("OutdoorLocators");
    if (!node) {
      cl_SmartPointer<kernel::cl_CoreNode> made = new kernel::cl_CoreNode("OutdoorLocators");
      m_pTerrain->AddChild(*made);
      node = made;
    }
    cl_SmartPointer<playcore::cl_Position> locator = new playcore::cl_Position(name);
    locator->SetPosition(position);
    node->AddChild(*locator);
  }
  // The town's citizens, in link order.
  static std::vector<cl_Sim*> Citizens(cl_Settlement& town) {
    std::vector<cl_Sim*> out;
    kernel::cl_CoreNode* node = town.GetCitizenNode();
    for (int i = 0; i < node->GetLinkCnt(); ++i) {
      if (auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i))) out.push_back(sim);
    }
    return out;
  }
  static std::vector<cl_Building*> HousesOf(cl_Settlement& town) {
    std::vector<cl_Building*> out;
    town.GetBuildings(0, EN_BUILDINGTYPE_WORKER_HOUSING, -1, -1, FILTER_IGNORE, out);
    return out;
  }
  // The source lines of the draws tagged as the settlement's since the sync log started.
  static std::vector<int> SettlementDraws() {
    std::vector<int> lines;
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (!log->GetLog(id, type, value, file, line) || !file) continue;
      std::string const name = file;
      if (name.size() >= 10 && name.compare(name.size() - 10, 10, "Settlement") == 0)
        lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace towntest

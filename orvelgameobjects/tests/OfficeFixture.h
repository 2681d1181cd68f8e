// A town of level 3 with its office tree and citizens who pay for themselves: the office
// tree's and the polls' tests share it.
#pragma once

#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "RecordStream.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/FilterManager.h"

namespace officetest {

using namespace dynastytest;

// A small town's offices (town level 3): two at level 0, two at 1 voted by level 0, one at 2,
// the heritable office (row 36) at 3 and the epic offices at 6 and 7; levels 4 and 5 are
// missing. A row of another town level and one at level 9 are no offices of the tree.
inline constexpr char kOfficesSql[] = R"(
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
  income INTEGER, voters TEXT, settlementlevel INTEGER);
INSERT INTO Offices VALUES (1, 1, 'Constable', '', 0, 50, '', 2);
INSERT INTO Offices VALUES (11, 1, 'Constable', '', 0, 50, '', 3);
INSERT INTO Offices VALUES (12, 2, 'CScribe', '', 0, 50, '', 3);
INSERT INTO Offices VALUES (13, 4, 'Alderman', '', 1, 100, '11 12', 3);
INSERT INTO Offices VALUES (14, 5, 'Treasurer', '', 1, 100, '11 12 99', 3);
INSERT INTO Offices VALUES (15, 3, 'Mayor', '', 2, 150, '13 14', 3);
INSERT INTO Offices VALUES (36, 6, 'Heir', '', 3, 200, '15', 3);
INSERT INTO Offices VALUES (60, 8, 'Duke', '', 6, 300, '', 3);
INSERT INTO Offices VALUES (70, 9, 'King', '', 7, 400, '', 3);
INSERT INTO Impacts VALUES (150, 'banned', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (151, 'prebanned', 1, 1, 0.0, 0);
)";

class OfficeFixture : public DynastyFixture {
 protected:
  std::string MoreSql() const override { return kOfficesSql; }
  void SetUp() override {
    DynastyFixture::SetUp();
    // A town stands on a terrain.
    kernel::cl_PropertyHolder ground;
    ground.SetValueString("Name", "Terrain");
    ASSERT_NE(m_spWorld->CreateNewObject("cl_Terrain", &ground), nullptr);
    m_spTown = Town();
    ASSERT_NE(m_spTown, nullptr);
    m_pTree = m_spTown->GetOfficeTree();
    ASSERT_NE(m_pTree, nullptr);
    playcore::cl_FilterManager::SetErrorMessage("");
  }
  void TearDown() override {
    m_spTown = nullptr;
    DynastyFixture::TearDown();
  }

  // A town of level 3 with its office tree.
  cl_Settlement* Town() {
    auto* town = DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
    if (!town) return nullptr;
    town->SetOfficeTree(nullptr);
    town->SetCityLevel(EN_CITYLEVEL_SMALLTOWN);
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Settlement", town->GetID());
    town->SetOfficeTree(DynamicCast<cl_OfficeTree>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
    return town;
  }
  // A sim of the town in a dynasty of its own with the money.
  cl_Sim* Citizen(float money = 1000.0f, cl_Settlement* town = nullptr) {
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    dynasty->ChangeMoney(money - dynasty->GetMoney(), "IncomeOther", false);
    sim->SetSettlement(town ? town : m_spTown.Get());
    return sim;
  }
  static float Money(cl_Sim* sim) { return sim->GetDynasty()->GetMoney(); }
  cl_Sim* Holder(unsigned level, unsigned index) {
    cl_Sim* sim = Citizen();
    EXPECT_TRUE(sim->SetOffice(m_pTree->GetOffice(level, index), false));
    return sim;
  }
  std::vector<int> Applicants(cl_Office* office) {
    std::vector<int> out;
    for (int i = 0; i < office->GetApplicantCnt(); ++i) out.push_back(office->GetApplicant(i));
    return out;
  }
  void SetImpact(cl_Sim* sim, char const* name, float value) {
    sim->GetImpactHolder().AddImpact(
        cl_GImpact(static_cast<uint32_t>(playcore::lookup::impact::Name2ID(name)), value, 1, 0.0f));
  }
  // The object's own record in a plain stream: links read 0, so records of two worlds compare.
  static std::vector<unsigned char> Record(kernel::cl_Serializeable& object) {
    return recordtest::Written(
        [&object](kernel::cl_SerializeStream& stream) { object.Save(stream); });
  }
  // The object of the class and ID in the world; null when there is none.
  template <class T>
  static T* Find(playcore::cl_SimWorld& world, int id) {
    return DynamicCast<T>(static_cast<cl_Root*>(world.GetObjectByID(id)));
  }
  void At(int hour, int minute) { m_spWorld->SetClock(cl_OrvelTime(0, hour, minute)); }

  cl_SmartPointer<cl_Settlement> m_spTown;
  cl_OfficeTree* m_pTree = nullptr;
};

}  // namespace officetest

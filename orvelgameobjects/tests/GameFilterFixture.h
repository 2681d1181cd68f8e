// The game's filter operations on the data pack's sample world: a filter manager, the search's
// alias holder ("Owner", "Dynasty"), and helpers that make dynasties and people in the sample's
// towns and run a filter text over a list of them, naming the survivors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SamplePackFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "kernel/Core.h"
#include "services/Database.h"

namespace gamefiltertest {

using namespace areatest;
using Names = std::vector<std::string>;

// One row of a filter table: the expression's words (inside "__F(...)"), the names that survive
// and the rejection text the search leaves.
struct st_Case {
  std::string words;
  Names found;
  std::string refusal = "";
};

class GameFilterFixture : public samplepack::SamplePackFixture {
 protected:
  void Check(st_Case const& c) {
    std::string const text = "__F(" + c.words + ")";
    int count = -2;
    playcore::cl_FilterManager::ClearErrorMessage();
    EXPECT_EQ(Found(text, &count), c.found) << text;
    EXPECT_EQ(count, static_cast<int>(c.found.size())) << text;
    EXPECT_EQ(Refusal(), c.refusal) << text;
  }
  void SetUp() override {
    SamplePackFixture::SetUp();
    DropDisplay();
    // The data pack's database as the game's: the memories' and the impacts' lookups and the
    // table "Filter" read it there.
    kernel::cl_Core::GetInstance()->RegisterNode(*services::cl_Database::GetInstance(),
                                                 "\\Database", true);
    cl_SimMemory::CleanUpLookUps();
    cl_CharacterSystem::ClearLookupTables();
    playcore::lookup::ClearGameLookups();
    LoadSample();
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    playcore::cl_FilterManager::ClearErrorMessage();
  }
  void TearDown() override {
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    playcore::cl_FilterManager::ClearErrorMessage();
    m_spSource = nullptr;
    m_spHolder = nullptr;
    m_spManager = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    cl_SimMemory::CleanUpLookUps();
    // The characters' ability tables were read from this test's database.
    cl_CharacterSystem::ClearLookupTables();
    playcore::lookup::ClearGameLookups();
    SamplePackFixture::TearDown();
  }

  // The town as a small town with its office tree from the data pack's offices.
  cl_OfficeTree* SmallTownOffices(cl_Settlement* town) {
    town->SetCityLevel(EN_CITYLEVEL_SMALLTOWN);
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Settlement", static_cast<int>(town->GetID()));
    town->SetOfficeTree(yarvo::DynamicCast<cl_OfficeTree>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
    return town->GetOfficeTree();
  }
  cl_Settlement* Town(char const* name) {
    kernel::cl_CoreNode* terrain = m_spWorld->GetTerrain();
    for (int i = 0; terrain && i < terrain->GetChildCnt(); ++i) {
      auto* town = yarvo::DynamicCast<cl_Settlement>(terrain->GetChildAt(i));
      if (town && std::string(town->GetName()) == name) return town;
    }
    return nullptr;
  }
  cl_Dynasty* House(bool player = false) {
    return cl_Dynasty::Create(m_spWorld, -1, player, false);
  }
  // A person of the sample, named for the tables, of the age and gender, in the house (a member
  // of its family when `member`), living in the town.
  cl_Sim* Person(char const* name, int age = 30, int gender = 0, cl_Dynasty* house = nullptr,
                 bool member = false, cl_Settlement* town = nullptr) {
    cl_Sim* sim = cl_Sim::Create(m_spWorld, nullptr, -1, gender, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->SetName(name);
    cl_CharacterSystem* character = sim->MakeCharacterSystem();
    character->SetGender(gender);
    character->SetYearOfBirth(m_spWorld->GetExactYear() - age);
    if (house && member) {
      EXPECT_TRUE(house->AddMember(*sim));
    } else if (house) {
      sim->SetDynasty(house);
    }
    if (town) sim->SetSettlement(town);
    return sim;
  }
  // The first of the world's buildings of the prototype (a row of "Buildings"); null for none.
  cl_Building* BuildingOfProto(int proto) {
    auto* buildings = m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
    for (cl_OrvelObject* object : buildings ? *buildings : cl_OrvelWorld::t_OrvelObjectList{}) {
      auto* building = static_cast<cl_Building*>(object);
      if (building->GetProto() == proto) return building;
    }
    return nullptr;
  }
  // The object in the candidate list that the filters run over.
  void Candidate(kernel::cl_CoreNode* object) {
    if (object) m_spSource->AddLink(*object);
  }
  void Alias(char const* name, kernel::cl_Serializeable* object) {
    m_spHolder->AddAlias(name, object, true);
  }

  // The names of the survivors of the filter text, in order; "-" for an unnamed one.
  Names Found(std::string const& text, int* count = nullptr) {
    cl_SmartPointer<kernel::cl_CoreNode> result = new kernel::cl_CoreNode();
    int const found =
        m_spManager->Find(m_spWorld, m_spSource, text.c_str(), result, m_spHolder, -1);
    if (count) *count = found;
    Names names;
    for (int i = 0; i < result->GetLinkCnt(); ++i) {
      auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(result->GetLinkAt(i));
      if (node) names.push_back(node->GetName() && *node->GetName() ? node->GetName() : "-");
    }
    return names;
  }
  // Apply of a fresh operation of the class on the list, as the filter language would run it
  // (the search's aliases come from the manager, which has none outside a search).
  int Run(char const* name, kernel::cl_CoreNode* list, char const* reference = nullptr) {
    cl_SmartPointer<playcore::i_FilterOperation> operation =
        yarvo::DynamicCast<playcore::i_FilterOperation>(cl_ClassRegistrar::CreateObject(name));
    EXPECT_NE(operation, nullptr) << name;
    if (!operation) return -2;
    operation->SetFilterManager(m_spManager);
    if (reference) operation->SetReferenceString(reference);
    return operation->Apply(m_spWorld, list);
  }
  static Names NamesOf(kernel::cl_CoreNode* list) {
    Names names;
    for (int i = 0; i < list->GetLinkCnt(); ++i) {
      auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(list->GetLinkAt(i));
      names.push_back(node && node->GetName() && *node->GetName() ? node->GetName() : "-");
    }
    return names;
  }
  static std::string Refusal() {
    kernel::cl_String const& text = playcore::cl_FilterManager::GetErrorMessage();
    return text.GetBuffer() ? text.GetBuffer() : "";
  }

  cl_SmartPointer<playcore::cl_FilterManager> m_spManager = new playcore::cl_FilterManager();
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spHolder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<kernel::cl_CoreNode> m_spSource = new kernel::cl_CoreNode();
};

// Ashford with a household of the player's dynasty (Adam and Beth) and Carl, a townsman of no
// dynasty: the people the building and object tables start from.
class AshfordHousehold : public GameFilterFixture {
 protected:
  void SetUp() override {
    GameFilterFixture::SetUp();
    if (HasFatalFailure()) return;
    m_pAshford = Town("Ashford");
    ASSERT_NE(m_pAshford, nullptr);
    m_pHouse = House(true);
    m_pAdam = Person("Adam", 40, 1, m_pHouse, true, m_pAshford);
    m_pBeth = Person("Beth", 30, 0, m_pHouse, true, m_pAshford);
    m_pCarl = Person("Carl", 35, 1, nullptr, false, m_pAshford);
  }

  cl_Settlement* m_pAshford = nullptr;
  cl_Dynasty* m_pHouse = nullptr;
  cl_Sim* m_pAdam = nullptr;
  cl_Sim* m_pBeth = nullptr;
  cl_Sim* m_pCarl = nullptr;
};

}  // namespace gamefiltertest

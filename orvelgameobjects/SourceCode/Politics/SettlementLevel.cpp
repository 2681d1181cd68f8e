// The town level: the town scripts decide it, a growing town gets a larger office tree into
// which its office holders move one level up.

#include <cmath>
#include <vector>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kLevelScript[] = "City/CityLevel.lua";
constexpr char kHourScript[] = "City/CityPingHour.lua";
// The town hall: the town's public building of type 23.
constexpr int kPublicBuilding = 3;
constexpr int kTownHall = 23;
// Rounds of the hourly level step: enough to pass through every level once.
constexpr int kCityLevelRounds = EN_CITYLEVEL_IMPERIALCAPITAL;

// An office holder noted before the tree is replaced, with the place of the office it held.
struct st_FormerHolder {
  cl_Sim* m_pSim;  // not counted: the world holds its sims for the whole change
  unsigned m_Level;
  unsigned m_Index;
};

}  // namespace

cl_SmartPointer<cl_SettlementSchedule> cl_Settlement::NewSchedule(cl_Settlement* settlement) {
  cl_SmartPointer<cl_SettlementSchedule> schedule = new cl_SettlementSchedule();
  schedule->Init(settlement);
  return schedule;
}

bool cl_Settlement::CalcNewCityLevel(bool startup) {
  if (m_bKontor) return false;
  services::cl_Variant answer;
  if (!RunScriptUnscheduled(kLevelScript, startup ? "CalcStartupLevel" : "CalcNewLevel", nullptr,
                            &answer))
    return false;
  float value = 0.0f;
  if (answer.GetType() != services::EN_VT_FLOAT || !answer.GetFloat(value) || std::isnan(value))
    return false;
  // The answer is cut toward zero and held to the levels before it is compared: an answer
  // outside them would otherwise read as a change every time, and the hourly repetition would
  // never end.
  en_CityLevel const level = !(value >= 1.0f) ? EN_CITYLEVEL_KONTOR
                             : value >= 6.0f  ? EN_CITYLEVEL_IMPERIALCAPITAL
                                              : static_cast<en_CityLevel>(static_cast<int>(value));
  if (level == m_eCityLevel) return false;
  // In the running game a level change waits while the town hall has a cutscene ahead.
  if (!startup) {
    if (cl_OrvelObject* townHall =
            BuildingObject(GetRandomBuilding(kPublicBuilding, kTownHall, -1, -1, FILTER_IGNORE))) {
      int ahead = 0;
      if (townHall->GetValueInt("CutsceneAhead", ahead) && ahead > 0) {
        townHall->SetValueInt("CityLevelUpAhead", 1);
        return false;
      }
      townHall->RemoveProperty("CityLevelUpAhead");
    }
  }
  return SetCityLevel(level);
}

void cl_Settlement::UpdateCityLevel() {
  for (int round = 0; round < kCityLevelRounds && CalcNewCityLevel(false); ++round) {
  }
}

void cl_Settlement::RunCityHourScript() {
  RunScriptUnscheduled(kHourScript, "Run", nullptr, nullptr);
}

bool cl_Settlement::SetCityLevel(en_CityLevel level) {
  if (level < EN_CITYLEVEL_KONTOR) level = EN_CITYLEVEL_KONTOR;
  if (level > EN_CITYLEVEL_IMPERIALCAPITAL) level = EN_CITYLEVEL_IMPERIALCAPITAL;
  if (level == m_eCityLevel) return true;
  en_CityLevel const old = m_eCityLevel;
  m_eCityLevel = level;

  if (level > old && m_spOfficeTree) {
    std::vector<st_FormerHolder> holders;
    for (unsigned l = 0; l <= m_spOfficeTree->GetMaxOfficeLevel(); ++l) {
      cl_OfficeLevel* officeLevel = m_spOfficeTree->GetOfficeLevel(l);
      if (!officeLevel) continue;
      for (unsigned i = 0; i < officeLevel->GetOfficeCnt(); ++i) {
        cl_Office* office = officeLevel->GetOffice(i);
        auto* holder =
            office && m_pWorld ? AsSim(m_pWorld->GetObjectByID(office->GetHolderID())) : nullptr;
        if (!holder) continue;
        holders.push_back({holder, l, i});
        SimSetOffice(holder, nullptr, false);
      }
    }
    cl_OfficeTree* tree = nullptr;
    if (m_pWorld) {
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Settlement", GetID());
      tree = yarvo::DynamicCast<cl_OfficeTree>(
          m_pWorld->CreateNewObject("cl_OfficeTree", &properties));
    }
    // The replaced tree leaves the world: kept there, it would go on running its polls and
    // re-elections and be saved beside the new one.
    if (m_pWorld && m_spOfficeTree && m_spOfficeTree != tree)
      m_pWorld->DetachObject(*m_spOfficeTree);
    m_spOfficeTree = tree;
    // The imperial capital's tree has the capital's levels: its holders keep theirs.
    unsigned const shift = level == EN_CITYLEVEL_IMPERIALCAPITAL ? 0 : 1;
    if (tree) {
      tree->SetSettlement(this);
      for (st_FormerHolder const& former : holders) {
        if (cl_Office* office = tree->GetOffice(former.m_Level + shift, former.m_Index))
          SimSetOffice(former.m_pSim, office, false);
      }
    }
  }

  std::vector<services::cl_Variant> const arguments{
      services::cl_Variant(static_cast<int32_t>(old)),
      services::cl_Variant(static_cast<int32_t>(level))};
  return RunScriptUnscheduled(kLevelScript, "SetNewLevel", &arguments, nullptr);
}

}  // namespace yarvo::orvelgameobjects

// The town level: the town scripts decide it, a growing town gets a larger office tree into
// which its office holders move one level up.

#include <vector>

#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kLevelScript[] = "City/CityLevel.lua";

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
        auto* holder = office && m_pWorld ? yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID()))
                                          : nullptr;
        if (!holder) continue;
        holders.push_back({holder, l, i});
        holder->SetOffice(nullptr, false);
      }
    }
    cl_OfficeTree* tree = nullptr;
    if (m_pWorld) {
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Settlement", GetID());
      tree = yarvo::DynamicCast<cl_OfficeTree>(m_pWorld->CreateNewObject("cl_OfficeTree", &properties));
    }
    m_spOfficeTree = tree;
    // The imperial capital's tree has the capital's levels: its holders keep theirs.
    unsigned const shift = level == EN_CITYLEVEL_IMPERIALCAPITAL ? 0 : 1;
    if (tree) {
      tree->SetSettlement(this);
      for (st_FormerHolder const& former : holders) {
        if (cl_Office* office = tree->GetOffice(former.m_Level + shift, former.m_Index))
          former.m_pSim->SetOffice(office, false);
      }
    }
  }

  std::vector<services::cl_Variant> const arguments{services::cl_Variant(static_cast<int32_t>(old)),
                                                    services::cl_Variant(static_cast<int32_t>(level))};
  return RunScriptUnscheduled(kLevelScript, "SetNewLevel", &arguments, nullptr);
}

}  // namespace yarvo::orvelgameobjects

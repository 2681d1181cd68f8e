// The sim's side of an office: which office of which town it holds, the change of holders with
// the office scripts' "LooseOffice" and "TakeOffice", and who may apply for the epic offices.

#include <vector>

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

namespace {

// Level 6 asks for a special impact, level 7 does not; both ask for a nobility title of 5 or more.
constexpr int kEpicLevel = 6;
constexpr int kHighestEpicLevel = 7;
constexpr int kEpicTitle = 5;

}  // namespace

// Found anew from settlement, level and index on each call. Negative numbers are turned away
// before the casts, where -1 would become a huge unsigned index.
cl_Office* cl_Sim::GetOffice() {
  if (m_iOfficeSettlementID == -1 || !m_pWorld) return nullptr;
  auto* settlement =
      yarvo::DynamicCast<cl_Settlement>(m_pWorld->GetObjectByID(m_iOfficeSettlementID));
  cl_OfficeTree* tree = settlement ? settlement->GetOfficeTree() : nullptr;
  if (!tree || m_iOfficeLevel < 0 || m_iOfficeIndex < 0) return nullptr;
  return tree->GetOffice(static_cast<unsigned>(m_iOfficeLevel),
                         static_cast<unsigned>(m_iOfficeIndex));
}

// Gives up the held office first, then takes the new one; a null office only gives up. False means
// the sim holds exactly this office already, and no script runs.
bool cl_Sim::SetOffice(cl_Office* office, bool flag) {
  cl_OfficeTree* tree = office ? office->GetTree() : nullptr;
  cl_Settlement* settlement = tree ? tree->GetSettlement() : nullptr;
  if (office && settlement && settlement->GetID() == m_iOfficeSettlementID &&
      static_cast<int>(office->GetLevel()) == m_iOfficeLevel &&
      static_cast<int>(office->GetLevelIdx()) == m_iOfficeIndex) {
    return false;
  }
  // The office's script runs for this sim, which names the office by the alias "Office".
  auto const runScript = [this](cl_Office& target, char const* function, bool argument) {
    GetAliasDataHolder()->AddAlias("Office", &target, false);
    kernel::cl_String const* script = target.GetScript();
    if (!script) return;
    std::vector<services::cl_Variant> const arguments{services::cl_Variant(argument)};
    RunScriptUnscheduled(*script, function, &arguments, nullptr);
  };
  if (m_iOfficeIndex != -1) {
    if (cl_Office* held = m_pWorld ? GetOffice() : nullptr) {
      held->SetHolder(nullptr);
      // The script finds the office without a holder while the sim's three numbers still name it.
      // It gets the caller's flag only when no new office follows.
      runScript(*held, "LooseOffice", office ? false : flag);
      if (cl_OfficeTree* heldTree = held->GetTree()) {
        heldTree->ProcessOfficeHolderChanges(held, nullptr);
        heldTree->RemoveApplicant(GetID());
      }
    }
    m_iOfficeSettlementID = m_iOfficeLevel = m_iOfficeIndex = -1;
  }
  // A dead sim loses its old office but takes no new one, and the answer is still true.
  if (!office || GetState(STATE_DEAD)) {
    m_iOfficeSettlementID = m_iOfficeLevel = m_iOfficeIndex = -1;
    return true;
  }
  if (m_pWorld) {
    auto* former = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID()));
    // The former holder must go before SetHolder(this): its own SetOffice clears the holder of the
    // office, which would wipe out the new one.
    if (former && former != this) former->SetOffice(nullptr, true);
  }
  office->SetHolder(this);
  m_iOfficeSettlementID = settlement ? settlement->GetID() : -1;
  m_iOfficeLevel = static_cast<int32_t>(office->GetLevel());
  m_iOfficeIndex = static_cast<int32_t>(office->GetLevelIdx());
  // The highest level reached stays when the sim later drops to a lower office or to none.
  if (m_iOfficeLevel > m_iMaxOfficeLevel) m_iMaxOfficeLevel = m_iOfficeLevel;
  // The sim's numbers are set by now, so GetOffice can already find the new office while the
  // script runs.
  runScript(*office, "TakeOffice", flag);
  if (tree) tree->ProcessOfficeHolderChanges(office, this);
  return true;
}

bool cl_Sim::CanApplyForEpicOffice(int level) {
  if (level == kEpicLevel) {
    bool allowed = false;
    for (char const* name : {"CanApplyForEpicOffice", "CanApplyForEpicOfficeTimed"}) {
      int const impact = playcore::lookup::impact::Name2ID(name);
      // Either impact is enough, but its value must be exactly 1; a name without an ID counts as
      // not given.
      allowed = allowed || (impact >= 0 && GetImpact(static_cast<uint32_t>(impact)) == 1.0f);
    }
    if (!allowed) return false;
  } else if (level != kHighestEpicLevel) {
    return false;
  }
  cl_Dynasty* dynasty = GetDynasty();
  return IsDynastySim() && dynasty && dynasty->GetNobilityTitle() >= kEpicTitle;
}

}  // namespace yarvo::orvelgameobjects

// The sim's side of an office: which office of which town it holds, and the change of holders.

#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

// The sim keeps its office as a town id, level and index and looks it up anew on each call, so it
// holds no pointer that a replaced office tree could leave dangling.
cl_Office* cl_Sim::GetOffice() {
  if (m_iOfficeSettlementID == -1 || !m_pWorld) return nullptr;
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(m_pWorld->GetObjectByID(m_iOfficeSettlementID));
  cl_OfficeTree* tree = settlement ? settlement->GetOfficeTree() : nullptr;
  if (!tree || m_iOfficeLevel < 0 || m_iOfficeIndex < 0) return nullptr;
  return tree->GetOffice(static_cast<unsigned>(m_iOfficeLevel), static_cast<unsigned>(m_iOfficeIndex));
}

bool cl_Sim::SetOffice(cl_Office* office, bool /*flag*/) {
  cl_OfficeTree* tree = office ? office->GetTree() : nullptr;
  cl_Settlement* settlement = tree ? tree->GetSettlement() : nullptr;
  // Offices are compared by place, not by pointer; asking for the place already held changes
  // nothing and gives false.
  if (office && settlement && settlement->GetID() == m_iOfficeSettlementID &&
      static_cast<int>(office->GetLevel()) == m_iOfficeLevel &&
      static_cast<int>(office->GetLevelIdx()) == m_iOfficeIndex) {
    return false;
  }
  if (m_iOfficeIndex != -1) {
    // The old office is freed before the three numbers are cleared, because GetOffice finds it
    // through them.
    if (cl_Office* held = GetOffice()) held->SetHolder(nullptr);
    m_iOfficeSettlementID = m_iOfficeLevel = m_iOfficeIndex = -1;
  }
  // A dead sim still gives up its office above but takes no new one.
  if (!office || GetState(STATE_DEAD)) return true;
  if (m_pWorld) {
    auto* former = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID()));
    // The former holder steps down first: its own SetOffice empties the office, which would wipe
    // out the new holder if that were set earlier.
    if (former && former != this) former->SetOffice(nullptr, true);
  }
  office->SetHolder(this);
  m_iOfficeSettlementID = settlement ? settlement->GetID() : -1;
  m_iOfficeLevel = static_cast<int32_t>(office->GetLevel());
  m_iOfficeIndex = static_cast<int32_t>(office->GetLevelIdx());
  // Keeps the highest level ever held, so giving up an office does not lower it.
  if (m_iOfficeLevel > m_iMaxOfficeLevel) m_iMaxOfficeLevel = m_iOfficeLevel;
  return true;
}

}  // namespace yarvo::orvelgameobjects

/*
 * Builds a settlement's offices from the "Offices" table and keeps their holders, applicants,
 * privileges and servants. Init must run first: it finds the settlement, makes one child node per
 * level in use and hangs the offices below it. Lookups then walk from level 0 up to
 * m_uMaxOfficeLevel, skipping levels that have no node. Each office stores its table record ID as
 * its type, which later reads of the script and the office type rely on. Servant entries belong to
 * the tree and link back to an office by ID.
 */
#include "orvelgameobjects/OfficeTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OfficeLevel, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_Office, cl_OrvelObject, 4)
YARVO_IMPLEMENT_CLASS(cl_OfficeTree, playcore::cl_SimObject, 1)

// ---- office level

cl_OfficeLevel::cl_OfficeLevel() = default;
cl_OfficeLevel::~cl_OfficeLevel() = default;

cl_Office* cl_OfficeLevel::GetOffice(unsigned index) {
  if (index >= GetOfficeCnt()) return nullptr;
  return yarvo::DynamicCast<cl_Office>(GetChildAt(static_cast<int>(index)));
}

unsigned cl_OfficeLevel::GetOfficeCnt() { return static_cast<unsigned>(GetChildCnt()); }

// The index is taken before the child is added, so it equals the position the office is about to
// get: the first office gets 0.
void cl_OfficeLevel::AddOffice(cl_Office& office) {
  office.SetLevelIdx(GetOfficeCnt());
  SetChildAt(&office, GetChildCnt());
}

// ---- office

// Offices have a measure-object type of their own ("MeasureObjects" row 9), which selects the
// measures that apply to them.
cl_Office::cl_Office() { m_iMeasureObjectDBID = 9; }
cl_Office::~cl_Office() = default;

// Levels run from 1 to 7, and others give -1. A present holder raises the fee by half in whole
// numbers: level 3 costs 1000, or 1500 with a holder, and level 1 costs 250 or 375.
int cl_Office::GetChargeCost(int level, bool holderPresent) {
  static constexpr int kFees[] = {250, 500, 1000, 2500, 5000, 7500, 10000};
  if (level < 1 || level > 7) return -1;
  int const fee = kFees[level - 1];
  return holderPresent ? fee * 3 / 2 : fee;
}

bool cl_Office::SetHolder(cl_Sim* sim) {
  // ID 0 stands for a vacant office.
  m_iHolderID = sim ? sim->GetID() : 0;
  return true;
}

// The result points to m_Script, which the next successful call overwrites. A missing database,
// record or text gives nullptr and leaves m_Script as it was.
kernel::cl_String const* cl_Office::GetScript() const {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* script = database ? database->GetRecordString("Offices", static_cast<int>(m_uType), "script") : nullptr;
  if (!script || !*script) return nullptr;
  m_Script = script;
  return &m_Script;
}

int cl_Office::GetApplicant(int index) const {
  return index >= 0 && index < GetApplicantCnt() ? m_Applicants[static_cast<size_t>(index)] : 0;
}

// Drops dead or vanished applicants while looking for a duplicate, so they don't use up places
// when the limit is checked. Without a world no applicant can be resolved, and the old entries are
// dropped.
bool cl_Office::AddApplicant(int simID) {
  // The last entry fills a gap and is looked at in its turn.
  for (size_t i = 0; i < m_Applicants.size();) {
    int32_t const applicant = m_Applicants[i];
    if (applicant == simID) return false;
    cl_OrvelObject* sim = m_pWorld ? yarvo::DynamicCast<cl_OrvelObject>(m_pWorld->GetObjectByID(applicant)) : nullptr;
    if (sim && !sim->GetState(STATE_DEAD)) {
      ++i;
      continue;
    }
    m_Applicants[i] = m_Applicants.back();
    m_Applicants.pop_back();
  }
  if (GetApplicantCnt() >= kMaxApplicants) return false;
  // The sitting holder enters the list ahead of the first challenger, so holder 7 and applicant 12
  // give the list 7, 12.
  if (m_Applicants.empty() && m_iHolderID > 0) m_Applicants.push_back(m_iHolderID);
  m_Applicants.push_back(simID);
  return true;
}

// Swapping in the last entry avoids shifting the rest but changes their order, so i stays put
// until the moved entry has been checked too.
void cl_Office::RemoveApplicant(int simID) {
  for (size_t i = 0; i < m_Applicants.size();) {
    if (m_Applicants[i] != simID) {
      ++i;
      continue;
    }
    m_Applicants[i] = m_Applicants.back();
    m_Applicants.pop_back();
  }
  // A holder left alone has no challenger, so the list is emptied: 7, 12 without 12 becomes empty
  // when 7 holds the office. AddApplicant puts the holder back with the next challenger.
  if (m_Applicants.size() == 1 && m_Applicants.front() == m_iHolderID) m_Applicants.clear();
}

// ---- office tree

cl_OfficeTree::cl_OfficeTree() = default;
cl_OfficeTree::~cl_OfficeTree() = default;

// Returns false if the table, world or settlement can't be found, though the base class has been
// initialized by then. Without a "Settlement" property, ID 0 is looked up.
bool cl_OfficeTree::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  cl_SimObject::Init(world, properties);
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Offices") : nullptr;
  if (!table || !world) return false;
  int settlementID = 0;
  if (properties) properties->GetValueInt("Settlement", settlementID);
  if (settlementID == -1) return false;
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(world->GetObjectByID(settlementID));
  if (!settlement) return false;
  m_pSettlement = settlement;
  m_uMaxOfficeLevel = 0;
  int const townLevel = settlement->GetCityLevel();
  for (services::cl_Record const* row = table->GetNextRecord(-1); row; row = table->GetNextRecord(row->GetID())) {
    // Only rows made for the settlement's present city level become offices; the level is read
    // once, here.
    if (row->GetInt("settlementlevel") != townLevel) continue;
    int const level = row->GetInt("level");
    // A level number is a child index: a row outside the tree's few levels is no office.
    if (level < 0 || level > kMaxLevelNumber) continue;
    auto* officeLevel = yarvo::DynamicCast<cl_OfficeLevel>(GetChildAt(level));
    if (!officeLevel) {
      officeLevel = new cl_OfficeLevel();
      char name[32];
      std::snprintf(name, sizeof(name), "Level %i", level);
      officeLevel->SetName(name);
      officeLevel->SetOfficeLevel(static_cast<unsigned>(level));
      SetChildAt(officeLevel, level);
      // Rows may come in any level order, so the maximum is raised only by a higher level. With
      // levels 2, 0 and 3 it ends at 3, and level 1 stays without a node.
      if (static_cast<unsigned>(level) > m_uMaxOfficeLevel) m_uMaxOfficeLevel = static_cast<unsigned>(level);
    }
    auto* office = yarvo::DynamicCast<cl_Office>(world->CreateNewObject("cl_Office", nullptr));
    if (!office) continue;
    office->SetTree(this);
    officeLevel->AddOffice(*office);
    office->SetLevel(static_cast<unsigned>(level));
    office->SetIncome(static_cast<unsigned>(row->GetInt("income")));
    office->SetSettlementLevel(static_cast<unsigned>(townLevel));
    office->SetType(static_cast<unsigned>(row->GetID()));
  }
  return true;
}

cl_OfficeLevel* cl_OfficeTree::GetOfficeLevel(unsigned level) {
  // The check comes before the cast to int, which could turn a huge unsigned level into a negative
  // child index.
  if (level > static_cast<unsigned>(kMaxLevelNumber)) return nullptr;
  return yarvo::DynamicCast<cl_OfficeLevel>(GetChildAt(static_cast<int>(level)));
}

cl_Office* cl_OfficeTree::GetOffice(unsigned level, unsigned index) {
  cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
  return officeLevel ? officeLevel->GetOffice(index) : nullptr;
}

// The type here is the "officetype" column, not the record ID that the office's GetType returns,
// hence the database read for each office. The lowest level wins if several match.
cl_Office* cl_OfficeTree::GetOfficeByOfficeType(int type) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return nullptr;
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      if (office && database->GetRecordInt("Offices", static_cast<int>(office->GetType()), "officetype", -1) == type)
        return office;
    }
  }
  return nullptr;
}

cl_Office* cl_OfficeTree::GetOfficeByPrivilege(char const* name) {
  if (!name) return nullptr;
  // The search goes upward from level 0, so the first match is the lowest office with that
  // privilege.
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = officeLevel->GetOffice(index);
      for (int i = 0; office && i < office->GetNumPrivileges(); ++i) {
        if (office->GetPrivilegeName(i) == name) return office;
      }
    }
  }
  return nullptr;
}

void cl_Office::AddPrivilege(char const* name) {
  if (name) m_Privileges.emplace_back(name);
}

kernel::cl_String cl_Office::GetPrivilegeName(int index) const {
  if (index < 0 || index >= GetNumPrivileges()) return kernel::cl_String();
  return m_Privileges[static_cast<std::size_t>(index)];
}

void cl_OfficeTree::RemoveApplicant(int simID) {
  if (simID == 0) return;
  for (unsigned level = 0; level <= m_uMaxOfficeLevel; ++level) {
    cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index < officeLevel->GetOfficeCnt(); ++index) {
      if (cl_Office* office = officeLevel->GetOffice(index)) office->RemoveApplicant(simID);
    }
  }
}

// Hands each servant group tied to this office over to the new holder. A null newHolder is passed
// on as it is, and without a settlement nothing happens.
void cl_OfficeTree::ProcessOfficeHolderChanges(cl_Office* office, cl_Sim* newHolder) {
  if (!office || !m_pSettlement) return;
  for (st_Entry const& entry : m_OfficeServants) {
    if (entry.officeID == office->GetID())
      m_pSettlement->SetOfficeServantCommander(entry.group, entry.name.GetBuffer(), newHolder);
  }
}

// Entries are keyed by name alone. A known name moves to the new office, keeps its first group and
// holds the larger count: 3 followed by 2 stays 3.
bool cl_OfficeTree::SetOfficeServants(int officeID, char const* name, unsigned count, unsigned group) {
  // A null name is treated as an empty one, since strcmp can't take null.
  char const* const kind = name ? name : "";
  for (st_Entry& entry : m_OfficeServants) {
    char const* const own = entry.name.GetBuffer();
    if (std::strcmp(own ? own : "", kind) != 0) continue;
    entry.count = std::max(entry.count, static_cast<uint32_t>(count));
    entry.officeID = officeID;
    return true;
  }
  m_OfficeServants.push_back(st_Entry{officeID, kernel::cl_String(kind), count, group});
  return true;
}

// Returns false past the end and leaves the outputs untouched, so a caller can count up from 0
// until it fails. The name points into the stored entry and should not be kept across changes to
// the list.
bool cl_OfficeTree::GetOfficeServantInfo(unsigned index, unsigned& count, char const*& name, unsigned& group,
                                         int& officeID) const {
  if (index >= m_OfficeServants.size()) return false;
  st_Entry const& entry = m_OfficeServants[index];
  count = entry.count;
  name = entry.name.GetBuffer();
  group = entry.group;
  officeID = entry.officeID;
  return true;
}

int cl_OfficeTree::GetMinOfficePrivilege(en_OfficePrivilege privilege) {
  switch (privilege) {
    case EN_OFFICE_PRIVILEGE_KIND1:
      return 1;
    case EN_OFFICE_PRIVILEGE_KIND2:
      return 100;
    default:
      return 0;
  }
}

int cl_OfficeTree::GetOfficePrivilege(unsigned level, unsigned /*index*/, en_OfficePrivilege privilege) const {
  // Counts levels down from the top, signed so that a level above the maximum goes negative
  // instead of wrapping. With maximum 5, level 5 yields 1 and 2 for the two kinds, level 3 yields
  // 3 and 4, and level 7 is raised to 1 for both.
  int const rank = static_cast<int>(m_uMaxOfficeLevel) - static_cast<int>(level);
  switch (privilege) {
    case EN_OFFICE_PRIVILEGE_KIND1:
      return std::max(rank + 1, 1);
    case EN_OFFICE_PRIVILEGE_KIND2:
      return std::max(rank + 2, 1);
    default:
      return -1;
  }
}

}  // namespace yarvo::orvelgameobjects

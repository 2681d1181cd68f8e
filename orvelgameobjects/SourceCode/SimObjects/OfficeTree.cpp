#include "orvelgameobjects/OfficeTree.h"

#include <cstdio>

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

void cl_OfficeLevel::AddOffice(cl_Office& office) {
  office.SetLevelIdx(GetOfficeCnt());
  SetChildAt(&office, GetChildCnt());
}

// ---- office

cl_Office::cl_Office() = default;
cl_Office::~cl_Office() = default;

bool cl_Office::SetHolder(cl_Sim* sim) {
  m_iHolderID = sim ? sim->GetID() : 0;
  return true;
}

// ---- office tree

cl_OfficeTree::cl_OfficeTree() = default;
cl_OfficeTree::~cl_OfficeTree() = default;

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
  if (level > static_cast<unsigned>(kMaxLevelNumber)) return nullptr;
  return yarvo::DynamicCast<cl_OfficeLevel>(GetChildAt(static_cast<int>(level)));
}

cl_Office* cl_OfficeTree::GetOffice(unsigned level, unsigned index) {
  cl_OfficeLevel* officeLevel = GetOfficeLevel(level);
  return officeLevel ? officeLevel->GetOffice(index) : nullptr;
}

}  // namespace yarvo::orvelgameobjects

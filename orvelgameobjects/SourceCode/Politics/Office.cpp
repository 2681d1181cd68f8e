/*
 * Models one office of a town: its title, holder, applicants, voters and privileges. Most of its
 * fixed data comes from the "Offices" table, where the office's type is the row ID. The tree is
 * kept by object ID and looked up on use. The privileges come from a script run that
 * InitPrivileges makes once, so the type must be set before it. The record has several layouts,
 * and the version read by Load also steers LinkObjects.
 */
#include <cstring>
#include <string>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Database.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Office, cl_OrvelObject, 4)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kOfficeBadCount = 0xFFFFFFFFu;
// Lists longer than this make a record damaged: an office has four applicants and a few voters.
constexpr unsigned kMaxListEntries = 1024;
constexpr int kTownHallType = 23;
// Indexed by level - 1, so it must cover the levels 1 to 7 that GetChargeCost lets through.
constexpr int kFeeTable[] = {250, 500, 1000, 2500, 5000, 7500, 10000};

void SaveInts(kernel::cl_SerializeStream& stream, std::vector<int32_t> const& values) {
  stream._LocalMapSaveSize(static_cast<unsigned>(values.size()));
  for (int32_t value : values) stream << value;
}

// Checks the count before the list is sized and leaves `values` alone on failure.
bool LoadInts(kernel::cl_SerializeStream& stream, std::vector<int32_t>& values) {
  if (stream.BytesLeft() < 4) return false;
  unsigned const count = stream._LocalMapLoadSize();
  if (count == kOfficeBadCount || count > kMaxListEntries ||
      !record::Holds(stream, static_cast<int>(count), 4))
    return false;
  values.assign(count, 0);
  for (int32_t& value : values) stream >> value;
  return true;
}
}  // namespace

cl_Office::cl_Office() { m_iMeasureObjectDBID = kMeasureObjectKind; }
cl_Office::~cl_Office() = default;

// The title depends on the type, so the name is made again here. The male form is used until
// SetHolder knows the holder.
void cl_Office::SetType(unsigned type) {
  m_uType = type;
  NameByTitle(true);
}

// Gives -1 without a database; the same value is the default passed to the lookup.
int cl_Office::GetOfficeType() const {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetRecordInt("Offices", static_cast<int>(m_uType), "officetype", -1)
                  : -1;
}

void cl_Office::GetTitleLabel(kernel::cl_String& label, bool maleForm) const {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* title =
      database ? database->GetRecordString("Offices", static_cast<int>(m_uType), "title") : nullptr;
  std::string text = "_CHARACTERS_3_OFFICES_NAME_";
  // A leading C is dropped from the title: "CExample" in the male form gives
  // "_CHARACTERS_3_OFFICES_NAME_Example_+0". Without a title the label has nothing between prefix
  // and suffix.
  if (title) text += title[0] == 'C' ? title + 1 : title;
  text += maleForm ? "_+0" : "_+1";
  label = text.c_str();
}

void cl_Office::NameByTitle(bool maleForm) {
  kernel::cl_String label;
  GetTitleLabel(label, maleForm);
  SetName(label.GetBuffer());
  SetObjectName(label.GetBuffer());
}

// Null empties the office and stores ID 0. The name follows the new holder's sex and falls back to
// the male form for a vacant office.
bool cl_Office::SetHolder(cl_Sim* sim) {
  m_iHolderID = sim ? SimObject(sim)->GetID() : 0;
  NameByTitle(!sim || SimIsMale(sim));
  return true;
}

// The returned pointer leads to a member that the next call overwrites. Null means there is no
// database, no script or an empty one.
kernel::cl_String const* cl_Office::GetScript() const {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* script =
      database ? database->GetRecordString("Offices", static_cast<int>(m_uType), "script")
               : nullptr;
  if (!script || !*script) return nullptr;
  m_Script = script;
  return &m_Script;
}

int cl_Office::GetApplicant(int index) const {
  return index >= 0 && index < GetApplicantCnt() ? m_Applicants[static_cast<size_t>(index)] : 0;
}

bool cl_Office::AddApplicant(int simID) {
  // The last entry fills a gap and is looked at in its turn.
  for (size_t i = 0; i < m_Applicants.size();) {
    int32_t const applicant = m_Applicants[i];
    // A sim already on the list is refused. This ends the scan, so dead applicants further back
    // stay until a later call.
    if (applicant == simID) return false;
    cl_OrvelObject* sim =
        m_pWorld ? yarvo::DynamicCast<cl_OrvelObject>(m_pWorld->GetObjectByID(applicant)) : nullptr;
    if (sim && !sim->GetState(STATE_DEAD)) {
      ++i;
      continue;
    }
    // The order of applicants is not kept: if A is dead in A, B, C, the list becomes C, B.
    m_Applicants[i] = m_Applicants.back();
    m_Applicants.pop_back();
  }
  // Tested after the scan, so places of dead or vanished applicants are free again.
  if (GetApplicantCnt() >= kMaxApplicants) return false;
  // The first challenger brings the present holder into the list ahead of himself, so the holder
  // stands for the office too.
  if (m_Applicants.empty() && m_iHolderID > 0) m_Applicants.push_back(m_iHolderID);
  m_Applicants.push_back(simID);
  return true;
}

// Removes repeated entries as well, since the entry moved into the gap is tested before the index
// goes on.
void cl_Office::RemoveApplicant(int simID) {
  for (size_t i = 0; i < m_Applicants.size();) {
    if (m_Applicants[i] != simID) {
      ++i;
      continue;
    }
    m_Applicants[i] = m_Applicants.back();
    m_Applicants.pop_back();
  }
  // A holder left without challengers does not stand alone. With holder H and list H, A, removing
  // A leaves the list empty.
  if (m_Applicants.size() == 1 && m_Applicants.front() == m_iHolderID) m_Applicants.clear();
}

cl_OfficeTree* cl_Office::GetTree() const {
  return m_pWorld && m_iTreeID != 0
             ? yarvo::DynamicCast<cl_OfficeTree>(m_pWorld->GetObjectByID(m_iTreeID))
             : nullptr;
}

void cl_Office::SetTree(cl_OfficeTree* tree) { m_iTreeID = tree ? tree->GetID() : 0; }

// Adds to `out` without clearing it. False means there is no tree; true can still mean that no
// voter was found.
bool cl_Office::GetVoters(std::vector<int>& out) {
  cl_OfficeTree* tree = GetTree();
  if (!tree) return false;
  for (int32_t id : m_VoterOfficeIDs) {
    // The voter IDs are rows of the "Offices" table, not object IDs, and GetOfficeByID matches
    // them against the office type.
    cl_Office* voter = tree->GetOfficeByID(static_cast<unsigned>(id));
    if (voter && voter->GetHolderID() != 0) out.push_back(voter->GetHolderID());
  }
  return true;
}

void cl_Office::AddPrivilege(char const* name) {
  if (name) m_Privileges.emplace_back(name);
}

// An index out of range gives an empty name instead of an error.
kernel::cl_String cl_Office::GetPrivilegeName(int index) const {
  if (index < 0 || index >= GetNumPrivileges()) return kernel::cl_String();
  return m_Privileges[static_cast<std::size_t>(index)];
}

void cl_Office::InitPrivileges() {
  if (m_bPrivilegesSet) return;
  if (kernel::cl_String const* script = GetScript()) {
    // The alias must exist before the run, since it is how the script reaches this office.
    GetAliasDataHolder()->AddAlias("Office", this, false);
    RunScriptUnscheduled(*script, "InitOffice", nullptr, nullptr);
  }
  // Set even when there is no script, so the lookup is not repeated until Load resets it.
  m_bPrivilegesSet = true;
}

int cl_Office::GetChargeCost(int level, bool holderPresent) {
  if (level < 1 || level > 7) return -1;
  // Level 3 reads entry 2, which is 1000. With a holder present half is added, giving 1500.
  int const cost = kFeeTable[level - 1];
  return holderPresent ? cost + cost / 2 : cost;
}

// The building is found through the tree's settlement, so an office without either has none.
cl_Building* cl_Office::GetOfficeBuilding() {
  cl_OfficeTree* tree = GetTree();
  cl_Settlement* settlement = tree ? tree->GetSettlement() : nullptr;
  return settlement ? settlement->GetFirstBuildingOf(-1, kTownHallType, -1, -1, false) : nullptr;
}

// ---- record

bool cl_Office::Save(kernel::cl_SerializeStream& stream) {
  // The layout of the version the stream announces, so that every layout can be written.
  unsigned const version = stream.GetClassVersion(m_cs);
  if (!(version < 3 ? kernel::cl_CoreNode::Save(stream) : cl_OrvelObject::Save(stream)))
    return false;
  stream << static_cast<int32_t>(m_uType) << static_cast<int32_t>(m_uLevel);
  // The town level exists from version 2 on and the voter list from version 4 on. Load must make
  // the same choices in the same places.
  if (version >= 2) stream << static_cast<int32_t>(m_uSettlementLevel);
  stream << static_cast<int32_t>(m_uIncome) << m_iHolderID << static_cast<int32_t>(m_uLevelIdx)
         << m_bBlocked;
  stream.WriteLinkID(GetTree());
  SaveInts(stream, m_Applicants);
  if (version >= 4) SaveInts(stream, m_VoterOfficeIDs);
  return true;
}

bool cl_Office::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  // Before 3 the office was a plain node.
  if (!(version < 3 ? kernel::cl_CoreNode::Load(stream) : cl_OrvelObject::Load(stream)))
    return false;
  // The town level starts from the present value, which therefore survives a record older than
  // version 2.
  int32_t type = 0, level = 0, townLevel = static_cast<int32_t>(m_uSettlementLevel), income = 0,
          holder = 0, index = 0;
  bool blocked = false;
  if (!record::ReadInt(stream, type) || !record::ReadInt(stream, level)) return false;
  if (version >= 2 && !record::ReadInt(stream, townLevel)) return false;
  if (!record::ReadInt(stream, income) || !record::ReadInt(stream, holder) ||
      !record::ReadInt(stream, index) || !record::ReadBool(stream, blocked) ||
      !record::ReadLink(stream)) {
    return false;
  }
  std::vector<int32_t> applicants, voters;
  if (!LoadInts(stream, applicants)) return false;
  if (version >= 4 && !LoadInts(stream, voters)) return false;
  m_uType = static_cast<uint32_t>(type);
  m_uLevel = static_cast<uint32_t>(level);
  m_uSettlementLevel = static_cast<uint32_t>(townLevel);
  m_uIncome = static_cast<uint32_t>(income);
  m_iHolderID = holder;
  m_uLevelIdx = static_cast<uint32_t>(index);
  m_bBlocked = blocked;
  m_Applicants = std::move(applicants);
  m_VoterOfficeIDs = std::move(voters);
  // Privileges are not in the record. Clearing them and the flag lets InitPrivileges fill them
  // again after loading without doubling them.
  m_Privileges.clear();
  m_bPrivilegesSet = false;
  // LinkObjects must call the same base class that read the record, and it has no other way here
  // to know which.
  m_uLoadVersion = version;
  return true;
}

bool cl_Office::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!(m_uLoadVersion < 3 ? kernel::cl_CoreNode::LinkObjects(stream)
                           : cl_OrvelObject::LinkObjects(stream)))
    return false;
  cl_OfficeTree* tree = yarvo::DynamicCast<cl_OfficeTree>(stream.LinkSerializeable());
  // The tree is stored by ID, which is why the link is resolved here and the pointer is not kept.
  m_iTreeID = tree ? tree->GetID() : 0;
  return true;
}

bool cl_Office::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The privileges are not saved but named again by the office's script. That run is no step of
  // the game: it leaves the script order IDs where the savegame put them, so that the loaded game
  // numbers its scripts as the saved one would have.
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  uint32_t const nextOrderID = scripts ? scripts->GetNextOrderID() : 0;
  InitPrivileges();
  if (scripts) scripts->SetNextOrderID(nextOrderID);
  return true;
}

}  // namespace yarvo::orvelgameobjects

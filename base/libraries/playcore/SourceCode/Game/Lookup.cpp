/*
 * Translates between names, IDs and record positions through three caches, each filled on first
 * use. cl_Lookup does the searching and calls the Init methods of the derived class for the
 * contents, which cl_DatabaseLookup reads from one table. A cache that is still empty is loaded
 * again on the next call, so a table that appears late is picked up. The functions in
 * lookup::measure share one such object.
 */
#include "playcore/Lookup.h"

#include "kernel/Ascii.h"
#include "TableWalk.h"
#include "services/Database.h"

namespace yarvo::playcore {

// Names that differ only in case are neither less nor greater here, so the map treats them as one
// key.
bool cl_Lookup::st_NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return kernel::CompareNoCase(a, b) < 0;
}

int cl_Lookup::Name2ID(char const* name) {
  std::string_view const wanted(name ? name : "");
  if (m_mapName2ID.empty()) {
    ForgetFoundNames();
    if (!InitName2IDMap()) return -1;
  }
  // Recent finds are compared exactly, case included, before the map is searched without regard to
  // case. "Metre" and "METRE" therefore take a slot each though both lead to the same record. An
  // ID of -1 marks an unused slot.
  for (st_FoundName const& known : m_FoundNames)
    if (known.m_ID != -1 && known.m_Name == wanted) return known.m_ID;
  auto const found = m_mapName2ID.find(wanted);
  if (found == m_mapName2ID.end()) return -1;
  st_FoundName& entry = m_FoundNames[m_NextFoundName];
  m_NextFoundName = (m_NextFoundName + 1) % m_FoundNames.size();
  entry.m_Name = wanted;
  entry.m_ID = found->second;
  return found->second;
}

// nullptr means the names could not be loaded, "" that the ID is unknown. The pointer leads into
// the map, so it must not be kept across a Clear.
char const* cl_Lookup::ID2Name(int id) {
  if (m_mapID2Name.empty()) ForgetFoundNames();
  if (m_mapID2Name.empty() && !InitID2NameMap()) return nullptr;
  auto const found = m_mapID2Name.find(id);
  return found == m_mapID2Name.end() ? "" : found->second.c_str();
}

int cl_Lookup::NumRecords() {
  if (m_vecIDs.empty()) ForgetFoundNames();
  if (m_vecIDs.empty() && !InitIDVector()) return 0;
  return static_cast<int>(m_vecIDs.size());
}

// 0 stands for a failed load and for an index out of range, so it cannot be told from a record
// whose ID is 0.
int cl_Lookup::RecordIndex2ID(int index) {
  if (m_vecIDs.empty()) ForgetFoundNames();
  if (m_vecIDs.empty() && !InitIDVector()) return 0;
  if (index < 0 || index >= static_cast<int>(m_vecIDs.size())) return 0;
  return m_vecIDs[static_cast<std::size_t>(index)];
}

cl_DatabaseLookup::cl_DatabaseLookup(char const* table, char const* column)
    : m_Table(table ? table : ""), m_Column(column ? column : "") {}

namespace {

services::cl_Table* FindTable(std::string const& name) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetTable(name.c_str()) : nullptr;
}

}  // namespace

bool cl_DatabaseLookup::InitName2IDMap() {
  services::cl_Table const* table = FindTable(m_Table);
  if (!table) return false;
  ForEachRecord(*table, [&](int id, services::cl_Record const& record) {
    char const* name = record.GetString(m_Column.c_str());
    // A later record of the same name wins; the key keeps the first record's spelling.
    m_mapName2ID[name ? name : ""] = id;
  });
  return true;
}

bool cl_DatabaseLookup::InitID2NameMap() {
  services::cl_Table const* table = FindTable(m_Table);
  if (!table) return false;
  ForEachRecord(*table, [&](int id, services::cl_Record const& record) {
    char const* name = record.GetString(m_Column.c_str());
    m_mapID2Name[id] = name ? name : "";
  });
  return true;
}

bool cl_DatabaseLookup::InitIDVector() {
  services::cl_Table const* table = FindTable(m_Table);
  if (!table) return false;
  m_vecIDs.clear();
  m_vecIDs.reserve(static_cast<std::size_t>(table->GetRecordCount()));
  ForEachRecord(*table, [&](int id, services::cl_Record const&) { m_vecIDs.push_back(id); });
  return true;
}

namespace lookup::measure {

namespace {
cl_DatabaseLookup& Measures() {
  static cl_DatabaseLookup lookup("Measures", "name");
  return lookup;
}
}  // namespace

int Name2ID(char const* name) { return Measures().Name2ID(name); }
char const* ID2Name(int id) { return Measures().ID2Name(id); }
int NumRecords() { return Measures().NumRecords(); }
int RecordIndex2ID(int index) { return Measures().RecordIndex2ID(index); }
// The new object has empty caches, so the next call reads the table again.
void Clear() { Measures() = cl_DatabaseLookup("Measures", "name"); }

}  // namespace lookup::measure

}  // namespace yarvo::playcore

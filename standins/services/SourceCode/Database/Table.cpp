/*
 * Keeps a game table in memory and answers lookups by record ID, column position or column name.
 * Columns live in the record description. Each record holds one cell and one list slot per column,
 * in the same order, so a position found once serves all three. Reads by name turn the name into a
 * position and then take the path of reads by position. Records stay sorted by ascending ID, which
 * the searches, the highest ID and the walk to the next record rely on. Changes are accepted on
 * runtime tables only and must keep both indexes in step.
 */
#include "services/Table.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "Utf8Text.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/UnicodeString.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::services {

YARVO_IMPLEMENT_CLASS(cl_Table, kernel::cl_CoreNode, 0)

// ---- cl_RecordDesc ----

void cl_RecordDesc::IndexNames() {
  // Sorts positions rather than the columns, whose order the cells depend on. Columns "ID",
  // "Name", "Cost" give 2, 0, 1. This must run again after a column is inserted, or the stored
  // positions point at the wrong names.
  m_ByName.resize(m_Columns.size());
  for (std::size_t i = 0; i < m_Columns.size(); ++i) m_ByName[i] = static_cast<int>(i);
  std::sort(m_ByName.begin(), m_ByName.end(), [this](int a, int b) {
    return kernel::CompareNoCase(m_Columns[a].m_Name, m_Columns[b].m_Name) < 0;
  });
}

// Binary search over m_ByName, ignoring case; it has to compare exactly as the sort in IndexNames
// does.
int cl_RecordDesc::GetEntryID(char const* column) const {
  if (!column) return -1;
  // The wanted name is measured once for the whole search, not at every comparison.
  std::string_view const wanted(column);
  auto it = std::lower_bound(m_ByName.begin(), m_ByName.end(), wanted,
                             [this](int index, std::string_view name) {
                               return kernel::CompareNoCase(m_Columns[index].m_Name, name) < 0;
                             });
  // lower_bound stops at the first name not below the wanted one, which may be a different name,
  // so equality is checked separately.
  if (it == m_ByName.end() || kernel::CompareNoCase(m_Columns[*it].m_Name, wanted) != 0) return -1;
  return *it;
}

// The text belongs to the column, so the pointer should not be kept across AddColumn, which may
// move the columns.
char const* cl_RecordDesc::GetEntryName(int column) const {
  if (column < 0 || column >= GetNumberOfEntries()) return nullptr;
  return m_Columns[column].m_Name.c_str();
}

int cl_RecordDesc::GetEntryType(int column) const {
  if (column < 0 || column >= GetNumberOfEntries()) return 0;
  return m_Columns[column].m_Type;
}

// ---- cl_Record ----

cl_Entry const* cl_Record::GetEntry(int column) const {
  // The -1 that ColumnOf gives for an unknown name ends here as null, so the readers by name need
  // no check of their own.
  if (column < 0 || static_cast<std::size_t>(column) >= m_Cells.size()) return nullptr;
  return &m_Cells[column];
}

// Reads by name go through the column index; a missing name gives -1, which finds nothing.
int cl_Record::ColumnOf(char const* column) const {
  return m_pTable ? m_pTable->GetRecordDesc().GetEntryID(column) : -1;
}

cl_Entry const* cl_Record::GetEntry(char const* column) const { return GetEntry(ColumnOf(column)); }

int cl_Record::GetInt(int column, int def) const {
  cl_Entry const* entry = GetEntry(column);
  // A missing column and an empty cell both give the default; the caller cannot tell them apart.
  return entry && !entry->IsEmpty() ? entry->GetInt() : def;
}
int cl_Record::GetInt(char const* column, int def) const { return GetInt(ColumnOf(column), def); }

float cl_Record::GetFloat(int column, float def) const {
  cl_Entry const* entry = GetEntry(column);
  return entry && !entry->IsEmpty() ? entry->GetFloat() : def;
}
float cl_Record::GetFloat(char const* column, float def) const {
  return GetFloat(ColumnOf(column), def);
}

bool cl_Record::GetBool(int column, bool def) const {
  cl_Entry const* entry = GetEntry(column);
  return entry && !entry->IsEmpty() ? entry->GetBool() : def;
}
bool cl_Record::GetBool(char const* column, bool def) const {
  return GetBool(ColumnOf(column), def);
}

char const* cl_Record::GetString(int column) const {
  cl_Entry const* entry = GetEntry(column);
  return entry ? entry->GetString() : nullptr;
}
char const* cl_Record::GetString(char const* column) const { return GetString(ColumnOf(column)); }

// On false `out` keeps its former value. The text is measured up to its terminating zero.
bool cl_Record::GetUnicodeString(int column, kernel::cl_UnicodeString& out) const {
  char const* text = GetString(column);
  if (!text) return false;
  out = WidenUtf8(text, std::char_traits<char>::length(text));
  return true;
}
bool cl_Record::GetUnicodeString(char const* column, kernel::cl_UnicodeString& out) const {
  return GetUnicodeString(ColumnOf(column), out);
}

// Null for a column out of range and also for a cell that holds no parsed list. The record owns
// the list, and setting the cell again destroys it.
std::vector<cl_Entry> const* cl_Record::GetList(int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_Lists.size()) return nullptr;
  return m_Lists[column].get();
}
std::vector<cl_Entry> const* cl_Record::GetList(char const* column) const {
  return GetList(ColumnOf(column));
}

// ---- cl_Table ----

cl_Table::cl_Table() = default;
cl_Table::~cl_Table() = default;

// The last record has the highest ID because of the sort order. An empty table gives -1, so its
// first added record gets ID 0.
int cl_Table::GetMaxRecordID() const { return m_Records.empty() ? -1 : m_Records.back().m_ID; }

int cl_Table::FindPosition(int id) const {
  if (id < 0) return -1;
  if (m_UseDense) {
    // The dense array is indexed by ID and holds -1 at gaps, so an unused ID and one past the end
    // give the same answer.
    return static_cast<std::size_t>(id) < m_Dense.size() ? m_Dense[id] : -1;
  }
  auto it =
      std::lower_bound(m_Records.begin(), m_Records.end(), id,
                       [](cl_Record const& record, int value) { return record.m_ID < value; });
  if (it == m_Records.end() || it->m_ID != id) return -1;
  return static_cast<int>(it - m_Records.begin());
}

// Chooses by the highest ID, not the record count, since the array needs a slot for each ID up to
// it. IDs 0, 2, 5 give 0, -1, 1, -1, -1, 2. From ms_DenseLimit on, the array stays empty and
// FindPosition searches the records instead.
void cl_Table::IndexRecords() {
  m_Dense.clear();
  int max = GetMaxRecordID();
  m_UseDense = max < ms_DenseLimit;
  if (!m_UseDense) return;
  m_Dense.assign(static_cast<std::size_t>(max + 1), -1);
  for (std::size_t i = 0; i < m_Records.size(); ++i)
    m_Dense[m_Records[i].m_ID] = static_cast<int32_t>(i);
}

cl_Record* cl_Table::GetRecord(int id) const {
  int position = FindPosition(id);
  return position < 0 ? nullptr : const_cast<cl_Record*>(&m_Records[position]);
}

// The given ID need not exist: with IDs 0, 2, 5, both 2 and 3 lead to 5. Starting from -1 visits
// the records in ID order until null.
cl_Record* cl_Table::GetNextRecord(int id) const {
  auto it =
      std::upper_bound(m_Records.begin(), m_Records.end(), id,
                       [](int value, cl_Record const& record) { return value < record.m_ID; });
  return it == m_Records.end() ? nullptr : const_cast<cl_Record*>(&*it);
}

// Scans the records in order, so among several matches the lowest ID wins. An empty key finds
// nothing, even where cells are empty.
cl_Record* cl_Table::FindRecord(int column, cl_Entry const& key) const {
  if (column < 0 || column >= m_Desc.GetNumberOfEntries() || key.IsEmpty()) return nullptr;
  for (cl_Record const& record : m_Records) {
    if (record.m_Cells[column].Matches(key)) return const_cast<cl_Record*>(&record);
  }
  return nullptr;
}

namespace {

// True means refused and already logged, so the caller just returns its failure value.
bool RefuseImported(cl_Table const& table, char const* what) {
  if (table.IsRuntime()) return false;
  cl_LogSystem::GetInstance()->LogError(
      "@database cl_Table: %s on the imported table \"%s\" refused", what, table.GetName(true));
  return true;
}

}  // namespace

int cl_Table::AddColumn(char const* name, int type, int index, int flags) {
  if (RefuseImported(*this, "AddColumn")) return -1;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  // The lookup ignores case, so "cost" is taken once "Cost" exists.
  if (!name || !*name || m_Desc.GetEntryID(name) >= 0) {
    log->LogError("@database cl_Table \"%s\": column name \"%s\" is empty or taken", GetName(true),
                  name ? name : "");
    return -1;
  }
  if (type < EN_COLUMN_INT || type > EN_COLUMN_LIST) {
    log->LogError("@database cl_Table \"%s\": column \"%s\" has the unknown type %d", GetName(true),
                  name, type);
    return -1;
  }
  int const count = m_Desc.GetNumberOfEntries();
  // An index out of range appends the column instead of failing; the return value tells where it
  // went.
  if (index < 0 || index > count) index = count;
  cl_RecordDesc::st_Column column;
  column.m_Name = name;
  column.m_Type = type;
  column.m_Flags = flags;
  m_Desc.m_Columns.insert(m_Desc.m_Columns.begin() + index, std::move(column));
  m_Desc.IndexNames();
  cl_Database::NoteTablesChanged();  // later columns moved up
  // Existing records get an empty cell and list at the same position. Without this, their later
  // values would be read under the wrong columns.
  for (cl_Record& record : m_Records) {
    record.m_Cells.insert(record.m_Cells.begin() + index, cl_Entry());
    record.m_Lists.insert(record.m_Lists.begin() + index, nullptr);
  }
  return index;
}

cl_Record* cl_Table::AddRecord() {
  if (RefuseImported(*this, "AddRecord")) return nullptr;
  int max = GetMaxRecordID();
  // Tested before max + 1 is formed, which would overflow at INT_MAX.
  if (max == INT_MAX || GetRecordCount() >= ms_MaxRecords) {
    cl_LogSystem::GetInstance()->LogError("@database cl_Table \"%s\": no room for another record",
                                          GetName(true));
    return nullptr;
  }
  cl_Record& record = m_Records.emplace_back();
  record.m_pTable = this;
  record.m_ID = max + 1;
  record.m_Cells.resize(m_Desc.m_Columns.size());
  record.m_Lists.resize(m_Desc.m_Columns.size());
  // The dense array has max + 1 slots, so the pushed slot lands at the new ID: with highest ID 4
  // it has five, and the new one is index 5. Otherwise the index is rebuilt, which also leaves
  // dense mode once the ID reaches the limit.
  if (m_UseDense && record.m_ID < ms_DenseLimit) {
    m_Dense.push_back(static_cast<int32_t>(m_Records.size() - 1));
  } else {
    IndexRecords();
  }
  return &record;
}

// Builds the new cell and list aside and stores them only at the end, so a refused value leaves
// the record as it was.
bool cl_Table::SetRecordEntry(cl_Record* record, int column, cl_Entry const& value) {
  if (RefuseImported(*this, "SetRecordEntry")) return false;
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (!record || record->m_pTable != this || column < 0 || column >= m_Desc.GetNumberOfEntries()) {
    log->LogError(
        "@database cl_Table \"%s\": SetRecordEntry on a record or column that is not here",
        GetName(true));
    return false;
  }
  cl_RecordDesc::st_Column const& desc = m_Desc.m_Columns[column];
  cl_Entry cell;
  std::unique_ptr<std::vector<cl_Entry> const> list;
  // An empty value skips the type check and clears both the cell and its list.
  if (!value.IsEmpty()) {
    bool const text = value.IsText();
    std::string error;
    switch (desc.m_Type) {
      case EN_COLUMN_INT:
        if (!text) cell = cl_Entry(value.GetInt());
        break;
      case EN_COLUMN_FLOAT:
        if (!text) cell = cl_Entry(value.GetFloat());
        break;
      case EN_COLUMN_TEXT:
        if (text) cell = value;
        break;
      case EN_COLUMN_LIST: {
        // Leaving the cell empty on a mismatch is the signal for the shared error below the
        // switch.
        if (!text) break;
        auto entries = std::make_unique<std::vector<cl_Entry>>();
        char const* source = value.GetString();
        if (!ParseListCell(source, std::char_traits<char>::length(source), *entries, error)) {
          log->LogError("@database cl_Table \"%s\", record %d, column \"%s\": bad list: %s",
                        GetName(true), record->m_ID, desc.m_Name.c_str(), error.c_str());
          return false;
        }
        // The source text stays in the cell beside the parsed entries, so GetString still works on
        // a list column.
        cell = value;
        list = std::move(entries);
        break;
      }
    }
    if (cell.IsEmpty()) {
      log->LogError(
          "@database cl_Table \"%s\", record %d, column \"%s\": a %s does not fit the column",
          GetName(true), record->m_ID, desc.m_Name.c_str(), text ? "text" : "number");
      return false;
    }
  }
  record->m_Cells[column] = std::move(cell);
  record->m_Lists[column] = std::move(list);
  return true;
}

}  // namespace yarvo::services

// The game database: the read-only game data of "db/tables.dbt" (items, buildings, measures,
// texts, ...) loaded whole into memory, plus tables made at run time. The game framework makes
// it and registers it at "\Database"; each table is a child node named after it, in ascending
// name order. The file stays open, read-only, for SQL queries.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "services/Entry.h"
#include "services/Table.h"

namespace yarvo::services {

class cl_Database : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Layout marks of a database file.
  static constexpr int ms_ApplicationID = 0x4F52564C;
  static constexpr int ms_LayoutVersion = 1;
  // Query limits.
  static constexpr int ms_MaxSqlBytes = 4096;
  static constexpr long ms_MaxSqlSteps = 10000000;
  static constexpr int ms_MaxResultRows = 1000000;

  // The database (made on the first call).
  static cl_Database* Create();
  // Null before Create.
  static cl_Database* GetInstance();
  // Closes the file and drops the instance (others holding it keep the tables).
  static void DestroyInstance();

  cl_Database();
  ~cl_Database() override;

  // Loads every game table of a database file found through the file system. All or nothing:
  // any fault (not our layout, an unknown column type, a bad value or list, a name twice)
  // gives false, one error line naming table, record and column, and nothing loaded. A
  // database imports once, since strings handed out live as long as it.
  bool Import(char const* path);
  bool IsImported() const;

  // Null when missing; names compare without regard to ASCII case.
  cl_Table* GetTable(char const* name) const;

  // One-call lookups: `def` / null when the table, record, column or value is missing.
  int GetRecordInt(char const* table, int id, char const* column, int def = 0) const;
  float GetRecordFloat(char const* table, int id, char const* column, float def = 0.0f) const;
  char const* GetRecordString(char const* table, int id, char const* column) const;

  // One read-only statement over the imported tables; values come in as `?` parameters, bound
  // in order, never pasted into the text. `out` gets the first column of every result row in
  // result order (NULL as an empty entry). False (logged, `out` unchanged) for anything but a
  // single read of game tables, a wrong parameter count, more than ms_MaxSqlSteps steps or
  // ms_MaxResultRows rows. Run-time tables are not visible. Main thread only.
  bool Query(char const* sql, std::vector<cl_Entry>& out);
  bool Query(char const* sql, std::vector<cl_Entry> const& params, std::vector<cl_Entry>& out);

  // A run-time table in memory; null when a table of that name exists or the name is not
  // [A-Za-z_][A-Za-z0-9_]*. `runtime` and `flags` are kept for the caller.
  cl_Table* CreateTable(char const* name, int runtime = 1, int flags = 0);
  // Run-time tables only; false (logged) for imported or missing ones.
  bool DeleteTable(char const* name);

  // The column-name indexes are built when tables are made; these confirm it. PrepareNode is
  // false for a missing table.
  bool PrepareNodes();
  bool PrepareNode(char const* table);

  // The number a kept look-up by name rests on: it moves whenever what a name could find may
  // have changed (an instance made or dropped, a database gone, tables imported, made or
  // deleted, a run-time table's columns added).
  static uint64_t GetTablesGeneration() {
    return ms_TablesGeneration.load(std::memory_order_acquire);
  }

 private:
  friend class cl_Table;
  struct st_Sql;

  static void NoteTablesChanged() { ms_TablesGeneration.fetch_add(1, std::memory_order_acq_rel); }

  static std::atomic<uint64_t> ms_TablesGeneration;

  // Puts the table among the children in name order.
  void AddTable(cl_SmartPointer<cl_Table> const& table);
  void RebuildChildren();

  std::vector<cl_SmartPointer<cl_Table>> m_Tables;  // ordered by ASCII-folded name
  st_Sql* m_pSql = nullptr;                         // the open file; null before Import
};

// One column of one table of the instance, found by name once and kept while the tables'
// generation stays: for callers that read the same column again and again (a dynasty's title
// price at every capital count). Used on the simulation's thread, as a static beside the code
// that asks.
class cl_KeptRecordColumn {
 public:
  // The names must outlive the look-up (literals).
  constexpr cl_KeptRecordColumn(char const* table, char const* column)
      : m_pTableName(table), m_pColumnName(column) {}

  // What the instance's GetRecordInt(table, id, column, def) gives; `def` without an instance.
  int GetInt(int id, int def = 0) {
    if (m_Generation != cl_Database::GetTablesGeneration()) FindAnew();
    cl_Record const* record = m_pTable ? m_pTable->GetRecord(id) : nullptr;
    return record ? record->GetInt(m_Column, def) : def;
  }

 private:
  void FindAnew();

  char const* m_pTableName;
  char const* m_pColumnName;
  uint64_t m_Generation = 0;  // 0: nothing kept yet (the generation starts at 1)
  cl_Table const* m_pTable = nullptr;
  int m_Column = -1;
};

}  // namespace yarvo::services

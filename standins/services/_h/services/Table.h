// A table of the game database: records in ascending number, each with one cell per column.
// Imported tables are read-only and may be read from any thread; run-time tables (made by
// cl_Database::CreateTable, main thread only) take columns, records and values.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "services/Entry.h"

namespace yarvo::kernel {
class cl_UnicodeString;
}

namespace yarvo::services {

class cl_Table;

// Column kinds, as AddColumn takes them and GetEntryType gives them.
enum en_ColumnType {
  EN_COLUMN_INT = 1,
  EN_COLUMN_FLOAT = 2,
  EN_COLUMN_TEXT = 3,
  EN_COLUMN_LIST = 4
};

// The columns of a table. In imported tables column 0 is "id", the record number; run-time
// tables have only the columns added to them.
class cl_RecordDesc {
 public:
  // The column's index, -1 when there is none; names compare without regard to ASCII case.
  int GetEntryID(char const* column) const;
  int GetNumberOfEntries() const { return static_cast<int>(m_Columns.size()); }
  // Null / 0 outside the columns.
  char const* GetEntryName(int column) const;
  int GetEntryType(int column) const;

 private:
  friend class cl_Table;
  friend struct st_TableLoader;
  struct st_Column {
    std::string m_Name;
    int m_Type = EN_COLUMN_INT;
    int m_Flags = 0;
  };
  // Rebuilds the name index after the columns changed.
  void IndexNames();

  std::vector<st_Column> m_Columns;
  std::vector<int> m_ByName;  // column indexes ordered by ASCII-folded name
};

class cl_Record {
 public:
  int GetID() const { return m_ID; }

  // Null when the column does not exist; an empty entry when the cell is empty. A list
  // column's entry is the list's text.
  cl_Entry const* GetEntry(int column) const;
  cl_Entry const* GetEntry(char const* column) const;

  // `def` for a missing column or an empty cell; conversions as cl_Entry's.
  int GetInt(char const* column, int def = 0) const;
  int GetInt(int column, int def = 0) const;
  float GetFloat(char const* column, float def = 0.0f) const;
  float GetFloat(int column, float def = 0.0f) const;
  bool GetBool(char const* column, bool def = false) const;
  bool GetBool(int column, bool def = false) const;
  // Null when the column is missing, the cell empty or not text. Valid as long as the table
  // (and, in a run-time table, until the cell is set again).
  char const* GetString(char const* column) const;
  char const* GetString(int column) const;
  // The text decoded from UTF-8; false when GetString would give null.
  bool GetUnicodeString(char const* column, kernel::cl_UnicodeString& out) const;
  bool GetUnicodeString(int column, kernel::cl_UnicodeString& out) const;
  bool HasString(char const* column) const { return GetString(column) != nullptr; }
  bool HasString(int column) const { return GetString(column) != nullptr; }
  // Null when the column is missing, not a list or the cell empty; entries may be empty.
  std::vector<cl_Entry> const* GetList(char const* column) const;
  std::vector<cl_Entry> const* GetList(int column) const;

 private:
  friend class cl_Table;
  friend struct st_TableLoader;

  int ColumnOf(char const* column) const;

  cl_Table const* m_pTable = nullptr;
  int32_t m_ID = 0;
  std::vector<cl_Entry> m_Cells;
  // Parsed lists of list columns (null elsewhere and for empty cells); held by pointer so a
  // list handed out stays where it is when columns are added.
  std::vector<std::unique_ptr<std::vector<cl_Entry> const>> m_Lists;
};

class cl_Table : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int ms_MaxRecords = 1000000;
  // Below this highest number records are found through a dense index, else by binary search.
  static constexpr int ms_DenseLimit = 1 << 20;

  cl_Table();
  ~cl_Table() override;

  bool IsRuntime() const { return m_Runtime; }

  // The highest record number, -1 when empty; callers walk 0..max and skip missing records.
  int GetMaxRecordID() const;
  int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
  // Null when there is no record of that number (gaps are normal).
  cl_Record* GetRecord(int id) const;
  // The first record with a number above `id`, or null.
  cl_Record* GetNextRecord(int id) const;
  // The first record, in ascending number, whose cell in `column` matches the key (see
  // cl_Entry::Matches); null when none does or the column does not exist.
  cl_Record* FindRecord(int column, cl_Entry const& key) const;
  cl_RecordDesc const& GetRecordDesc() const { return m_Desc; }

  // Run-time tables only (false / -1 / null and a log line for imported ones).
  // Adds a column of a type of en_ColumnType at `index` (appended when `index` is negative or
  // past the end; later columns move up) and gives its index; -1 for a missing or taken name
  // or an unknown type. Existing records get an empty cell.
  int AddColumn(char const* name, int type, int index, int flags);
  // A record numbered one above the highest, all cells empty.
  cl_Record* AddRecord();
  // Sets one cell of a record of this table. Numbers are converted to the column's kind; a text
  // column takes text only; a list column takes the list's text. An empty entry empties the
  // cell.
  bool SetRecordEntry(cl_Record* record, int column, cl_Entry const& value);

 private:
  friend class cl_Database;
  friend struct st_TableLoader;

  // Position of the record in m_Records, -1 when absent.
  int FindPosition(int id) const;
  // Builds the dense index when the numbers allow it.
  void IndexRecords();

  bool m_Runtime = false;
  int m_Flags = 0;
  cl_RecordDesc m_Desc;
  std::deque<cl_Record> m_Records;  // ascending numbers; a deque keeps records in place
  std::vector<int32_t> m_Dense;     // number -> position, -1 for a gap
  bool m_UseDense = true;           // false: binary search over m_Records
};

}  // namespace yarvo::services

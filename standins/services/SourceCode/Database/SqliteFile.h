// The SQLite side of the database, shared by the import, the query path and the file tools:
// opening file bytes read-only, and reading the game tables into cl_Table objects with every
// check of the file layout.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "services/Table.h"

struct sqlite3;

namespace yarvo::services {

// A connection over bytes in memory (which must outlive it), opened read-only: nothing is
// written, no lock or journal file exists, and a read-only data folder works. Null and
// `error` on failure.
sqlite3* OpenDatabaseBytes(unsigned char* data, std::size_t size, std::string& error);

// Switches off what game data never needs: double-quoted strings as text, attaching files,
// schema that runs functions of its own; and bounds every text or blob a statement makes to
// kMaxQueryValueBytes. False when SQLite refused a part of it.
bool HardenConnection(sqlite3* db);

// The longest text or blob a statement may make (printf, zeroblob, replace and the like). Without
// a limit SQLite grows a value up to a gigabyte. On a database file (the import, the game's
// queries, the dump) 1 MiB, sixteen times the longest text a table may hold; in the database
// tool's build, whose scripts may make larger values on their way, 16 MiB.
constexpr int kMaxQueryValueBytes = 1024 * 1024;
constexpr int kMaxSqlValueBytes = 16 * 1024 * 1024;
// Sets the limit on `db` and puts our printf and format (services/SqlPrintf.h) in place of
// SQLite's, which would take seconds over one value too long before refusing it.
bool BoundValues(sqlite3* db, int maxBytes);

// Stops the statement that runs on a connection once it has taken cl_Database::ms_MaxSqlSteps
// virtual-machine steps since the last Restart: the game's queries, each record the import
// reads, each statement the database tool's build runs. A tool may also give it a time limit,
// counted from when it is set and never restarted: a step may do up to kMaxSqlValueBytes of
// work (a growing printf or zeroblob in a recursive query), so steps alone do not bound the
// time of SQL text from a data file. The game never sets one, as its queries must stop alike on
// every peer. It removes itself when destroyed, so it must go before the connection closes.
class cl_SqlStepLimit {
 public:
  explicit cl_SqlStepLimit(sqlite3* db);
  ~cl_SqlStepLimit();
  cl_SqlStepLimit(cl_SqlStepLimit const&) = delete;
  cl_SqlStepLimit& operator=(cl_SqlStepLimit const&) = delete;

  void Restart() {
    m_Steps = 0;
    m_bOverSteps = false;
  }
  void SetTimeLimit(std::chrono::milliseconds limit);
  // Whether the last statement was stopped by this limit.
  bool Stopped() const { return m_bOverSteps || m_bOverTime; }
  // "stopped after 10000000 steps" or "stopped after 60000 ms"
  std::string Why() const;

 private:
  static int Progress(void* context);
  sqlite3* m_pDb;
  long m_Steps = 0;
  bool m_bOverSteps = false;
  bool m_bOverTime = false;
  std::chrono::milliseconds m_TimeLimit{0};
  std::chrono::steady_clock::time_point m_Deadline = std::chrono::steady_clock::time_point::max();
};

// Whether a table is a game table: not SQLite's own ("sqlite_") nor ours ("_dbt_").
bool IsGameTableName(char const* name);
// [A-Za-z_][A-Za-z0-9_]*
bool IsIdentifier(char const* name);
// A column or table name as SQL text: bare when it is an identifier and no keyword, else in
// double quotes.
std::string SqlName(std::string const& name);

// The game tables in name order (ASCII-folded); false and `error` naming table, record and
// column at the first fault.
struct st_TableLoader {
  static bool CheckLayout(sqlite3* db, std::string& error);
  static bool ListTables(sqlite3* db, std::vector<std::string>& names, std::string& error);
  static bool Load(sqlite3* db, std::vector<cl_SmartPointer<cl_Table>>& tables, std::string& error);

 private:
  static bool LoadTable(sqlite3* db, std::string const& name, cl_Table& table, std::string& error);
};

}  // namespace yarvo::services

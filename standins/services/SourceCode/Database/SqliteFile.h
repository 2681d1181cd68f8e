// The SQLite side of the database, shared by the import, the query path and the file tools:
// opening file bytes read-only, and reading the game tables into cl_Table objects with every
// check of the file layout.
#pragma once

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
// schema that runs functions of its own.
void HardenConnection(sqlite3* db);

// Whether a table is a game table: not SQLite's own ("sqlite_") nor ours ("_dbt_").
bool IsGameTableName(char const* name);
// [A-Za-z_][A-Za-z0-9_]*
bool IsIdentifier(char const* name);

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

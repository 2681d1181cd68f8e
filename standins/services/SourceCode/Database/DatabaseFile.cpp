/*
 * Converts between SQL scripts and the bytes of a database file, using SQLite in memory.
 * BuildDatabaseFile runs the scripts under limits and an authorizer, sets the file marks, puts the
 * result through st_TableLoader and serializes it. DumpDatabaseFile loads such bytes through the
 * same loader and writes CREATE and INSERT statements. Both replace their output argument only
 * once everything has succeeded.
 */
#include "services/DatabaseFile.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Database/SqliteFile.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::services {

namespace {

struct st_DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using tp_Db = std::unique_ptr<sqlite3, st_DbCloser>;

// Scripts may make and fill tables; attaching files, pragmas and extensions stay out.
int BuildAuthorizer(void*, int action, char const*, char const*, char const*, char const*) {
  // Works by exclusion: what is not listed here is allowed, including creating, changing and
  // dropping tables.
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// Runs the statements of `sql` one by one, each under the step limit and all under the build's
// time limit, so a runaway query in a data file stops the build instead of hanging it.
bool RunScript(sqlite3* db, cl_SqlStepLimit& limit, char const* sql, std::string& error) {
  while (sql && *sql) {
    sqlite3_stmt* raw = nullptr;
    char const* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, &tail) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      sqlite3_finalize(raw);
      return false;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
    // Moves on before the test for an empty statement; otherwise a comment would be prepared again
    // and again without end.
    sql = tail;
    if (!raw) continue;  // blanks or a comment
    limit.Restart();
    int step;
    // Rows are thrown away, but the statement has to be stepped to its end to take full effect.
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (step != SQLITE_DONE) {
      error = limit.Stopped() ? limit.Why() : std::string(sqlite3_errmsg(db));
      return false;
    }
  }
  return true;
}

bool Exec(sqlite3* db, char const* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message, so it is copied first and then given back through sqlite3_free;
  // without one, the connection's last error is used.
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// One value as an SQL literal that reads back to the same stored value.
void AppendLiteral(sqlite3_stmt* rows, int column, std::string& out) {
  switch (sqlite3_column_type(rows, column)) {
    case SQLITE_INTEGER:
      out += std::to_string(sqlite3_column_int64(rows, column));
      break;
    case SQLITE_FLOAT: {
      char text[40];
      // 17 significant digits are enough to bring back the same double: 0.1 is written as
      // 0.10000000000000001.
      std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(rows, column));
      out += text;
      // Without a point or exponent the literal would read back as an integer: 3.0 prints as "3"
      // and becomes "3.0", while 1e20 prints as "1e+20" and stays.
      if (!std::strpbrk(text, ".eEn")) out += ".0";
      break;
    }
    case SQLITE_TEXT: {
      out += '\'';
      char const* text = reinterpret_cast<char const*>(sqlite3_column_text(rows, column));
      int const bytes = sqlite3_column_bytes(rows, column);
      for (int i = 0; i < bytes; ++i) {
        // A quote inside the text is doubled, so it's becomes 'it''s'.
        if (text[i] == '\'') out += '\'';
        out += text[i];
      }
      out += '\'';
      break;
    }
    case SQLITE_BLOB: {
      static char const kHex[] = "0123456789ABCDEF";
      auto const* bytes = static_cast<unsigned char const*>(sqlite3_column_blob(rows, column));
      int const size = sqlite3_column_bytes(rows, column);
      out += "X'";
      for (int i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0x3C gives 3C.
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
      }
      out += '\'';
      break;
    }
    default:
      out += "NULL";
  }
}

using tp_Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// On failure the pointer is null and the error stays on the connection, where DumpDatabaseFile
// picks it up for its log line.
tp_Statement PrepareStatement(sqlite3* db, std::string const& sql) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  return tp_Statement(raw, &sqlite3_finalize);
}

char const* TypeName(int type) {
  switch (type) {
    case EN_COLUMN_INT:
      return "INTEGER";
    case EN_COLUMN_FLOAT:
      return "REAL";
    case EN_COLUMN_TEXT:
      return "TEXT";
    default:
      return "LIST";
  }
}

// A CREATE statement made from the table's columns (the stored schema text is never copied:
// whatever it holds besides the columns stays out of the dump), then one INSERT per record in
// ascending number.
bool DumpTable(sqlite3* db, cl_Table const& table, std::string& out) {
  std::string const name = table.GetName();
  cl_RecordDesc const& desc = table.GetRecordDesc();
  out += "CREATE TABLE " + SqlName(name) + " (";
  for (int c = 0; c < desc.GetNumberOfEntries(); ++c) {
    if (c) out += ", ";
    out += SqlName(desc.GetEntryName(c)) + " " + TypeName(desc.GetEntryType(c));
    // The first column is the record number, and the rows below are sorted by it.
    if (c == 0) out += " PRIMARY KEY";
  }
  out += ");\n";

  // The names passed IsIdentifier, so quoting them is enough.
  tp_Statement rows = PrepareStatement(db, "SELECT * FROM \"" + name + "\" ORDER BY 1");
  if (!rows) return false;
  int const columns = sqlite3_column_count(rows.get());
  int step;
  cl_SqlStepLimit limit(db);
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    // Restarted for each row, so a long table is not stopped merely for having many rows.
    limit.Restart();
    out += "INSERT INTO " + SqlName(name) + " VALUES(";
    for (int c = 0; c < columns; ++c) {
      if (c) out += ", ";
      AppendLiteral(rows.get(), c, out);
    }
    out += ");\n";
  }
  out += "\n";
  // A read that broke off gives false. out then holds part of the table, which the caller throws
  // away.
  return step == SQLITE_DONE;
}

}  // namespace

bool BuildDatabaseFile(std::vector<st_SqlScript> const& scripts, std::vector<unsigned char>& file,
                       std::chrono::milliseconds timeLimit) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  sqlite3* raw = nullptr;
  int opened =
      sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  tp_Db db(raw);
  if (opened != SQLITE_OK) {
    log->LogError("@database dbtool: cannot make a database in memory");
    return false;
  }
  // With both settings off, a misspelled name in double quotes is an error instead of silently
  // becoming a string.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  std::string error;
  std::string const bound =
      "PRAGMA max_page_count = " + std::to_string(kMaxBuildBytes / 4096) + ";";
  if (!Exec(db.get(), "PRAGMA page_size = 4096;", error) || !Exec(db.get(), bound.c_str(), error)) {
    log->LogError("@database dbtool: cannot bound the database in memory: %s", error.c_str());
    return false;
  }
  if (!BoundValues(db.get(), kMaxSqlValueBytes)) {
    log->LogError("@database dbtool: cannot bound the values of the database in memory");
    return false;
  }
  sqlite3_set_authorizer(db.get(), &BuildAuthorizer, nullptr);
  cl_SqlStepLimit limit(db.get());
  // Set once for all scripts together, whereas RunScript restarts the step count for each
  // statement.
  limit.SetTimeLimit(timeLimit);
  for (st_SqlScript const& script : scripts) {
    if (!RunScript(db.get(), limit, script.m_Text.c_str(), error)) {
      log->LogError("@database dbtool: %s: %s", script.m_Name.c_str(), error.c_str());
      return false;
    }
  }
  sqlite3_set_authorizer(db.get(), nullptr, nullptr);
  std::string marks = "PRAGMA application_id = " + std::to_string(cl_Database::ms_ApplicationID) +
                      "; PRAGMA user_version = " + std::to_string(cl_Database::ms_LayoutVersion) +
                      ";";
  // The loaded tables themselves are not used: loading them is the check that an import would
  // accept this database. VACUUM comes last and drops the pages that the scripts left free.
  std::vector<cl_SmartPointer<cl_Table>> tables;
  if (!Exec(db.get(), marks.c_str(), error) || !st_TableLoader::Load(db.get(), tables, error) ||
      !Exec(db.get(), "VACUUM", error)) {
    log->LogError("@database dbtool: the database does not pass the import's checks: %s",
                  error.c_str());
    return false;
  }
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db.get(), "main", &size, 0);
  if (!bytes) {
    log->LogError("@database dbtool: cannot write the database out");
    return false;
  }
  // The serialized buffer belongs to SQLite's allocator, so it is copied and then released with
  // sqlite3_free.
  file.assign(bytes, bytes + size);
  sqlite3_free(bytes);
  return true;
}

bool DumpDatabaseFile(std::vector<unsigned char> const& file, std::string& sql) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  // Declared before the connection and so destroyed after it, which keeps the bytes in place until
  // it is closed.
  std::vector<unsigned char> bytes = file;  // the connection reads them in place
  std::string error;
  tp_Db db(OpenDatabaseBytes(bytes.data(), bytes.size(), error));
  // What is dumped passed the import's checks, so the dump builds the same tables again.
  std::vector<cl_SmartPointer<cl_Table>> tables;
  if (!db || !st_TableLoader::Load(db.get(), tables, error)) {
    log->LogError("@database dbtool: not a game database: %s", error.c_str());
    return false;
  }
  // Collected locally, so a table that fails halfway leaves the caller's text as it was.
  std::string out;
  for (cl_SmartPointer<cl_Table> const& table : tables) {
    if (!DumpTable(db.get(), *table, out)) {
      log->LogError("@database dbtool: cannot read table \"%s\": %s", table->GetName(),
                    sqlite3_errmsg(db.get()));
      return false;
    }
  }
  sql = std::move(out);
  return true;
}

}  // namespace yarvo::services

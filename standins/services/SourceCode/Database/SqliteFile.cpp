/*
 * Turns the bytes of an SQLite database into tables of typed records, and refuses content that
 * departs from the expected layout. OpenDatabaseBytes sets the connection's limits first and
 * attaches the bytes afterwards. st_TableLoader::Load then checks the layout numbers, lists and
 * vets the tables, and fills them one by one, handing them over only when the last has succeeded.
 * Failures travel as false or null with the reason in an error string. cl_SqlStepLimit interrupts
 * statements that run too long, and the small helpers check or quote names.
 */
#include "Database/SqliteFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <memory>

#include "Utf8Text.h"
#include "kernel/Ascii.h"
#include "services/Database.h"
#include "services/SqlPrintf.h"

namespace yarvo::services {

namespace {

constexpr int kMaxTextBytes = 64 * 1024;

// Ties sqlite3_finalize to scope, so early returns release the statement too. Statements must be
// gone before sqlite3_close, which refuses a connection that still has one open.
struct st_StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using tp_SqliteFileStatement = std::unique_ptr<sqlite3_stmt, st_StatementCloser>;

tp_SqliteFileStatement Prepare(sqlite3* db, std::string const& sql, std::string& error) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    // The message belongs to the connection and may change with the next call, so it is copied at
    // once.
    error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return tp_SqliteFileStatement(statement);
}

// A text shorter than the prefix is handled without a length: its terminator differs from the
// prefix character there and ends the loop.
bool StartsWithNoCase(char const* text, char const* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (kernel::AsciiLower(*text) != kernel::AsciiLower(*prefix)) return false;
  }
  return true;
}

// The int value of a one-row pragma.
bool PragmaInt(sqlite3* db, char const* sql, long long& value, std::string& error) {
  tp_SqliteFileStatement statement = Prepare(db, sql, error);
  if (!statement) return false;
  if (sqlite3_step(statement.get()) != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  value = sqlite3_column_int64(statement.get(), 0);
  return true;
}

// Marks "no record" with a value far from real numbers, because negative record numbers such as -1
// must still be shown in messages.
constexpr long long kNoRecord = LLONG_MIN;

// Builds the start of an error message. Table "items", record -1 and column "id" give: table
// "items", record -1, column "id": with the fault appended by the caller.
std::string Where(std::string const& table, long long record, char const* column) {
  std::string where = "table \"" + table + "\"";
  if (record != kNoRecord) where += ", record " + std::to_string(record);
  if (column) where += ", column \"" + std::string(column) + "\"";
  return where + ": ";
}

}  // namespace

// The bytes are used in place and are not freed by SQLite, since the flags do not ask for it. They
// must stay alive and unchanged until the caller has closed the returned connection.
sqlite3* OpenDatabaseBytes(unsigned char* data, std::size_t size, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the message and must be closed; it
    // is null only when memory ran out.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // Done before the bytes are attached, so nothing in them is read without the limits.
  if (!HardenConnection(db)) {
    error = "cannot set the connection's limits";
    sqlite3_close(db);
    return nullptr;
  }
  int result = sqlite3_deserialize(db, "main", data, static_cast<sqlite3_int64>(size),
                                   static_cast<sqlite3_int64>(size), SQLITE_DESERIALIZE_READONLY);
  if (result != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The two parts belong together: the replaced printf reads this length limit on each call and
// refuses a larger width before building the text.
bool BoundValues(sqlite3* db, int maxBytes) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxBytes);
  return ReplaceSqlPrintf(db);
}

namespace {
constexpr int kProgressInterval = 1000;
}

// SQLite keeps one progress handler per connection, so a second limit on the same connection would
// displace this one. The handler holds `this`, so the object must stay at its address and be
// destroyed before the connection closes.
cl_SqlStepLimit::cl_SqlStepLimit(sqlite3* db) : m_pDb(db) {
  sqlite3_progress_handler(m_pDb, kProgressInterval, &cl_SqlStepLimit::Progress, this);
}

cl_SqlStepLimit::~cl_SqlStepLimit() { sqlite3_progress_handler(m_pDb, 0, nullptr, nullptr); }

void cl_SqlStepLimit::SetTimeLimit(std::chrono::milliseconds limit) {
  m_TimeLimit = limit;
  m_Deadline = std::chrono::steady_clock::now() + limit;
}

// Time is named first when both limits were passed in the same callback.
std::string cl_SqlStepLimit::Why() const {
  if (m_bOverTime) return "stopped after " + std::to_string(m_TimeLimit.count()) + " ms";
  return "stopped after " + std::to_string(cl_Database::ms_MaxSqlSteps) + " steps";
}

int cl_SqlStepLimit::Progress(void* context) {
  auto* limit = static_cast<cl_SqlStepLimit*>(context);
  // Steps are counted in whole intervals, so a statement can overrun by up to one interval. With a
  // maximum of 5000, the callback at 5000 passes and the one at 6000 stops it.
  limit->m_Steps += kProgressInterval;
  limit->m_bOverSteps = limit->m_Steps > cl_Database::ms_MaxSqlSteps;
  limit->m_bOverTime = std::chrono::steady_clock::now() > limit->m_Deadline;
  // A nonzero result makes the running sqlite3_step return an interrupt error, so callers ask
  // Stopped() to tell this from other failures.
  return limit->Stopped() ? 1 : 0;
}

bool HardenConnection(sqlite3* db) {
  if (!BoundValues(db, kMaxQueryValueBytes)) return false;
  // Without these two, a misspelt column in double quotes would quietly become a string literal
  // instead of an error.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // With this off, functions called from the schema must be marked innocuous, as the replaced
  // printf is.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  // Zero attached databases makes ATTACH fail, so SQL on this connection cannot open further files
  // that way.
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  return true;
}

bool IsGameTableName(char const* name) {
  return !StartsWithNoCase(name, "sqlite_") && !StartsWithNoCase(name, "_dbt_");
}

// Accepts ASCII only, whatever the locale: "_a1" passes; "2nd", "" and null do not.
bool IsIdentifier(char const* name) {
  if (!name || !*name) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(*name)) return false;
  for (char const* p = name + 1; *p; ++p) {
    if (!letter(*p) && !(*p >= '0' && *p <= '9')) return false;
  }
  return true;
}

// Quotes only where needed: items stays bare, the keyword order becomes "order", and a"b becomes
// "a""b" with the inner quote doubled.
std::string SqlName(std::string const& name) {
  if (IsIdentifier(name.c_str()) &&
      !sqlite3_keyword_check(name.c_str(), static_cast<int>(name.size()))) {
    return name;
  }
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// Whether `sql` is one statement and nothing after it. A stored schema text with more after
// its CREATE would run that too wherever the text is run again (a dump that is built).
bool IsOneStatement(char const* sql) {
  // An empty scratch database is used because in the real one the table already exists and its
  // CREATE would not compile. The statement is prepared but not run.
  sqlite3* scratch = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(scratch);
    return false;
  }
  sqlite3_stmt* statement = nullptr;
  char const* tail = nullptr;
  bool one = sqlite3_prepare_v2(scratch, sql, -1, &statement, &tail) == SQLITE_OK && statement;
  sqlite3_finalize(statement);
  sqlite3_close(scratch);
  if (!one || !tail) return false;
  // Spaces and semicolons may follow. For "CREATE TABLE a(id); DROP TABLE b" the tail begins after
  // the first semicolon and fails at the D.
  for (; *tail; ++tail) {
    if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';')
      return false;
  }
  return true;
}

// Generated columns are computed on every read, by expressions of the file's: not data.
bool HasGeneratedColumn(sqlite3* db, char const* table, std::string& column, std::string& error) {
  tp_SqliteFileStatement statement =
      Prepare(db, "SELECT name, hidden FROM pragma_table_xinfo(?)", error);
  // True with `column` left empty means the query could not be prepared. ListTables relies on this
  // to choose between `error` and its own message.
  if (!statement) return true;
  sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    int const hidden = sqlite3_column_int(statement.get(), 1);
    // In table_xinfo, 2 marks a virtual generated column and 3 a stored one.
    if (hidden == 2 || hidden == 3) {
      char const* name = reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), 0));
      column = name ? name : "";
      return true;
    }
  }
  return false;
}

}  // namespace

bool st_TableLoader::CheckLayout(sqlite3* db, std::string& error) {
  long long application = 0, version = 0;
  if (!PragmaInt(db, "PRAGMA application_id", application, error) ||
      !PragmaInt(db, "PRAGMA user_version", version, error)) {
    error = "not a database file: " + error;
    return false;
  }
  // The application id is compared first, because a version number means nothing in some other
  // program's database.
  if (application != cl_Database::ms_ApplicationID) {
    error = "application_id is " + std::to_string(application) + ", not the game database's " +
            std::to_string(cl_Database::ms_ApplicationID);
    return false;
  }
  if (version != cl_Database::ms_LayoutVersion) {
    error = "layout version (user_version) is " + std::to_string(version) + ", expected " +
            std::to_string(cl_Database::ms_LayoutVersion);
    return false;
  }
  return true;
}

bool st_TableLoader::ListTables(sqlite3* db, std::vector<std::string>& names, std::string& error) {
  tp_SqliteFileStatement statement =
      Prepare(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table' ORDER BY name", error);
  if (!statement) return false;
  int step;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
    char const* name = reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), 0));
    char const* sql = reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), 1));
    // Internal tables are passed over before the checks below, so they need not meet the naming or
    // schema rules.
    if (!name || !IsGameTableName(name)) continue;
    // LoadTable pastes the name between quotes in its SQL, which works because a quote character
    // cannot get past this check.
    if (!IsIdentifier(name)) {
      error = "table name \"" + std::string(name) + "\" is not [A-Za-z_][A-Za-z0-9_]*";
      return false;
    }
    while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t' || *sql == '\r')) ++sql;
    // Virtual tables also have type 'table' in the schema, but their text starts with CREATE
    // VIRTUAL TABLE and fails here.
    if (!sql || !StartsWithNoCase(sql, "CREATE TABLE")) {
      error = Where(name, kNoRecord, nullptr) + "not a plain table";
      return false;
    }
    if (!IsOneStatement(sql)) {
      error = Where(name, kNoRecord, nullptr) + "its schema text holds more than its CREATE TABLE";
      return false;
    }
    std::string column, why;
    if (HasGeneratedColumn(db, name, column, why)) {
      error = Where(name, kNoRecord, column.empty() ? nullptr : column.c_str()) +
              (column.empty() ? why : std::string("a generated column is not data"));
      return false;
    }
    names.emplace_back(name);
  }
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // The query sorted by bytes, which puts "Zoo" before "apple". Sorting again without case brings
  // names that differ only in case side by side, as the duplicate check below needs.
  std::sort(names.begin(), names.end(), [](std::string const& a, std::string const& b) {
    return kernel::CompareNoCase(a, b) < 0;
  });
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (kernel::CompareNoCase(names[i - 1], names[i]) == 0) {
      error = "table \"" + names[i] + "\" exists twice (names compare without regard to case)";
      return false;
    }
  }
  return true;
}

bool st_TableLoader::Load(sqlite3* db, std::vector<cl_SmartPointer<cl_Table>>& tables,
                          std::string& error) {
  std::vector<std::string> names;
  if (!CheckLayout(db, error) || !ListTables(db, names, error)) return false;
  // Tables gather in a local list, so a failure in a later one leaves the caller's `tables`
  // untouched.
  std::vector<cl_SmartPointer<cl_Table>> loaded;
  for (std::string const& name : names) {
    cl_SmartPointer<cl_Table> table = new cl_Table();
    table->SetName(name.c_str());
    if (!LoadTable(db, name, *table, error)) return false;
    loaded.push_back(table);
  }
  tables = std::move(loaded);
  return true;
}

bool st_TableLoader::LoadTable(sqlite3* db, std::string const& name, cl_Table& table,
                               std::string& error) {
  std::string why;
  // Sorting by the first column, the record number, is what lets the loop find duplicates by
  // looking at the previous row alone.
  tp_SqliteFileStatement statement = Prepare(db, "SELECT * FROM \"" + name + "\" ORDER BY 1", why);
  if (!statement) {
    error = Where(name, kNoRecord, nullptr) + why;
    return false;
  }
  sqlite3_stmt* rows = statement.get();
  int const columns = sqlite3_column_count(rows);
  cl_RecordDesc& desc = table.m_Desc;
  for (int c = 0; c < columns; ++c) {
    char const* column = sqlite3_column_name(rows, c);
    char const* declared = sqlite3_column_decltype(rows, c);
    cl_RecordDesc::st_Column entry;
    entry.m_Name = column ? column : "";
    if (!declared) declared = "";
    // The declared type must match in full, apart from case: "INT" or "VARCHAR" is refused, and so
    // is a column declared without a type.
    if (kernel::CompareNoCase(declared, "INTEGER") == 0)
      entry.m_Type = EN_COLUMN_INT;
    else if (kernel::CompareNoCase(declared, "REAL") == 0)
      entry.m_Type = EN_COLUMN_FLOAT;
    else if (kernel::CompareNoCase(declared, "TEXT") == 0)
      entry.m_Type = EN_COLUMN_TEXT;
    else if (kernel::CompareNoCase(declared, "LIST") == 0)
      entry.m_Type = EN_COLUMN_LIST;
    else {
      error = Where(name, kNoRecord, entry.m_Name.c_str()) + "unknown column type \"" + declared +
              "\" (INTEGER, REAL, TEXT or LIST)";
      return false;
    }
    desc.m_Columns.push_back(std::move(entry));
  }
  int primaryKey = 0;
  // The columns == 0 test must come first, as the others read column 0. The key flag is also set
  // for a column that is just part of a composite key, so the row loop still checks type and
  // uniqueness.
  if (columns == 0 || kernel::CompareNoCase(desc.m_Columns[0].m_Name, "id") != 0 ||
      desc.m_Columns[0].m_Type != EN_COLUMN_INT ||
      sqlite3_table_column_metadata(db, "main", name.c_str(), desc.m_Columns[0].m_Name.c_str(),
                                    nullptr, nullptr, nullptr, &primaryKey, nullptr) != SQLITE_OK ||
      !primaryKey) {
    error = Where(name, kNoRecord, "id") + "column 0 must be \"id INTEGER PRIMARY KEY\"";
    return false;
  }
  desc.IndexNames();

  // Starts one below the lowest allowed number, so record 0 passes the `id <= previous` test.
  long long previous = -1;
  int step;
  // Declared after the statement and so destroyed before it. The limit covers the stepping below,
  // not the preparation above.
  cl_SqlStepLimit limit(db);
  while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
    if (sqlite3_column_type(rows, 0) != SQLITE_INTEGER) {
      error = Where(name, kNoRecord, "id") + "a record number that is no integer";
      return false;
    }
    long long id = sqlite3_column_int64(rows, 0);
    if (id < 0 || id > INT_MAX || id <= previous) {
      error = Where(name, id, "id") + "record numbers must be unique and 0 to 2147483647";
      return false;
    }
    previous = id;
    if (table.GetRecordCount() >= cl_Table::ms_MaxRecords) {
      error = Where(name, id, nullptr) + "more than 1000000 records";
      return false;
    }
    // The reference is used within this pass only, as adding the next record may move the earlier
    // ones.
    cl_Record& record = table.m_Records.emplace_back();
    record.m_pTable = &table;
    record.m_ID = static_cast<int32_t>(id);
    record.m_Cells.resize(columns);
    record.m_Lists.resize(columns);
    record.m_Cells[0] = cl_Entry(static_cast<int>(id));
    for (int c = 1; c < columns; ++c) {
      cl_RecordDesc::st_Column const& column = desc.m_Columns[c];
      // SQLite columns can hold values of other types than declared, so the stored type is
      // checked. It is read before the value calls, since their conversions can make it
      // unreliable.
      int const stored = sqlite3_column_type(rows, c);
      // NULL is accepted in columns after the first; the cell keeps its default entry and the list
      // pointer stays unset.
      if (stored == SQLITE_NULL) continue;
      char const* fault = nullptr;
      switch (column.m_Type) {
        case EN_COLUMN_INT: {
          long long value = sqlite3_column_int64(rows, c);
          if (stored != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
            fault = "not an integer within 32 bits";
            break;
          }
          record.m_Cells[c] = cl_Entry(static_cast<int>(value));
          break;
        }
        case EN_COLUMN_FLOAT: {
          double value = sqlite3_column_double(rows, c);
          // Whole numbers are accepted for REAL. The range test is written as a negated "inside",
          // so NaN, which fails both comparisons, is refused as well.
          if ((stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) ||
              !(value >= -FLT_MAX && value <= FLT_MAX)) {
            fault = "not a number within the float range";
            break;
          }
          record.m_Cells[c] = cl_Entry(static_cast<float>(value));
          break;
        }
        case EN_COLUMN_TEXT:
        case EN_COLUMN_LIST: {
          if (stored != SQLITE_TEXT) {
            fault = column.m_Type == EN_COLUMN_TEXT ? "not text" : "bad list: not text";
            break;
          }
          char const* text = reinterpret_cast<char const*>(sqlite3_column_text(rows, c));
          // Asked after sqlite3_column_text, so the count belongs to the UTF-8 form just fetched.
          // It counts bytes, without the terminator.
          int const bytes = sqlite3_column_bytes(rows, c);
          if (!text) {
            fault = "out of memory";
            break;
          }
          if (bytes > kMaxTextBytes) {
            fault = "text longer than 64 KiB";
            break;
          }
          // sqlite3_column_bytes counts past an inner NUL, but copying a cl_Entry stops there, so
          // such text would be cut short later.
          if (std::memchr(text, 0, static_cast<std::size_t>(bytes)) ||
              !IsValidUtf8(text, static_cast<std::size_t>(bytes))) {
            fault = "text is not valid UTF-8 (or holds NUL)";
            break;
          }
          if (column.m_Type == EN_COLUMN_LIST) {
            auto list = std::make_unique<std::vector<cl_Entry>>();
            if (!ParseListCell(text, static_cast<std::size_t>(bytes), *list, why)) {
              why = "bad list: " + why;
              // `fault` now points into `why`, which is declared outside the loop and stays
              // unchanged until the message is built.
              fault = why.c_str();
              break;
            }
            record.m_Lists[c] = std::move(list);
          }
          // A list cell keeps its source text here as well, next to the parsed entries in m_Lists.
          record.m_Cells[c] = cl_Entry(text, static_cast<std::size_t>(bytes));
          break;
        }
      }
      if (fault) {
        error = Where(name, id, column.m_Name.c_str()) + fault;
        return false;
      }
    }
    limit.Restart();
  }
  // The loop also ends on an interrupt or a read error, so rows loaded so far count only if SQLite
  // reported the end. An interrupt by the limit gets its own message.
  if (step != SQLITE_DONE) {
    error = Where(name, kNoRecord, nullptr) +
            (limit.Stopped() ? limit.Why() : std::string(sqlite3_errmsg(db)));
    return false;
  }
  table.IndexRecords();
  return true;
}

}  // namespace yarvo::services

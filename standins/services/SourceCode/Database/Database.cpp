/*
 * Loads an SQLite file into tables in memory and keeps its connection open for read-only queries.
 * Import fills m_Tables through st_TableLoader and sets m_pSql last, which is what marks the
 * database as imported. The GetRecord methods read the tables in memory without SQL, while Query
 * runs on the connection and reaches imported tables only, as Authorize decides. m_Tables stays
 * sorted by name without regard to case, and each change to it must be followed by
 * RebuildChildren.
 */
#include "services/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "Database/SqliteFile.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

YARVO_IMPLEMENT_CLASS(cl_Database, kernel::cl_CoreNode, 0)

std::atomic<uint64_t> cl_Database::ms_TablesGeneration{1};

namespace {

cl_SmartPointer<cl_Database> g_spInstance;

bool IsBlank(char const* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
  }
  return true;
}

}  // namespace

// The open database file and what the query path needs while a statement runs.
struct cl_Database::st_Sql {
  std::vector<unsigned char> m_File;  // the connection reads these bytes in place
  sqlite3* m_pDb = nullptr;
  // Not owned: Authorize uses it to look up the tables that a statement names.
  cl_Database const* m_pOwner = nullptr;
  std::unique_ptr<cl_SqlStepLimit> m_pSteps;
  std::string m_Denied;  // what the authorizer refused last

  ~st_Sql() {
    m_pSteps.reset();  // before the connection it watches
    // Members are destroyed after this body, so m_File still exists while the connection that
    // reads it closes.
    sqlite3_close(m_pDb);
  }

  // Reads of game tables, SELECT, built-in functions and recursive common table expressions;
  // nothing else (no writes, ATTACH, PRAGMA, temporary objects, the sqlite_ or _dbt_ tables).
  static int Authorize(void* context, int action, char const* first, char const* second,
                       char const* database, char const* /*trigger*/) {
    auto* sql = static_cast<st_Sql*>(context);
    switch (action) {
      case SQLITE_SELECT:
      case SQLITE_FUNCTION:
      case SQLITE_RECURSIVE:
        return SQLITE_OK;
      case SQLITE_READ: {
        // Without a database name the name is a common table expression of the statement.
        if (!database) return SQLITE_OK;
        // A read passes only for a table that Import loaded, under a game table name and in the
        // main schema. SQLite's own tables fail the lookup, and tables from CreateTable fail the
        // runtime test.
        cl_Table const* table = first ? sql->m_pOwner->GetTable(first) : nullptr;
        if (table && !table->IsRuntime() && IsGameTableName(first) &&
            std::strcmp(database, "main") == 0) {
          return SQLITE_OK;
        }
        // Kept for Query, whose log line can then name what was refused instead of giving SQLite's
        // general message.
        sql->m_Denied = std::string("reading \"") + (first ? first : "") + "\"";
        return SQLITE_DENY;
      }
      // Any action not listed above is refused, so a new kind of access has to be allowed here
      // explicitly.
      default:
        sql->m_Denied = "action " + std::to_string(action) +
                        (first ? std::string(" on \"") + first + "\"" : "") +
                        (second ? std::string(" \"") + second + "\"" : "");
        return SQLITE_DENY;
    }
  }
};

// Later calls return the instance that exists already.
cl_Database* cl_Database::Create() {
  if (!g_spInstance) {
    g_spInstance = new cl_Database();
    NoteTablesChanged();
  }
  return g_spInstance.Get();
}

cl_Database* cl_Database::GetInstance() { return g_spInstance.Get(); }

void cl_Database::DestroyInstance() {
  if (!g_spInstance) return;
  // The connection is closed here rather than left to the destructor, since another smart pointer
  // may keep the object alive. Setting the pointer to null makes the destructor's delete harmless
  // and IsImported false.
  delete g_spInstance->m_pSql;
  g_spInstance->m_pSql = nullptr;
  g_spInstance = nullptr;
  NoteTablesChanged();
}

cl_Database::cl_Database() = default;

cl_Database::~cl_Database() {
  delete m_pSql;
  NoteTablesChanged();
}

bool cl_Database::IsImported() const { return m_pSql != nullptr; }

// Loads everything or nothing, and succeeds once per object. Tables made earlier by CreateTable
// stay, but one with the name of an imported table makes the import fail.
bool cl_Database::Import(char const* path) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  char const* shown = path ? path : "";
  if (m_pSql) {
    log->LogError(
        "@database cl_Database: \"%s\" not imported: the database holds an import already", shown);
    return false;
  }
  // Owned locally until the release below, so each early return closes the connection and frees
  // the file bytes.
  auto sql = std::make_unique<st_Sql>();
  sql->m_pOwner = this;
  if (!path || !cl_FileSystem::GetInstance()->ReadFile(path, sql->m_File)) {
    log->LogError("@database cl_Database: cannot read \"%s\"", shown);
    return false;
  }
  std::string error;
  sql->m_pDb = OpenDatabaseBytes(sql->m_File.data(), sql->m_File.size(), error);
  std::vector<cl_SmartPointer<cl_Table>> tables;
  if (!sql->m_pDb || !st_TableLoader::Load(sql->m_pDb, tables, error)) {
    log->LogError("@database cl_Database: import of \"%s\" failed, nothing loaded: %s", shown,
                  error.c_str());
    return false;
  }
  // All names are checked before the first table is added; a clash found halfway through adding
  // would leave part of the import behind.
  for (cl_SmartPointer<cl_Table> const& table : tables) {
    if (GetTable(table->GetName())) {
      log->LogError(
          "@database cl_Database: import of \"%s\" failed, nothing loaded: table \"%s\" "
          "exists already",
          shown, table->GetName());
      return false;
    }
  }
  for (cl_SmartPointer<cl_Table> const& table : tables) AddTable(table);
  RebuildChildren();

  // These bounds are for Query and are set after the load, which does not run under them.
  sqlite3_limit(sql->m_pDb, SQLITE_LIMIT_SQL_LENGTH, ms_MaxSqlBytes);
  sql->m_pSteps = std::make_unique<cl_SqlStepLimit>(sql->m_pDb);
  m_pSql = sql.release();
  log->LogInfo("@database cl_Database: imported %zu tables from \"%s\"", tables.size(), shown);
  return true;
}

// A binary search that depends on m_Tables being sorted by the same comparison. The pointer is
// borrowed: it holds as long as the table stays in the database.
cl_Table* cl_Database::GetTable(char const* name) const {
  if (!name) return nullptr;
  // The wanted name is measured once for the whole search, not at every comparison.
  std::string_view const wanted(name);
  auto it = std::lower_bound(m_Tables.begin(), m_Tables.end(), wanted,
                             [](cl_SmartPointer<cl_Table> const& table, std::string_view key) {
                               return kernel::CompareNoCase(table->GetName(), key) < 0;
                             });
  // lower_bound gives the first name that is not smaller, which need not be a match: with "Item"
  // and "Quest" held, "Monster" lands on "Quest" and must yield null.
  if (it == m_Tables.end() || kernel::CompareNoCase((*it)->GetName(), wanted) != 0) return nullptr;
  return it->Get();
}

// Inserts at the sorted place and does not look for duplicates, so callers check with GetTable
// first. The children are left as they were, which lets Import add many tables and rebuild once.
void cl_Database::AddTable(cl_SmartPointer<cl_Table> const& table) {
  auto it = std::lower_bound(m_Tables.begin(), m_Tables.end(), table->GetName(),
                             [](cl_SmartPointer<cl_Table> const& held, char const* wanted) {
                               return kernel::CompareNoCase(held->GetName(), wanted) < 0;
                             });
  m_Tables.insert(it, table);
}

// The children mirror m_Tables, so a walk over the node finds the tables in name order.
void cl_Database::RebuildChildren() {
  NoteTablesChanged();
  RemoveAllChilds();
  Resize();
  for (cl_SmartPointer<cl_Table> const& table : m_Tables) AddChild(*table);
}

// def covers a missing table or record, and is passed on for the record to use with the column.
int cl_Database::GetRecordInt(char const* table, int id, char const* column, int def) const {
  cl_Table const* found = GetTable(table);
  cl_Record const* record = found ? found->GetRecord(id) : nullptr;
  return record ? record->GetInt(column, def) : def;
}

float cl_Database::GetRecordFloat(char const* table, int id, char const* column, float def) const {
  cl_Table const* found = GetTable(table);
  cl_Record const* record = found ? found->GetRecord(id) : nullptr;
  return record ? record->GetFloat(column, def) : def;
}

// There is no default here: a missing table or record gives null.
char const* cl_Database::GetRecordString(char const* table, int id, char const* column) const {
  cl_Table const* found = GetTable(table);
  cl_Record const* record = found ? found->GetRecord(id) : nullptr;
  return record ? record->GetString(column) : nullptr;
}

// With no parameters given, a statement that contains placeholders is refused by the count check.
bool cl_Database::Query(char const* sql, std::vector<cl_Entry>& out) { return Query(sql, {}, out); }

// Returns the first column of each row and ignores the others. out is replaced only on success;
// after a refusal it still holds what the caller had in it.
bool cl_Database::Query(char const* text, std::vector<cl_Entry> const& params,
                        std::vector<cl_Entry>& out) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (!m_pSql) {
    log->LogError("@database cl_Database: query before the import refused");
    return false;
  }
  std::size_t const length = text ? std::strlen(text) : 0;
  if (!text || length > static_cast<std::size_t>(ms_MaxSqlBytes)) {
    log->LogError("@database cl_Database: query refused: no SQL text or longer than %d bytes",
                  ms_MaxSqlBytes);
    return false;
  }
  sqlite3* db = m_pSql->m_pDb;
  auto refuse = [&](char const* why) {
    log->LogError("@database cl_Database: query refused (%s): %s", why, text);
    return false;
  };

  // The authorizer judges while a statement is prepared.
  m_pSql->m_Denied.clear();
  // Installed just around the two prepare calls and removed again before the results are judged.
  sqlite3_set_authorizer(db, &st_Sql::Authorize, m_pSql);
  sqlite3_stmt* raw = nullptr;
  char const* tail = nullptr;
  int prepared = sqlite3_prepare_v3(db, text, static_cast<int>(length), 0, &raw, &tail);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
  bool secondStatement = false;
  if (prepared == SQLITE_OK && tail && !IsBlank(tail)) {
    // Only comments may follow the statement.
    sqlite3_stmt* next = nullptr;
    // The rest is prepared to see whether it is a statement. "SELECT 1; -- note" leaves next null
    // and passes, while "SELECT 1; SELECT 2" is refused, as is a rest that does not parse.
    int rest = sqlite3_prepare_v3(db, tail, -1, 0, &next, nullptr);
    secondStatement = rest != SQLITE_OK || next != nullptr;
    sqlite3_finalize(next);
  }
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (prepared != SQLITE_OK) {
    std::string why =
        m_pSql->m_Denied.empty() ? sqlite3_errmsg(db) : "not allowed: " + m_pSql->m_Denied;
    return refuse(why.c_str());
  }
  // Empty text or a lone comment prepares without an error but yields no statement.
  if (!statement) return refuse("no statement");
  if (secondStatement) return refuse("more than one statement");
  if (!sqlite3_stmt_readonly(statement.get())) return refuse("not read-only");

  int const wanted = sqlite3_bind_parameter_count(statement.get());
  // Checked up front because SQLite would treat an unbound place as NULL and quietly return other
  // rows.
  if (wanted != static_cast<int>(params.size())) {
    std::string why =
        std::to_string(params.size()) + " parameters for " + std::to_string(wanted) + " places";
    return refuse(why.c_str());
  }
  for (int i = 0; i < wanted; ++i) {
    cl_Entry const& param = params[i];
    int bound = SQLITE_OK;
    switch (param.GetType()) {
      case cl_Entry::EN_ENTRY_INT:
        // SQLite numbers its parameters from 1, the vector from 0.
        bound = sqlite3_bind_int(statement.get(), i + 1, param.GetInt());
        break;
      case cl_Entry::EN_ENTRY_FLOAT:
        bound = sqlite3_bind_double(statement.get(), i + 1, param.GetFloat());
        break;
      case cl_Entry::EN_ENTRY_TEXT:
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        bound = sqlite3_bind_text(statement.get(), i + 1, param.GetString(), -1, SQLITE_TRANSIENT);
        break;
      default:
        bound = sqlite3_bind_null(statement.get(), i + 1);
        break;
    }
    if (bound != SQLITE_OK) return refuse(sqlite3_errmsg(db));
  }

  std::vector<cl_Entry> rows;
  m_pSql->m_pSteps->Restart();
  int step;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
    // Tested before adding, so exactly ms_MaxResultRows rows are accepted and the next one refuses
    // the whole query instead of cutting it short.
    if (static_cast<int>(rows.size()) >= ms_MaxResultRows) return refuse("more than 1000000 rows");
    switch (sqlite3_column_type(statement.get(), 0)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 value = sqlite3_column_int64(statement.get(), 0);
        // SQLite integers have 64 bits and an entry takes an int: 2147483648 is refused rather
        // than wrapped to a negative number.
        if (value < INT_MIN || value > INT_MAX) return refuse("a result outside 32 bits");
        rows.emplace_back(static_cast<int>(value));
        break;
      }
      case SQLITE_FLOAT:
        rows.emplace_back(static_cast<float>(sqlite3_column_double(statement.get(), 0)));
        break;
      case SQLITE_TEXT:
        rows.emplace_back(reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
        break;
      case SQLITE_NULL:
        rows.emplace_back();
        break;
      default:
        return refuse("a result that is a blob");
    }
  }
  // The loop also ends on errors and when the step limit stops the statement; in the latter case
  // the limit knows the reason better than SQLite does.
  if (step != SQLITE_DONE) {
    std::string why =
        m_pSql->m_pSteps->Stopped() ? m_pSql->m_pSteps->Why() : std::string(sqlite3_errmsg(db));
    return refuse(why.c_str());
  }
  out = std::move(rows);
  return true;
}

// The table lives in memory only: it is not written to the SQLite connection, and Query cannot
// read it. The database keeps the reference, so the caller must not delete the result.
cl_Table* cl_Database::CreateTable(char const* name, int runtime, int flags) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  if (!IsIdentifier(name) || GetTable(name)) {
    log->LogError(
        "@database cl_Database: table \"%s\" not made: name taken or not [A-Za-z_][A-Za-z0-9_]*",
        name ? name : "");
    return nullptr;
  }
  (void)runtime;
  cl_SmartPointer<cl_Table> table = new cl_Table();
  table->SetName(name);
  table->m_Runtime = true;
  table->m_Flags = flags;
  AddTable(table);
  RebuildChildren();
  return table.Get();
}

// Imported tables cannot be deleted, only those from CreateTable. Pointers to the table obtained
// earlier may dangle afterwards.
bool cl_Database::DeleteTable(char const* name) {
  cl_Table* table = GetTable(name);
  if (!table || !table->IsRuntime()) {
    cl_LogSystem::GetInstance()->LogError("@database cl_Database: DeleteTable(\"%s\") refused: %s",
                                          name ? name : "",
                                          table ? "an imported table" : "no such table");
    return false;
  }
  // The search cannot reach the end, since GetTable has just found this pointer in the same
  // vector.
  m_Tables.erase(
      std::find_if(m_Tables.begin(), m_Tables.end(),
                   [table](cl_SmartPointer<cl_Table> const& held) { return held.Get() == table; }));
  RebuildChildren();
  return true;
}

// A missing table leaves null and column -1. The generation is stored in that case too, so a
// failed search is tied to the table set it was made on just as a successful one is.
void cl_KeptRecordColumn::FindAnew() {
  cl_Database const* database = cl_Database::GetInstance();
  m_pTable = database ? database->GetTable(m_pTableName) : nullptr;
  m_Column = m_pTable ? m_pTable->GetRecordDesc().GetEntryID(m_pColumnName) : -1;
  m_Generation = cl_Database::GetTablesGeneration();
}

bool cl_Database::PrepareNodes() { return true; }

// Import has loaded every record already, so there is nothing to prepare and the answer is just
// whether the table exists.
bool cl_Database::PrepareNode(char const* table) { return GetTable(table) != nullptr; }

}  // namespace yarvo::services

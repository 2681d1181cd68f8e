/*
 * Keeps the lobby's accounts in one SQLite table and checks passwords against the hashes stored
 * there. Open has to succeed first: it prepares the file, connects and creates the table, and the
 * other methods share that connection. Each of them prepares a statement, binds the caller's text
 * to it and steps it once, with st_Statement releasing it on every return. Check and Create answer
 * with a result code, and the ID they hand out counts only when that code is OK.
 */
#include "Accounts.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "os/Log.h"

namespace yarvo::tools::lobbyd {

namespace {

using platform::os::EN_LOG_ERROR;
using platform::os::Log;

// Finalises its statement whatever way the caller leaves.
struct st_Statement {
  sqlite3_stmt* pStatement = nullptr;
  // Finalising a null pointer does nothing, so a statement that failed to prepare needs no special
  // case.
  ~st_Statement() { sqlite3_finalize(pStatement); }
};

bool Prepare(sqlite3* db, char const* sql, st_Statement& statement) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement.pStatement, nullptr) == SQLITE_OK) return true;
  Log(EN_LOG_ERROR, "lobbyd", "accounts: %s", sqlite3_errmsg(db));
  return false;
}

// Indexes start at 1, matching ?1 in the SQL. SQLITE_TRANSIENT makes SQLite copy the text, so the
// string need not outlive the call.
void BindText(st_Statement& statement, int index, std::string const& text) {
  sqlite3_bind_text(statement.pStatement, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

// Every method finalises its own statements before it returns, so none is left to keep the
// connection from closing. Closing null does nothing.
cl_Accounts::~cl_Accounts() { sqlite3_close(m_pDb); }

bool cl_Accounts::Open(std::string const& path) {
  if (path != ":memory:") {
    // The hashes are nobody else's business: the file is the owner's alone, made so before
    // SQLite writes anything into it.
    int const fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open applies only to a file it creates; fchmod also narrows one that
    // already existed, for example from 0644 to 0600.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
      Log(EN_LOG_ERROR, "lobbyd", "accounts: cannot open %s", path.c_str());
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd);
  }
  if (sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Log(EN_LOG_ERROR, "lobbyd", "accounts: cannot open %s", path.c_str());
    return false;
  }
  char* error = nullptr;
  // NOCASE on the column governs both the UNIQUE rule and the later "name = ?1" lookups, so "Anna"
  // and "ANNA" are one account. An INTEGER PRIMARY KEY is the row's own ID, which Create reads
  // back after inserting.
  if (sqlite3_exec(m_pDb,
                   "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT "
                   "NULL UNIQUE COLLATE NOCASE, pw_hash TEXT NOT NULL, email TEXT NOT NULL, "
                   "created INTEGER NOT NULL)",
                   nullptr, nullptr, &error) != SQLITE_OK) {
    Log(EN_LOG_ERROR, "lobbyd", "accounts: %s", error ? error : "table refused");
    sqlite3_free(error);
    return false;
  }
  return true;
}

cl_Accounts::en_Check cl_Accounts::Check(std::string const& name, std::string const& password,
                                         std::int64_t& id) {
  st_Statement statement;
  if (!m_pDb || !Prepare(m_pDb, "SELECT id, pw_hash FROM accounts WHERE name = ?1", statement))
    return en_Check::FAILED;
  BindText(statement, 1, name);
  int const step = sqlite3_step(statement.pStatement);
  if (step == SQLITE_DONE) return en_Check::UNKNOWN_NAME;
  if (step != SQLITE_ROW) return en_Check::FAILED;
  // Set before the password is verified, so the caller must not use it unless the result is OK.
  id = sqlite3_column_int64(statement.pStatement, 0);
  auto const* hash = reinterpret_cast<char const*>(sqlite3_column_text(statement.pStatement, 1));
  if (!hash) return en_Check::FAILED;
  // The stored string carries its own salt and cost settings, so hashes made with other limits
  // still verify after those in Create change.
  if (crypto_pwhash_str_verify(hash, password.data(), password.size()) != 0)
    return en_Check::WRONG_PASSWORD;
  return en_Check::OK;
}

cl_Accounts::en_Create cl_Accounts::Create(std::string const& name, std::string const& password,
                                           std::string const& email, std::int64_t& id) {
  if (!m_pDb) return en_Create::FAILED;
  {
    // Asked first so a taken name costs no hashing.
    st_Statement statement;
    if (!Prepare(m_pDb, "SELECT 1 FROM accounts WHERE name = ?1", statement))
      return en_Create::FAILED;
    BindText(statement, 1, name);
    if (sqlite3_step(statement.pStatement) == SQLITE_ROW) return en_Create::NAME_TAKEN;
  }
  char hash[crypto_pwhash_STRBYTES];
  // A random salt goes into each hash, so two accounts with the same password store different
  // strings. Lookups therefore have to go by name.
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    Log(EN_LOG_ERROR, "lobbyd", "accounts: hashing failed (out of memory)");
    return en_Create::FAILED;
  }
  st_Statement statement;
  if (!Prepare(m_pDb,
               "INSERT INTO accounts (name, pw_hash, email, created) VALUES (?1, ?2, ?3, ?4)",
               statement))
    return en_Create::FAILED;
  BindText(statement, 1, name);
  BindText(statement, 2, hash);
  BindText(statement, 3, email);
  sqlite3_bind_int64(statement.pStatement, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
  int const step = sqlite3_step(statement.pStatement);
  // The UNIQUE column has the last word: a name that another process added after the question
  // above ends here, and the caller gets the same answer.
  if (step == SQLITE_CONSTRAINT) return en_Create::NAME_TAKEN;
  if (step != SQLITE_DONE) {
    Log(EN_LOG_ERROR, "lobbyd", "accounts: %s", sqlite3_errmsg(m_pDb));
    return en_Create::FAILED;
  }
  id = sqlite3_last_insert_rowid(m_pDb);
  return en_Create::OK;
}

// A false result covers both an unknown name and a failed query; email is left untouched then.
bool cl_Accounts::GetEmail(std::string const& name, std::string& email) {
  st_Statement statement;
  if (!m_pDb || !Prepare(m_pDb, "SELECT email FROM accounts WHERE name = ?1", statement))
    return false;
  BindText(statement, 1, name);
  if (sqlite3_step(statement.pStatement) != SQLITE_ROW) return false;
  auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement.pStatement, 0));
  email = text ? text : "";
  return true;
}

}  // namespace yarvo::tools::lobbyd

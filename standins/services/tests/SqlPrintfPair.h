// Two connections in memory with the same length limit, one with SQLite's own printf and one
// with ours, and the value a statement gives on either: the tests and the fuzz target compare
// the two.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

#include "services/SqlPrintf.h"

namespace yarvo::services::testing {

// What a one-value SELECT gave: its type and bytes, or the error.
struct st_SqlValue {
  int m_Code = SQLITE_OK;
  int m_Type = SQLITE_NULL;
  std::string m_Bytes;
  std::string m_Error;
  bool operator==(st_SqlValue const&) const = default;
};

class cl_SqlPrintfPair {
 public:
  explicit cl_SqlPrintfPair(int lengthLimit) {
    for (sqlite3** db : {&m_pTheirs, &m_pOurs}) {
      sqlite3_open_v2(":memory:", db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_limit(*db, SQLITE_LIMIT_LENGTH, lengthLimit);
    }
    m_bReplaced = ReplaceSqlPrintf(m_pOurs);
  }
  ~cl_SqlPrintfPair() {
    sqlite3_close(m_pTheirs);
    sqlite3_close(m_pOurs);
  }
  cl_SqlPrintfPair(cl_SqlPrintfPair const&) = delete;
  cl_SqlPrintfPair& operator=(cl_SqlPrintfPair const&) = delete;

  bool Replaced() const { return m_bReplaced; }
  st_SqlValue Theirs(std::string const& sql, std::function<void(sqlite3_stmt*)> const& bind = {}) {
    return Value(m_pTheirs, sql, bind);
  }
  st_SqlValue Ours(std::string const& sql, std::function<void(sqlite3_stmt*)> const& bind = {}) {
    return Value(m_pOurs, sql, bind);
  }

 private:
  static st_SqlValue Value(sqlite3* db, std::string const& sql,
                           std::function<void(sqlite3_stmt*)> const& bind) {
    st_SqlValue value;
    sqlite3_stmt* statement = nullptr;
    value.m_Code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (value.m_Code == SQLITE_OK && bind) bind(statement);
    if (value.m_Code == SQLITE_OK) value.m_Code = sqlite3_step(statement);
    if (value.m_Code == SQLITE_ROW) {
      value.m_Code = SQLITE_OK;
      value.m_Type = sqlite3_column_type(statement, 0);
      auto const* bytes = static_cast<char const*>(sqlite3_column_blob(statement, 0));
      value.m_Bytes.assign(bytes ? bytes : "",
                           static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    } else {
      value.m_Error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return value;
  }

  sqlite3* m_pTheirs = nullptr;
  sqlite3* m_pOurs = nullptr;
  bool m_bReplaced = false;
};

}  // namespace yarvo::services::testing

// The SQL functions printf and format as every database connection of the game and its tools
// has them: the same texts as SQLite's own, but a width or precision whose text would pass the
// connection's length limit is an SQL error at once. SQLite's own makes such a text a byte at a
// time before it finds it too long (seconds for one call), and no progress handler stops it.
#pragma once

struct sqlite3;

namespace yarvo::services {

// Puts our printf and format in place of SQLite's on `db`; false when SQLite refused them.
bool ReplaceSqlPrintf(sqlite3* db);

}  // namespace yarvo::services

// Making and reading back database files: the data is kept as SQL text (data/db/*.sql), and
// tools/dbtool and the tests turn it into the file cl_Database::Import reads, with the same
// checks as the import.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace yarvo::services {

struct st_SqlScript {
  std::string m_Name;  // for error lines
  std::string m_Text;  // CREATE TABLE and INSERT statements
};

// The most a built database may hold, and the longest its scripts may run together: each
// statement is bounded in steps and each value in length, but a step can still make a value of
// megabytes, so a recursive query in a data file could otherwise fill memory or run for hours.
constexpr std::size_t kMaxBuildBytes = std::size_t{256} << 20;
constexpr std::chrono::milliseconds kBuildTimeLimit{60000};

// Runs the scripts in order into a fresh database, sets the layout marks, checks every table
// as Import does and compacts the result into `file`. False and one error line on any fault.
// The scripts may create, fill and change tables, not attach files or set pragmas.
bool BuildDatabaseFile(std::vector<st_SqlScript> const& scripts, std::vector<unsigned char>& file,
                       std::chrono::milliseconds timeLimit = kBuildTimeLimit);

// SQL text that rebuilds the game tables of a database file: each table's CREATE statement,
// then one INSERT per record in ascending number. False and a log line when the bytes are no
// database.
bool DumpDatabaseFile(std::vector<unsigned char> const& file, std::string& sql);

}  // namespace yarvo::services

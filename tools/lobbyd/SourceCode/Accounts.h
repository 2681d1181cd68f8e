// The accounts table: names unique without regard to case, passwords kept only as Argon2id
// hashes. Every statement binds its values.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace yarvo::tools::lobbyd {

class cl_Accounts {
 public:
  ~cl_Accounts();
  // The file is made with mode 0600 before SQLite opens it; ":memory:" stays in memory.
  bool Open(std::string const& path);

  enum class en_Check { OK, UNKNOWN_NAME, WRONG_PASSWORD, FAILED };
  // The account's ID when the password is right.
  en_Check Check(std::string const& name, std::string const& password, std::int64_t& id);

  enum class en_Create { OK, NAME_TAKEN, FAILED };
  en_Create Create(std::string const& name, std::string const& password, std::string const& email,
                   std::int64_t& id);

  // The e-mail kept with an account (for tests and the operator); false when there is none.
  bool GetEmail(std::string const& name, std::string& email);

 private:
  sqlite3* m_pDb = nullptr;
};

}  // namespace yarvo::tools::lobbyd

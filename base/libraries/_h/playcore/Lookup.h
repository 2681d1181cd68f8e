// Translation between the names and the record IDs of one database table: name to ID (without
// regard to ASCII case), ID to name, and the ascending list of IDs that have a record. Each of
// the three containers is filled on its first query by a subclass; cl_DatabaseLookup fills
// them from one table and one name column of the game database. The library keeps one lookup
// of its own, over the measures (lookup::measure).
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace yarvo::playcore {

class cl_Lookup {
 public:
  cl_Lookup() = default;
  cl_Lookup(cl_Lookup const&) = default;
  cl_Lookup& operator=(cl_Lookup const&) = default;
  // Subclasses are kept and destroyed through the base.
  virtual ~cl_Lookup() = default;

  // -1 when the table has no such name or the map cannot be built; null counts as "".
  int Name2ID(char const* name);
  // The name ("" when no record has that ID), valid until the lookup changes; null when the
  // map cannot be built.
  char const* ID2Name(int id);
  // 0 when the list cannot be built.
  int NumRecords();
  // The ID at that place of the ascending list; 0 when the list cannot be built or the index
  // lies outside it.
  int RecordIndex2ID(int index);

 protected:
  // Each fills its own container; false when the data cannot be read. A container still empty
  // after a successful fill is filled again at the next query.
  virtual bool InitName2IDMap() = 0;
  virtual bool InitID2NameMap() = 0;
  virtual bool InitIDVector() = 0;

  struct st_NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::map<std::string, int, st_NoCaseLess> m_mapName2ID;
  std::map<int, std::string> m_mapID2Name;
  std::vector<int> m_vecIDs;

 private:
  // The names Name2ID found last, byte for byte, and their IDs: most questions repeat one of a
  // few (every idle character asks for its behaviour each game minute). Dropped whenever a
  // container is filled, since a fill may write the map.
  struct st_FoundName {
    std::string m_Name;
    int m_ID = -1;  // -1: a free entry
  };
  std::array<st_FoundName, 4> m_FoundNames;
  std::size_t m_NextFoundName = 0;  // the entry the next name found takes
  void ForgetFoundNames() {
    for (st_FoundName& found : m_FoundNames) found.m_ID = -1;
  }
};

class cl_DatabaseLookup : public cl_Lookup {
 public:
  // The names are copied.
  cl_DatabaseLookup(char const* table, char const* column);

 protected:
  bool InitName2IDMap() override;
  bool InitID2NameMap() override;
  bool InitIDVector() override;

 private:
  std::string m_Table;
  std::string m_Column;
};

// The measure lookup: table "Measures" by its column "name".
namespace lookup::measure {
int Name2ID(char const* name);
char const* ID2Name(int id);
int NumRecords();
int RecordIndex2ID(int index);
// Forgets what was read: the next query reads the database of that moment.
void Clear();
}  // namespace lookup::measure

}  // namespace yarvo::playcore

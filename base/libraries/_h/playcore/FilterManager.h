// The filter language: texts such as
//   __F( (Object.Type == Sim) AND (Object.DistanceTo(Owner) < 500.0]) ; (Object.GetParent) )
// compile once into a chain of filter stages (cl_Filter), each a list of terms that must all
// hold, a term being one operation or a group of alternatives. The manager owns the compiler,
// keeps the compiled texts, finds named filters in the table "Filter" and runs the searches of
// measures and scripts. The game registers one at "\FilterManager"; operations find it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "playcore/FilterOperation.h"
#include "playcore/GameModule.h"

namespace yarvo::services {
class cl_Database;
class cl_Record;
class cl_Table;
}  // namespace yarvo::services

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_SimWorld;

// One term of a stage: a single operation, or a group of alternatives of which one must hold.
struct st_FilterTerm {
  cl_SmartPointer<i_FilterOperation> m_spOperation;
  std::unique_ptr<std::vector<cl_SmartPointer<i_FilterOperation>>> m_pOrOperations;
};

class cl_Filter : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  using t_Operations = std::vector<cl_SmartPointer<i_FilterOperation>>;

  char const* NameOfClass() const override { return "cl_Filter"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void SetNextFilter(cl_Filter* next) { m_spNextFilter = next; }
  cl_Filter* GetNextFilter() const { return m_spNextFilter; }
  int GetNumOfFilterOperations() const { return static_cast<int>(m_Terms.size()); }
  std::vector<std::unique_ptr<st_FilterTerm>> const& GetTerms() const { return m_Terms; }

  void AddANDOperation(i_FilterOperation* operation);
  void AddOROperations(std::unique_ptr<t_Operations> operations);
  // Init of every operation of every stage; false at the first that fails.
  bool PreProcess();
  // Applies this stage and those after it to the candidates of `source` (its whole tree when
  // it is the world, else its links); the results are the links of `result`.
  int Proceed(cl_SimWorld* world, kernel::cl_CoreNode* source, kernel::cl_CoreNode* result,
              bool sourceIsWorld, int max);

  // Appends every core node linked from `from` that `to` does not link yet, in order.
  static void CopyLinks(kernel::cl_CoreNode const& from, kernel::cl_CoreNode& to);
  // Every child of `from`, depth first, each followed by its own subtree and its links.
  static void CopyChilds(kernel::cl_CoreNode const& from, kernel::cl_CoreNode& to);
  static bool HasLink(kernel::cl_CoreNode const& node, cl_RootRef const& object);

 private:
  cl_SmartPointer<cl_Filter> m_spNextFilter;
  std::vector<std::unique_ptr<st_FilterTerm>> m_Terms;
};

class cl_FilterManager : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_FilterManager();
  ~cl_FilterManager() override;
  char const* NameOfClass() const override { return "cl_FilterManager"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  using cl_GameModule::Init;
  // Fetches the table "Filter" (false without it) and the setting Game/LogFilterMessages.
  bool Init();
  // Drops every compiled filter; true.
  bool Exit() override;

  // Runs the filter text over the candidates (the source's links, or the whole world when the
  // source is null); the results become links of `result`. A maximum of -1 keeps them all.
  // The number of results; 0 for a text that does not compile.
  int Find(cl_SimWorld* world, kernel::cl_CoreNode* source, kernel::cl_String const& filter,
           kernel::cl_CoreNode* result, cl_AliasDataHolder* holder, int max);
  // The filter of that record of the table "Filter"; record 0 means no filter: the candidates
  // themselves.
  int FindByID(cl_SimWorld* world, kernel::cl_CoreNode* source, int id, kernel::cl_CoreNode* result,
               cl_AliasDataHolder* holder, int max);
  // The filter of the record named so in column 1 of the table "Filter".
  int FindByName(cl_SimWorld* world, kernel::cl_CoreNode* source, kernel::cl_String const& name,
                 kernel::cl_CoreNode* result, cl_AliasDataHolder* holder, int max);

  cl_RootRef* GetAlias(char const* name) const;
  cl_AliasDataHolder* GetDataHolder() const { return m_pDataHolder; }
  void SetLogFilterMessages(bool on) { m_bLogFilterMessages = on; }

  // The last error text of an operation; every search empties it first.
  static void SetErrorMessage(char const* text);
  static kernel::cl_String const& GetErrorMessage();
  static void ClearErrorMessage();

 protected:
  // Compiles the text and caches the result under the text; a text that does not compile is
  // not cached, so it is compiled, and reported, again each time it is searched.
  cl_Filter* CreateFilter(kernel::cl_String const& text, uint32_t key);

 public:
  // The compiled texts kept; past it the one used longest ago is dropped (scripts build texts
  // with numbers in them, so the number of distinct texts has no bound of its own).
  static constexpr std::size_t ms_MaxCachedFilters = 8192;
  std::size_t GetCachedFilterCount() const { return m_Recent.size(); }

 private:
  struct st_Cached {
    uint32_t m_Key = 0;
    std::string m_Text;
    cl_SmartPointer<cl_Filter> m_spFilter;
  };
  using t_Recent = std::list<st_Cached>;
  // The cached filter of the text, moved to the front of the use order; null when not cached.
  cl_Filter* FindCached(uint32_t key, std::string_view text);
  // The record's "filter" column through Find; 0 for a missing record or an empty text.
  int FindByRecord(cl_SimWorld* world, kernel::cl_CoreNode* source,
                   services::cl_Record const* record, kernel::cl_CoreNode* result,
                   cl_AliasDataHolder* holder, int max);

  // The compiled texts, the one used last first, found by the kernel's hash of the text; texts
  // sharing a hash stay apart (compared whole).
  t_Recent m_Recent;
  std::unordered_multimap<uint32_t, t_Recent::iterator> m_Filters;
  kernel::cl_String m_TableName = "Filter";
  cl_SmartPointer<services::cl_Database> m_spDatabase;
  services::cl_Table* m_pTable = nullptr;
  cl_AliasDataHolder* m_pDataHolder = nullptr;  // the running search's, not owned
  bool m_bLogFilterMessages = false;

  static kernel::cl_String m_ErrorMessage;
};

}  // namespace yarvo::playcore

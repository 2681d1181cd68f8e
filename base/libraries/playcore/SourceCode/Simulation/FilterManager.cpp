/*
 * Runs filter texts against the simulation world and keeps the compiled filters in a cache that
 * drops the least recently used. FindByID and FindByName read a text from the database table that
 * Init looks up and pass it through FindByRecord to Find. Find takes the compiled filter from the
 * cache or has CreateFilter build it, then lets its stages fill the caller's result node. For the
 * length of a search m_pDataHolder points at the caller's alias holder, which the operations reach
 * through GetAlias.
 */
#include "playcore/FilterManager.h"

#include <algorithm>
#include <iterator>

#include "Simulation/FilterCompiler.h"
#include "kernel/Core.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Game.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_FilterManager, cl_GameModule, 0)

kernel::cl_String cl_FilterManager::m_ErrorMessage;

namespace {

services::cl_LogSystem* FilterManagerLog() { return services::cl_LogSystem::GetInstance(); }

// Texts in warnings are cut short: a filter may be very long.
constexpr int kShownTextLength = 160;

// Lets the running search's holder go when the search ends, however it ends.
class cl_HolderScope {
 public:
  cl_HolderScope(cl_AliasDataHolder*& slot, cl_AliasDataHolder* holder) : m_Slot(slot) {
    m_Slot = holder;
  }
  ~cl_HolderScope() { m_Slot = nullptr; }
  // A copy would clear the slot in its own destructor while the search is still running.
  cl_HolderScope(cl_HolderScope const&) = delete;
  cl_HolderScope& operator=(cl_HolderScope const&) = delete;

 private:
  cl_AliasDataHolder*& m_Slot;
};

// GetLinkCnt counts empty slots too: a list of A, null, B has the count 3 but gives 2 here.
int FilterManagerCountLinks(kernel::cl_CoreNode const& node) {
  int count = 0;
  for (int i = 0; i < node.GetLinkCnt(); ++i) count += node.GetLinkAt(i) ? 1 : 0;
  return count;
}

}  // namespace

cl_FilterManager::cl_FilterManager() { SetName("FilterManager"); }

cl_FilterManager::~cl_FilterManager() { Exit(); }

// Returns false without the table, yet Find with a text still works then, and so does FindByID
// with id 0. The log setting is read here and not at each search.
bool cl_FilterManager::Init() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  if (auto* game = ::yarvo::DynamicCast<i_Game>(core->FindNode("\\Application\\Game")))
    m_bLogFilterMessages = game->GetSettingInt("Game", "LogFilterMessages", 0) != 0;
  m_spDatabase = ::yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database"));
  m_pTable = m_spDatabase ? m_spDatabase->GetTable(m_TableName.GetBuffer()) : nullptr;
  if (!m_pTable) {
    FilterManagerLog()->LogWarning(
        "@Filter #W cl_FilterManager: no table %s; named filters are not found",
        m_TableName.GetBuffer());
    return false;
  }
  return true;
}

bool cl_FilterManager::Exit() {
  // Both containers must be emptied together, since m_Filters holds iterators into m_Recent. A
  // second call does no harm, which the destructor relies on.
  m_Filters.clear();
  m_Recent.clear();
  return true;
}

cl_RootRef* cl_FilterManager::GetAlias(char const* name) const {
  // Null outside a search, because Find's scope clears the holder on its way out.
  return m_pDataHolder ? m_pDataHolder->GetAlias(name) : nullptr;
}

void cl_FilterManager::SetErrorMessage(char const* text) {
  if (text) m_ErrorMessage = text;
}

kernel::cl_String const& cl_FilterManager::GetErrorMessage() { return m_ErrorMessage; }

void cl_FilterManager::ClearErrorMessage() { m_ErrorMessage.Empty(); }

// Call this only after FindCached has missed, or the text gets a second entry. The returned
// pointer is bare: the cache entry owns the filter, so a caller that goes on using it takes its
// own reference. A text that fails is not cached and is compiled, and warned about, again at the
// next search.
cl_Filter* cl_FilterManager::CreateFilter(kernel::cl_String const& text, uint32_t key) {
  std::string_view const view(text.GetBuffer() ? text.GetBuffer() : "",
                              static_cast<std::size_t>(text.GetLength()));
  cl_FilterCompiler compiler(this, m_bLogFilterMessages);
  cl_SmartPointer<cl_Filter> filter = compiler.Compile(view);
  // PreProcess calls Init on the operations, so an unknown class argument or a misplaced NOT
  // rejects the whole filter here, before it can be cached.
  if (filter && !filter->PreProcess()) filter = nullptr;
  if (!filter) {
    FilterManagerLog()->LogWarning(
        "@Filter #W cl_FilterManager: the filter does not compile: %.*s%s", kShownTextLength,
        std::string(view).c_str(), view.size() > kShownTextLength ? "..." : "");
    return nullptr;
  }
  // Room is made before the insertion, so the cache never grows past its limit. Several texts may
  // share a key, so the index entry is found by comparing iterators, and it is erased before
  // pop_back makes its iterator invalid.
  while (m_Recent.size() >= ms_MaxCachedFilters) {
    auto [first, last] = m_Filters.equal_range(m_Recent.back().m_Key);
    for (auto it = first; it != last; ++it) {
      if (it->second == std::prev(m_Recent.end())) {
        m_Filters.erase(it);
        break;
      }
    }
    m_Recent.pop_back();
  }
  m_Recent.push_front(st_Cached{key, std::string(view), filter});
  m_Filters.emplace(key, m_Recent.begin());
  return filter;
}

cl_Filter* cl_FilterManager::FindCached(uint32_t key, std::string_view text) {
  auto [first, last] = m_Filters.equal_range(key);
  for (auto it = first; it != last; ++it) {
    // Different texts can have the same hash, so only an equal text is a hit.
    if (it->second->m_Text != text) continue;
    // Moves the entry to the front as the most recently used. Splicing keeps list iterators valid,
    // so the index needs no change.
    m_Recent.splice(m_Recent.begin(), m_Recent, it->second);
    return m_Recent.front().m_spFilter;
  }
  return nullptr;
}

int cl_FilterManager::Find(cl_SimWorld* world, kernel::cl_CoreNode* source,
                           kernel::cl_String const& filter, kernel::cl_CoreNode* result,
                           cl_AliasDataHolder* holder, int max) {
  ClearErrorMessage();
  PERFORMACELOGGER("FilterMgr_Find");
  // A max of 0 asks for nothing, a negative one sets no limit. A null source means the world's
  // whole tree, while a source without links ends the search at once.
  if (max == 0 || !world || !result) return 0;
  bool const sourceIsWorld = source == nullptr;
  if (sourceIsWorld)
    source = world;
  else if (source->GetLinkCnt() == 0)
    return 0;
  cl_HolderScope scope(m_pDataHolder, holder);

  uint32_t const key = filter.GetHashCode();
  std::string_view const text(filter.GetBuffer() ? filter.GetBuffer() : "",
                              static_cast<std::size_t>(filter.GetLength()));
  // Held for the search: the cache may drop it meanwhile.
  cl_SmartPointer<cl_Filter> compiled = FindCached(key, text);
  if (!compiled) compiled = CreateFilter(filter, key);
  if (!compiled) return 0;

  compiled->Proceed(world, source, result, sourceIsWorld, max);
  result->Resize();
  if (max > 0) {
    // From the back, so that a removal cannot disturb the indexes still to come. With 10 links and
    // a max of 3, links 9 down to 3 go and the first three stay.
    for (int i = result->GetLinkCnt() - 1; i >= max; --i) result->RemoveLinkAt(i);
    result->Resize();
  }
  return result->GetLinkCnt();
}

int cl_FilterManager::FindByID(cl_SimWorld* world, kernel::cl_CoreNode* source, int id,
                               kernel::cl_CoreNode* result, cl_AliasDataHolder* holder, int max) {
  ClearErrorMessage();
  if (!result) return 0;
  if (id == 0) {
    // No filter: the candidates themselves, the world's whole tree when there is no source.
    if (source) {
      cl_Filter::CopyLinks(*source, *result);
    } else {
      if (!world) return 0;
      cl_Filter::CopyChilds(*world, *result);
    }
    return FilterManagerCountLinks(*result);
  }
  return FindByRecord(world, source, m_pTable ? m_pTable->GetRecord(id) : nullptr, result, holder,
                      max);
}

int cl_FilterManager::FindByName(cl_SimWorld* world, kernel::cl_CoreNode* source,
                                 kernel::cl_String const& name, kernel::cl_CoreNode* result,
                                 cl_AliasDataHolder* holder, int max) {
  ClearErrorMessage();
  if (!result || !m_pTable) return 0;
  return FindByRecord(world, source, m_pTable->FindRecord(1, services::cl_Entry(name.GetBuffer())),
                      result, holder, max);
}

int cl_FilterManager::FindByRecord(cl_SimWorld* world, kernel::cl_CoreNode* source,
                                   services::cl_Record const* record, kernel::cl_CoreNode* result,
                                   cl_AliasDataHolder* holder, int max) {
  char const* text = record ? record->GetString("filter") : nullptr;
  // A missing record, field or text ends here quietly, without the warning that a text which fails
  // to compile would cause.
  if (!text || !*text) return 0;
  return Find(world, source, kernel::cl_String(text), result, holder, max);
}

}  // namespace yarvo::playcore

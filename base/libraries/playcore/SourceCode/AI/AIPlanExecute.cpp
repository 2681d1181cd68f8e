#include "playcore/AIPlanExecute.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "kernel/Ascii.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "playcore/AIPlan.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_AIPlanExecute, cl_Root, 0)

void cl_AIPlanExecute::Reset(cl_SimWorld* world, cl_ScriptRunContext* context) {
  m_Plans.clear();
  m_CurrentIndex = -1;
  m_StartingTime = -1.0f;
  m_pWorld = world;
  m_pScriptContext = context;
  if (cl_AliasDataHolder* holder = context ? context->GetDataHolder() : nullptr)
    holder->Clear(true, true);
}

void cl_AIPlanExecute::ResetKeeping(cl_SimWorld* world, cl_ScriptRunContext* context,
                                    char const* alias, char const* value) {
  cl_AliasDataHolder* holder = context ? context->GetDataHolder() : nullptr;
  Reset(world, nullptr);
  m_pScriptContext = context;
  if (!holder) return;
  if (holder->GetChildCnt() > 0) holder->CleanUpHierarchy();
  auto const& aliases = holder->GetAliasMap();
  std::string_view const keptName = alias ? std::string_view(alias) : std::string_view();
  // As AliasStringCompare(name, alias) != 0: the names compare as C texts, letters in any case.
  auto isStray = [alias, keptName](auto const& entry) {
    char const* name = entry.first.GetBuffer();
    return !alias ||
           !kernel::EqualsNoCase(name ? std::string_view(name) : std::string_view(), keptName);
  };
  // The strays go in the map's order, each removed by its name. Where the name is the whole key
  // and not one the global holder takes, that removal erases exactly this entry and no other, so
  // one walk (the next entry taken before the removal) removes them as the search from the start
  // below does. At a stray whose name is not such, the search below goes on from there.
  auto walk = aliases.begin();
  while (walk != aliases.end()) {
    if (!isStray(*walk)) {
      ++walk;
      continue;
    }
    char const* name = walk->first.GetBuffer();
    if (!name || holder->IsGlobal(name) ||
        std::strlen(name) != static_cast<size_t>(walk->first.GetLength()))
      break;
    auto const next = std::next(walk);
    holder->RemoveAlias(name);
    walk = next;
  }
  // One entry at a time, each removal found again from the start: removing by name keeps the
  // walk off erased entries. A name that removal would look for in the global holder instead
  // (or an empty one) cannot be removed that way; then every alias goes as Reset does it.
  bool const searchOn = walk != aliases.end();
  while (searchOn) {
    auto stray = std::find_if(aliases.begin(), aliases.end(), isStray);
    if (stray == aliases.end()) break;
    char const* name = stray->first.GetBuffer();
    size_t const before = aliases.size();
    if (name && !holder->IsGlobal(name)) holder->RemoveAlias(name);
    if (aliases.size() == before) {
      holder->Clear(true, false);
      break;
    }
  }
  kernel::cl_PropertyID const* kept = value ? kernel::cl_PropertyIDFactory::Intern(value) : nullptr;
  auto keeps = [kept](kernel::cl_PropertyID const* id, kernel::cl_Property const* property) {
    kernel::st_PropertyIDLess const less;
    return kept && id && !less(id, kept) && !less(kept, id) && property &&
           property->IsExactly<kernel::cl_FloatProperty>();
  };
  for (;;) {
    auto stray =
        std::find_if(holder->PropertyMapBegin(), holder->PropertyMapEnd(),
                     [&keeps](auto const& entry) { return !keeps(entry.first, entry.second); });
    if (stray == holder->PropertyMapEnd()) break;
    int const before = holder->GetPropertyCount();
    holder->RemoveProperty(stray->first);
    if (holder->GetPropertyCount() == before) {
      holder->Clear(false, true);
      break;
    }
  }
}

void cl_AIPlanExecute::Add(cl_AIPlan* plan) {
  if (plan) m_Plans.push_back(plan);
}

cl_AIPlanExecute::en_PlanExecute cl_AIPlanExecute::Execute(float time) {
  m_CurrentIndex = -1;
  m_StartingTime = time;
  return Serve();
}

cl_AIPlanExecute::en_PlanExecute cl_AIPlanExecute::Serve() {
  int const count = static_cast<int>(m_Plans.size());
  for (;;) {
    if (m_CurrentIndex >= 0 && m_CurrentIndex < count &&
        m_Plans[static_cast<size_t>(m_CurrentIndex)]->IsRunning(*this))
      return EN_PLAN_RUNNING;
    // Past the end the index stays there, however often a finished record is served.
    if (m_CurrentIndex + 1 >= count) {
      m_CurrentIndex = count;
      return EN_PLAN_FINISHED;
    }
    ++m_CurrentIndex;
    cl_AIPlan* plan = m_Plans[static_cast<size_t>(m_CurrentIndex)];
    plan->UpdateStatistic();
    if (!plan->Execute(*this)) return EN_PLAN_FAILED;
  }
}

char const* cl_AIPlanExecute::GetFullName(kernel::cl_String& out) const {
  out = "plan : ";
  for (cl_AIPlan const* plan : m_Plans) out += plan->GetName();
  return out.GetBuffer();
}

}  // namespace yarvo::playcore

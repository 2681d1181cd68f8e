/*
 * Limits how many lines a source, and each kind within it, may pass in a window of at least one
 * second. A cl_Scope names the gate and source for its thread, PassHere asks that gate, and Settle
 * closes old windows and tells what was held. Pass itself does not renew a window, so Settle must
 * run for a source to pass lines again.
 */
#include "kernel/LineGate.h"

namespace yarvo::kernel {

namespace {
constexpr int64_t kSecondNs = 1000000000;
// The innermost scope's gate and source on this thread.
thread_local cl_LineGate* t_pGate = nullptr;
thread_local int t_Source = 0;
}  // namespace

cl_LineGate::cl_Scope::cl_Scope(cl_LineGate& gate, int source)
    : m_pOuterGate(t_pGate), m_OuterSource(t_Source) {
  t_pGate = &gate;
  t_Source = source;
}

cl_LineGate::cl_Scope::~cl_Scope() {
  t_pGate = m_pOuterGate;
  t_Source = m_OuterSource;
}

bool cl_LineGate::PassHere(char const* kind, int64_t nowNs) {
  // Outside any scope there is no gate, and the line passes.
  return !t_pGate || t_pGate->Pass(t_Source, kind, nowNs);
}

bool cl_LineGate::Pass(int source, char const* kind, int64_t nowNs) {
  if (m_Sources.size() >= kMaxSources && !m_Sources.count(source)) {
    // A new source in a full table has no entry, so only the gate's total counts it and Settle
    // cannot tell of it.
    ++m_HeldBack;
    return false;
  }
  st_Second& second = m_Sources[source];
  // Both counts are zero only for a fresh entry, whose window starts here.
  if (second.m_Lines == 0 && second.m_Held == 0) second.m_Since = nowNs;
  bool pass = second.m_Lines < kLinesPerSource;
  if (pass) {
    auto found = second.m_Kinds.find(kind ? kind : "");
    if (found == second.m_Kinds.end()) {
      // Past the bound of kinds the line counts as one of a kind of its own.
      if (second.m_Kinds.size() < kMaxKinds)
        found = second.m_Kinds.emplace(kind ? kind : "", 0).first;
      else
        found = second.m_Kinds.emplace("", 0).first;
    }
    pass = found->second < kLinesPerKind;
    if (pass) ++found->second;
  }
  if (!pass) {
    ++second.m_Held;
    ++m_HeldBack;
    return false;
  }
  ++second.m_Lines;
  return true;
}

void cl_LineGate::Settle(int64_t nowNs, std::function<void(int, int64_t)> const& tell) {
  for (auto it = m_Sources.begin(); it != m_Sources.end();) {
    if (nowNs - it->second.m_Since < kSecondNs) {
      ++it;
      continue;
    }
    if (it->second.m_Held > 0 && tell) tell(it->first, it->second.m_Held);
    it = m_Sources.erase(it);
  }
}

}  // namespace yarvo::kernel

// Log lines that outside input sets off (a peer's damaged messages and streams), kept to a rate:
// each source may write a few lines of one kind and some more in all each second; the rest are
// counted, and once a source's second is over one line tells how many were held back. Without
// it a peer sending bad input as fast as it can writes the host's log as fast as it can.
// One gate belongs to one owner (a dispatcher) and is used on its thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace yarvo::kernel {

class cl_LineGate {
 public:
  // Lines of one kind from one source a second, and lines from one source in all.
  static constexpr int kLinesPerKind = 3;
  static constexpr int kLinesPerSource = 12;

  // Whether a line of `kind` (its format: lines that differ only in their values are one kind)
  // from `source` may be written now; counted as held back when not.
  bool Pass(int source, char const* kind, int64_t nowNs);
  // Each source whose second is over and that had lines held back: `tell(source, count)`.
  void Settle(int64_t nowNs, std::function<void(int source, int64_t held)> const& tell);
  // Lines held back since the gate was made.
  int64_t GetHeldBack() const { return m_HeldBack; }

  // While a scope lives, the lines that readers deep below report on this thread (the serialise
  // stream's errors) pass the gate as lines of the source: a reader of a peer's bytes opens one.
  class cl_Scope {
   public:
    cl_Scope(cl_LineGate& gate, int source);
    ~cl_Scope();
    cl_Scope(cl_Scope const&) = delete;
    cl_Scope& operator=(cl_Scope const&) = delete;

   private:
    cl_LineGate* m_pOuterGate;
    int m_OuterSource;
  };
  // Whether a line of `kind` reported on this thread may be written: true outside any scope,
  // else the innermost scope's gate decides.
  static bool PassHere(char const* kind, int64_t nowNs);

 private:
  struct st_Second {
    int64_t m_Since = 0;
    int m_Lines = 0;
    int64_t m_Held = 0;
    std::map<std::string, int> m_Kinds;  // lines of each kind this second
  };
  // Sources and kinds a second at most: a flood of new kinds or sources cannot grow the table.
  static constexpr size_t kMaxSources = 1024;
  static constexpr size_t kMaxKinds = 64;
  std::map<int, st_Second> m_Sources;
  int64_t m_HeldBack = 0;
};

}  // namespace yarvo::kernel

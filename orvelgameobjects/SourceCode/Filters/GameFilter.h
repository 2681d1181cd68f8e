// The frame of the game's filter operations: every test runs its candidates through one loop
// (empty the slots of those that go, one Resize, the count), and one rule decides how the not
// flag and candidates of another kind weigh. The operations themselves live in one unit per
// topic; the filter language makes them by class name ("cl_GF" + the name written in a filter).
#pragma once

#include "kernel/CoreNode.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/FilterOperation.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Sim;

namespace gamefilter {

// How a candidate's verdict and the not flag decide whether it stays.
enum class en_NotRule {
  EN_STANDARD,               // passes != NOT; another kind counts as failing
  EN_OTHERS_KEPT,            // as standard; another kind always stays
  EN_OTHERS_REMOVED,         // as standard; another kind always goes
  EN_OTHERS_PASS,            // as standard; another kind counts as passing
  EN_NO_NOT_OTHERS_KEPT,     // NOT is ignored: failing candidates go, another kind stays
  EN_NO_NOT_OTHERS_REMOVED,  // NOT is ignored: failing candidates go, another kind goes too
};

enum class en_Verdict { EN_OTHER_KIND, EN_PASSES, EN_FAILS };

bool Stays(en_NotRule rule, en_Verdict verdict, bool notFlag);

// The test loop. Slots are emptied in place (the index simply advances) and closed once at the
// end, so a test is linear in the candidates. `removed` runs just before a candidate's slot is
// emptied (it sets the rejection text); an object linked twice is judged, and goes, in both.
template <class Judge, class Removed>
int RunTest(kernel::cl_CoreNode& candidates, en_NotRule rule, bool notFlag, Judge&& judge,
            Removed&& removed) {
  int const count = candidates.GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    cl_RootRef* candidate = candidates.GetLinkAt(i);
    if (!candidate) continue;
    en_Verdict const verdict = judge(*candidate);
    if (Stays(rule, verdict, notFlag)) continue;
    removed(*candidate, verdict);
    candidates.RemoveLinkAt(i);
  }
  candidates.Resize();
  return candidates.GetLinkCnt();
}

// The verdict on a candidate already narrowed to the test's kind (null: another kind).
template <class Kind, class Passes>
en_Verdict VerdictOn(Kind* object, Passes&& passes) {
  if (!object) return en_Verdict::EN_OTHER_KIND;
  return passes(*object) ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
}

// The verdict of a test on candidates of one kind.
template <class Kind, class Passes>
en_Verdict JudgeAs(cl_RootRef& candidate, Passes&& passes) {
  return VerdictOn(::yarvo::DynamicCast<Kind>(&candidate), passes);
}

// The rejection texts of a row: the one set when a candidate goes, chosen by the not flag (null
// sets none).
struct st_Texts {
  char const* m_pWithoutNot = nullptr;
  char const* m_pWithNot = nullptr;
};

// The registered class that a filter text names ("Sim" or "cl_Sim"); null when none has that
// name. The name is only looked up: nothing is ever made of it.
st_ObjectCreateStruct* ClassByName(char const* name, kernel::cl_String* className = nullptr);

// Empties the list the way an operation that cannot run at all does; 0.
int EmptyList(kernel::cl_CoreNode& candidates);

// The base of the game's operations: the aliases of the running search and the common test.
// Every operation accepts NOT (those that ignore it say so in their rule), so the framework's
// refusal of NOT before operations that do not honour it never rejects one of them.
class cl_GameFilter : public playcore::i_FilterOperation {
 public:
  bool HonoursNot() const override { return true; }

 protected:
  // The acting sim ("Owner") and the acting dynasty ("Dynasty") of the running search; null
  // without a manager, a holder or the alias, or for an object of another kind.
  cl_Sim* OwnerSim() const;
  cl_Dynasty* ActingDynasty() const;
  cl_RootRef* ActingDynastyObject() const;
  // The sim bound to the alias named by the reference string.
  cl_Sim* ReferencedSim() const;
  // The reference value truncated toward zero.
  int Value() const { return static_cast<int>(m_ReferenceValue); }
  char const* Reference() const {
    return m_ReferenceString.GetBuffer() ? m_ReferenceString.GetBuffer() : "";
  }
  bool HasManager() const { return m_pFilterManager != nullptr; }
  // The search's alias/data holder; null without a manager or a holder.
  playcore::cl_AliasDataHolder* Holder() const;
  // The acting object ("Owner") as a game object of any kind.
  cl_OrvelObject* OwnerObject() const;
  // An item or measure given by number or by name; -1 for none.
  int ItemByReference() const;
  int MeasureByReference() const;

  // The common test of candidates of one kind with the row's texts.
  template <class Kind, class Passes>
  int Test(kernel::cl_CoreNode* candidates, en_NotRule rule, Passes&& passes, st_Texts texts = {}) {
    return TestWith(
        candidates, rule, [&](cl_RootRef& c) { return JudgeAs<Kind>(c, passes); }, texts);
  }
  // The same test with the kind given by its narrowing (AsSim and the like, null for another
  // kind), where the unit does not see the kind's class whole.
  template <class Kind, class Passes>
  int TestAs(kernel::cl_CoreNode* candidates, en_NotRule rule, Kind* (*narrow)(cl_Root*),
             Passes&& passes, st_Texts texts = {}) {
    return TestWith(
        candidates, rule, [&](cl_RootRef& c) { return VerdictOn(narrow(&c), passes); }, texts);
  }

 private:
  template <class Judge>
  int TestWith(kernel::cl_CoreNode* candidates, en_NotRule rule, Judge&& judge, st_Texts texts) {
    if (!candidates) return 0;
    return RunTest(*candidates, rule, m_bNotOperation, judge, [&](cl_RootRef&, en_Verdict) {
      playcore::cl_FilterManager::SetErrorMessage(m_bNotOperation ? texts.m_pWithNot
                                                                  : texts.m_pWithoutNot);
    });
  }
};

}  // namespace gamefilter
}  // namespace yarvo::orvelgameobjects

// One operation class: the filter language finds it as "cl_GF" + the name written in a filter.
#define ORVEL_GAME_FILTER(Name)                                                           \
  class cl_GF##Name final : public ::yarvo::orvelgameobjects::gamefilter::cl_GameFilter { \
    YARVO_DECLARE_CLASS()                                                                 \
                                                                                          \
   public:                                                                                \
    char const* NameOfClass() const override { return "cl_GF" #Name; }                    \
    char const* NameOfBaseClass() const override { return "i_FilterOperation"; }          \
    int Apply(::yarvo::playcore::cl_SimWorld* world,                                      \
              ::yarvo::kernel::cl_CoreNode* candidates) override;                         \
  };                                                                                      \
  YARVO_IMPLEMENT_CLASS(cl_GF##Name, i_FilterOperation, 0)

#include "Filters/GameFilter.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects::gamefilter {

bool Stays(en_NotRule rule, en_Verdict verdict, bool notFlag) {
  bool const honoursNot =
      rule != en_NotRule::EN_NO_NOT_OTHERS_KEPT && rule != en_NotRule::EN_NO_NOT_OTHERS_REMOVED;
  bool const negate = honoursNot && notFlag;
  if (verdict != en_Verdict::EN_OTHER_KIND) return (verdict == en_Verdict::EN_PASSES) != negate;
  switch (rule) {
    case en_NotRule::EN_STANDARD:
      return negate;
    case en_NotRule::EN_OTHERS_PASS:
      return !negate;
    case en_NotRule::EN_OTHERS_KEPT:
    case en_NotRule::EN_NO_NOT_OTHERS_KEPT:
      return true;
    case en_NotRule::EN_OTHERS_REMOVED:
    case en_NotRule::EN_NO_NOT_OTHERS_REMOVED:
      return false;
  }
  return false;
}

int EmptyList(kernel::cl_CoreNode& candidates) {
  candidates.RemoveAllLinks();
  candidates.Resize();
  return 0;
}

cl_Sim* cl_GameFilter::OwnerSim() const { return ::yarvo::DynamicCast<cl_Sim>(GetAlias("Owner")); }

cl_RootRef* cl_GameFilter::ActingDynastyObject() const { return GetAlias("Dynasty"); }

cl_Dynasty* cl_GameFilter::ActingDynasty() const {
  return ::yarvo::DynamicCast<cl_Dynasty>(GetAlias("Dynasty"));
}

cl_Sim* cl_GameFilter::ReferencedSim() const {
  // Only looked up: an alias name from a filter text never becomes anything but a key.
  return m_ReferenceString.IsEmpty()
             ? nullptr
             : ::yarvo::DynamicCast<cl_Sim>(GetAlias(m_ReferenceString.GetBuffer()));
}

}  // namespace yarvo::orvelgameobjects::gamefilter

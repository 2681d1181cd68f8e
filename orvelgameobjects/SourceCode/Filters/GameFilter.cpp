/*
 * Holds the shared rules behind the filter operations: whether a judged candidate stays, and how a
 * filter's reference text becomes a class, an item, a measure or a bound object. Stays is asked
 * once per linked candidate by the test loop, while the other methods prepare what the judges
 * compare against. The alias getters ask the running search on each call and keep nothing, so a
 * null result is left to the caller.
 */
#include "Filters/GameFilter.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Lookup.h"

namespace yarvo::orvelgameobjects::gamefilter {

bool Stays(en_NotRule rule, en_Verdict verdict, bool notFlag) {
  bool const honoursNot =
      rule != en_NotRule::EN_NO_NOT_OTHERS_KEPT && rule != en_NotRule::EN_NO_NOT_OTHERS_REMOVED;
  bool const negate = honoursNot && notFlag;
  // On the right kind the result is passes != negate: a failing candidate under NOT gives false !=
  // true and stays. The two EN_NO_NOT rules hold negate at false, so there it goes either way.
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

st_ObjectCreateStruct* ClassByName(char const* name, kernel::cl_String* className) {
  std::string full = name ? name : "";
  std::string lower = full;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The prefix is sought in the lowered copy, so "Sim" becomes "cl_Sim" while "CL_Sim" stays as
  // written.
  if (lower.find("cl_") == std::string::npos) full = "cl_" + full;
  if (className) *className = full.c_str();
  return ::yarvo::cl_ClassRegistrar::FindCreateStruct(full.c_str());
}

namespace {

// A reference that is a whole number is an identifier, anything else a name.
bool IsNumber(char const* text) {
  if (!text || !*text) return false;
  for (char const* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  // At most nine digits, so the value fits a 32-bit int; a longer run of digits is looked up as a
  // name.
  return std::strlen(text) < 10;
}

}  // namespace

int EmptyList(kernel::cl_CoreNode& candidates) {
  candidates.RemoveAllLinks();
  candidates.Resize();
  return 0;
}

cl_Sim* cl_GameFilter::OwnerSim() const { return AsSim(GetAlias("Owner")); }

cl_RootRef* cl_GameFilter::ActingDynastyObject() const { return GetAlias("Dynasty"); }

cl_Dynasty* cl_GameFilter::ActingDynasty() const { return AsDynasty(GetAlias("Dynasty")); }

playcore::cl_AliasDataHolder* cl_GameFilter::Holder() const {
  return m_pFilterManager ? m_pFilterManager->GetDataHolder() : nullptr;
}

cl_OrvelObject* cl_GameFilter::OwnerObject() const {
  return ::yarvo::DynamicCast<cl_OrvelObject>(GetAlias("Owner"));
}

int cl_GameFilter::ItemByReference() const {
  char const* text = Reference();
  if (!*text) return -1;
  return IsNumber(text) ? m_ReferenceString.ToInteger() : playcore::lookup::item::Name2ID(text);
}

int cl_GameFilter::MeasureByReference() const {
  char const* text = Reference();
  if (!*text) return -1;
  return IsNumber(text) ? m_ReferenceString.ToInteger() : playcore::lookup::measure::Name2ID(text);
}

cl_Sim* cl_GameFilter::ReferencedSim() const {
  // Only looked up: an alias name from a filter text never becomes anything but a key.
  return m_ReferenceString.IsEmpty() ? nullptr : AsSim(GetAlias(m_ReferenceString.GetBuffer()));
}

}  // namespace yarvo::orvelgameobjects::gamefilter

// Kind-of tests against classes that later parts of the game bring, asked for by name in the
// class registry, so that the code works before they exist and every subclass registered under
// the name counts.
#pragma once

#include "kernel/ClassRegistrar.h"
#include "kernel/Root.h"

namespace yarvo::orvelgameobjects {

// Whether the object is of the class registered under `className`; false for null and while this
// build has no such class.
inline bool IsKindOfName(cl_Root const* object, char const* className) {
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(className);
  return object && cs && cl_Root::IsKindOf(object->GetCreateStruct(), cs);
}

}  // namespace yarvo::orvelgameobjects

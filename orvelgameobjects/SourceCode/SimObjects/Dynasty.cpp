#include "orvelgameobjects/Dynasty.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Dynasty, cl_OrvelObject, 21)

cl_Dynasty::cl_Dynasty() = default;
cl_Dynasty::~cl_Dynasty() = default;

cl_OrvelObject* cl_Dynasty::GetFamilyMember(int index) const {
  if (index < 0 || index >= GetFamilyMemberCount()) return nullptr;
  return m_Family[static_cast<size_t>(index)];
}

}  // namespace yarvo::orvelgameobjects

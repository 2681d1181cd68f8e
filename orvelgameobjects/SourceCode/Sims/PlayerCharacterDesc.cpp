/*
 * Gives the node hand-written copying: the constructor and the assignment each copy the base part
 * first and then the listed members, so a new member must be added to both or copies would lose
 * it.
 */
#include "orvelgameobjects/PlayerCharacterDesc.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_PlayerCharacterDesc, kernel::cl_CoreNode, 0)

cl_PlayerCharacterDesc::cl_PlayerCharacterDesc(cl_PlayerCharacterDesc const& other)
    : kernel::cl_CoreNode(other),
      m_spCharacterData(other.m_spCharacterData),
      m_Desc(other.m_Desc),
      m_FirstName(other.m_FirstName),
      m_LastName(other.m_LastName) {}

cl_PlayerCharacterDesc& cl_PlayerCharacterDesc::operator=(cl_PlayerCharacterDesc const& other) {
  // Self-assignment returns before any part is touched.
  if (this == &other) return *this;
  kernel::cl_CoreNode::operator=(other);
  m_spCharacterData = other.m_spCharacterData;
  m_Desc = other.m_Desc;
  m_FirstName = other.m_FirstName;
  m_LastName = other.m_LastName;
  return *this;
}

cl_PlayerCharacterDesc::~cl_PlayerCharacterDesc() = default;

}  // namespace yarvo::orvelgameobjects

// The character the player made in character creation, handed to the world set-up as a child
// "PlayerDesc<i>" of the game node, which owns it; the set-up removes it once the character is
// made. The lobby writes "Color", "PeerID" and "Team" on it as integer properties.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {

class cl_PlayerCharacterDesc : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_PlayerCharacterDesc() = default;
  // A copy shares the character data stream (one more reference on it); the node part copies
  // as every core node does (name and properties, no parent, no children).
  cl_PlayerCharacterDesc(cl_PlayerCharacterDesc const& other);
  // Takes the other's look, names and stream, letting go of the stream held before.
  cl_PlayerCharacterDesc& operator=(cl_PlayerCharacterDesc const& other);
  ~cl_PlayerCharacterDesc() override;
  char const* NameOfClass() const override { return "cl_PlayerCharacterDesc"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The character system of the created character as character creation saved it into memory;
  // may be null.
  cl_SmartPointer<services::cl_MemStream> m_spCharacterData;
  // The look; its class is the character class type, its gender flag true for gender value 1.
  cl_CharacterDesc m_Desc;
  kernel::cl_UnicodeString m_FirstName;
  kernel::cl_UnicodeString m_LastName;
};

}  // namespace yarvo::orvelgameobjects

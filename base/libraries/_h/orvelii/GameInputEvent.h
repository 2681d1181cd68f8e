// The program's game event that carries a change of the game speed to every peer: the host hands
// it to the simulation controller's net-event dispatch, and each peer's input controller applies
// it when it comes due, so that all peers change speed for the same simulation frame. Made by
// class name "cl_GameInputEvent"; it travels, so its reader takes outside bytes.
#pragma once

#include <cstdint>

#include "playcore/GameEvent.h"

namespace yarvo::orvelii {

class cl_GameInputEvent : public playcore::i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Type : int32_t {
    EN_TYPE_GAMESPEED = 1,  // the value is the new speed factor
  };

  cl_GameInputEvent() = default;
  cl_GameInputEvent(int32_t type, float value) : m_Type(type), m_Value(value) {}
  char const* NameOfClass() const override { return "cl_GameInputEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  // The property set (with "Show"), then the type (i32) and the value (f32).
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False, with the type and value unchanged, when the record is cut short.
  bool Load(kernel::cl_SerializeStream& stream) override;

  int32_t m_Type = 0;
  float m_Value = 0.0f;
};

}  // namespace yarvo::orvelii

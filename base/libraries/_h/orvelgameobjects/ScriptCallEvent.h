// Scheduled script calls: an event of a schedule runs at its game time; a script call runs one
// function of a Lua script for an owner object. A call of kind 1 hangs on an object instead and
// runs when one of the object's states changes.
#pragma once

#include <cstdint>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class i_ScheduleEvent : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_ScheduleEvent"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }
  // Runs the event in `world`; the schedule ignores the result.
  virtual bool Execute(cl_OrvelWorld* world) = 0;
};

class cl_ScriptCallEvent : public i_ScheduleEvent {
  YARVO_DECLARE_CLASS()

 public:
  // A call after a delay, or a call on a state change (its integer parameter is the state ID).
  enum en_Kind : int32_t { EN_KIND_DELAYED = 0, EN_KIND_STATE_CHANGE = 1 };

  explicit cl_ScriptCallEvent(int32_t kind = EN_KIND_DELAYED) : m_iKind(kind) {}
  char const* NameOfClass() const override { return "cl_ScriptCallEvent"; }
  char const* NameOfBaseClass() const override { return "i_ScheduleEvent"; }
  bool Execute(cl_OrvelWorld* world) override;

  int32_t GetKind() const { return m_iKind; }
  int32_t GetIntParam() const { return m_iIntParam; }
  void SetIntParam(int32_t value) { m_iIntParam = value; }

 protected:
  int32_t m_iKind;
  kernel::cl_String m_Script;
  kernel::cl_String m_Function;
  kernel::cl_String m_StringParam;
  int32_t m_iIntParam = 0;
  int32_t m_iDelay = 0;
  int32_t m_iOwnerID = -1;
  int32_t m_iDestinationID = -1;
};

}  // namespace yarvo::orvelgameobjects

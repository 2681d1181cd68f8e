// Scheduled script calls: an event of a schedule (the world's own, or an object's) fires once, at
// its game time; a script call runs one function of a Lua script for an owner object. A call of
// kind 1 hangs on an object instead and runs when one of the object's states changes.
#pragma once

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}
namespace yarvo::playcore {
class cl_SimWorld;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class i_ScheduleEvent : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  // Longest name of an event in a record.
  static constexpr int kMaxNameBytes = 255;

  // An empty event, for loading.
  i_ScheduleEvent() = default;
  // A new event named `name`, made at the world's game time.
  i_ScheduleEvent(cl_OrvelWorld& world, char const* name);
  ~i_ScheduleEvent() override = default;
  char const* NameOfClass() const override { return "i_ScheduleEvent"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // What the event does when its time has come. The base does nothing: true.
  virtual bool Execute(playcore::cl_SimWorld* world);
  // The name and the creation time.
  virtual bool Save(kernel::cl_SerializeStream& stream);
  // False, with the event unchanged, when the bytes do not hold the whole record.
  virtual bool Load(kernel::cl_SerializeStream& stream);

  kernel::cl_String const& GetEventName() const { return m_Name; }
  float GetCreateTime() const { return m_fCreateTime; }

 protected:
  kernel::cl_String m_Name;
  float m_fCreateTime = 0.0f;  // the world's game time in hours when the event was made
};

class cl_ScriptCallEvent : public i_ScheduleEvent {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Kind : int32_t {
    EN_KIND_DELAYED = 0,       // scheduled to run after a delay
    EN_KIND_STATE_CHANGE = 1,  // attached to an object, run when one of its states changes
  };
  // Longest function name and string parameter of a record; the script name is bounded by
  // the script manager's longest file name and must stay in the scripts folder.
  static constexpr int kMaxFunctionBytes = 255;
  static constexpr int kMaxParamBytes = 4096;

  // An empty call of the kind (its class's create function makes one for loading).
  explicit cl_ScriptCallEvent(int32_t kind = EN_KIND_DELAYED) : m_iKind(kind) {}
  // A new call named `name`, made at the world's game time.
  cl_ScriptCallEvent(cl_OrvelWorld& world, char const* name, en_Kind kind);
  char const* NameOfClass() const override { return "cl_ScriptCallEvent"; }
  char const* NameOfBaseClass() const override { return "i_ScheduleEvent"; }

  // Runs the function with the owner as the script's object, "Destination" and "dynasty" as
  // aliases when there are such, and the two parameters. False when the function or the owner
  // is missing, or the script reports an error.
  bool Execute(playcore::cl_SimWorld* world) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Also refuses a script name that would leave the scripts folder.
  bool Load(kernel::cl_SerializeStream& stream) override;

  // A script name that data, a record or a caller gives: inside the scripts folder and no
  // longer than the script manager keeps.
  static bool IsScriptName(kernel::cl_String const& name);

  int32_t GetKind() const { return m_iKind; }
  int32_t GetIntParam() const { return m_iIntParam; }
  void SetIntParam(int32_t value) { m_iIntParam = value; }

  // Filled by the script functions that make the call.
  int32_t m_iKind = EN_KIND_DELAYED;
  kernel::cl_String m_Script;
  kernel::cl_String m_Function;
  kernel::cl_String m_StringParam;
  int32_t m_iIntParam = 0;
  int32_t m_iDelay = 0;  // game minutes of a delayed call
  int32_t m_iOwnerID = -1;
  int32_t m_iDestinationID = -1;
};

}  // namespace yarvo::orvelgameobjects

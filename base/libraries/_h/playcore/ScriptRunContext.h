// The this-object of every script function a measure runs: the framework's script functions ask
// it which object the script runs for, which measure it belongs to and which alias holder is its
// memory. It also holds the script animation the script drives, and answers the script debugger.
#pragma once

#include <cstddef>
#include <new>

#include "kernel/CoreNode.h"
#include "kernel/RecordPool.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_Animation;
class cl_Measure;

class cl_ScriptRunContext : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The script debugger's questions (ProcessCustomCommand).
  enum en_DebugQuestion : unsigned {
    EN_DEBUG_OBJECT_NAME = 100,  // data: a cl_String to fill with the object's name
    EN_DEBUG_OBJECT_ID = 101,    // the object's identifier in its world, -1 for none
    EN_DEBUG_DATA_VALUES = 102,  // data: a debugger message to fill with the holder's values
  };

  cl_ScriptRunContext();
  cl_ScriptRunContext(kernel::cl_Serializeable* object, cl_AliasDataHolder* holder,
                      cl_Measure* measure);
  ~cl_ScriptRunContext() override;
  // A measure makes one for each script it starts and lets it go when the script ends: the
  // memory comes from the record free lists (each is still a new node with a new identifier).
  YARVO_RECORD_MEMORY()
  char const* NameOfClass() const override { return "cl_ScriptRunContext"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  kernel::cl_Serializeable* GetObject() const { return m_wpObject.Get(); }
  // Null once the holder or measure is gone.
  cl_AliasDataHolder* GetDataHolder() const;
  cl_Measure* GetMeasure() const;
  // Ends the animation held so far (unless it is `animation`), then holds `animation` (may be
  // null).
  void SetGfx(cl_Animation* animation);
  cl_Animation* GetGfx() const;

  int ProcessCustomCommand(unsigned command, void* data) override;
  // Writes each valued data entry of the holder (1, name, text) and a closing 0 into a debugger
  // message; false without a holder or message.
  bool GetDataValues(void* message);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_ScriptRunContext(cl_ScriptRunContext const&) = delete;
  cl_ScriptRunContext& operator=(cl_ScriptRunContext const&) = delete;

  cl_WeakPointer<kernel::cl_Serializeable> m_wpObject;
  // Not counted (the measure holds its holder and its contexts), but watched: a savegame may
  // link a context to a holder or measure that nothing holds, which is gone after the load.
  cl_WeakPointer<cl_AliasDataHolder> m_wpDataHolder;
  cl_WeakPointer<cl_Measure> m_wpMeasure;
  cl_SmartPointer<cl_Animation> m_spAnimation;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::playcore

// A task: a named piece of work an object of the world carries out over several simulation frames
// for a measure's script (moving, fighting, running a script). Every measure-running object has
// one root task, its task manager, which advances its sub-tasks each frame; an ended task gives
// its state to the owner under its result name, wakes its script with "WaitForTask" and is
// dropped. The game's task classes derive from it.
#pragma once

#include <map>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::playcore {

class cl_Measure;
class cl_MeasureSimObject;

class i_Task : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  using t_TaskMap = std::map<kernel::cl_String, cl_SmartPointer<i_Task>>;
  // The message a script waiting for its task is woken with.
  static char const* const ms_WaitForTask;

  i_Task();
  ~i_Task() override;
  char const* NameOfClass() const override { return "i_Task"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False without an owner; else stores owner, measure and script, takes the result name when
  // one is given, and makes the task active.
  virtual bool Init(cl_MeasureSimObject* owner, cl_Measure* measure, shellkit::cl_LuaScript* script,
                    char const* resultName);
  virtual bool Start() { return false; }
  // Releases every sub-task without ending it.
  virtual void CleanUp();
  // Advances the sub-tasks in name order and drops the finalized ones; an inactive task does
  // nothing.
  virtual void Process(float step);
  // Ends the sub-tasks, then (once) reports the state under the result name and wakes the script.
  virtual void Finalize(bool aborted);
  virtual int GetState() { return -1; }

  // Files the task under its name; a task of that name already there is ended and kept under a
  // number of its own until the next Process. False for null or a task without a name.
  bool AddTask(i_Task* task);
  i_Task* GetTask(kernel::cl_String const& name) const;
  // Depth first: ends (aborted) every task the measure started.
  void RemoveTasksByMeasure(cl_Measure* measure);
  bool IsFinalized() const { return m_bFinalized; }
  bool HasTask() const { return !m_Tasks.empty(); }
  bool IsActive() const { return m_bActive; }
  t_TaskMap const& GetTasks() const { return m_Tasks; }
  cl_MeasureSimObject* GetOwner() const { return m_pOwner; }
  cl_Measure* GetMeasure() const;
  shellkit::cl_LuaScript* GetScript() const;
  kernel::cl_String const& GetResultName() const { return m_ResultName; }
  i_Task* GetParent() const { return m_pParent; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a negative sub-task count.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  i_Task(i_Task const&) = delete;
  i_Task& operator=(i_Task const&) = delete;
  virtual void SetParent(i_Task* parent) { m_pParent = parent; }

  t_TaskMap m_Tasks;
  cl_MeasureSimObject* m_pOwner = nullptr;  // not counted: the owner holds its task manager
  cl_WeakPointer<shellkit::cl_LuaScript> m_wpScript;
  cl_WeakPointer<cl_Measure> m_wpMeasure;
  i_Task* m_pParent = nullptr;  // not counted, not saved
  kernel::cl_String m_ResultName;
  bool m_bFinalized = false;
  bool m_bActive = false;

 private:
  // Load: the names of the sub-tasks whose links LinkObjects binds, in order.
  std::vector<kernel::cl_String> m_LoadedNames;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::playcore

// The commands that start a measure on an object and carry a player's answer to a running
// measure. Both carry a message alias holder, which travels in its own network form after the
// command's fields.
#pragma once

#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/SimCommand.h"

namespace yarvo::kernel {
class cl_CoreNode;
}

namespace yarvo::playcore {

class cl_MessageAliasDataHolder;
class cl_MeasureInitCallback;

// Asks its target to start a measure: the measure's database ID, on whose behalf, with which
// priority and by which driver; its aliases ("__TARGET", "dynasty") in the data holder.
class cl_SimCreateMeasureCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  // The database ID and the priority modifier travel as 16-bit values.
  static constexpr int kWireMin = -32768;
  static constexpr int kWireMax = 32767;
  // The driver of a measure started from the player interface (EN_MEASURE_DRIVER).
  static constexpr int kDriverPlayer = 1;
  static constexpr int kDriverNone = 4;

  cl_SimCreateMeasureCommand();
  explicit cl_SimCreateMeasureCommand(int measureDBID);
  // The ID through the measure lookup; -1 for a name it does not know.
  explicit cl_SimCreateMeasureCommand(char const* measureName);
  cl_SimCreateMeasureCommand(cl_SimCreateMeasureCommand const& other);
  cl_SimCreateMeasureCommand& operator=(cl_SimCreateMeasureCommand const& other);
  ~cl_SimCreateMeasureCommand() override;
  char const* NameOfClass() const override { return "cl_SimCreateMeasureCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  cl_MessageAliasDataHolder* GetDataHolder() const;
  void SetDataHolder(cl_MessageAliasDataHolder* holder);
  // Sets the alias "__TARGET" in the data holder; false without a holder.
  bool SetMeasureTarget(kernel::cl_CoreNode* target);
  kernel::cl_CoreNode* GetMeasureTarget() const;
  int GetMeasureDBID() const { return m_MeasureDBID; }
  void SetMeasureDBID(int id) { m_MeasureDBID = id; }
  // Sets the ID through the measure lookup; false (the ID then -1) for a name it does not know.
  bool SetMeasureName(char const* measureName);
  int GetHostID() const { return m_HostID; }
  void SetHostID(int id) { m_HostID = id; }
  int GetPriorityModifier() const { return m_PriorityModifier; }
  void SetPriorityModifier(int modifier) { m_PriorityModifier = modifier; }
  bool UseValidCheck() const { return m_UseValidCheck; }
  void SetUseValidCheck(bool check) { m_UseValidCheck = check; }
  int GetMeasureDriver() const { return m_MeasureDriver; }
  void SetMeasureDriver(int driver) { m_MeasureDriver = driver; }
  // Null is ignored.
  void AddInitCallback(cl_MeasureInitCallback* callback);
  std::vector<cl_SmartPointer<cl_MeasureInitCallback>> const& GetInitCallbackVector() const {
    return m_InitCallbacks;
  }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Refuses (false, a log line) a database ID or priority the 16-bit wire would change, and
  // more init callbacks than a measure takes. The callbacks follow the holder: a count, then per
  // callback its class handle, its record's byte length and the record.
  bool NetSave(kernel::i_DataStream& stream) override;
  // The command arrives with driver 1 and the validity check on: whether a measure's
  // requirements are checked is never up to the bytes a peer sends. Each callback's class must
  // be a subclass of cl_MeasureInitCallback, checked before anything is made; the callbacks know
  // no measure and no peer until a measure takes them with the command's sender stamp.
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  cl_SmartPointer<cl_MessageAliasDataHolder> m_spDataHolder;
  int32_t m_MeasureDBID = -1;
  int32_t m_HostID = -1;
  int32_t m_PriorityModifier = 0;
  bool m_UseValidCheck = false;
  int32_t m_MeasureDriver = kDriverNone;
  std::vector<cl_SmartPointer<cl_MeasureInitCallback>> m_InitCallbacks;
  // Between Load and LinkObjects: the stored version and its number of callback links.
  unsigned m_LoadedVersion = 0;
  int32_t m_LinkCallbacks = 0;
};

// A player's answer to the target's running measure (init or current), as aliases and values.
class cl_SimUserInputCommand : public cl_SimResultCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimUserInputCommand();
  cl_SimUserInputCommand(cl_SimUserInputCommand const& other);
  cl_SimUserInputCommand& operator=(cl_SimUserInputCommand const& other);
  ~cl_SimUserInputCommand() override;
  char const* NameOfClass() const override { return "cl_SimUserInputCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }

  // Never null: made empty by the constructor.
  cl_MessageAliasDataHolder* GetDataHolder() const;
  unsigned GetMeasureUniqueID() const { return m_MeasureUniqueID; }
  void SetMeasureUniqueID(unsigned id) { m_MeasureUniqueID = id; }
  bool GetCheck() const { return m_Check; }
  void SetCheck(bool check) { m_Check = check; }
  // Set by the target when it runs the command: whether the measure took the input.
  bool GetResult() const { return m_Result; }
  void SetResult(bool result) { m_Result = result; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  cl_SmartPointer<cl_MessageAliasDataHolder> m_spDataHolder;
  uint32_t m_MeasureUniqueID = 0;
  bool m_Check = true;
  bool m_Result = false;
  bool m_LinkHolder = false;
};

}  // namespace yarvo::playcore

// A measure: one scripted action of a game object, its owner. Its definition is a row of the
// table "Measures"; its behaviour the Lua functions "InitTarget", "Init", "Run", "CleanUp" and the
// handlers of its scripts under "Measures/" (missing standard functions come from
// "Measures/ms_Default.lua"). The owner makes it, starts it and polls its scheduled scripts; the
// measure moves from state to state as they end. Everything here runs inside the lockstep
// simulation, so every peer takes the same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "kernel/RecordPool.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"
#include "services/Variant.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}
namespace yarvo::services {
class cl_Record;
}

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_FilterManager;
class cl_MeasureInitCallback;
class cl_MeasureSimObject;
class cl_SimCreateMeasureCommand;
class cl_SimUserInputCommand;

// The numbers are stored in savegames.
enum EN_MEASURE_STATE : int32_t {
  EN_MEASURE_STATE_SELECTTARGET = 0,  // "InitTarget" chooses a destination
  EN_MEASURE_STATE_INIT = 1,          // "Init" runs
  EN_MEASURE_STATE_RUN = 2,           // "Run" or a start function runs
  EN_MEASURE_STATE_RUNFINISHED = 3,   // "Run" has ended; the measure is being stopped
  EN_MEASURE_STATE_READY = 4,         // initialised from its definition, not started
  EN_MEASURE_STATE_IDLE = 6,          // constructed, or cleaned up
  EN_MEASURE_STATE_CLEANUP = 7,       // "CleanUp" runs
};

enum EN_MEASURE_DRIVER : int32_t {
  EN_MEASURE_DRIVER_AI = 0,     // started by a computer player
  EN_MEASURE_DRIVER_GUI = 1,    // started by the player; waits for its selections
  EN_MEASURE_DRIVER_STATE = 2,  // started by a state of the owner
  EN_MEASURE_DRIVER_KEEP = 3,   // Restart: Start keeps the driver and skips the destination
  EN_MEASURE_DRIVER_NONE = 4,   // never started
};

// The "runtype" column; the owner's lookup matches it.
using en_MeasureRuntype = int32_t;
// Stored and saved for the scripts; the measure does not read it.
using en_MeasureStopMode = int32_t;

class cl_Measure : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // One allowed (owner kind, target kind) pair of a measure; target kind -1: no target.
  struct st_MeasureTargetEntry {
    int32_t m_OwnerKind;
    int32_t m_TargetKind;
  };
  // A measure runs one script at a time mostly, and every idle character makes a measure each
  // game minute: a list of one takes its block from the record free lists, not the heap.
  using t_ScriptList =
      std::vector<cl_SmartPointer<shellkit::cl_LuaScript>,
                  kernel::tc_RecordAllocator<cl_SmartPointer<shellkit::cl_LuaScript>>>;
  // At most this many init callbacks come with one create-measure command.
  static constexpr int ms_MaxInitCallbacks = 8;

  cl_Measure();
  ~cl_Measure() override;
  // Every idle character starts a measure each game minute: their memory comes from the record
  // free lists (kernel/RecordPool.h); each is still a new object with a new identifier.
  YARVO_RECORD_MEMORY()
  char const* NameOfClass() const override { return "cl_Measure"; }
  // The registry files measures under the core node, not the simulated object.
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // ---- initialisation (the owner calls one before Start); each says whether it can run
  virtual bool Init(char const* script, char const* classScript, int interruptValue);
  virtual bool Init(services::cl_Record* record);
  virtual bool Init(char const* measureName);
  virtual bool InitByDatabaseID(int id);
  virtual bool InitSmall(char const* script, char const* name, int interruptValue);
  using cl_SimObject::Init;

  // ---- running
  virtual bool Start(cl_MeasureSimObject& owner, kernel::cl_CoreNode* target,
                     EN_MEASURE_DRIVER driver, char const* startFunction);
  // Takes `driver` and goes straight to "Run" with the holder it has; the text is not used.
  virtual bool Restart(cl_MeasureSimObject& owner, EN_MEASURE_DRIVER driver, char const* text);
  // Runs "CleanUp"; nothing while not started or while an "OnInterrupt" function runs.
  virtual bool Stop();
  // Stops every script; nothing else changes (no "CleanUp").
  virtual bool Kill();
  virtual bool CheckTargetRequirements(kernel::cl_CoreNode& node);

  bool CleanUp() override;
  bool ProcessCommand(cl_SimCommand& command) override;
  // Runs the handler of a measure exception; always true.
  bool ProcessSimEvent(i_SimEvent* event) override;

  // "Measures/" + the record's "script", every "\" made "/"; a null record changes nothing.
  static void CreateScriptName(services::cl_Record* record, kernel::cl_String& out);
  bool InitData(char const*, char const*, char const*) { return true; }
  bool InitAlias(char const*, char const*, char const*) { return true; }

  // The owner reports a scheduled script of this measure that ended without an error.
  void NotifyScriptFinished(shellkit::cl_LuaScript* script, cl_MeasureSimObject& object);
  // Runs a function of the measure's scripts for `object`; null when none can be started.
  shellkit::cl_LuaScript* StartScript(kernel::cl_String const& function,
                                      cl_MeasureSimObject& object, bool scheduled,
                                      char const* argument);
  // The current holder becomes a fresh copy of the initial one (none: nothing changes).
  void ClearRuntimeData();
  bool GetReturnValue(services::cl_Variant& out) const;

  // ---- events
  void NotifyObjectDead(cl_MeasureSimObject& object);
  void NotifyAnimationEnd(char const* name);
  void SignalMessage(char const* message, cl_MeasureSimObject* object);
  void SendException(kernel::cl_CoreNode*, char const*, char const*) {}
  void NotifySelectionFinished() {}

  // ---- selection, input, targets and commands to other objects
  int WaitForSelection(char const* alias, char const* filter);
  int WaitForSelection(char const* alias, int filterID);
  bool NotifyUserInput(char const* alias, char const* filter);
  bool SetUserInput(cl_SimUserInputCommand& command);
  bool CheckTargetID(cl_RootRef* object);
  bool TargetLookupExists(int ownerKind);
  void AddAvailableTargetID(int ownerKind, int targetKind);
  bool SendCommand(cl_RootRef* target, char const* function, char const* filter);
  bool SendCommand(cl_RootRef* target, char const* function, int filterID);
  bool BlockChar(cl_RootRef* object);
  void AddToMeasureCleanUp(cl_MeasureSimObject* object);
  bool RemoveCommandObject(cl_MeasureSimObject* object);

  // ---- init callbacks: the sides that follow the initialisation (held here; each links back
  // weakly). The peer each acts for is the command's sender stamp.
  // Takes the command's callbacks (at most ms_MaxInitCallbacks) and its sender peer.
  void TakeInitCallbacks(cl_SimCreateMeasureCommand const& command);
  void AddInitCallback(cl_MeasureInitCallback* callback, int peer);
  std::vector<cl_SmartPointer<cl_MeasureInitCallback>> const& GetInitCallbacks() const {
    return m_InitCallbacks;
  }
  // Forwarded to every callback; true when each of them answered true.
  bool RequestPanel(char const* alias, char const* kind, char const* parameter);
  bool RequestSelection(char const* alias, char const* kind, char const* filter);

  // ---- aliases and data, on the current holder
  void AddAlias(char const* name, kernel::cl_Serializeable* object);
  void AddAliasByNode(char const* name, kernel::cl_CoreNode* node);
  kernel::cl_Serializeable* GetAlias(char const* name);
  bool ChangeAlias(char const* oldName, char const* newName);
  char const* FindAlias(kernel::cl_CoreNode& node);
  // From the current and the initial holder; false for a null name.
  bool RemoveAlias(char const* name);
  void SetDataString(char const* name, char const* value);
  void SetDataFloat(char const* name, float value);
  char const* GetDataString(char const* name);
  bool GetDataString(char const* name, kernel::cl_String& value);
  float GetDataFloat(char const* name);
  bool GetDataFloat(char const* name, float& value);

  // ---- accessors
  int GetMeasureUniqueId() const { return m_UniqueID; }
  cl_MeasureSimObject* GetOwner() const;
  cl_AliasDataHolder* GetDataHolder() const { return m_spDataHolder; }
  void SetDataHolder(cl_AliasDataHolder* holder);
  cl_AliasDataHolder* GetInitDataHolder() const { return m_spInitDataHolder; }
  void SetInitDataHolder(cl_AliasDataHolder* holder);
  EN_MEASURE_STATE GetCurrentState() const { return m_State; }
  EN_MEASURE_DRIVER GetDriver() const { return m_Driver; }
  bool IsAIDriven() const { return m_Driver == EN_MEASURE_DRIVER_AI; }
  bool IsGUIDriven() const { return m_Driver == EN_MEASURE_DRIVER_GUI; }
  bool IsStateDriven() const { return m_Driver == EN_MEASURE_DRIVER_STATE; }
  bool IsStarted() const { return m_bStarted; }
  bool IsWaitingForSelection() const { return m_bWaitingForSelection; }
  t_ScriptList const& GetRunningScripts() const { return m_RunningScripts; }
  int GetRunningScriptCount() const { return m_RunningScriptCount; }
  t_ScriptList const& GetWaitingScripts() const { return m_WaitingScripts; }
  kernel::cl_String const& GetSelectionFilter() const { return m_SelectionFilter; }
  int GetSelectionFilterID() const { return m_SelectionFilterID; }
  kernel::cl_String const& GetSelectionAlias() const { return m_SelectionAlias; }
  int GetEntryId() const { return m_EntryID; }
  int GetInterruptValue() const { return m_InterruptValue; }
  void SetInterruptValue(int value) { m_InterruptValue = value; }
  kernel::cl_String const& GetMeasureName() const { return m_MeasureName; }
  kernel::cl_String const& GetCaption() const { return m_Caption; }
  kernel::cl_String const& GetScriptName() const { return m_ScriptName; }
  kernel::cl_String const& GetClassScriptName() const { return m_ClassScriptName; }
  kernel::cl_String const& GetIconPath() const { return m_IconPath; }
  en_MeasureRuntype GetRuntype() const { return m_Runtype; }
  int Type() const { return m_Type; }
  bool HasNoTargetAttach() const { return m_bNoTargetAttach; }
  bool HasInit() const { return m_bHasInit; }
  bool HasRun() const { return m_bHasRun; }
  bool HasCleanUp() const { return m_bHasCleanUp; }
  void SetRestart(bool restart) { m_bRestartable = restart; }
  bool IsRestart() const { return m_bRestartable; }
  void SetIsBehavior(bool behaviour) { m_bBehavior = behaviour; }
  bool IsBehavior() const { return m_bBehavior; }
  void SetTargetFilterID(int id) { m_TargetFilterID = id; }
  int GetTargetFilterID() const { return m_TargetFilterID; }
  void SetTargetFlag(char const* flag) { m_TargetFlag = flag ? flag : ""; }
  kernel::cl_String const& GetTargetFlag() const { return m_TargetFlag; }
  void SetTargetMessage(char const* message) { m_TargetMessage = message ? message : ""; }
  kernel::cl_String const& GetTargetMessage() const { return m_TargetMessage; }
  void SetPanelName(char const* name) { m_PanelName = name ? name : ""; }
  kernel::cl_String const& GetPanelName() const { return m_PanelName; }
  void SetStopMode(en_MeasureStopMode mode) { m_StopMode = mode; }
  en_MeasureStopMode GetStopMode() const { return m_StopMode; }
  kernel::cl_UnicodeString const& GetMessage() const { return m_Message; }
  // A null text is ignored.
  void SetMessage(kernel::cl_UnicodeString const* message);
  kernel::cl_String const& GetDebugMessage() const { return m_DebugMessage; }
  void SetDebugMessage(char const* message) { m_DebugMessage = message ? message : ""; }
  void SetHostID(int id);
  // -1 when the property is missing.
  int GetHostID() const;
  kernel::cl_String GetDBName() const;

  // ---- the unique identifiers
  // The next identifier: from the world at "\World" when one is registered (its int property
  // ms_pUniqueIDProperty, so peers that got the world agree), else from the process's counter.
  static int TakeNextUniqueID();
  // Raises the counters so that the next identifier is above `id`.
  static void RaiseUniqueID(int id, cl_SimWorld* world);
  static int GetProcessUniqueID() { return ms_MeasureID; }
  // Tests start a fresh process's counters.
  static void ResetCountersForTest();
  // A new game numbers its measures from 1 again (world creation).
  static void ResetMeasureID() { ms_MeasureID = 1; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_String const m_DefaultScript;
  static std::multimap<int, st_MeasureTargetEntry> m_MeasureTargets;
  static kernel::cl_PropertyID const* ms_pNotifyAfterCommand;
  // The world's int property that carries the last unique identifier handed out.
  static char const* const ms_pUniqueIDProperty;

 protected:
  // Which file holds `function` (one of the measure's script names, null when none does); may
  // point `function` at the default "OnDeath" instead of a death handler.
  kernel::cl_String const* FindScript(char const*& function) const;
  bool BuildFunctionName(i_SimEvent& exception, kernel::cl_String& out);
  // A given destination, or the "InitTarget" script; `proceed` false while that runs.
  bool CreateDestination(kernel::cl_CoreNode* target, bool& proceed);
  bool SendCommand(cl_RootRef* target, char const* function);
  // Whether the filter text (when given), else the filter ID, finds the target.
  bool FilterFinds(cl_RootRef* target, char const* filter, int filterID);
  bool FunctionExists(kernel::cl_String const& file, char const* function) const;
  // "Init" has ended (or ran at once): the callbacks hear of it, then the owner.
  void FinishInit(cl_MeasureSimObject& owner);
  void TakeReturnValue(shellkit::cl_LuaScript& script);
  void StopScripts();
  static bool RemoveScript(t_ScriptList& list, shellkit::cl_LuaScript* script);
  // A measure's last script has ended: the objects its aliases name hear of the end.
  void NotifyAliasedOfEnd();

  int32_t m_UniqueID = 0;
  cl_WeakPointer<cl_MeasureSimObject> m_wpOwner;
  cl_SmartPointer<cl_AliasDataHolder> m_spDataHolder;
  cl_SmartPointer<cl_AliasDataHolder> m_spInitDataHolder;
  EN_MEASURE_STATE m_State = EN_MEASURE_STATE_IDLE;
  EN_MEASURE_DRIVER m_Driver = EN_MEASURE_DRIVER_NONE;
  bool m_bStarted = false;
  t_ScriptList m_RunningScripts;
  int32_t m_RunningScriptCount = 0;
  t_ScriptList m_WaitingScripts;
  kernel::cl_String m_WaitMessage;
  kernel::cl_String m_SelectionFilter;
  int32_t m_SelectionFilterID = -1;
  kernel::cl_String m_SelectionAlias;
  bool m_bWaitingForSelection = false;
  services::cl_Variant m_ReturnValue;
  bool m_bHasReturnValue = false;
  std::vector<cl_WeakPointer<cl_MeasureSimObject>> m_CleanUpObjects;
  cl_FilterManager* m_pFilterManager = nullptr;
  int32_t m_EntryID = -1;
  int32_t m_InterruptValue = 0;
  kernel::cl_String m_MeasureName;
  kernel::cl_String m_Caption;
  kernel::cl_String m_ScriptName;
  kernel::cl_String m_ClassScriptName;
  kernel::cl_String m_IconPath;
  en_MeasureRuntype m_Runtype = 0;
  int32_t m_Type = 0;
  bool m_bNoTargetAttach = false;
  bool m_bHasInit = false;
  bool m_bHasRun = false;
  bool m_bHasCleanUp = false;
  bool m_bRestartable = true;
  bool m_bBehavior = false;
  int32_t m_TargetFilterID = 0;
  kernel::cl_String m_TargetFlag;
  kernel::cl_String m_TargetMessage;
  kernel::cl_String m_PanelName;
  en_MeasureStopMode m_StopMode = 0;
  kernel::cl_UnicodeString m_Message;
  kernel::cl_String m_DebugMessage;
  bool m_bReserved[3] = {false, false, false};  // flags saved as false and read back
  std::vector<cl_SmartPointer<cl_MeasureInitCallback>> m_InitCallbacks;
  bool m_bInitReported = false;  // the callbacks heard OnInitFinished

 private:
  cl_Measure(cl_Measure const&) = delete;
  cl_Measure& operator=(cl_Measure const&) = delete;

  // Between Load and LinkObjects: what the stored record holds links for.
  struct st_LoadLinks {
    unsigned m_Version = 0;
    int32_t m_OldAliases = 0;
    int32_t m_CleanUp = 0;
    int32_t m_Waiting = 0;
    int32_t m_Running = 0;
    int32_t m_OldRunning = 0;
    int32_t m_Callbacks = 0;
    bool m_Read = false;
    std::vector<int32_t> m_WaitingOIDs;  // what the waiting scripts were called when saved
  } m_Load;
  // LinkObjects: each waiting script with the identifier it had when saved.
  std::vector<std::pair<shellkit::cl_LuaScript*, int32_t>> m_LoadedWaiting;

  static int32_t ms_MeasureID;
};

}  // namespace yarvo::playcore

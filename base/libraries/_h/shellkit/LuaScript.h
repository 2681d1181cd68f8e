// A script: one call of a Lua function on behalf of an engine object. Scheduled scripts run as
// coroutines that the script manager resumes frame by frame (they sleep, wait for messages and
// travel in savegames); unscheduled ones run to their end at once on the main Lua state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/PropertyHolder.h"
#include "kernel/RecordPool.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "services/Variant.h"

struct lua_State;

namespace yarvo::shellkit {

class cl_LuaScriptMgr;
class cl_ScriptVersion;
struct st_ParkedSleep;

// Scripts are property holders so that their starters can attach named values.
class i_Script : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_INTERFACE()

 public:
  enum en_ScheduleType : uint32_t {
    EN_SCHEDULE_UNSCHEDULED = 0,
    EN_SCHEDULE_RENDERFRAME = 1,
    EN_SCHEDULE_PHYSICSFRAME = 2,
    EN_SCHEDULE_IDLE = 3,
  };
  enum en_ScriptState : uint32_t {
    EN_SCRIPT_READY = 0,
    EN_SCRIPT_SIGNALED = 1,
    EN_SCRIPT_STOPPED = 2,
    EN_SCRIPT_SLEEPING = 3,
    EN_SCRIPT_WAITING = 4,
  };

  virtual bool Stop() = 0;
  virtual en_ScriptState GetState() = 0;
  virtual bool GetReturnValue(services::cl_Variant& out) = 0;
  virtual en_ScheduleType GetScheduleType() = 0;
  virtual bool SetScheduleType(en_ScheduleType type) = 0;
  virtual bool SignalMessage(char const* message) = 0;
};

class cl_LuaScript : public i_Script {
  YARVO_DECLARE_CLASS()

 public:
  cl_LuaScript();
  cl_LuaScript(cl_LuaScript const& other);
  cl_LuaScript& operator=(cl_LuaScript const& other);
  ~cl_LuaScript() override;

  // Scripts are made and freed by the thousand each frame: their memory comes from the
  // record free lists (kernel/RecordPool.h).
  YARVO_RECORD_MEMORY()

  bool Stop() override;
  en_ScriptState GetState() override { return m_State; }
  // Where the state lies, for a holder that reads it every frame to ask it into the cache early.
  void const* GetStateAddress() const { return &m_State; }
  bool GetReturnValue(services::cl_Variant& out) override;
  en_ScheduleType GetScheduleType() override { return m_ScheduleType; }
  bool SetScheduleType(en_ScheduleType type) override;
  // Only a waiting script whose wait message equals `message` (case-sensitive) is signalled.
  bool SignalMessage(char const* message) override;

  virtual void SetThis(cl_RootRef* object) { m_pThis = object; }
  // The engine's way of suspending a script that is not running: for a script in state READY
  // nothing happens. Both return 0.
  virtual int Sleep(float seconds);
  virtual int WaitForMessage(char const* message);
  // The wait message of a waiting script, null in every other state.
  virtual char const* GetWaitMessage();
  virtual float GetSleepTime() { return GetSleep(); }
  // Where the script's code stands: the chunk name and current line of the Lua function that
  // called the engine function running now.
  virtual bool GetRunInfo(char const*& source, char const*& name, unsigned& line);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Binds the this-object and the version, whose link IDs Load read.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  services::cl_Variant& GetResult() { return m_Result; }
  // The sleep to the bit, as the frames' subtractions left it, also while the script is parked.
  float GetSleep() const;
  void SetSleep(float seconds) {
    Unpark();
    m_Sleep = seconds;
  }
  // Lets the manager's frames shorten the sleep without visiting the script, for as many frames
  // of `seconds` as the sleep lasts (at most `maxFrames`): the manager's clock, which `slot` (in
  // the list entry) is set to read, counts the frames that pass. False, and nothing changed,
  // when not even one frame would pass.
  bool Park(st_ParkedSleep& slot, float seconds, uint32_t maxFrames);
  // Writes back the sleep the passed frames left and ends the parking; whatever changes the
  // script's state, sleep or schedule, or takes it out of the list, unparks it first.
  void Unpark() {
    if (m_pParked) UnparkNow();
  }
  bool IsParked() const { return m_pParked != nullptr; }
  // function = the version's short name + "_" + name.
  void SetFunction(kernel::cl_String const& name);
  void SetFunction(char const* name);
  // Sets the full function name as it stands (a name built by SetFunction before).
  void SetFunctionName(kernel::cl_String const& function) {
    m_Function = function;
    m_FunctionRef = 0;
  }
  void SetFunctionName(std::string const& function) {
    m_Function = function.c_str();
    m_FunctionRef = 0;
  }
  // The registry reference of the function name's Lua string, kept for the state the manager
  // numbered `stateSerial` while the name stands; 0 when there is none for that state.
  int GetFunctionRef(uint64_t stateSerial) const {
    return m_FunctionRefState == stateSerial ? m_FunctionRef : 0;
  }
  void SetFunctionRef(int ref, uint64_t stateSerial) {
    m_FunctionRef = ref;
    m_FunctionRefState = stateSerial;
  }
  // Whether `full` is `prefix` + "_" + `function`.
  static bool IsFunctionName(std::string_view full, std::string_view prefix,
                             std::string_view function);
  static void GetFunctionName(kernel::cl_String const& function, kernel::cl_String const& shortName,
                              kernel::cl_String& out);
  kernel::cl_String const& GetFunction() const { return m_Function; }
  char const* GetResourceName() const { return m_Function; }
  kernel::cl_String const& GetFile() const;
  kernel::cl_String const& GetScriptNameShort() const;
  cl_ScriptVersion* GetVersion() const { return m_spVersion; }
  void SetVersion(cl_ScriptVersion* version);
  cl_RootRef* GetThis() const { return m_pThis.Get(); }
  bool GetError() const { return m_Error; }
  void SetError(bool error) { m_Error = error; }
  bool IsOwnState() const { return m_OwnThread; }
  void SetOwnState(bool own) { m_OwnThread = own; }
  // Whether the script stands in its manager's run list. A script that stopped may stay in the
  // list until the next frame finishes it, or leave it while its object still holds it; a
  // savegame keeps which, so that a load lists exactly the scripts that were listed.
  bool IsListed() const { return m_bListed; }
  void SetListed(bool listed) {
    if (!listed) Unpark();
    m_bListed = listed;
  }
  lua_State* GetLuaState() const { return m_pLuaState; }
  void SetLuaState(lua_State* state) { m_pLuaState = state; }
  int GetArgNum() const { return m_ArgNum; }
  void SetArgNum(int count) { m_ArgNum = count; }
  uint32_t GetScriptOrderID() const { return m_OrderID; }
  void SetScriptOrderID(uint32_t id) { m_OrderID = id; }
  void SetMessage(char const* message) { m_WaitMessage = message ? message : ""; }
  void SetState(en_ScriptState state) {
    Unpark();
    m_State = state;
    if (state == EN_SCRIPT_STOPPED) TellStopped();
  }
  // Who is told, once, when the script stops: an object whose frames look at the script's state
  // and are left out of the physics step until it changes. One at a time: false, with nothing
  // changed, while another is set. Only observed: one that is gone by then is not told.
  using t_StopHook = void (*)(cl_RootRef& who);
  bool SetStopHook(t_StopHook hook, cl_RootRef* who) {
    if (m_StopHook && m_wpStopWho.Get() != who) return false;
    m_StopHook = hook;
    m_wpStopWho = who;
    return true;
  }
  void ClearStopHook(cl_RootRef const* who) {
    if (m_wpStopWho.Get() != who) return;
    m_StopHook = nullptr;
    m_wpStopWho = nullptr;
  }
  char const* GetUserType() const { return m_pUserType; }
  void SetUserType(char const* type) { m_pUserType = type; }

  // The manager whose thread this script runs on (set with the thread, cleared when the
  // manager closes its Lua state first).
  cl_LuaScriptMgr* GetManager() const { return m_pManager; }
  void SetManager(cl_LuaScriptMgr* manager) { m_pManager = manager; }
  // The coroutine record read by Load, kept until PostLoadObjects.
  std::vector<unsigned char> const& GetLoadedCoroutine() const { return m_LoadedCoroutine; }
  void SetLoadedCoroutine(std::vector<unsigned char> bytes) {
    m_LoadedCoroutine = std::move(bytes);
  }

 private:
  friend class cl_LuaScriptMgr;  // keeps the owner's slot (m_OwnerSlot)
  void TellStopped() {
    if (m_StopHook) TellStoppedNow();
  }
  void TellStoppedNow();
  void TakeOwnChunk(cl_LuaScriptMgr& manager);
  void UnparkNow();
  // What the manager's frames, starts and ends read of every script comes first, on the
  // object's first line or two: at scale the scripts are not in the caches when they are read.
  bool m_OwnThread = false;
  bool m_bListed = false;
  bool m_Error = false;
  en_ScriptState m_State = EN_SCRIPT_READY;
  en_ScheduleType m_ScheduleType = EN_SCHEDULE_UNSCHEDULED;
  float m_Sleep = 0;  // while parked: the sleep when it was parked
  st_ParkedSleep* m_pParked = nullptr;
  lua_State* m_pLuaState = nullptr;
  cl_LuaScriptMgr* m_pManager = nullptr;
  uint32_t m_OwnerSlot = 0;  // in the manager's thread owners, while it has a thread there
  int m_ArgNum = 0;
  char const* m_pUserType = nullptr;
  // The kept name of m_Function (see GetFunctionRef); dropped whenever m_Function changes.
  int m_FunctionRef = 0;
  uint64_t m_FunctionRefState = 0;
  // Every run reads its object to set "this": on the second line, which the frames' walk asks
  // for ahead of each visit. (A weak pointer takes no object ID, so the members that do are
  // made in the order they were.)
  cl_WeakPointer<cl_RootRef> m_pThis;
  services::cl_Variant m_Result;
  kernel::cl_String m_Function;
  cl_SmartPointer<cl_ScriptVersion> m_spVersion;
  kernel::cl_String m_WaitMessage;
  uint32_t m_OrderID = 0;
  std::vector<unsigned char> m_LoadedCoroutine;
  t_StopHook m_StopHook = nullptr;
  cl_WeakPointer<cl_RootRef> m_wpStopWho;
  bool m_HasVersionLink = false;  // the loaded record carries the version's link ID
  bool m_bLoadedListed = true;    // records before version 4 were listed on load
};

// How far the frames of one schedule type have come; the parked sleeps of that type count their
// frames from it instead of being visited.
struct st_FrameClock {
  uint64_t m_Frames = 0;   // frames of the type begun so far
  float m_Seconds = 0;     // the length of the last of them: the one every parked sleep counts
  bool m_Walking = false;  // one of them walks the run list now...
  uint64_t m_WalkKey = 0;  // ...and has come to the entry of this place (0: to none yet)
};

// What a script's entry in the manager's run list keeps: its place in the run order and, while
// the script is parked, its sleep. Every frame of the clock's type (and length) that passes the
// entry stands for the subtraction `sleep - seconds` that a visit would have made; the script
// replays them when its sleep is read or written before the last of them.
struct st_ParkedSleep {
  uint64_t m_Key = 0;       // the entry's place: rising along the list
  uint64_t m_ParkedAt = 0;  // the clock's frames when the script was parked
  uint64_t m_Wake = 0;      // the first frame that visits it again; 0: in no schedule
  st_FrameClock const* m_pClock = nullptr;
  cl_LuaScriptMgr* m_pOwner = nullptr;  // the manager whose schedule holds it
  uint32_t m_Record = 0;                // its record in the manager's schedule
  uint32_t m_Frames = 0;                // frames the script was parked for
  float m_Seconds = 0;                  // the length of each of those frames
  float m_SleepAtEnd = 0;               // the sleep after all of them
  i_Script::en_ScheduleType m_Type = i_Script::EN_SCHEDULE_UNSCHEDULED;

  // The frames that have passed the entry since it was parked: those begun, less the one
  // walking now if it has not come past the entry yet.
  uint32_t Passed() const {
    uint64_t passed = m_pClock->m_Frames - m_ParkedAt;
    if (passed > 0 && m_pClock->m_Walking && m_pClock->m_WalkKey <= m_Key) --passed;
    return passed < m_Frames ? static_cast<uint32_t>(passed) : m_Frames;
  }
};

}  // namespace yarvo::shellkit

// The script manager: the one owner of the process's Lua state. It opens the math and string
// libraries, registers the core script functions and the bindings through which the other
// libraries publish themselves to scripts, loads script files (chunks) under "scripts/" with
// every top-level function renamed after its file, runs scripts and schedules the coroutine
// ones frame by frame, and saves its chunk table into the savegame. Main thread only.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/RecordPool.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/LuaScript.h"
#include "services/Variant.h"

struct lua_State;
struct lua_Debug;

namespace yarvo::services {
class cl_Random;
}

namespace yarvo::shellkit {

// An entry of the manager's run list: a script, its place in the run order and, while it is
// parked, what its sleep needs to count the frames that pass (LuaScript.h). A parked script points
// into its entry, so entries are never copied; the list keeps them where they are.
struct st_ListedScript : cl_SmartPointer<cl_LuaScript> {
  using cl_SmartPointer<cl_LuaScript>::cl_SmartPointer;
  using cl_SmartPointer<cl_LuaScript>::operator=;
  st_ListedScript(st_ListedScript const&) = delete;
  st_ListedScript& operator=(st_ListedScript const&) = delete;

  st_ParkedSleep m_Parked;
};

class cl_LuaDebugState;
class cl_KeptNames;

// The record of one loaded chunk; the chunk table and the scripts made from it hold it.
class cl_ScriptVersion : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  cl_ScriptVersion() = default;
  cl_ScriptVersion(cl_ScriptVersion const& other) = default;
  cl_ScriptVersion& operator=(cl_ScriptVersion const& other) = default;
  ~cl_ScriptVersion() override = default;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  kernel::cl_String m_File;       // the unified file name, the chunk table's key
  kernel::cl_String m_ShortName;  // the file's base name in lower case, its functions' prefix
  kernel::cl_String m_Source;     // the whole rewritten source that was run
  float m_Reserved = 0;
  cl_SmartPointer<cl_ScriptVersion> m_spParent;  // the chunk whose loading pulled this one in

  // The global names of the chunk's functions that the manager looked up last, each with the
  // registry reference of its Lua string in the state the manager numbered `m_StateSerial`: a
  // measure's definition asks for the same three functions of its chunk at every start, and
  // the start makes scripts of them. They go with the record (a chunk loaded anew is a new
  // record); the whole name is compared, since the record may be renamed.
  struct st_KeptFunction {
    std::string m_Name;  // "<short name>_<function>"
    int m_Ref = 0;
    uint64_t m_StateSerial = 0;
  };
  std::array<st_KeptFunction, 4> m_KeptFunctions;
  uint32_t m_NextKeptFunction = 0;  // the entry the next name takes
};

// Registered for old savegames; nothing makes it.
class cl_LuaScriptRepository : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  kernel::cl_String m_Text;
};

// A core node named "ScriptMgr", registered as \ScriptMgr by the framework.
class cl_LuaScriptMgr : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  using fn_Binding = bool (*)(void*);
  using t_ChunkTable = std::map<kernel::cl_String, cl_SmartPointer<cl_ScriptVersion>>;
  using t_ScriptList = std::list<st_ListedScript, kernel::tc_RecordAllocator<st_ListedScript>>;

  // Idle threads kept for reuse at least; up to as many as are in use are kept.
  static constexpr size_t ms_MaxPooledThreads = 33;
  // Frames a sleeping script may pass parked before it is visited again (then parked anew).
  static constexpr uint32_t ms_MaxParkedFrames = 1u << 16;
  // The places of entries appended one after the other lie this far apart; an entry placed
  // between two takes the middle of their gap, and when there is none all are placed anew.
  static constexpr uint64_t ms_PlaceStep = uint64_t(1) << 32;
  // Longest stored file name.
  static constexpr int ms_MaxFileName = 1023;

  cl_LuaScriptMgr();
  ~cl_LuaScriptMgr() override;
  cl_LuaScriptMgr(cl_LuaScriptMgr const&) = delete;
  cl_LuaScriptMgr& operator=(cl_LuaScriptMgr const&) = delete;

  // Made and initialised on first use, kept by the singleton manager.
  static cl_LuaScriptMgr* GetInstance();
  // The instance when there is one; never makes it.
  static cl_LuaScriptMgr* PeekInstance() { return ms_pInstance; }
  // Ends the instance early (its singleton entry is emptied); the next GetInstance makes a new one.
  static void DestroyInstance();
  // The manager that owns a Lua state or one of its threads; null for a foreign state.
  static cl_LuaScriptMgr* FromLuaState(lua_State* state);

  virtual bool Init();
  virtual bool Exit();
  void Reset() { FlushScripts(); }
  bool IsInitialised() const { return m_Initialised; }
  lua_State* GetLuaState() const { return m_pLuaState; }

  // ---- limits: no script can hang the game or take all its memory
  // Lua instructions one run of script code may execute: a resume of a scheduled script, an
  // unscheduled call, a text script, or a chunk's top-level code (on load too). Runs nested in
  // it (a script started from a binding) share what is left. Over it the run fails with a Lua
  // error that names the script's file and line; the game goes on.
  static constexpr int64_t ms_DefaultInstructionBudget = 20'000'000;
  void SetInstructionBudget(int64_t instructions) { m_InstructionBudget = instructions; }
  int64_t GetInstructionBudget() const { return m_InstructionBudget; }
  // The most instructions one outermost run took so far.
  int64_t GetPeakInstructions() const { return m_PeakInstructions; }
  // Bytes the Lua state may hold while script code runs; past it the allocation fails and the
  // script gets Lua's memory error. Setting "MemoryLimitMB" of \Settings\SCRIPT when the state
  // is made; the manager's own bookkeeping between runs may go a little over it.
  static constexpr std::size_t ms_DefaultMemoryLimit = std::size_t(1024) << 20;
  void SetMemoryLimit(std::size_t bytes) { m_MemoryLimit = bytes; }
  std::size_t GetMemoryLimit() const { return m_MemoryLimit; }
  std::size_t GetMemoryUsed() const { return m_MemoryUsed; }
  // Steps a pattern of the string library may take in one call (lua_orvel.h).
  void SetPatternSteps(unsigned long steps);

  // ---- random numbers of scripts: simulation or presentation
  // Script code runs inside the simulation while a simulation frame runs: from Frame for
  // physics-frame scripts, and between EnterSimulation and LeaveSimulation, which the framework
  // calls around the whole physics frame (the frame's commands start measures as unscheduled
  // scripts there). A chunk's top-level code never counts: chunks run again when a game is
  // loaded or joined, on that peer alone. Inside the simulation math.random draws from the
  // world's generator (logged in the sync log); everywhere else from the presentation one.
  void EnterSimulation() { ++m_SimulationDepth; }
  void LeaveSimulation() {
    if (m_SimulationDepth > 0) --m_SimulationDepth;
  }
  bool IsInSimulation() const { return m_SimulationDepth > 0 && m_ChunkDepth == 0; }
  // Finds the generator of the world the running script acts in (null: no world). The
  // framework hands it in with its binding; this library knows no world.
  using fn_WorldRandom = services::cl_Random* (*)();
  void SetWorldRandomSource(fn_WorldRandom source) { m_WorldRandomSource = source; }
  // The generator a script's draw takes now: the world's inside the simulation, else null (the
  // presentation generator, also when there is no world).
  services::cl_Random* GetScriptRandom() const {
    return IsInSimulation() && m_WorldRandomSource ? m_WorldRandomSource() : nullptr;
  }

  // ---- bindings and globals
  // Runs `binding` at once on an existing state and keeps it for a state made later; false.
  virtual bool RegisterBinding(char const* name, fn_Binding binding);
  void AddConstant(char const* name, float value);
  // Defines the global `name` as a custom script command: called from a script whose object is
  // a core node, it hands that node the command ID and the call's arguments as properties.
  virtual bool BindCustomScriptCommand(char const* name, int commandID, char const* context);
  virtual void SetGlobalConstant(char const* name, float value);
  virtual void SetGlobalConstant(char const* name, char const* value);
  // The script type of an object: the first class along its create-struct chain that a binding
  // declared to the Lua state; null when none.
  char const* GetLuaUserType(cl_RootRef* object) const;

  // ---- chunks
  static void UnifyFilename(char const* file, kernel::cl_String const& prefix,
                            kernel::cl_String& out);
  // A script name that stays inside the scripts folder: not empty, not absolute, no drive, no
  // ".." component. Names from scripts, savegames and the debugger are checked with it.
  static bool IsConfinedName(char const* file);
  virtual cl_ScriptVersion* LoadChunk(char const* file);
  virtual cl_ScriptVersion* _LoadChunk(char const* file, cl_ScriptVersion* parent, bool silent);
  bool CacheScript(char const* file) { return LoadChunk(file) != nullptr; }
  bool AddStdafx(char const* file);
  // Runs `source` as a chunk named `file` on the main state; the error text when it fails.
  virtual bool SyntaxCheck(char const* file, kernel::cl_String const& source,
                           kernel::cl_String& error);
  virtual bool UnloadChunk(char const* file);
  virtual bool FlushScript(char const* file) { return UnloadChunk(file); }
  cl_ScriptVersion* GetScriptVersion(char const* file, bool create);
  cl_ScriptVersion* GetScriptVersion(char const* file) const;
  virtual bool FunctionExists(char const* file, char const* function);
  // Whether a chunk found by this very name before has each of `count` functions, in turn, as
  // FunctionExists would answer for each; false (nothing asked) when the name finds no chunk
  // without loading one, or there is no state: then ask one by one.
  bool FunctionsExistInKnownChunk(char const* file, char const* const* functions, int count,
                                  bool* exists);
  t_ChunkTable const& GetChunkTable() const { return m_Chunks; }
  t_ChunkTable const& GetIncludeTable() const { return m_Includes; }

  // ---- debugger hooks (without an attached debugger they do nothing)
  virtual bool AttachDebugger();
  virtual bool DetachDebugger();
  bool IsDebuggerConnected() const;
  void BeginScriptCall(cl_LuaScript* script);
  void ScriptFinished(cl_LuaScript* script);
  virtual void BeginCFunctionCall();
  virtual bool RaiseError(char const* text);
  // Sends a compile error, an unscheduled script's error or an unopened file to the debugger
  // as it stands (no position is added).
  void SendDebuggerError(char const* text);
  cl_LuaDebugState* GetDebugState() const { return m_pDebugState; }

  // ---- scripts
  cl_LuaScript* CreateScript(char const* file);
  virtual cl_LuaScript* StartScript(char const* file, char const* function, cl_RootRef* object,
                                    i_Script::en_ScheduleType type,
                                    std::vector<services::cl_Variant> const& arguments);
  virtual cl_LuaScript* StartScript(char const* file, char const* function, cl_RootRef* object,
                                    i_Script::en_ScheduleType type, char const* format, ...);
  virtual cl_SmartPointer<cl_LuaScript> StartStringScript(kernel::cl_String const& code,
                                                          char const* function, cl_RootRef* object,
                                                          char const* format, ...);
  bool RunScript(cl_LuaScript* script, char const* function, cl_RootRef* object);
  virtual bool Interrupt(cl_LuaScript& script, char const* function);
  virtual void Frame(i_Script::en_ScheduleType type, float seconds);
  void AttachScript(cl_LuaScript& script);
  void UpdateMaxScriptOrderID(uint32_t id);
  uint32_t GetNextOrderID() const { return m_NextOrderID; }
  // A joiner takes the host's: the scripts started after the join run in the host's order.
  void SetNextOrderID(uint32_t id) { m_NextOrderID = id; }
  bool IsTableRefused() const { return m_TableRefused; }
  lua_State* CreateScriptThreadState(cl_LuaScript& script);
  void RemoveScript(cl_LuaScript& script);
  // Scripts that hold a thread of this manager's state now.
  std::size_t GetThreadOwnerCount() const { return m_ThreadOwnerCount; }
  void StopRunningScripts(i_Script::en_ScheduleType type);
  virtual void FlushScripts();
  virtual void CollectRunningScripts(kernel::cl_SerializeStream& stream,
                                     i_Script::en_ScheduleType type);
  virtual cl_LuaScript* GetRunningScript() { return m_pRunningScript; }
  cl_LuaScript* GetRunningLuaScript() { return m_pRunningScript; }
  virtual bool GetRunningScriptInfo(char const*& source, char const*& name, unsigned& line);
  // The attached scripts in running order (entries that scripts detach while a frame walks the
  // list are null until the walk ends).
  t_ScriptList const& GetAllScripts() const { return m_Scripts; }
  // Sleeping scripts stay in the frames' walk, visited in every frame as before they were parked
  // (the tests compare both walks).
  void KeepSleepersInTheWalk(bool keep) { m_KeepSleepers = keep; }
  size_t GetPooledThreadCount() const { return m_ThreadPool.size(); }

  kernel::cl_String const& GetMountPoint() const { return m_MountPoint; }
  void SetMountPoint(char const* prefix) {
    m_MountPoint = prefix ? prefix : "";
    ForgetChunkNames();
  }

  // ---- savegame: the chunk table
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- savegame: the data the game's scripts keep in globals
  // Chunks run again when a game is loaded, and their top-level code sets their globals to
  // where they started; what scripts changed since must come back after them, or a loaded (or
  // joined) game runs on apart from the one never saved. The record holds the globals the
  // scripts set (not those of the state's libraries, bindings and constants) and every table
  // they reach: booleans, numbers, strings and tables, each table's keys sorted. Functions,
  // engine objects and tables with a metatable are left to the chunks that make them.
  // The record of the state as it stands (empty without a state).
  // The chunks' own locals travel in the same record (see ScriptGlobals.cpp).
  bool WriteGlobals(std::vector<unsigned char>& bytes);
  // Whether a record reads whole (sorted, no key twice, every table index in range).
  static bool CheckGlobals(unsigned char const* data, std::size_t size);
  // Brings the globals to the record: merged into the tables the chunks rebuilt, so that what
  // their functions hold stays the same table; data the record lacks is removed, functions
  // stay. A damaged record changes nothing and answers false.
  bool MergeGlobals(unsigned char const* data, std::size_t size);
  // A joiner is sent the world without the chunk table: it runs its own copies of the chunks
  // the host has loaded (by name, in table order), then takes the host's globals record, so that
  // no chunk it would load later sets its globals back to where they started. Layout: u32 count,
  // each name as u32 length and bytes, then u32 size and the globals record.
  bool WriteJoinState(std::vector<unsigned char>& bytes);
  // False, with a log line and nothing changed, for damaged bytes or a name outside "scripts/".
  bool TakeJoinState(unsigned char const* data, std::size_t size);

 private:
  friend class cl_LuaScript;
  // One step of the frames' walk: an entry and its place. A step whose entry left the walk
  // (parked or detached) stays a gap, its entry the list's end, until the walk is tidied.
  struct st_Step {
    uint64_t m_Place;
    t_ScriptList::iterator m_Entry;
  };
  // A parked sleeper's record in its type's schedule. A sleeper unparked early keeps its record
  // (wake 0) until the frames come to its bucket: its entry may be gone by then.
  struct st_Sleeper {
    uint64_t m_Wake;
    t_ScriptList::iterator m_Entry;
    uint32_t m_Next;  // the next record of the bucket
  };
  // The parked sleepers of one type by the frame that visits them again: bucket `wake % count`
  // holds them in a chain of records; those whose frame lies laps ahead wait there for it.
  struct st_Schedule {
    std::vector<uint32_t> m_Buckets;
    std::size_t m_Records = 0;  // in the buckets, those unparked early included
  };
  static constexpr uint32_t ms_ScheduleBuckets = 4096;
  static constexpr uint32_t ms_NoRecord = UINT32_MAX;

  void CreateLuaState();
  void ReleaseLuaState();
  // Gathers the chunk-level locals into their global table for the record's time; true when
  // there were any (the table is then set).
  bool StageChunkLocals();
  static void* Allocate(void* manager, void* block, std::size_t oldSize, std::size_t newSize);
  static int Panic(lua_State* state);
  // Opens a run of script code: the outermost one starts the instruction budget afresh.
  class cl_Run {
   public:
    explicit cl_Run(cl_LuaScriptMgr& manager);
    ~cl_Run();
    cl_Run(cl_Run const&) = delete;
    cl_Run& operator=(cl_Run const&) = delete;

   private:
    cl_LuaScriptMgr& m_Manager;
  };
  // After a run failed for want of memory, the garbage it left is collected at once.
  void AfterMemoryError(int status);
  cl_LuaScript* CreateScript(char const* file, char const* function, i_Script::en_ScheduleType type,
                             cl_RootRef* object);
  bool RunScript(cl_LuaScript& script);
  void ResumeScript(cl_LuaScript& script);
  void CallUnscheduled(cl_LuaScript& script);
  void SetThisPointer(cl_LuaScript& script);
  void BeginStart(cl_LuaScript& script);
  cl_LuaScript* FinishStart(cl_LuaScript* script);
  void PushFunction(cl_LuaScript& script);
  int PushFormatArguments(lua_State* state, char const* format, va_list args);
  // Takes a script out of the list; while frames walk the list its entry is emptied instead
  // (`walker`: the outermost walk detaches the entry it stands on).
  t_ScriptList::iterator Detach(t_ScriptList::iterator it, bool walker = false);
  // Drops a list entry's reference, or hands it to the start of that script when one runs.
  void LetGo(t_ScriptList::iterator it);
  void Compact();
  // One visit of a frame's walk; true when the entry is to be detached.
  bool Visit(t_ScriptList::iterator it, i_Script::en_ScheduleType type, float seconds);
  void ParkSleeping(t_ScriptList::iterator it, float seconds);
  // Lists `script` in a new entry before `before`, placed in the run order and in the walk.
  void List(t_ScriptList::iterator before, cl_LuaScript& script);
  // Gives every entry a place anew, in list order.
  void PlaceAnew();
  // Puts parked scripts back into the walk: those of the clock `type` whose frames have all
  // passed, those of `type`, or all.
  void WakeDue(uint32_t type);
  void Wake(st_Sleeper& sleeper);
  void WakeAll(uint32_t type);
  void WakeEveryone();
  // Files a parked sleeper in its type's schedule.
  void Schedule(uint32_t type, st_ParkedSleep& slot, t_ScriptList::iterator it);
  // The woken entries into the walk, in place order.
  void MergeWoken();
  // Asks for the lines that the visits after the step `at` read: the entries a few steps on,
  // the scripts (and their threads) nearer on, whose entries were asked for before.
  void AskAhead(std::size_t at) const;
  // The walk's steps: an entry in its place, an entry out (a gap), the gaps dropped.
  void AddStep(uint64_t place, t_ScriptList::iterator it);
  void RemoveStep(uint64_t place, t_ScriptList::iterator it);
  void DropGaps();
  bool IsGap(st_Step const& step) const { return step.m_Entry == m_Scripts.end(); }
  // Called by a script that leaves its parking (cl_LuaScript::UnparkNow).
  void Unparked(st_ParkedSleep& slot);
  static uint32_t ClockOf(i_Script::en_ScheduleType type) {
    return type <= i_Script::EN_SCHEDULE_IDLE ? static_cast<uint32_t>(type) : 0u;
  }
  void RunStoredChunks();
  void ReleaseThread(lua_State* thread);
  void ForgetThreadOwner(cl_LuaScript& script);
  bool StopScript(cl_LuaScript&) { return true; }
  void ForgetChunkNames();
  cl_ScriptVersion* FindKnownChunk(std::string_view name);
  bool ChunkFunctionExists(cl_ScriptVersion& record, char const* function);
  // The record's kept name of its function `function` in this state (null: none kept).
  cl_ScriptVersion::st_KeptFunction const* KeptFunction(cl_ScriptVersion const& record,
                                                        std::string_view function) const;
  void KeepFunction(cl_ScriptVersion& record, std::string_view function, int ref);
  void PushGlobalKey(int keyRef, char const* key);
  // Globals that the state's libraries, bindings and constants set: never in the record.
  void MarkEngineGlobals();
  void MarkEngineGlobal(char const* name);
  bool IsEngineGlobal(lua_State* state, int keyIndex) const;
  // Pushes the global `name` onto `state` (the main state or one of its threads), as
  // lua_getglobal does, with the names of recently called functions kept as Lua strings in the
  // registry instead of interned again on every call.
  void PushGlobal(lua_State* state, kernel::cl_String const& name);
  // The script's function, as PushGlobal of its name would push it; the name's reference stays
  // with the script, so that a script called again needs no search for it.
  void PushScriptFunction(lua_State* state, cl_LuaScript& script);
  void ForgetFunctionKeys();

  bool m_Initialised = false;
  kernel::cl_String m_MountPoint;
  lua_State* m_pLuaState = nullptr;
  t_ScriptList m_Scripts;
  cl_LuaDebugState* m_pDebugState = nullptr;
  cl_LuaScript* m_pRunningScript = nullptr;
  std::vector<kernel::cl_String> m_PendingIncludes;
  // From 1: an order ID of 0 means "none yet" to AttachScript, so a loaded script holding 0
  // would be numbered anew and run in another place than in the game never saved.
  uint32_t m_NextOrderID = 1;
  t_ChunkTable m_Chunks;
  t_ChunkTable m_Includes;
  std::vector<fn_Binding> m_Bindings;
  std::vector<lua_State*> m_ThreadPool;
  bool m_LoadingIncludeFile = false;
  int m_WalkDepth = 0;  // frames walking the script list now (nested through scripts)
  // Entries that scripts detached while frames walked the list: emptied, erased after the walk.
  std::vector<t_ScriptList::iterator> m_Emptied;
  // What a frame's walk visits, by place: every listed entry whose script is not parked. The
  // parked ones wait in their type's schedule, by the frame that visits them again; a frame
  // visits only what runs, finishes, wakes or waits.
  std::vector<st_Step> m_Walk;
  std::size_t m_WalkGaps = 0;
  // Changes whenever steps move (an appended step moves none): a walk then finds its next step
  // by place again.
  uint64_t m_WalkMoves = 0;
  // The step the innermost walk visits now, where its entry is looked for first.
  std::size_t m_WalkHint = 0;
  std::vector<st_Step> m_Woken;  // woken while their schedule was read, before the merge
  std::vector<st_Step> m_MergeSpace;
  std::array<st_Schedule, 4> m_Schedules;
  std::vector<st_Sleeper> m_SleeperRecords;
  uint32_t m_FreeRecord = ms_NoRecord;  // a chain through m_Next
  std::array<st_FrameClock, 4> m_Clocks;
  uint64_t m_LastPlace = 0;
  // A frame began inside a frame: nothing is parked until the outermost walk ends (two walks at
  // once would pass an entry in two places).
  bool m_NoParking = false;
  bool m_KeepSleepers = false;
  // The starts running now, innermost last, with the list's reference to their script when the
  // list let it go meanwhile.
  struct st_Start {
    cl_LuaScript* m_pScript = nullptr;
    cl_SmartPointer<cl_LuaScript> m_spDetached;
  };
  std::vector<st_Start> m_Starts;
  // Scripts that run on a thread of this state: told when the state closes before them. Each
  // owner knows its slot (null: a free one, reused first), so that a script's end clears it
  // without a search; nothing walks the slots but the state's close.
  std::vector<cl_LuaScript*> m_ThreadOwners;
  std::vector<uint32_t> m_FreeOwnerSlots;
  std::size_t m_ThreadOwnerCount = 0;
  // The chunk table of the savegame loading now was refused: none of its scripts goes on,
  // not even in this process's own chunks (cl_LuaScript::PostLoadObjects).
  bool m_TableRefused = false;
  std::vector<kernel::cl_String>
      m_LoadedKeys;  // chunk table keys read by Load, bound by LinkObjects
  // The next order ID Load read, taken by LinkObjects: a load that fails before it leaves the
  // running game's numbering alone.
  uint32_t m_LoadedNextOrderID = 0;
  bool m_HasLoadedNextOrderID = false;
  // The globals record Load read, merged by LinkObjects once the chunks ran again.
  std::vector<unsigned char> m_LoadedGlobals;
  bool m_HasLoadedGlobals = false;
  // Loaded chunks by the very name a caller passed, so that starting a script of a loaded file
  // neither checks nor unifies the name again; emptied whenever the chunk table loses or
  // replaces a record or the mount point changes.
  std::unordered_map<std::string, cl_ScriptVersion*> m_ChunksByName;
  std::string m_NameScratch;
  // Registry references of the interned names "this" and "this_type" (0 before the state).
  int m_ThisKeyRef = 0;
  int m_ThisTypeKeyRef = 0;
  // The kept names of the state (null before the state): opened and closed with it.
  cl_KeptNames* m_pKeptNames = nullptr;
  // A number no other state of any manager had, given when the state is made (0 without one):
  // a name's reference kept by a script is read only in the state it was kept for.
  uint64_t m_StateSerial = 0;
  // Recently called function names and the registry references of their Lua strings (0: free).
  struct st_FunctionKey {
    kernel::cl_String m_Name;
    int m_Ref = 0;
  };
  std::array<st_FunctionKey, 8> m_FunctionKeys;
  st_FunctionKey const* KeptFunctionKey(cl_ScriptVersion const* version,
                                        std::string_view function) const;
  std::size_t m_NextFunctionKey = 0;             // the entry the next new name takes
  st_FunctionKey* m_pLastFunctionKey = nullptr;  // the entry used last, tried first
  // The chunks m_ChunksByName gave last, by the names they were asked for (null: a free entry):
  // a measure's start asks for its own script and the default one in turn.
  struct st_KnownChunk {
    std::string m_Name;
    cl_ScriptVersion* m_pChunk = nullptr;
  };
  std::array<st_KnownChunk, 4> m_KnownChunks;
  std::size_t m_NextKnownChunk = 0;  // the entry the next name found takes
  // GetLuaUserType's answer for each class asked (null: no bound class along its chain). Only
  // bindings declare classes to the state, so the answers stand until a binding runs or the
  // state is made or closed.
  mutable std::unordered_map<st_ObjectCreateStruct const*, char const*> m_UserTypes;
  // The class asked last and its answer, tried before the table: most asks follow one for an
  // object of the same class (the characters' measures, one start after another). Forgotten
  // with the table.
  mutable st_ObjectCreateStruct const* m_pLastUserClass = nullptr;
  mutable char const* m_pLastUserType = nullptr;
  void ForgetUserTypes();

  // Limits and the simulation scope (see above).
  int64_t m_InstructionBudget = ms_DefaultInstructionBudget;
  int64_t m_BudgetLeft = 0;
  int64_t m_PeakInstructions = 0;
  int m_RunDepth = 0;
  std::size_t m_MemoryLimit = ms_DefaultMemoryLimit;
  std::size_t m_MemoryUsed = 0;
  int m_SimulationDepth = 0;
  int m_ChunkDepth = 0;
  fn_WorldRandom m_WorldRandomSource = nullptr;

  static cl_LuaScriptMgr* ms_pInstance;
  static bool ms_ChunkLoading;

 public:
  // Instructions between two calls of the count hook: the budget's granularity.
  static constexpr int ms_BudgetStep = 1000;
  // The count hook of every state and thread (the debugger's hook hands its count events here).
  static void CountHook(lua_State* state, lua_Debug* record);
};

}  // namespace yarvo::shellkit

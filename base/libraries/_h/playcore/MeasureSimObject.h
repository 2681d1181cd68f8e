// The simulated object that runs measures; every game object derives from it. It decides which
// measures it may run on which targets (a lookup built once from the database and shared by all
// such objects, its own permission list, the priority rule, the filter requirements), and runs
// them: starting, attaching, replacing, caching and restarting, cancelling, user input, and the
// physics step that polls the measures' scripts and its task manager.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/Measure.h"
#include "playcore/ScriptSimObject.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_SimUserInputCommand;
class i_Task;

// Per listed measure: the role it is listed for (0 run by the object, 1 run on it as target or
// attached, 2 both); for the whole list: 3 only listed measures allowed, 4 listed ones forbidden.
enum en_MeasureDisableMode : int32_t {
  EN_MEASURE_DISABLE_OWN = 0,
  EN_MEASURE_DISABLE_TARGET = 1,
  EN_MEASURE_DISABLE_BOTH = 2,
  EN_MEASURE_DISABLE_ONLY_LISTED = 3,
  EN_MEASURE_DISABLE_LISTED_FORBIDDEN = 4,
};

// One offer of one measure for one object type and one target key.
struct st_MeasureLookup {
  int32_t m_MeasureID = 0;
  int32_t m_ObjectFilterID = 0;
  int32_t m_TargetFilterID = 0;
  int32_t m_InstantFilterID = 0;
  int32_t m_InterruptValue = 0;
  int32_t m_Type = 0;
  int32_t m_RunType = 0;
  kernel::cl_String m_IconPath;
  kernel::cl_String m_MouseIcon;
  kernel::cl_String m_NameLabel;
  kernel::cl_String m_TooltipLabel;
  kernel::cl_String m_TargetFlag;
  kernel::cl_String m_TargetLabel;
  kernel::cl_String m_Panel;
  kernel::cl_String m_PanelParam;
  bool m_bTested = false;
  bool m_bHasTargets = false;
  int32_t m_InstantUse = 0;  // 0 normal use only, 1 instant use only, else both
  int32_t m_GuiOrder = 0;
  bool m_bSelection = false;
};

class cl_MeasureSimObject : public cl_ScriptSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The interrupted measure kept for a later restart.
  struct st_MeasureCache {
    cl_SmartPointer<cl_AliasDataHolder> m_spInitDataHolder;
    cl_SmartPointer<cl_AliasDataHolder> m_spDataHolder;
    int32_t m_EntryID = -1;
    int32_t m_HostID = -1;
    int32_t m_InterruptValue = 0;
    bool m_bValid = false;
    EN_MEASURE_DRIVER m_Driver = EN_MEASURE_DRIVER_NONE;
  };
  // Target key -> the offers under it, sorted by GUI order.
  using t_LookupMap = std::map<int32_t, std::vector<st_MeasureLookup>>;

  // The target key under which targets that run no measures are looked up.
  static constexpr int kOtherTargetKey = 4;
  // In a "targets" list: every type but 0.
  static constexpr int kAllTargetTypes = 99;
  // The priority a forced measure competes with when its own is lower.
  static constexpr int kForcedPriority = 999;

  cl_MeasureSimObject();
  ~cl_MeasureSimObject() override;
  char const* NameOfClass() const override { return "cl_MeasureSimObject"; }
  char const* NameOfBaseClass() const override { return "cl_ScriptSimObject"; }

  // ---- offers ----
  // The offers valid now for this object (appended to `out`); their number in `out`, -1 without
  // a lookup or for an instant use without a target, 0 for a type outside the lookup.
  virtual int FindValidMeasures(std::vector<st_MeasureLookup*>& out, en_MeasureRuntype runType,
                                int priorityBonus, kernel::cl_CoreNode* dynasty, bool instant,
                                bool selectionOnly, int type, kernel::cl_CoreNode* target,
                                bool checkPriority);
  // Whether the measure may be started now.
  virtual bool IsValidMeasure(int measureID, kernel::cl_CoreNode* dynasty,
                              kernel::cl_CoreNode* target, int priorityBonus);
  virtual bool IsValidMeasure(cl_Measure& measure);
  virtual cl_Measure* GetCurrentMeasure();
  virtual cl_Measure* GetInitMeasure();
  virtual cl_Measure* FindMeasureByUniqueId(int id);
  virtual bool MeasureIsAllowed(int id, en_MeasureDisableMode role) const;
  virtual void MeasureDisable(int id, en_MeasureDisableMode role);
  virtual void AllowAllMeasures();
  virtual bool MeasureEnable(int id, en_MeasureDisableMode role);
  // Hooks for the game's objects; nothing here.
  virtual void NewMeasureStarted(cl_Measure* measure);
  virtual void MeasureCleanUp(cl_Measure* measure);
  virtual void PlayReceiveCommand(bool flag, int value);
  virtual bool NotifyUserInput(char const* alias, char const* filter, cl_Measure* measure,
                               unsigned int& uniqueID);
  virtual bool SetUserInput(cl_SimUserInputCommand& command);
  virtual bool CheckUserInputReceiver(unsigned int uniqueID);
  virtual bool CanStartMeasure(int id);
  virtual bool CanAttachMeasure(int id, cl_MeasureSimObject* owner);
  virtual bool ProcessTasks(float step);
  virtual bool RemoveMeasureTasks(cl_Measure& measure);

  // The offers of every linked measure-running object of `actors` that all of them share and
  // whose requirements every one of them meets; their number.
  static int FindValidMeasures(std::vector<st_MeasureLookup*>& out, kernel::cl_CoreNode* actors,
                               kernel::cl_CoreNode* dynasty, en_MeasureRuntype runType,
                               int priorityBonus, bool instant, bool selectionOnly, int type,
                               kernel::cl_CoreNode* target, bool checkPriority);
  // Removes from `out` every offer some linked object of `actors` fails; the number left.
  static int CheckMeasureRequirements(std::vector<st_MeasureLookup*>& out,
                                      kernel::cl_CoreNode* actors, kernel::cl_CoreNode* target,
                                      kernel::cl_CoreNode* dynasty, bool instant);
  // The first offer of the measure in any map (types in index order, keys ascending); null if none.
  static st_MeasureLookup* GetMeasureDesc(int measureID);
  static void ClearMeasureLookup();
  static bool HasMeasureLookup() { return m_bLookupBuilt; }
  static int GetMeasureLookupSize() { return m_MeasureLookupSize; }
  // How often the lookup was read from the database in this process.
  static int GetMeasureLookupBuildCount() { return m_LookupBuildCount; }
  static std::map<int32_t, kernel::cl_String> const& GetMeasureTypes() { return m_MeasureTypes; }
  // The label key of a measure name: item measures (type 12) drop the first three characters.
  static kernel::cl_String LabelKey(char const* name, int type);

  // ---- running ----
  bool StartMeasure(cl_Measure& measure, kernel::cl_CoreNode* target, int hostID,
                    EN_MEASURE_DRIVER driver, char const* text, bool force);
  bool StartBehavior(cl_Measure& measure, int hostID, EN_MEASURE_DRIVER driver, char const* text,
                     bool force);
  bool AttachMeasure(cl_Measure& measure, int hostID);
  bool AddNewMeasure(cl_Measure& measure, int hostID, bool force, bool unused);
  void NotifyMeasureInitFinished(cl_Measure& measure, bool unused);
  bool NotifyMeasureEnd(cl_Measure& measure, bool unused);
  void CacheMeasure();
  void SetMeasureCache(st_MeasureCache const& cache);
  void CopyMeasureCache(st_MeasureCache& out) const;
  void ClearMeasureCache();
  st_MeasureCache const& GetMeasureCache() const { return m_MeasureCache; }
  st_MeasureCache& GetMeasureCacheFight() { return m_MeasureCacheFight; }
  bool StopMeasure(int uniqueID);
  bool StopMeasure();
  bool StopInitMeasure();
  bool StopAllMeasures();
  bool StopMeasuresByHostID(int hostID);
  int GetMeasurePriority();
  bool HasMeasureClass(kernel::cl_String const& name);
  bool HasMeasureID(int id);
  bool HasMeasure(cl_Measure& measure);
  // Makes the task manager on first use; callers that add tasks ask here.
  i_Task* GetTaskManager();
  // The task manager or null: a read never makes one, so an object that never had a task keeps
  // none (and saves none).
  i_Task* FindTaskManager() const { return m_spTaskManager; }

  shellkit::cl_LuaScript* GetCurrentScript() const { return m_spCurrentScript; }
  void SetCurrentScript(shellkit::cl_LuaScript* script);
  shellkit::cl_LuaScript* GetInitScript() const { return m_spInitScript; }
  void SetInitScript(shellkit::cl_LuaScript* script);

  void SetMeasureDisableMode(en_MeasureDisableMode mode) { m_eDisableMode = mode; }
  en_MeasureDisableMode GetMeasureDisableMode() const { return m_eDisableMode; }
  int GetMeasureObjectDBID() const { return m_iMeasureObjectDBID; }
  void SetTargetMode(bool on) { m_bTargetMode = on; }
  bool CanBeTargeted() const { return m_bTargetMode; }
  bool IsOwnMeasure() const { return m_bOwnMeasure; }

  // ---- overrides ----
  // Both build the lookup first when it does not exist yet.
  bool Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  bool CleanUp() override;
  void Remove() override;
  bool ProcessCommand(cl_SimCommand& command) override;
  bool ProcessPhysicsEvent(float time, float step) override;
  // The task manager and the scripts, and the state of each script held.
  void NoteFrameReads(st_FrameReads& reads) const override;
  bool ProcessSimEvent(i_SimEvent* event) override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  static kernel::cl_PropertyID const* ms_pActive;
  static char const* const m_sPAUSESCRIPTMSG;
  static char const* const m_sWAITFORTASKMSG;
  static char const* const m_sWAITFORSELECTMSG;

 protected:
  static void CreateMeasureLookup();
  // Inserts the offers registered for `objectValue` into the map `mapIndex`.
  static void InsertLookupEntry(int objectValue, int mapIndex, int typeCount);

  bool CheckMeasureRequirement(st_MeasureLookup* entry, kernel::cl_CoreNode* target,
                               kernel::cl_CoreNode* dynasty, bool instant);
  // The nodes a requirement test fills: a pass over many offers uses one set throughout.
  struct st_RequirementScratch {
    st_RequirementScratch();
    ~st_RequirementScratch();
    cl_SmartPointer<cl_AliasDataHolder> m_spHolder;
    cl_SmartPointer<kernel::cl_CoreNode> m_spCandidates;
    cl_SmartPointer<kernel::cl_CoreNode> m_spResult;
  };
  bool CheckMeasureRequirement(st_MeasureLookup* entry, kernel::cl_CoreNode* target,
                               kernel::cl_CoreNode* dynasty, bool instant,
                               st_RequirementScratch& scratch);
  bool CheckMeasurePriority(int newPriority, int runningPriority, int hostID, bool checkPriority,
                            bool force);
  void AddToDisableMeasures(int id, en_MeasureDisableMode role);
  void RemoveFromDisabledMeasures(int id);

  void InitMeasureTargets(cl_Measure& measure);
  bool RemoveMeasure(cl_Measure& measure);
  void RestartCachedMeasure();
  bool StopMeasure(cl_Measure* measure);
  bool PauseScript();
  bool ResumeScript();
  void SendException(cl_Measure& measure, char const* name, char const* alias);
  void NotifyDestroyed();
  // The frame of an object that reports its death, has a finished script or runs tasks.
  bool ProcessHeldFrame(float time, float step);
  // Asked while the object sleeps in the physics step and is handed `script` (null for none) in
  // place of `replaced`, beside `kept` (the other script it holds): true when it sleeps on with
  // it, its frames having nothing new to do until the script stops, which the script then tells
  // it. False (here: always) wakes it first.
  virtual bool SleepsOnWithScript(shellkit::cl_LuaScript* replaced, shellkit::cl_LuaScript* script,
                                  shellkit::cl_LuaScript* kept) {
    (void)replaced;
    (void)script;
    (void)kept;
    return false;
  }

  // The map of this object's type; null (with the error line when `log`) outside the lookup.
  t_LookupMap* LookupMap(bool log);
  // The target key of a target: -1 for none, the type of a measure-running object, else 4.
  int TargetKey(kernel::cl_CoreNode* target) const;
  // The session value of a setting that changes what the simulation does.
  int SessionValue(char const* section, char const* key, int def) const;
  // Makes `measure` current in place of the running ones: empties or keeps the cache, stops the
  // init and current measures with the cache held invalid, drops the current script.
  void ReplaceCurrentMeasure(cl_Measure& measure);

  st_MeasureCache m_MeasureCache;
  st_MeasureCache m_MeasureCacheFight;
  bool m_bOwnMeasure = false;
  bool m_bTargetMode = true;
  bool m_bNotifyDeath = false;
  float m_fUnused = 10.0f;  // saved and loaded, read by nothing here
  int32_t m_iMeasureObjectDBID = -1;
  bool m_bSendingInterrupt = false;
  std::map<int32_t, en_MeasureDisableMode> m_mapDisabledMeasures;
  en_MeasureDisableMode m_eDisableMode = EN_MEASURE_DISABLE_LISTED_FORBIDDEN;

 private:
  // Load read these link IDs; LinkObjects binds them in this order.
  struct st_LoadedLinks {
    bool m_Measure = false;
    bool m_Task = false;
    bool m_Cache = false;
    bool m_Init = false;
    int m_DroppedEarly = 0;  // the list of layouts before 5, bound and dropped
    int m_DroppedLate = 0;   // the two links of layout 6, bound and dropped
  };
  st_LoadedLinks m_Loaded;

 protected:
  // Last, next to the derived game object's own frame state: every physics frame reads the task
  // manager and both scripts (not the measures), and a walk over thousands of objects waits on
  // each line it reads. The destructor lets them go in an order of its own.
  cl_SmartPointer<cl_Measure> m_spCurrentMeasure;
  cl_SmartPointer<cl_Measure> m_spInitMeasure;
  cl_SmartPointer<i_Task> m_spTaskManager;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spCurrentScript;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spInitScript;

 private:
  static std::vector<t_LookupMap> m_MeasureLookup;
  static int32_t m_MeasureLookupSize;
  static bool m_bLookupBuilt;
  static int m_LookupBuildCount;
  static std::map<int32_t, kernel::cl_String> m_MeasureTypes;

  // The offers of one measure in one map, in the order a walk of that map meets them (keys
  // ascending, then each key's offers in turn). Every measure's start reads its own from here,
  // where it walked all the offers of its owner's type. Made from the lookup when first asked
  // after the lookup was built, filled or cleared.
  struct st_MeasureOffer {
    int32_t m_Key;
    st_MeasureLookup const* m_pEntry;
  };
  // Null when the map holds no offer of the measure (or there is no such map).
  static std::vector<st_MeasureOffer> const* OffersOfMeasure(int mapIndex, int measureID);
  static std::map<int64_t, std::vector<st_MeasureOffer>> m_OffersByMeasure;
  static bool m_bOffersIndexed;
};

}  // namespace yarvo::playcore

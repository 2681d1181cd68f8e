// The base of every game object: owner dynasty, hit points, states, impacts, inventories,
// script hooks and the pings the world root sends to every object. Objects are made by class
// name, initialised by the world and registered with the world root by their exact class; the
// world holds them, an object holds its impacts, inventories and state-change script calls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/MeasureSimObject.h"
#include "shellkit/LuaScript.h"

namespace yarvo::services {
class cl_Variant;
}
namespace yarvo::drawcore {
class i_AnimatedObject3D;
class i_Object3D;
class i_3DSample;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_AliasDataHolder;
class cl_Measure;
class cl_Position;
class cl_ScriptRunContext;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

enum en_DiplomaticState : int32_t;
enum en_InventoryType : int32_t;
enum en_ProjectileType : int32_t;

class cl_AISquad;
class cl_Building;
class cl_Cart;
class cl_CharacterModel;
class cl_CommandSender;
class cl_Dynasty;
class cl_FightCtrl;
class i_Projectile;
class cl_ImpactEffectMgr;
class cl_Inventory;
class cl_Market;
class cl_MovingSimObject;
class cl_OrvelWorld;
class cl_ScriptCallEvent;
class cl_Settlement;
class cl_Sim;
class cl_SimMemory;
struct cl_InvItem;
struct st_BattleInfo;

class cl_OrvelObject : public playcore::cl_MeasureSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // Remaining and total minutes of one measure's repeat timer.
  struct st_RepeatTimer {
    int32_t m_Remaining = 0;
    int32_t m_Total = 0;
  };

  // The newest layout of the object's savegame record: the class version.
  static constexpr unsigned kRecordVersion = 24;

  cl_OrvelObject();
  ~cl_OrvelObject() override;
  char const* NameOfClass() const override { return "cl_OrvelObject"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }

  // ---- inherited operations ----
  // False without a world; the standard inventory for buildings, moving objects, resources and
  // markets; the state mask empty.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Runs the exit of every state, leaves the world root, lets go of the fight control, the model
  // and the projectiles in flight, and empties the inventories.
  bool CleanUp() override;
  bool SetPosition(services::cl_Vector3 const& position) override;
  bool SetRotation(services::cl_Vector3 const& rotation) override;
  bool InitPhysicsData(float time) override;
  bool InitRenderData() override;
  // Moves the object from the old world root's registry to the new one's.
  void SetWorld(playcore::cl_SimWorld* world) override;
  bool UseSpacialObjectIndex() override;

  // ---- new operations, with the base behaviour of every game object ----
  // Takes the object out of the HUD's selection and marks it destroyed.
  virtual void InternalRemove();
  // The pings the world's clock sends; the game objects override them.
  // Ends the object's battle when the world's battle control no longer holds it valid; counts
  // the repeat timers down by five minutes.
  virtual void Ping5Minutes();
  virtual void PingHour() {}
  // Timed impacts lose one game minute; a sound to attach again after a load is attached; the
  // attached sound pauses while the camera shows another area and plays again when it returns.
  virtual void PingMinute();
  // Asks into the cache the lines of this object that its minute ping reads (hints only; they
  // change nothing that runs): the clock's walk asks them a few objects ahead of the one it pings,
  // the objects lying spread over the heap. With the walk in OrvelWorldClock.cpp, to be inlined.
  void AskMinuteLines() const;
  // The same for the lines the five-minute ping reads (the walk's dead test, the battle, the
  // repeat timers, the dynasty).
  void AskFiveMinuteLines() const;
  virtual void GameStart() {}
  virtual void Say(char const* label, float volume);
  virtual void SayVariation(char const* label, float volume);
  // -1 (refused) for nobody or another dynasty's object, else 0 (free).
  virtual int GetAccessPriceTake(int item, int count, cl_OrvelObject* other,
                                 en_InventoryType inventory) const;
  virtual int GetAccessPriceGive(int item, int count, cl_OrvelObject* other,
                                 en_InventoryType inventory) const;
  virtual int GetOwnerSimID() { return -1; }
  virtual cl_Sim* GetOwnerSim() { return nullptr; }
  virtual bool IsInventoryVisible(int dynastyID) { return m_iDynastyID == dynastyID; }
  virtual bool SetInvisible(bool hide);
  virtual bool IsInLoadingDistance(cl_OrvelObject* other) { return other == this; }
  virtual bool CanBeControlled(cl_Dynasty const* dynasty);
  virtual bool CanBeControlledInCutscene(cl_Dynasty* /*dynasty*/) { return false; }
  // Whether the sender may answer a measure this object runs (a dialog, a choice).
  virtual bool MayBeAnsweredBy(cl_CommandSender const& /*sender*/) const { return true; }
  virtual void SetDynasty(cl_Dynasty* dynasty);
  virtual void SetSettlement(cl_Settlement* settlement);
  virtual cl_Settlement const* GetSettlement() const;
  virtual cl_Settlement* GetSettlement();
  // The owning dynasty's memory; null without a dynasty.
  virtual cl_SimMemory* GetMemory();
  virtual bool IsMarket() { return false; }
  virtual cl_Market const* GetMarket() const;
  virtual cl_Market* GetMarket();
  virtual cl_Inventory const* GetInventory(en_InventoryType type) const;
  virtual cl_Inventory* GetInventory(en_InventoryType type);
  virtual drawcore::i_Object3D* GetModel();
  virtual cl_CharacterModel* GetCharModel() { return nullptr; }
  virtual drawcore::i_Object3D* GetHUDModel(bool /*flag*/) { return nullptr; }
  // The new hit points: held between a floor (the smaller of `minimum` and the current value)
  // and the maximum; at zero the object dies.
  virtual float ModifyHP(float amount, bool showSymbol, float minimum, playcore::cl_Measure* cause);
  // Sets or clears one state; see ObjectStates.h.
  virtual void SetState(uint64_t mask, bool set);
  virtual void Kill();
  virtual bool InternalDie();
  virtual cl_OrvelObject* WhoMustPayForMe() { return nullptr; }
  virtual float GetMoney();
  virtual bool ChangeMoney(float amount, char const* category, bool flag);
  virtual bool CreditMoney(float amount, char const* category) {
    return ChangeMoney(amount, category, false);
  }
  virtual bool SpendMoney(float amount, char const* category, bool flag) {
    return ChangeMoney(-amount, category, flag);
  }
  // Minutes until the measure may run again (0: now): the measure's own timer, else its timer for
  // the target; `total` gets the length of the measure's own. With `showMessage` the player is
  // told when the wait ends.
  virtual int GetMeasureRepeat(int measureID, int& total, playcore::cl_SimObject* target,
                               bool showMessage);
  virtual bool ShowInMinimap();
  virtual float GetArmorValue() { return 0.0f; }
  // `squaredDistance` is a squared distance; objects in different move areas are never near.
  virtual bool IsInDistance(cl_OrvelObject* other, float squaredDistance);
  virtual void GetMoveToPosition(cl_MovingSimObject* mover, playcore::cl_Position& position);
  virtual services::cl_Vector3 GetMoveToVector(cl_MovingSimObject* mover, float, float);
  virtual bool Fight(shellkit::cl_LuaScript* script, cl_OrvelObject* target, char const* style,
                     char const* text, playcore::i_Task* ownerTask);
  virtual cl_FightCtrl* CreateFightCtrl() { return nullptr; }
  virtual drawcore::i_AnimatedObject3D* GetAnimatedObject3D() { return nullptr; }
  // Seconds the animation plays, 0.0 when it cannot start.
  virtual float PlayAnimation(int index, int layer, float speed);
  virtual float PlayAnimation(char const* name, int layer, float speed);
  virtual float ChangeAnimation(char const* name, int layer, float speed);
  // Shows the impact's effect (the "effecttype" of "Impacts") through the impact effect manager;
  // nothing without a manager or for an impact without an effect.
  virtual void ProcessImpactEffect(int impactID, float value);
  virtual void HireWorker(cl_Sim* sim);
  virtual void FireWorker(cl_Sim* sim);
  // Why the sim may not be hired; null when nothing speaks against it.
  virtual char const* CanHire(cl_Sim* /*sim*/) { return nullptr; }
  virtual float GetLoadingDistance() const { return 200.0f; }
  virtual float GetParkingDistance() const { return 200.0f; }
  virtual void NotifyKilledFrom(cl_OrvelObject* /*killer*/) {}

  // ---- world, hit points, owners ----
  cl_OrvelWorld* GetOrvelWorld() const { return m_pWorld; }
  float GetHP() const { return m_fHP; }
  float GetMaxHP() const { return m_fMaxHP; }
  // -1.0 when the maximum is not above 0.
  float GetHPRelative() const;
  // Keeps the share of hit points; the world's hit-point override replaces `max`.
  void SetMaxHP(float max);
  int GetDynastyId() const { return m_iDynastyID; }
  cl_Dynasty* GetDynasty();
  cl_Dynasty const* GetDynasty() const;
  cl_Dynasty* GetServantDynasty() const { return m_pServantDynasty; }
  int GetServantDynastyId() const;
  // A new master stops the current measure; a character model takes the master's colour (white
  // for none) when it differs by more than 0.05.
  void SetServantDynasty(cl_Dynasty* dynasty);
  int GetHomeId() const { return m_iHomeID; }
  // The home building, resolved through the world once; null for none.
  cl_Building* GetHome();
  // Moves the object's link from the old home's people to the new one's and takes the new
  // home's settlement (null without a home); nothing when the home does not change.
  void SetHome(cl_Building* home);
  int GetSettlementId();
  // The market of the settlement the world root finds nearest to the object; null when none.
  cl_Market* GetNearestMarket();
  // The building the object stands in: its assigned area when that is a building, the building
  // of the room that is its assigned area, else null.
  cl_Building* GetBuilding() const;

  // ---- impacts ----
  i_GLImpactHolder& GetImpactHolder() { return m_ImpactHolder; }
  i_GLImpactHolder const& GetImpactHolder() const { return m_ImpactHolder; }
  bool HasImpact(uint32_t id) const { return m_ImpactHolder.GetImpactCount(id) > 0; }
  float GetImpact(uint32_t id) const { return m_ImpactHolder.GetImpactValue(id); }
  // By the impact's name in "Impacts": an unknown name has no entries and the value 0.0.
  bool HasImpact(char const* name) const;
  float GetImpact(char const* name) const;

  // ---- states (ObjectStates.cpp) ----
  static void InitState();
  // No bit (and a log line) when no state has exactly that name.
  static uint64_t FindState(char const* name);
  // The same without the log line.
  static uint64_t LookUpState(char const* name);
  static t_StateInfo const* GetStateInfo(uint64_t mask);
  // "(?]" for a mask that is no single known state.
  static char const* en_State2String(uint64_t mask);
  static std::map<uint64_t, t_StateInfo> const& GetStateMap() { return m_StateMap; }
  uint64_t GetStateFlags() const { return m_StateFlags; }
  bool GetState(uint64_t mask) const;
  void ClearStates();
  bool SetStateImpact(uint64_t mask, char const* name);
  bool ClearStateImpact(uint64_t mask, char const* name);
  bool ClearStateImpact(uint64_t mask);
  uint64_t GetStateImpact(char const* name) const;
  std::map<kernel::cl_String, uint64_t> const& GetStateImpactList() const { return m_StateImpacts; }

  // ---- names, distances, views ----
  kernel::cl_UnicodeString const& GetObjectName() const { return m_ObjectName; }
  void SetObjectName(kernel::cl_UnicodeString const& name) { m_ObjectName = name; }
  // The display text the text system makes of the label, without arguments.
  void SetObjectName(char const* label);
  // The position in world coordinates; false without a world or in an area it cannot place.
  bool GetWorldPosition(services::cl_Vector3& out);
  float GetXZDistanceTo(cl_OrvelObject const* other) const;
  float GetDistanceTo(services::cl_Vector3 const& point) const;
  float GetDistanceTo(cl_OrvelObject const* other) const;
  float GetVerticalAngleTo(services::cl_Vector3 const& point) const;
  float GetVerticalAngleTo(cl_OrvelObject const* other) const;
  float GetHorizontalAngleTo(services::cl_Vector3 const& point) const;
  float GetHorizontalAngleTo(cl_OrvelObject const* other) const;
  void SetHighlight(services::cl_Vector3 const& colour);
  // Adds the object to the HUD's selection; the two arguments have no effect.
  void Show(float, bool);
  // A developer view: a marker at each corner of the model's bounding box, in the world's
  // outdoor scene; false takes them away again.
  void ShowBoundingBox(bool show);
  bool IsBoundingBoxShown() const { return m_bBoundingBoxShown; }
  // The object carries the quest and is highlighted on the maps; RemoveQuest ends both.
  void AttachQuest(char const* name);
  void RemoveQuest();
  bool HasQuest() const { return !m_Quest.IsEmpty(); }
  kernel::cl_String const& GetQuest() const { return m_Quest; }
  void SetMeasureIcon(char const* name) { m_MeasureIcon = name ? name : ""; }
  kernel::cl_String const& GetMeasureIcon() const { return m_MeasureIcon; }
  void SetStateIcon(char const* name) { m_StateIcon = name ? name : ""; }
  kernel::cl_String const& GetStateIcon() const { return m_StateIcon; }
  void SetProcessProgress(float value) { m_fProcessProgress = value; }
  void SetProcessMaxProgress(float value) { m_fProcessMaxProgress = value; }
  float GetProcessProgress() const { return m_fProcessProgress; }
  float GetProcessMaxProgress() const { return m_fProcessMaxProgress; }
  void ResetProcessProgress() { m_fProcessProgress = m_fProcessMaxProgress = -1.0f; }
  bool GetEndlessMoney() const { return m_bEndlessMoney; }
  void SetEndlessMoney(bool endless) { m_bEndlessMoney = endless; }
  int GetBattleID() const { return m_iBattleID; }
  void SetBattleID(int id) { m_iBattleID = id; }
  int GetBattleTargetID() const { return m_iBattleTargetID; }
  bool BattleIsFighting() const { return m_iBattleID > -1; }

  // ---- animations ----
  float GetAnimationLength(char const* name, int layer);
  bool StopAnimation(int layer);
  bool StopAllAnimations() { return StopAnimation(0); }
  int GetCurrentRunningAnim(float& length) const {
    length = m_fCurrentAnimTime;
    return m_iCurrentAnim;
  }

  // ---- inventories ----
  // Makes this object the owner and `type` the inventory's type; a previous one is released.
  void AddInventory(cl_Inventory* inventory, en_InventoryType type);
  int InventoryGetSlotCount() const;
  // Slot `n` counted across the inventories in ascending type order; null beyond the last.
  cl_InvItem* InventoryGetSlot(int n);
  int InventoryGetItemCount(int item) const;

  // ---- script calls on state changes ----
  // The object owns the call from then on.
  void AddScriptCallback(cl_ScriptCallEvent* event);
  void RemoveScriptCallback(cl_ScriptCallEvent* event);
  // Every call of that kind and name.
  void RemoveScriptCallback(int kind, char const* name);

  // ---- pings, commands, scripts and sounds (OrvelObjectPings.cpp) ----
  // Repeat timers count game minutes down in steps of five (Ping5Minutes) and go once below 0.
  // Sets remaining and total time; true.
  bool SetRepeatTimer(char const* name, int minutes);
  // -1 when there is no such timer.
  int GetRepeatTimer(char const* name) const;
  int GetRepeatTimerTotal(char const* name) const;
  bool ReadyToRepeat(char const* name) const { return GetRepeatTimer(name) == -1; }
  std::map<kernel::cl_String, st_RepeatTimer> const& GetRepeatTimers() const {
    return m_RepeatTimers;
  }
  // While a state applies "no_measure_start" only measures of interrupt value 85 or more start.
  bool CanStartMeasure(int measureID) override;
  // Never when dead or dying; while a state applies "no_measure_attach", only measures of
  // interrupt value 70 or more.
  bool CanAttachMeasure(int measureID, playcore::cl_MeasureSimObject* other) override;
  // Moves ("Walk", "Run" with flag bit 0, a group with bit 1) and inventory removals; the rest
  // goes to the measures.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // Ends a played-out animation, lets go of at most two projectiles (applying a hit), steps the
  // fight control, then the measures.
  bool ProcessPhysicsEvent(float time, float elapsed) override;
  // The timed animation, the state mask, fight and projectiles.
  void NoteFrameReads(playcore::st_FrameReads& reads) const override;
  // This frame (cl_OrvelObject's and the measure object's below it) would only note the time:
  // no timed animation, projectile or fight, no task manager, no script that has stopped, and
  // the object not destroyed. A character's frame with this and nothing of its own may sleep.
  bool FrameOnlyNotesTheTime() const;
  // The context every script of the object runs in, with the object's alias holder; both made
  // on first use.
  playcore::cl_ScriptRunContext* GetScriptContext();
  playcore::cl_AliasDataHolder* GetAliasDataHolder();
  // Runs the function of the script file at once for this object. False (logged) when a name is
  // missing or leaves the scripts folder, the function does not exist, the script cannot be
  // started or ends in an error; `result` gets the script's result.
  bool RunScriptUnscheduled(kernel::cl_String const& file, kernel::cl_String const& function,
                            std::vector<services::cl_Variant> const* arguments,
                            services::cl_Variant* result);
  // Starts the function with the schedule type; the script (held, so that one that ended at
  // once stays readable), null (logged) on failure.
  cl_SmartPointer<shellkit::cl_LuaScript> RunScriptScheduled(
      kernel::cl_String const& file, kernel::cl_String const& function,
      std::vector<services::cl_Variant> const* arguments, services::cl_Variant* result,
      shellkit::i_Script::en_ScheduleType type);
  // A looping sound at the model's node "c4", kept in the properties "SampleName" and
  // "SampleVolume" so that a loaded object gets it again. False (logged) for a sample the sound
  // system cannot give or a name outside the sample folder.
  bool Attach3DSound(char const* sample, float volume);
  bool Detach3DSound();
  drawcore::i_3DSample* Get3DSound() const { return m_p3DSound; }
  bool IsSoundPausedByArea() const { return m_bSoundPausedByArea; }
  cl_FightCtrl* GetFightCtrl() const { return m_spFightCtrl; }
  // Lets go of the fight control; the next fight makes a new one.
  void ClearFightCtrl();
  // A game object's state machine is its fight control: the router's messages go there.
  playcore::i_StateMachine* GetStateMachine() override;
  std::vector<cl_SmartPointer<i_Projectile>> const& GetProjectiles() const { return m_Projectiles; }

  // ---- savegame (OrvelObjectSave.cpp) ----
  // The object's record follows its base's; subclasses write theirs after it. Links load as
  // null when they name an object of another class than the slot's.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // False when a map holds more entries than a record's count can say.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads every layout from version 1 on. False for a damaged record, which then changes nothing
  // of this class's own members, and for a version newer than this build's.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Records older than 16 kept the standard inventory as the child "Stock", older than 7 the
  // settlement as the property "Hometown".
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // ---- hit points and death (OrvelObjectBattle.cpp) ----
  // The fight is lost, the object's actions stop and it is unconscious.
  void Unconscious();
  // Alliance for the same dynasty (nobody's included), neutrality against null or where only one
  // has a dynasty, else this dynasty's state towards the other's.
  en_DiplomaticState GetDiplomaticState(cl_OrvelObject* other);
  // This object's standard inventory takes goods worth up to `value` from a building victim's
  // sale inventory, then from the victim's standard inventory; the sum of both, a negative
  // result of a take at once, -2 (logged) when an inventory is missing.
  int PlunderInventoryOf(cl_OrvelObject& victim, int value);

  // ---- battle (OrvelObjectBattle.cpp) ----
  // Joins or opens a battle against the enemy; this object's battle ID, -1 when it may not fight.
  int BattleJoin(cl_OrvelObject* enemy, bool enemyAttacked, bool noAction);
  // Leaves the battle and stops the object's actions; whether it left.
  bool BattleLeave();
  // Stops the fight, leaves the battle and the fighting state; true.
  bool BattleAbort();
  // Resumes the "Fight" task's script; without one, aborts and answers false.
  bool BattleResume();
  bool BattleWeaponStore();
  bool BattleWeaponPresent();
  // The side to attack the target from (1 outside battles); -1 with the refusal left in the
  // filter manager's error message.
  int BattleIsAttackable(cl_OrvelObject* target);
  // How much the enemy threatens this object in the battle; 0.0 for none.
  float BattleGetThreat(st_BattleInfo const& info, cl_OrvelObject* enemy);
  // The objects within `range` (held to what an int can say) whose threat is above 100; their
  // number.
  int GetEnemiesInRange(float range, std::vector<cl_OrvelObject*>& list);
  // The next enemy to fight in the battle (0: the object's own): the remembered target once,
  // else the most threatening member of the other side; null for battle -1, without a world or
  // while "no_attackable" applies.
  cl_OrvelObject* BattleGetNextEnemy(int battleID);
  // The side the object would take in the battle: 1, 2, 0 (undecided) or -1 (no statistic).
  int BattleGetSideAI(int battleID);
  // Whether the object may call the guards: it fights, and the battle's deed is evidence against
  // the other side.
  bool CanCryForGuards();
  // A new projectile of type 2 or 4 in the object's list; null for other types or without world.
  i_Projectile* SpawnProjectile(en_ProjectileType type);
  // A cannonball for a name holding "cannon" (any case), else a thrown object, launched at the
  // target; `flightTime` gets what its launch gives.
  i_Projectile* ThrowObject(cl_OrvelObject* target, kernel::cl_String const& name,
                            float& flightTime, float arc, services::cl_Vector3 const& offset);
  // Carts (kind 4, within 5000) and sims (kind 1, within 1250, or those of the building's sims
  // node) that may load here; the array's length.
  int FindCartsInLoadingRange(std::vector<cl_Cart*>& carts, int dynastyID, bool sameDynastyOnly);
  int FindSimsInLoadingRange(std::vector<cl_Sim*>& sims, int dynastyID, bool sameDynastyOnly);

  // ---- impact effects ----
  // The effect icons over the model; null for an object that shows none.
  cl_ImpactEffectMgr* GetImpactEffectMgr() const { return m_spImpactEffectMgr; }

  // ---- squads ----
  // The squad the object belongs to; null for none.
  cl_AISquad* SquadGet() const { return m_spSquad; }
  // Leaves the old squad (which goes on without it) and joins the new one; null joins none.
  void SquadSet(cl_AISquad* squad);
  // A new squad led by this object, run with the measure, the node and the two behaviours; null
  // when it does not run. The old squad goes as by SquadDestroy.
  cl_AISquad* SquadCreate(int measureID, kernel::cl_CoreNode* node, char const* leaderBehavior,
                          char const* memberBehavior);
  // The squad shuts down when this object leads it; the object drops it.
  void SquadDestroy();

 protected:
  // Asks into the cache the line where a field starts (a hint only): the fields asked for are
  // words, or containers whose start is what an empty one reads.
  template <class T>
  static void AskLinesOf(T const& field) {
    __builtin_prefetch(&field);
  }
  // Asks for both ends of a field that may straddle two lines (a hint only): a map's emptiness
  // is its count, kept after the tree's header at the map's end.
  template <class T>
  static void AskEndsOf(T const& field) {
    static_assert(sizeof(T) <= 64, "a field of at most a line, which touches at most two");
    __builtin_prefetch(&field);
    __builtin_prefetch(reinterpret_cast<char const*>(&field) + sizeof(T) - 1);
  }
  // Sets the entry of `type` as it is (the inventory's owner and type stay as they are).
  void PutInventory(int32_t type, cl_Inventory* inventory);
  // Reads the inventories at hand from m_Inventories again.
  void FindInventoriesAtHand();
  cl_OrvelObject(cl_OrvelObject const&) = delete;
  cl_OrvelObject& operator=(cl_OrvelObject const&) = delete;

  // The move area outdoors: the world's terrain, -1 without one.
  int TerrainID() const;
  // Runs a play or change on the animated object and keeps what started; 0.0 when nothing did.
  float StartAnimation(int index, int layer, float speed, bool change);

  // What every physics frame reads first, together and next to the measure object's task manager
  // and scripts (the end of its part): the timed animation, the state mask, fight and projectiles.
  int32_t m_iCurrentAnim = -1;
  float m_fCurrentAnimTime = 0.0f;
  // The state mask (bit = 1 << state ID). It hides the framework's life flags of the same name,
  // which cl_SimObject's IsInit, IsReady and IsDestroyed keep reading.
  uint64_t m_StateFlags = 0;
  cl_SmartPointer<cl_FightCtrl> m_spFightCtrl;
  std::vector<cl_SmartPointer<i_Projectile>> m_Projectiles;  // in flight, the oldest first
  // What the clock's minute reads of every object, on the two lines after the frame's fields (it
  // reads the state mask among those; a sim starts on a line, kernel/LineMemory.h): the impacts'
  // emptiness (a map's count is at its end), the dynasty's identifier (a building's minute), the
  // sound's marks and sample, the inventories at hand (a sim's equipment) and the impact holder's
  // timed count (just after the holder's common head).
  std::map<kernel::cl_String, uint64_t>
      m_StateImpacts;  // lower-case impact name -> states declaring it
  int32_t m_iDynastyID = -1;
  bool m_bSoundPausedByArea = false;
  bool m_bSoundAttachPending = false;
  drawcore::i_3DSample* m_p3DSound = nullptr;  // belongs to the sound engine
  // m_Inventories' entries of the three types, or null: the clock's minute asks every sim for its
  // equipment, and a search of the map reads nodes of its own, far from the object.
  std::array<cl_Inventory*, 3> m_InventoriesAtHand{};  // not counted: the map holds them
  i_GLImpactHolder m_ImpactHolder;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the object
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  float m_fHP = 100.0f;
  float m_fMaxHP = 100.0f;
  int32_t m_iHomeID = -1;
  cl_SmartPointer<playcore::cl_SimObject> m_spSettlement;
  kernel::cl_String m_Quest;
  std::map<kernel::cl_String, st_RepeatTimer> m_RepeatTimers;
  kernel::cl_UnicodeString m_ObjectName;
  int32_t m_iBattleID = -1;
  int32_t m_iBattleTargetID = -1;
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spScriptContext;
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spAliasDataHolder;
  // Not in the record yet: no class of this build makes a squad.
  cl_SmartPointer<cl_AISquad> m_spSquad;
  bool m_bEndlessMoney = false;
  std::vector<cl_SmartPointer<cl_ScriptCallEvent>> m_ScriptCallbacks;
  // By en_InventoryType, ascending. Changed only through PutInventory (or followed by
  // FindInventoriesAtHand), so that the inventories at hand stay its entries.
  std::map<int32_t, cl_SmartPointer<cl_Inventory>> m_Inventories;
  float m_fProcessProgress = -1.0f;
  float m_fProcessMaxProgress = -1.0f;
  cl_Dynasty* m_pDynastyCache = nullptr;    // not counted: the world holds the dynasty
  cl_Dynasty* m_pServantDynasty = nullptr;  // not counted
  cl_Building* m_pHomeCache = nullptr;      // not counted
  std::array<cl_SmartPointer<drawcore::i_Object3D>, 8> m_BoundingBoxMarkers;
  bool m_bBoundingBoxShown = false;
  kernel::cl_String m_MeasureIcon;
  kernel::cl_String m_StateIcon;
  // Made by the classes that show effects when they set up their models; in the record.
  cl_SmartPointer<cl_ImpactEffectMgr> m_spImpactEffectMgr;

  static std::map<uint64_t, t_StateInfo> m_StateMap;

 private:
  // A link ID that Load read, which LinkObjects binds in the same order.
  enum class en_LoadedLink : uint8_t {
    SETTLEMENT,
    SCRIPT_CONTEXT,
    ALIAS_HOLDER,
    FIGHT_CTRL,
    PROJECTILE,
    SERVANT_DYNASTY,
    INVENTORY,         // under m_Type
    INLINE_INVENTORY,  // a record inside this one, whose own links come at this place
    IMPACT_EFFECTS,
    DROPPED,  // a slot of a class this build does not keep, or of an old layout
    SQUAD,
  };
  struct st_LoadedLink {
    en_LoadedLink m_Kind;
    int32_t m_Type = 0;
    cl_SmartPointer<cl_Inventory> m_spInventory;  // INLINE_INVENTORY
  };
  std::vector<st_LoadedLink> m_LoadedLinks;
  // The entry of `type`: at hand for the three types, else from the map.
  cl_Inventory* InventoryOf(en_InventoryType type) const;
};

}  // namespace yarvo::orvelgameobjects

// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "kernel/LineMemory.h"
#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/SimCourting.h"
#include "orvelgameobjects/SimSchedule.h"

namespace yarvo::orvelgameobjects {

class cl_Animal;
class cl_Building;
class cl_Cutscene;
class cl_FightCtrl;
class cl_Office;
class cl_OrvelTextObject;
struct t_ItemInfo;

enum en_Religion : int32_t;
enum en_NobilityTitle : int32_t;

// 0 an ordinary person, 1 a member of a dynasty.
using en_SimType = int32_t;

// One datebook line; the set orders lines by their time alone.
struct t_DatebookEntry {
  cl_OrvelTime m_Time;
  int32_t m_BuildingID = -1;
  kernel::cl_UnicodeString m_Text;
  kernel::cl_UnicodeString m_Text2;
  bool operator<(t_DatebookEntry const& other) const { return m_Time < other.m_Time; }
};

// One named value handed to the behaviour measure: an alias for an object, else a float.
struct t_BehaviorData {
  kernel::cl_String m_Name;
  float m_Value = 0.0f;
  cl_WeakPointer<kernel::cl_CoreNode> m_Object;
  bool m_IsObject = false;
};

// One appointment: five int32 in this order, also the raw bytes of the record.
struct t_SimDate {
  int32_t m_LeadTime = 360;
  int32_t m_TravelMode = 0;
  int32_t m_ArrivalTime = -1;
  int32_t m_BuildingID = -1;
  int32_t m_MeasureID = -1;
};

class cl_Sim : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // Every frame of every character reads a few fields of its sim part, of the game object's and of
  // the framework's: its objects start on a cache line (kernel/LineMemory.h), where those fields
  // lie on the fewest lines.
  YARVO_LINE_MEMORY()
  // The newest layout of the sim's savegame record: the class version.
  static constexpr unsigned kRecordVersion = 19;
  static constexpr int kNeedCount = 8;

  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }

  // ---- what settlements ask (offices) ----
  // Gives the sim the office (null: takes its office away): a held office loses its holder and
  // runs its script's "LooseOffice" (false when another office follows, else `flag`); the new
  // office's former holder gives it up, then its script's "TakeOffice" runs with `flag`. False
  // when the sim holds that office already.
  bool SetOffice(cl_Office* office, bool flag);
  // The held office through its town's tree; null when there is none.
  cl_Office* GetOffice();
  void GetOffice(int& settlementID, int& level, int& index) const {
    settlementID = m_iOfficeSettlementID;
    level = m_iOfficeLevel;
    index = m_iOfficeIndex;
  }
  bool HasOffice() const { return m_iOfficeLevel != -1; }
  // The highest office level the sim ever held.
  int GetMaxOfficeLevel() const { return m_iMaxOfficeLevel; }
  // Level 6 needs the impact "CanApplyForEpicOffice" or "CanApplyForEpicOfficeTimed" at exactly
  // 1.0, level 7 nothing, other levels are refused; then a dynasty sim of title 5 or higher.
  bool CanApplyForEpicOffice(int level);

  // ---- what dynasties ask (members, family, employees, titles) ----
  // A party member pays through its dynasty, a worker in working time through its building;
  // any other sim has nobody who pays.
  cl_OrvelObject* WhoMustPayForMe() override;
  // A dynasty sim owns itself; a worker answers with its building's owner (-1 / null without).
  int GetOwnerSimID() override;
  cl_Sim* GetOwnerSim() override;
  // A member under the player's direct control. A change sets the behaviour again, stops every
  // measure and halts the sim where it stands.
  void SetPartyMember(bool member);
  bool IsPartyMember() const { return m_bPartyMember; }
  // A sim of a dynasty's family: sim type 1, measure rows of kind 6, its body kept four days,
  // experience as a dynasty character; off makes it an ordinary person again (type 0, kind 1).
  // Hit points and behaviour are set up again either way.
  void MakeDynastySim(bool dynastySim);
  bool IsDynastySim() const { return m_SimType == 1; }
  // The family name is the game object's name.
  kernel::cl_UnicodeString const& GetLastName() const { return GetObjectName(); }
  void SetLastName(kernel::cl_UnicodeString const& name);
  void SetLastName(kernel::cl_String const& label);
  // Null only after a savegame that linked none.
  cl_CharacterSystem* GetCharacterSystem() const { return m_CharacterSystem; }
  // What the sim remembers: its dynasty's memory, else that of the dynasty it serves, else its
  // character's own; null without any.
  cl_SimMemory* GetMemory() override;
  // Gives the sim a character system (a new one) when it has none; the sim's.
  cl_CharacterSystem* MakeCharacterSystem();
  // The character system's profession; 0 without one and for a dynasty sim.
  en_ProfessionType GetProfession() const;
  // The character takes the class, then the profession (nothing for profession 0); class 6
  // lets the class follow from the profession.
  void SetProfession(en_ProfessionType profession,
                     en_CharacterClassType characterClass = en_CharacterClassType(6));
  // The character system's class; 0 without one.
  en_CharacterClassType GetClass() const;
  // Sets the character system's class (made when missing).
  void SetCharacterClass(int cls) { MakeCharacterSystem()->SetClass(cls); }
  // The sim leaves its employer and its building: false for a dynasty sim and while a state
  // sets "no_fire". With `withFavorLoss` its favour towards the dynasty drops by 25.
  virtual bool Fire(bool withFavorLoss);

  // ---- what markets ask ----

  // ---- what work asks (production) ----
  // What the sim produces at which current workplace, for which target (-1: none). Nothing
  // changes while item and workplace stay; else the production measure stops, an item other
  // than 0 lets the idle check run and the old building rechecks its production.
  void SetProduceItemID(int workingPlaceID, int item, int targetID);
  int GetProduceItemID() const { return m_ProduceItemID; }
  int GetProduceTargetID() const { return m_ProduceTargetID; }

  // ---- what the world's view asks (character model) ----
  // Null while the sim has no model.
  cl_CharacterModel* GetCharacterModel() const { return m_CharModel; }
  void SetCharacterModel(cl_CharacterModel* model) {
    WakePhysics();
    m_CharModel = model;
  }

  // The render object of the character model's render model; null while the sim has none. Speech
  // and attached sounds sound from there.
  drawcore::i_Object3D* GetModel() override;
  // Whether the character model (made when missing) has a render model to show.
  bool IsVisible();
  // The text shown above the sim in the debug views.
  kernel::cl_String GetDebugOverhead() const { return m_DebugOverhead; }
  void SetDebugOverhead(char const* text) { m_DebugOverhead = text ? text : ""; }

  // ---- companion ----
  // An animal that follows the sim. Neither owned nor saved: an animal that goes is no longer
  // the sim's companion.
  void AddCompanion(cl_Animal* animal);
  // Takes the companion out of the world; false when there was none.
  bool DeleteCompanion();
  cl_Animal* GetCompanion() const;

  // ---- movement (animations) ----
  // The character model's animated object, the model made first when needed: on every peer,
  // since animation lengths steer the sim's movement.
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override;

  // ---- creation, names and starting values ----
  // Makes a sim through the world, puts it at the place (a building becomes its home) and names
  // it; null when the world makes none.
  static cl_Sim* Create(cl_OrvelWorld* world, kernel::cl_CoreNode* place, int templateID,
                        en_Gender gender, en_ProfessionType profession, int32_t characterClass);
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Fills the need table once per process and gives the sim its equipment inventory.
  void CreateMembers();
  bool CleanUp() override;
  // A sim that moves to another world leaves its way to work in the old world's schedule.
  void SetWorld(playcore::cl_SimWorld* world) override;
  bool IsInitialised() const { return m_Initialised; }
  // The type of sim; other Parts store it through Alt_Rot.
  en_SimType GetSimType() const { return m_SimType; }
  void Alt_Rot(en_SimType type) { m_SimType = type; }
  bool IsMale() const { return m_CharacterSystem && m_CharacterSystem->GetGender() == 1; }
  float GetNeed(int need) const { return need >= 0 && need < kNeedCount ? m_Needs[need] : 0.0f; }
  // The class-wide need table: growth per five game minutes and the object that serves it.
  static float GetNeedGrowth(int need);
  static int GetUseNeedObject(int need);
  // Living sims of this process.
  static int GetSimCount() { return ms_SimCount; }
  float GetParkingDistance() const override { return 150.0f; }

  // The name lists of the sim's language, built once per language; null when none can be kept.
  struct st_NameLists {
    std::vector<kernel::cl_UnicodeString> m_Female;
    std::vector<kernel::cl_UnicodeString> m_Male;
    std::vector<kernel::cl_UnicodeString> m_Surnames;
  };
  static st_NameLists* LoadNames(cl_Sim* sim);
  void CreateFirstname(cl_OrvelWorld* world);
  void CreateSurname(cl_OrvelWorld* world);
  void CreateName(cl_OrvelWorld* world);
  // Null sets "english".
  static void SetNameLanguage(char const* language);
  static void FreeNames();
  static void FreeStatics();
  kernel::cl_UnicodeString const& GetFirstName() const { return m_FirstName; }
  void SetFirstName(kernel::cl_UnicodeString const& name);
  void SetFirstName(kernel::cl_String const& label);
  kernel::cl_UnicodeString const& GetMaidenName() const { return m_MaidenName; }
  void SetMaidenName(kernel::cl_UnicodeString const& name) { m_MaidenName = name; }
  void SetMaidenName(kernel::cl_String const& label);
  // The node's name: first name, a blank, family name.
  void _SetName();

  bool AssignPropertyTemplate(int templateID);
  bool AssignPattern(int patternID);
  bool AssignPattern(kernel::cl_String const& name);
  // False, without drawing, when no row of the table carries the group.
  bool AssignRandomPatternGroup(int groupID);
  static bool GetPropertyNameByID(int propertyID, kernel::cl_String& name);
  void SetupMaxHP();
  void SetupInventory();
  // Equipment slot s takes the items whose "slot" value is s + 1.
  static bool EquipmentFilter(int slot, t_ItemInfo const* item);

  // ---- family: parents and children (SimFamily.cpp) ----
  // Null stores -1; the parent's own child list stays as it is.
  void FamilySetFather(cl_Sim* father) { m_FatherID = father ? father->GetID() : -1; }
  void FamilySetMother(cl_Sim* mother) { m_MotherID = mother ? mother->GetID() : -1; }
  int FamilyGetFatherId() const { return m_FatherID; }
  int FamilyGetMotherId() const { return m_MotherID; }
  // Null without a world or when the parent is gone.
  cl_Sim* FamilyGetFather();
  cl_Sim* FamilyGetMother();
  // Each given parent is stored (-1 for a missing one) and takes this sim among its children.
  void SetParents(cl_Sim* father, cl_Sim* mother);
  // Appends the child's ID (twice when added twice); the character lays its abilities on the
  // child, and the child joins this sim's dynasty's family.
  void FamilyAddChild(cl_Sim& child);
  // Removes the first occurrence of the child's ID.
  void FamilyRemoveChild(cl_Sim& child);
  void FamilyRemoveChildren() { m_Children.clear(); }
  bool FamilyHasChild(cl_Sim& child) const;
  int FamilyGetChildCount() const { return static_cast<int>(m_Children.size()); }
  // 0 for an index out of range.
  int FamilyGetChildId(int index) const {
    return index >= 0 && index < FamilyGetChildCount() ? m_Children[static_cast<size_t>(index)] : 0;
  }

  // ---- what the character asks (spouse, liaison, children, working place) ----
  // Held by ID and set by the marriage, the liaison and the employer. IDs are -1 for none.
  int GetSpouseId() const { return m_SpouseID; }
  // Null stores -1.
  void SetSpouse(cl_Sim* spouse) { m_SpouseID = spouse ? spouse->GetID() : -1; }
  cl_Sim* GetSpouse();
  int GetLiaisonSimID() const { return m_LiaisonSimID; }
  // Stores the partner's ID, -1 for null (no partner); true.
  bool SetLiaisonSimDirect(cl_Sim* partner) {
    m_LiaisonSimID = partner ? partner->GetID() : -1;
    return true;
  }
  cl_Sim* GetLiaisonSim();
  // Null for an index out of range, without a world, or when the child is gone.
  cl_Sim* FamilyGetChild(int index);
  // The old employer lets the worker go, the new one takes it; the ID is stored (-1 for null).
  void SetWorkingPlace(cl_OrvelObject* place);
  // Null without a world; the current workplace when it exists, else (not for a dynasty sim)
  // the employer. Stale IDs are reset to -1.
  cl_OrvelObject* GetWorkingPlace();
  int GetWorkingPlaceId() const {
    return m_CurrentWorkingPlaceID > 0 ? m_CurrentWorkingPlaceID : m_WorkingPlaceID;
  }

  // ---- user settings (the player's own character) ----
  void SaveIni();
  void LoadIni();

  // ---- life on the clock: needs, idle behaviour ----
  // Need values 0..7; other indices read 0.0 and change nothing.
  float GetNeedValue(int need) const { return GetNeed(need); }
  // Negative values are stored as 0.
  void SetNeedValue(int need, float value);
  // The value drops by the amount, not below 0; true in every case.
  virtual bool SatisfyNeed(int need, float amount);
  // Every need with a growth above 0 grows by a draw up to its growth, in index order; false
  // without a world.
  bool UpdateNeedValues();
  // An idle sim starts its production or its behaviour.
  void CheckIdle();
  void StartIdleMeasure();

  // ---- life: behaviour, goods, datebook, gossip, faith ----
  // The behaviour is the name of the measure a sim runs whenever it has nothing else to do.
  char const* GetBehavior() const { return m_Behavior.GetBuffer() ? m_Behavior.GetBuffer() : ""; }
  // Before the sim is initialised only stores the name; an idle sim drops its running behaviour
  // first. Empties the behaviour values in either case.
  void SetBehavior(char const* name);
  void SetStandardBehavior(char const* name);
  // "DoNothing" for a party member, nothing while in a vehicle, else the standard behaviour.
  char const* GetStandardBehavior() const;
  void ResetBehavior();
  // Whether the running (cached: the cached) measure is the standard behaviour.
  bool IsStandardBehavior(bool cached);
  // A named value (object: an alias) handed to the behaviour measure, also to the running one.
  void SetBehaviorData(char const* name, float value);
  void SetBehaviorData(char const* name, kernel::cl_CoreNode* object);
  std::vector<t_BehaviorData> const& GetBehaviorData() const { return m_BehaviorData; }
  // Hands one behaviour value to the measure: a living object as an alias, else a float.
  static void _SetBehaviorData(playcore::cl_Measure* measure, t_BehaviorData const& data);
  // "idle" mirrors whether a behaviour measure (type 13) runs.
  void NewMeasureStarted(playcore::cl_Measure* measure) override;
  void MeasureCleanUp(playcore::cl_Measure* measure) override;
  // Every game minute: the idle check and the armour look; a cart driver without its cart dies.
  void PingMinute() override;
  // The lines of cl_OrvelObject::AskMinuteLines and those of the sim's own minute (the cart, the
  // idle check's production and measure); `equipment` asks for the equipment's changed mark too,
  // which needs the equipment's pointer read from the object first.
  void AskMinuteLines(bool equipment) const;
  // The same for the five-minute ping (the courtship, the liaison, the needs); `character` asks
  // for the lines of the character system's own ping, whose pointer the sim's lines hold.
  void AskFiveMinuteLines(bool character) const;
  // Buys one unit of goods of the kind (1: datatype 4, 2: datatype 5) in the building the sim is
  // in; the building's owner is credited the price. False when none is for sale.
  bool ConsumeGoods(bool setKind, int kind);
  int GetConsumeKind() const { return m_ConsumeKind; }
  // One entry per time: an entry at an occupied time is not added.
  void AddDatebookEntry(cl_OrvelTime& time, kernel::cl_UnicodeString const& text,
                        kernel::cl_UnicodeString const& text2, cl_Building* building);
  void RemoveDatebookEntry(cl_OrvelTime& time, kernel::cl_UnicodeString const& text,
                           cl_Building* building);
  // The other sim tells this one what it knows of outsiders' deeds; how many events were new.
  int Talk(cl_Sim* other, bool evidenceOnly);
  // This sim tells the other its events (of the actor only, when given); how many were new.
  int TradeMemoryEvents(cl_Sim* other, cl_Sim* actorFilter, bool unused);
  // Triggers the other sim's quest for a sim of a player's dynasty; false when none is triggered.
  bool QuestTalk(cl_Sim* other);
  // en_Religion: 0 catholic, 1 protestant, -1 none.
  void ChangeReligionTo(int religion, cl_Building* church);
  // The nearest church of the sim's faith in its settlement; null for none.
  cl_Building* GetChurch();
  // A character whose frame would only count its hidden model's steps and note the time (no
  // emote, and nothing of the game object's or measure object's frame) leaves the physics step
  // until something gives it work: its scripts tell it when they stop, its model when it is
  // asked for or changed, and the rest wakes it as it wakes any object.
  bool ProcessPhysicsEvent(float time, float step) override;
  // The model and the emotes' tests, and what the model's render data reads.
  void NoteFrameReads(playcore::st_FrameReads& reads) const override;

  // ---- work (hours) ----
  // A dynasty sim always; any other while in state "working".
  bool IsWorkingTime();
  // The working day starts or ends for the sim: the state "working" follows `start`. A start
  // needs a workplace and stops every measure; a worker whose favour is below 30 announces that
  // it wants to quit, and quits at the next end while the favour stays below 30.
  void WorkingTime(bool start, bool hurry);
  // Stops a running production measure; true when one ran.
  bool StopProductionMeasures();

  // ---- work (hiring, wages, profession, production, appointments) ----
  // Null when the sim is hired, else the refusal of CanBeHired (nothing changes then).
  char const* Hire(cl_OrvelObject* employer, en_ProfessionType profession, bool payHandsel,
                   playcore::cl_Measure* cause);
  // Null when the sim can be hired, else "NoHire", the employer's own refusal, "WrongGender" or
  // "NoMoney".
  char const* CanBeHired(cl_OrvelObject* employer, en_ProfessionType profession, bool payHandsel,
                         playcore::cl_Measure* cause);
  // Free, willing, grown up, alive, courted by nobody and, with a dynasty, favouring it enough.
  bool CanBeHired(cl_Dynasty* dynasty);
  void SetCanBeHired(bool canBeHired) { m_CanBeHired = canBeHired; }
  bool GetCanBeHired() const { return m_CanBeHired; }
  float GetWage();
  static float GetWage(int level, int round);
  float GetHandsel(cl_OrvelObject* employer);
  // A fighter's building in a town with a market asks the price of the weapon (item 61) plus
  // half of the plain handsel.
  static float GetHandsel(cl_OrvelObject* employer, int level);
  // Sets (on) or clears the states the profession's row lists.
  void UpdateProfessionStates(bool on);
  float GetProductivity();
  // The character's level; 0 without one.
  int GetLevel() const;
  // Type 0: the item produced is `id`; type 1: the measure `id` produces (item -id, or running).
  bool IsProducing(int type, int id);
  virtual void ScriptOnly_StartProduction(cl_OrvelObject* workplace);
  virtual void ScriptOnly_StopProduction();
  // A "GOTO_WORK" appointment at the target building for `time`, filed six hours ahead; inside
  // those six hours it starts now, and a repeating one also gets its next round's appointment
  // first. False, without the appointment, when the schedule refuses it.
  bool AddDate(cl_Building* target, char const* name, cl_OrvelTime const& time,
               en_ScheduleType type, int spare, int measureID);
  // The schedule's "CLOSING_TIME" ends the working day; its "GOTO_WORK" works the appointment:
  // the sim sets off in time (hurrying when short of time) or looks again at half its slack.
  bool ScheduleExecute(t_ScheduleEvent const& event);
  // The schedule's due entries; every other command is ignored (true).
  bool ProcessDirectCommand(playcore::cl_Command& command) override;
  std::map<int32_t, t_SimDate> const& GetDates() const { return m_Dates; }
  bool WantsToQuit() const { return m_WantsToQuit; }

  // ---- buildings and vehicles ----
  // Outdoors again: a sim already moving outdoors is assigned there; else it walks out of its
  // building. True without a world; false when the assigned area is no building.
  virtual bool ExitCurrentBuilding();
  // A rider is assigned where it moves again; true.
  virtual bool ExitCurrentVehicle();
  // The vehicle (any moving object) carries the sim: its assigned area and vehicle; true.
  virtual bool EnterVehicle(cl_MovingSimObject* vehicle);
  // The vehicle as for every moving object, then the behaviour is reset.
  void SetVehicle(cl_MovingSimObject* vehicle) override;
  // Out of the spatial index while it rides or while its cart is attacked: nobody meets it
  // there as a person of its own.
  bool UseSpacialObjectIndex() override;
  // The running measure stops and the sim runs the evacuation measure (291).
  void EvacuateBuilding(cl_Building* building, void* data);
  // The running measure stops and the sim stands at the building's exit outdoors.
  void EvacuateBuildingTeleport(cl_Building* building, void* data);
  // False without a world; else whether the sim is somewhere other than outdoors.
  bool IsInsideBuilding();

  // ---- the clock and impacts ----
  // Every game hour: the character's hourly call (its favour drifts), a child of 16 grows up,
  // past datebook entries and finished memories go.
  void PingHour() override;
  // The character takes the impact's new total first (impacts 2 and 311 set up the inventory and
  // the maximum hit points again), then the moving object reacts.
  void ProcessImpactEffect(int impactID, float value) override;

  // ---- the clock: five minutes, hit points and death ----
  // Courtship and liaison decay, the needs grow, working experience accrues.
  void Ping5Minutes() override;
  // Below 0.098 of the maximum hit points (or at the floor) a living sim falls unconscious,
  // unless it is a hired fighter.
  float ModifyHP(float amount, bool showSymbol, float minimum,
                 playcore::cl_Measure* cause) override;
  // "dying" and "dead" (set or cleared) leave the dynasty, widow the spouse and hand a
  // hereditary office on first; an immortal sim ignores both.
  void SetState(uint64_t mask, bool set) override;
  // The body is kept while memories name the sim; work, courting, office, home and dynasty let
  // it go. True.
  bool InternalDie() override;
  // A fighter of a town guard's building killed raises the town's crime rate.
  void NotifyKilledFrom(cl_OrvelObject* killer) override;
  // Five-minute periods without a courting action or liaison check before the next decay.
  static constexpr int kCourtingPeriods = 72;
  int GetCourtingCooldown() const { return m_CourtingCooldown; }
  int GetLiaisonTimer() const { return m_LiaisonTimer; }
  int GetLiaisonLastFavor() const { return m_LiaisonLastFavor; }

  // ---- courting (the courter's side; the courtship object keeps the progress) ----
  // Whether `courter` may court this sim; a refusal leaves its text in the filter manager.
  bool CanBeCourted(cl_Sim* courter);
  // Courts the target (null: releases the current court lover).
  bool SetCourtLover(cl_Sim* target);
  // Ends the courtship: the lover forgets its courter and, unless quiet, both hear of it.
  bool ReleaseCurrentCourtLover(bool quiet, bool byMe);
  int GetCourtLoverID() const { return m_CourtLoverID; }
  cl_Sim* GetCourtLover();
  // The sim courting this one.
  void SetCourtingSim(cl_Sim* sim) { m_CourtingSim = sim; }
  cl_Sim* GetCourtingSim() const { return m_CourtingSim; }
  cl_SimCourting* GetCourtingObject() const { return m_Courting; }
  // Stops following `leader` (null: whomever the sim follows); false when it follows nobody.
  bool StopFollowing(cl_Sim* leader);
  // Grown up and courting nobody; a married sim also needs a home with upgrade 514 and no liaison.
  bool CanCourt();
  // The courtship's action (false without one); the decay countdown starts again.
  bool DoCourtingAction(int action, int& change, int bonus);
  // False without a courtship.
  bool GetFavourableCourtingAction(int (&values)[cl_SimCourting::kActionCount]);
  // -1 without a courtship.
  int GetCourtProgress() const;
  // False without a courtship; a courtship that refuses the progress (or the pending change)
  // ends, its lover released.
  bool SetCourtProgress(int progress);
  bool CalcCourtingProgress();

  // ---- family: widowhood, home, liaison ----
  // Records the other as a dead spouse, once; nothing for null.
  void SetDeadSpouse(cl_Sim* other);
  int GetDeadSpouseCnt() const { return static_cast<int>(m_DeadSpouses.size()); }
  // 0 for an index out of range.
  int GetDeadSpouseID(int index) const {
    return index >= 0 && index < GetDeadSpouseCnt() ? m_DeadSpouses[static_cast<size_t>(index)] : 0;
  }
  // The base's home; a change of town moves the sim's citizenship, and a sim without religion
  // that joins a town draws one. True.
  bool SetHome(cl_Building* building);
  // Begins a liaison with the partner (true), or ends the current one with null (false).
  bool SetLiaisonSim(cl_Sim* partner);

  // ---- family: marriage (SimMarriage.cpp) ----
  // This sim's dynasty takes the partner in: both stop courting, the partner leaves its work
  // and its own dynasty, takes this sim's family name (keeping its maiden name), home, parents
  // and children; marrying down into a title above 2 raises this dynasty to title 3. False when
  // either is married or this sim has no character or dynasty.
  bool Marry(cl_Sim* partner);
  // The spouse leaves this sim's dynasty for its last dynasty while that lives (else it takes
  // back its maiden name), loses home and children; parents keep the child of their own blood.
  // False unless married.
  bool GetDivorced();
  // A spouse the world knows as a living sim.
  bool IsMarried();

  // ---- family: newborns, dynasty, home, title, wealth (SimFamily.cpp) ----
  // A newborn takes age 0, a first name, the mean of its parents' skills, the class and religion
  // of the parent of its gender and 500 experience. False without character or world; true with
  // nothing more done when a parent is missing.
  bool DoNewBornStuff();
  // The base's dynasty; a living sim wears the dynasty's colour (a drawn one without) and a
  // holder lets its office tree know.
  void SetDynasty(cl_Dynasty* dynasty) override;
  void RememberLastDynasty(int id) { m_LastDynastyID = id; }
  // Null without a world or when that dynasty is gone.
  cl_Dynasty* GetLastDynasty();
  // A dynasty sim's SetHome; false for any other.
  bool ChangeResidence(cl_Building* building);
  // A building of the dynasty for a dynasty sim (a residence first; null without dynasty), else a
  // worker house of its town or of the nearest town; null when there is none.
  cl_Building* FindNewHome();
  // The dynasty's title for a dynasty sim with a dynasty; 1 for everybody else.
  en_NobilityTitle GetNobilityTitle();
  // "@L_CHARACTERS_3_TITLES_NAME_+i": i = gender + 2 x title - 2 for the given title (not -1),
  // else for the sim's own title; a sim of title 1 gets its gender, and -1 is used without a
  // character or for a dynasty sim without dynasty.
  void GetNobilityTitleLabel(kernel::cl_String& label, int title);
  // Title 20 makes the character a doctor; any other goes to the dynasty. False in every case.
  bool SetNobilityTitle(en_NobilityTitle title, bool immediate);
  // The character's rank; 0 without one.
  int GetRank();
  void SetRank(int rank);
  // Goods and equipment by value; with a dynasty also its money and the value of the buildings
  // this sim owns.
  int GetSimWealth();
  // A walk's callback over a building's sims: appends this sim to the std::vector<cl_Sim*> that
  // `list` points to.
  void AddToSimList(cl_Building* building, void* list);

  // ---- character notifications ----
  // A skill (0: all) changed its value: constitution sets up inventory, hit points and the day
  // of death again, dexterity the speed impact.
  virtual void OnSkillChange(int skill);
  // The sim reached a level of 2 or more: new maximum hit points on every peer, the news, and
  // for the local player's sims the particle effect (and a dynasty sim's sound).
  virtual void NotifyLevelUp(int level);
  // Made on first request.
  cl_CharacterModel* GetCharModel() override;
  // False without a model; a sim riding a vehicle whose model exists hangs on it, shown.
  bool InitRenderData() override;
  // The render model goes back to the pool and the character model is let go.
  void DeleteCharModel() override;
  bool SetInvisible(bool invisible) override;
  bool IsInvisible() const { return m_Invisible; }

  // ---- savegame ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // Read access for the record's fields that later Parts use.
  int GetWorkingPlaceId_Base() const { return m_WorkingPlaceID; }
  int GetCurrentWorkingPlaceId() const { return m_CurrentWorkingPlaceID; }
  bool IsProducing() const { return m_Producing; }
  // Set while the sim's production measure works at its workplace.
  void SetProducing(bool producing) { m_Producing = producing; }
  int GetDeadTimeOut() const { return m_DeadTimeOut; }
  bool IsCartDriver() const { return m_CartDriver; }
  std::set<t_DatebookEntry> const& GetDatebook() const { return m_Datebook; }
  cl_SimCourting* GetCourting() const { return m_Courting; }

  // ---- commands, control and equipment ----
  // A production command makes a sim in a world take over the production it names; a game
  // command raises or lowers a skill, forgets a memory or buys an ability (false without a
  // character), then as for every game object; a cancel leaves the production (workplace 0,
  // item -1, target -1) before the game object cancels the measure; a rename sets the first
  // name and answers true; any other command as for every game object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // Whether the measure is offered to idle sims of the profession 2 ("MeasureToObjects"); the
  // same for every sim.
  using playcore::cl_MeasureSimObject::IsValidMeasure;
  bool IsValidMeasure(playcore::cl_Measure& measure) override;
  // The longest wait of the sim's own, its dynasty's (a dynasty sim; also the building it is
  // in) or its workplace's (any other sim); `rest` gets the winner's total.
  int GetMeasureRepeat(int measureID, int& rest, playcore::cl_SimObject* target,
                       bool showMessage) override;
  // Whether the player of the dynasty may steer the sim (the local user interface asks; the
  // answer steers nothing of the simulation).
  bool CanBeControlled(cl_Dynasty const* dynasty) override;
  bool CanBeControlledInCutscene(cl_Dynasty* dynasty) override;
  // The cutscene the sim takes part in (held weakly); setting it sets or clears "cutscene".
  void SetCutscene(cl_Cutscene* cutscene);
  cl_Cutscene* GetCutscene() const;
  // The local player's selected sim in a cutscene takes the camera into it.
  void PlayerEnterCutscene();
  // Whether a running cutscene of the name (ASCII case ignored) names this sim by the alias.
  bool HasCutsceneRole(char const* cutsceneName, char const* alias);
  // A character's fight controller; a sim of no dynasty that is neither a fighter (class 4) nor
  // a "Berserker" flees from fights. Null (logged) when the controller cannot be bound.
  cl_FightCtrl* CreateFightCtrl() override;
  // The sum of the "datavalue" of the worn armour (datatype 3).
  float GetArmorValue() override;
  // The first worn weapon (datatype 2) of the kind: ranged ("weapontype" 2) with `ranged`, melee
  // (1) without; 0 for none.
  void GetWeapon(bool ranged, int& itemID);
  // The model's hand object (null: none) to draw in the right or left hand; nothing without a
  // model. "empty" without a model.
  void SetHandObject(bool right, char const* model);
  kernel::cl_String GetHandObject(bool right);
  // Sims stand where they are.
  void AlignToNearest() {}

  // ---- carts ----
  // The sim drives a cart.
  void SetCartDriver(bool driver) { m_CartDriver = driver; }

  // ---- speech, emotes and face (SimSpeech.cpp) ----
  // Presentation of the local player's sims: draws from cl_LocalRand, never the world's.
  // A sim of the local player's dynasty comments a click or an order (kind 0 itself, 1 a cart
  // it drives, 2 a ship it steers) with a sample on channel 2.
  void PlayReceiveCommand(bool click, int kind) override;
  // "particles/" + name at the sim, when the main camera shows the sim's scene.
  void RunParticleEffect(char const* name);
  // Runs the function `name` of "Library\Emotes.lua" on the sim; -1.0: without a time limit.
  void StartEmote(kernel::cl_String const& name, float duration);
  // Stops the emote; a fade time of 0.0 or more fades the emote channel out over it.
  void StopEmote(float fadeTime);
  // The sim begins to speak the text: its emotes follow its timing, else "TALK".
  void PlayTextEmotes(cl_OrvelTextObject* text);
  // Per physics step: the text's next emote, the end of the text, the emote's time limit.
  void ProcessEmotes(float timeStep);
  // Idle face movements near the camera and the impact icons over the head.
  bool SetupRenderData(float time, float timeStep) override;
  float GetEmoteTimeLeft() const { return m_EmoteTimeLeft; }
  shellkit::cl_LuaScript* GetEmoteScript() const { return m_EmoteScript; }
  int GetTextEmoteIndex() const { return m_TextEmoteIndex; }
  float GetNextTextEmoteTime() const { return m_NextTextEmoteTime; }
  float GetBlinkTimer() const { return m_BlinkTimer; }

 protected:
  // The model counts the steps the character slept through.
  void CatchUpSleptSteps(uint64_t steps, float length) override;
  // A script that runs on (not stopped) and tells this character of its stop.
  bool SleepsOnWithScript(shellkit::cl_LuaScript* replaced, shellkit::cl_LuaScript* script,
                          shellkit::cl_LuaScript* kept) override;

 private:
  void SleepIfOnlyCounting();
  // The scripts and the model no longer tell the character of anything.
  void ForgetSleepHooks();
  static void WakeOnStop(cl_RootRef& sim);
  // Reads and sets the production fields for the life tests.
  friend struct st_SimLifeTestAccess;
  // Puts a sim into the courting states that no operation reaches directly.
  friend struct st_SimCourtingTestAccess;
  // The effect icons over the sim, made when missing, with a person's spacing and scale.
  void MakeImpactEffects();
  // Whether the running emote is the spoken text's own, told from the saved emote fields: a
  // load rebuilds the flag from it, since the record does not keep it.
  bool RunsTextEmote() const;

  // ---- the clock and death: steps of Ping5Minutes and SetState ----
  // False when the courtship ended because the lover's favour fell too low.
  bool DecayCourtship();
  void DecayLiaison();
  void AccrueWorkingExperience();
  // The oldest living child of 16 or more takes the held office of the hereditary type.
  void PassOnHereditaryOffice();

  // ---- what settlements ask (offices) ----
  int32_t m_iOfficeSettlementID = -1;
  int32_t m_iOfficeIndex = -1;
  int32_t m_iOfficeLevel = -1;  // -1: no office
  int32_t m_iMaxOfficeLevel = 0;

  // ---- what dynasties ask (members, family, employees, titles) ----
  bool m_bPartyMember = false;

  // ---- the sim's data (the record's fields in record order where they are the sim's own) ----
  static int ms_SimCount;
  kernel::cl_String m_DebugOverhead;
  bool m_Initialised = false;
  bool m_SpareFlag = false;
  bool m_WantsToQuit = false;
  bool m_CanBeHired = true;
  int32_t m_NextDateID = 1;
  int32_t m_WorkingPlaceID = -1;
  int32_t m_FatherID = -1;
  int32_t m_MotherID = -1;
  int32_t m_CurrentWorkingPlaceID = -1;
  bool m_Producing = false;
  int32_t m_ProduceTargetID = -1;
  std::vector<int32_t> m_Children;
  std::set<t_DatebookEntry> m_Datebook;
  int32_t m_SpouseID = -1;
  std::vector<int32_t> m_DeadSpouses;
  int32_t m_LiaisonSimID = -1;
  int32_t m_LiaisonLastFavor = -1;
  int32_t m_LiaisonTimer = 0;
  int32_t m_CourtLoverID = -1;
  cl_SmartPointer<cl_Sim> m_CourtingSim;
  cl_SmartPointer<cl_SimCourting> m_Courting;
  int32_t m_CourtingCooldown = 0;
  en_SimType m_SimType = 0;
  float m_Needs[kNeedCount] = {};
  std::map<int32_t, t_SimDate> m_Dates;
  kernel::cl_String m_Behavior;
  kernel::cl_String m_StandardBehavior = "Idle";
  kernel::cl_UnicodeString m_FirstName;
  kernel::cl_UnicodeString m_MaidenName;
  int32_t m_ConsumeKind = -1;
  int32_t m_DeadTimeOut = 3;
  // What the clock's minute reads of the sim's own, on one line with the behaviour's data that an
  // idle sim's next measure reads: whether it drives a cart, and the production it was told to
  // start (the idle check; the record keeps it at its place after the working place).
  bool m_CartDriver = false;
  int32_t m_ProduceItemID = 0;
  std::vector<t_BehaviorData> m_BehaviorData;
  int32_t m_LastDynastyID = -1;
  cl_SmartPointer<cl_CharacterSystem> m_CharacterSystem;
  // What the sim's own part of every physics frame reads, on one line: the model and the three
  // things the emotes' step looks at.
  cl_SmartPointer<shellkit::cl_LuaScript> m_EmoteScript;
  cl_SmartPointer<cl_CharacterModel> m_CharModel;
  cl_WeakPointer<cl_OrvelTextObject> m_TextObject;
  float m_EmoteTimeLeft = -1.0f;
  // The running emote belongs to a spoken text, so the text's end ends it; a script's emote
  // outlives the text. Not saved: rebuilt on load (RunsTextEmote).
  bool m_TextEmote = false;
  int32_t m_TextEmoteIndex = -1;
  float m_TextEmoteElapsed = -1.0f;
  float m_NextTextEmoteTime = -1.0f;
  cl_WeakPointer<cl_Cutscene> m_Cutscene;
  bool m_Invisible = false;
  cl_WeakPointer<cl_Animal> m_Companion;
  float m_BlinkTimer = 0.0f;
  unsigned m_LoadedVersion = kRecordVersion;  // the record version LinkObjects resolves for
};

}  // namespace yarvo::orvelgameobjects

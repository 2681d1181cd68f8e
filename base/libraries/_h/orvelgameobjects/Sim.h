// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/SimCourting.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Cutscene;
class cl_Office;
class cl_OrvelTextObject;

enum en_Religion : int32_t;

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
  // The newest layout of the sim's savegame record: the class version.
  static constexpr unsigned kRecordVersion = 19;
  static constexpr int kNeedCount = 8;

  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }

  // ---- what settlements ask (offices) ----
  // Gives the sim the office (null: takes its office away): a held office loses its holder, the
  // office's former holder gives it up. False when the sim holds that office already.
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

  // ---- what dynasties ask (members, family, employees, titles) ----
  // A sim pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // A member under the player's direct control.
  void SetPartyMember(bool member) { m_bPartyMember = member; }
  bool IsPartyMember() const { return m_bPartyMember; }
  // A sim of a dynasty's family.
  void MakeDynastySim(bool dynastySim) { m_SimType = dynastySim ? 1 : 0; }
  bool IsDynastySim() const { return m_SimType == 1; }
  // The family name is the game object's name.
  kernel::cl_UnicodeString const& GetLastName() const { return GetObjectName(); }
  void SetLastName(kernel::cl_UnicodeString const& name);
  void SetLastName(kernel::cl_String const& label);
  // Null only after a savegame that linked none.
  cl_CharacterSystem* GetCharacterSystem() const { return m_CharacterSystem; }
  // What the sim remembers: its dynasty's memory, else its character's own; null without either.
  cl_SimMemory* GetMemory() override;
  // Gives the sim a character system (a new one) when it has none; the sim's.
  cl_CharacterSystem* MakeCharacterSystem();
  // The character system's profession; 0 for none.
  int GetProfession() const { return m_CharacterSystem ? m_CharacterSystem->GetProfession() : 0; }
  void SetProfession(int profession) { MakeCharacterSystem()->SetProfession(profession); }
  // The character class type, 0 for none.
  int GetCharacterClass() const { return m_iCharacterClass; }
  void SetCharacterClass(int cls) { m_iCharacterClass = cls; }
  // The sim leaves its employer: false for a dynasty sim; otherwise its dynasty removes it from
  // its employees.
  virtual bool Fire(bool lowerFavor);

  // ---- what markets ask ----

  // ---- what work asks (production) ----
  // Stand-in until the sims work: what the sim produces (-1: nothing), at which working place and
  // up to which stock (-1: no target). Nothing changes when the item is the one set already.
  void SetProduceItemID(int workplaceID, int item, int target);
  int GetProduceItemID() const { return m_iProduceItemID; }
  int GetProduceWorkplaceID() const { return m_iProduceWorkplaceID; }
  int GetProduceTarget() const { return m_iProduceTarget; }
  // A production command makes a sim in a world take over the production it names; any other
  // command as for every game object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

  // ---- what the world's view asks (character model) ----
  // Null while the sim has no model.
  cl_CharacterModel* GetCharacterModel() const { return m_CharModel; }
  void SetCharacterModel(cl_CharacterModel* model) { m_CharModel = model; }

  // ---- movement (animations) ----
  // The character model's animated object, the model made first when needed: on every peer,
  // since animation lengths steer the sim's movement.
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override;

  // ---- creation, names and starting values ----
  // Makes a sim through the world, puts it at the place (a building becomes its home) and names
  // it; null when the world makes none.
  static cl_Sim* Create(cl_OrvelWorld* world, kernel::cl_CoreNode* place, int templateID, en_Gender gender,
                        en_ProfessionType profession, int32_t characterClass);
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Fills the need table once per process and gives the sim its equipment inventory.
  void CreateMembers();
  bool CleanUp() override;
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

  // ---- family (the IDs names and the record need; the family's rules complete it) ----
  void FamilySetFather(cl_Sim* father) { m_FatherID = father ? father->GetID() : -1; }
  void FamilySetMother(cl_Sim* mother) { m_MotherID = mother ? mother->GetID() : -1; }
  int FamilyGetFatherId() const { return m_FatherID; }
  int FamilyGetMotherId() const { return m_MotherID; }
  // Appends the child's ID.
  void FamilyAddChild(cl_Sim& child) { m_Children.push_back(child.GetID()); }
  int FamilyGetChildCount() const { return static_cast<int>(m_Children.size()); }
  // 0 for an index out of range.
  int FamilyGetChildId(int index) const {
    return index >= 0 && index < FamilyGetChildCount() ? m_Children[static_cast<size_t>(index)] : 0;
  }

  // ---- what the character asks (spouse, liaison, children, working place) ----
  // Least forms that marriage, liaisons and work complete. IDs are -1 for none (a liaison
  // cleared directly stores 0).
  int GetSpouseId() const { return m_SpouseID; }
  // Null stores -1.
  void SetSpouse(cl_Sim* spouse) { m_SpouseID = spouse ? spouse->GetID() : -1; }
  cl_Sim* GetSpouse();
  int GetLiaisonSimID() const { return m_LiaisonSimID; }
  // Stores the partner's ID, 0 for null; true.
  bool SetLiaisonSimDirect(cl_Sim* partner) {
    m_LiaisonSimID = partner ? partner->GetID() : 0;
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
  int GetWorkingPlaceId() const { return m_CurrentWorkingPlaceID > 0 ? m_CurrentWorkingPlaceID : m_WorkingPlaceID; }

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

  // ---- work (hours) ----
  // Whether the sim's working hours hold now.
  bool IsWorkingTime();
  // The working day starts or ends for the sim.
  void WorkingTime(bool start, bool hurry);
  // Stops a running production measure; true when one ran.
  bool StopProductionMeasures();

  // ---- the clock and impacts ----
  // Every game hour: the character's hourly call (its favour drifts).
  void PingHour() override;
  // The character takes the impact's new total first, then the moving object reacts.
  void ProcessImpactEffect(int impactID, float value) override;

  // ---- character notifications ----
  // A skill (0: all) changed its value.
  virtual void OnSkillChange(int /*skill*/) {}
  // The sim reached a level of 2 or more.
  virtual void NotifyLevelUp(int /*level*/) {}
  // Made on first request.
  cl_CharacterModel* GetCharModel() override;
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
  kernel::cl_String const& GetBehavior() const { return m_Behavior; }
  void SetBehavior(kernel::cl_String const& name) { m_Behavior = name; }
  cl_SimCourting* GetCourting() const { return m_Courting; }

  // ---- least forms the building economy calls until work and life complete them
  // (SimEconomyStandIns.cpp) ----
  // The daily wage at the character's level and the world's round.
  float GetWage();
  // (1.0 + 0.3 x (level - 1)) x (8 x min(round, 15) + 100).
  static float GetWage(int level, int round);
  // The fee for hiring a sim of the level: 2 x (20 x level + 100).
  static float GetHandsel(cl_OrvelObject* employer, int level);
  // The sim steps out of the building it is assigned to; true.
  bool ExitCurrentBuilding();
  // The sim takes the faith; nothing when it is its faith already.
  void ChangeReligionTo(en_Religion religion, cl_Building* church);
  // The sim drives a cart.
  void SetCartDriver(bool driver) { m_CartDriver = driver; }

 private:
  // The effect icons over the sim, made when missing, with a person's spacing and scale.
  void MakeImpactEffects();

  // ---- what settlements ask (offices) ----
  int32_t m_iOfficeSettlementID = -1;
  int32_t m_iOfficeIndex = -1;
  int32_t m_iOfficeLevel = -1;  // -1: no office
  int32_t m_iMaxOfficeLevel = 0;

  // ---- what dynasties ask (members, family, employees, titles) ----
  bool m_bPartyMember = false;
  int32_t m_iCharacterClass = 0;

  // ---- what work asks (production) ----
  int32_t m_iProduceItemID = -1;
  int32_t m_iProduceWorkplaceID = -1;
  int32_t m_iProduceTarget = -1;

  // ---- the sim's data (the record's fields in record order where they are the sim's own) ----
  static int ms_SimCount;
  kernel::cl_String m_DebugOverhead;
  bool m_Initialised = false;
  bool m_SpareFlag = false;
  bool m_WantsToQuit = false;
  bool m_CanBeHired = true;
  int32_t m_NextDateID = 1;
  int32_t m_WorkingPlaceID = -1;
  int32_t m_ProduceItemID = 0;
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
  bool m_CartDriver = false;
  std::vector<t_BehaviorData> m_BehaviorData;
  int32_t m_LastDynastyID = -1;
  cl_SmartPointer<cl_CharacterSystem> m_CharacterSystem;
  cl_SmartPointer<shellkit::cl_LuaScript> m_EmoteScript;
  float m_EmoteTimeLeft = -1.0f;
  cl_WeakPointer<cl_OrvelTextObject> m_TextObject;
  int32_t m_TextEmoteIndex = -1;
  float m_TextEmoteElapsed = -1.0f;
  float m_NextTextEmoteTime = -1.0f;
  cl_WeakPointer<cl_Cutscene> m_Cutscene;
  bool m_Invisible = false;
  cl_SmartPointer<cl_CharacterModel> m_CharModel;
  float m_BlinkTimer = 0.0f;
  unsigned m_LoadedVersion = kRecordVersion;  // the record version LinkObjects resolves for
};

}  // namespace yarvo::orvelgameobjects

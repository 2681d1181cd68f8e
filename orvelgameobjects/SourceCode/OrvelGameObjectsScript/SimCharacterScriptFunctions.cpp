// The main binding's functions for a sim's character (experience, class, rank, titles,
// alignment, faith, skills and abilities), the health of any game object, a sim's needs,
// behaviour and running measure, and where it belongs (area, church, pay, crimes).
#include <algorithm>
#include <vector>

#include "SimScriptSupport.h"
#include "kernel/String.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"

namespace yarvo::orvelgameobjects::script {

namespace {

// A sim told to do nothing stays idle this long (game hours) when the script asks for the
// default (-1).
constexpr float kDefaultLockTime = 0.5f;

// The value of a name argument (a skill): a name nobody knows was reported by the frame; the
// call fails.
bool KnownSkill(cl_Call& call, int index, int& skill) {
  skill = call.GetID(index);
  if (skill >= 0) return true;
  call.PushFailure();
  return false;
}

// ---- experience, class, rank and titles

// CIncrementXP(alias Sim, float XP): experience scaled by the sim's experience impact; the local
// player sees the change above the sim. The experience-point counter after it.
void CIncrementXP(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  auto* sim = call.Get<cl_Sim>(1);
  float const gain = character->IncrementXP(call.GetFloat(2));
  if (sim->GetWorld() && gain != 0.0f) {
    // Shown to the local player only; the experience itself changed on every peer alike.
    cl_OrvelWorld::t_Arguments arguments;
    arguments.emplace_back(static_cast<int32_t>(gain));
    cl_OrvelWorld::ShowOverheadSymbol(
        call.GetMeasure(), sim, 0, gain > 0.0f ? "@LOverheadSymbolXPInc" : "@LOverheadSymbolXPDec",
        false, false, false, arguments);
  }
  call.PushNumber(character->GetXPPoints());
}

void SimGetLevel(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) call.PushNumber(character->GetLevel());
}

// SimGetClass(alias Sim): a dynasty sim's character class; any other sim's profession's class.
void SimGetClass(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  if (!sim->IsDynastySim())
    return call.PushNumber(cl_OrvelWorld::Profession2Class(sim->GetProfession()));
  if (cl_CharacterSystem* character = Character(call, 1)) call.PushNumber(character->GetClass());
}

void SimSetClass(cl_Call& call) {
  if (cl_CharacterSystem* character = call.Get<cl_Sim>(1)->GetCharacterSystem())
    character->SetClass(call.GetInt(2));
  call.PushBool(true);
}

void SimGetRank(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) call.PushNumber(character->GetRank());
}

// GetNobilityTitle(alias Object, [bool Grant = false]): the title of the object's dynasty (1
// without one), or with Grant whether a grant of a title is under way.
void GetNobilityTitle(cl_Call& call) {
  cl_Dynasty* dynasty = call.Get<cl_OrvelObject>(1)->GetDynasty();
  if (call.GetBool(2, false)) return call.PushBool(dynasty && dynasty->GrantInProgress());
  call.PushNumber(dynasty ? static_cast<int>(dynasty->GetNobilityTitle()) : 1);
}

// SetNobilityTitle(alias Sim, int Title, [bool Flag = true])
void SetNobilityTitle(cl_Call& call) {
  call.PushBool(call.Get<cl_Sim>(1)->SetNobilityTitle(en_NobilityTitle(call.GetInt(2)),
                                                      call.GetBool(3, true)));
}

// GetNobilityTitleLabel(int Title): the title's label for the gender of the running measure's
// sim; -1 takes the sim's own title.
void GetNobilityTitleLabel(cl_Call& call) {
  playcore::cl_Measure* measure = call.GetMeasure();
  auto* sim = measure ? yarvo::DynamicCast<cl_Sim>(measure->GetOwner()) : nullptr;
  if (!sim) return call.PushString("error");
  kernel::cl_String label;
  sim->GetNobilityTitleLabel(label, call.GetInt(1));
  call.PushString(label.GetBuffer());
}

// ---- alignment, religion and faith

void SimGetAlignment(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1))
    call.PushNumber(character->GetAlignment());
}

// The alignment setters push 1; the character keeps the limits.
template <void (cl_CharacterSystem::*Change)(int)>
void ChangeAlignment(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  (character->*Change)(call.GetInt(2));
  call.PushNumber(1);
}

void SimGetReligion(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) call.PushNumber(character->GetReligion());
}

// SimSetReligion(alias Sim, int Religion): the script gets its last argument back.
void SimSetReligion(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) {
    character->SetReligion(call.GetInt(2));
    PushLastArgument(call);
  }
}

void SimGetFaith(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) call.PushNumber(character->GetFaith());
}

// SimSetFaith(alias Sim, int Faith): pushes nothing.
void SimSetFaith(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1)) character->SetFaith(call.GetInt(2));
}

// ---- skills and abilities

// GetSkillValue(alias Sim, skill S)
void GetSkillValue(cl_Call& call) {
  int skill = 0;
  cl_CharacterSystem* character = Character(call, 1);
  if (!character || !KnownSkill(call, 2, skill)) return;
  call.PushNumber(character->GetSkillValue(en_Skills(skill)));
}

// SetSkillValue(alias Sim, skill S, int Value): the sim hears of the change.
void SetSkillValue(cl_Call& call) {
  int skill = 0;
  cl_CharacterSystem* character = Character(call, 1);
  if (!character || !KnownSkill(call, 2, skill)) return;
  character->SetSkillValue(en_Skills(skill), call.GetInt(3));
  call.PushBool(true);
}

// IncrementSkillValue(alias Sim, skill S, int Amount)
void IncrementSkillValue(cl_Call& call) {
  int skill = 0;
  cl_CharacterSystem* character = Character(call, 1);
  if (!character || !KnownSkill(call, 2, skill)) return;
  character->IncrementSkill(en_Skills(skill), call.GetInt(3));
  call.PushBool(true);
}

// CheckSkill(alias Sim, int Skill, int Value)
void CheckSkill(cl_Call& call) {
  if (cl_CharacterSystem* character = Character(call, 1))
    call.PushBool(character->CheckSkill(en_Skills(call.GetInt(2)), call.GetInt(3)));
}

void SimHasAbility(cl_Call& call) {
  cl_CharacterSystem* character = Character(call, 1);
  if (!character) return;
  std::vector<int32_t> const& abilities = character->GetAbilities();
  call.PushBool(std::find(abilities.begin(), abilities.end(), call.GetInt(2)) != abilities.end());
}

// ---- health and fight values

void GetHP(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetHP()); }
void GetMaxHP(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetMaxHP()); }
void GetHPRelative(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetHPRelative()); }

// ModifyHP(alias Object, number Amount, [bool Flag = true], [number Extra = 0]): caused by the
// running measure.
void ModifyHP(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->ModifyHP(
      static_cast<float>(call.GetNumber(2)), call.GetBool(3, true),
      static_cast<float>(call.GetNumber(4, 0.0)), call.GetMeasure());
  call.PushBool(true);
}

void GetArmor(cl_Call& call) { call.PushNumber(call.Get<cl_OrvelObject>(1)->GetArmorValue()); }

// SimGetWeaponDamage(alias Sim): the melee weapon's damage; 0 without one.
void SimGetWeaponDamage(cl_Call& call) {
  int weapon = -1;
  call.Get<cl_Sim>(1)->GetWeapon(false, weapon);
  st_WeaponValues values;
  call.PushNumber(cl_FightCtrl::GetWeaponData(weapon, values) ? values.m_fDamage : 0.0f);
}

// ---- needs, behaviour and measures

void SatisfyNeed(cl_Call& call) {
  call.Get<cl_Sim>(1)->SatisfyNeed(call.GetInt(2), call.GetFloat(3));
  call.PushBool(true);
}

void SimGetNeed(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->GetNeedValue(call.GetInt(2)));
}

void SimSetBehavior(cl_Call& call) {
  call.Get<cl_Sim>(1)->SetBehavior(call.GetString(2));
  call.PushBool(true);
}

void SimGetBehavior(cl_Call& call) { call.PushString(call.Get<cl_Sim>(1)->GetBehavior()); }

void SimSetBehaviorDataFloat(cl_Call& call) {
  call.Get<cl_Sim>(1)->SetBehaviorData(call.GetString(2), call.GetFloat(3));
  call.PushBool(true);
}

void SimSetBehaviorDataAlias(cl_Call& call) {
  call.Get<cl_Sim>(1)->SetBehaviorData(call.GetString(2), call.Get<kernel::cl_CoreNode>(3));
  call.PushBool(true);
}

void SimResetBehavior(cl_Call& call) {
  call.Get<cl_Sim>(1)->ResetBehavior();
  call.PushBool(true);
}

// SimLock(alias Sim, float Time): the sim stays idle for Time (-1: half an hour).
void SimLock(cl_Call& call) {
  float const time = call.GetFloat(2);
  call.Get<cl_Sim>(1)->SetValueFloat("_DO_NOTHING_TIME", time == -1.0f ? kDefaultLockTime : time);
  call.PushBool(true);
}

void SimStartIdleMeasure(cl_Call& call) {
  call.Get<cl_Sim>(1)->StartIdleMeasure();
  call.PushBool(true);
}

// SimStopMeasure(alias MeasureObject): the object's current measure stops; false without one.
void SimStopMeasure(cl_Call& call) {
  auto* object = call.Get<playcore::cl_MeasureSimObject>(1);
  playcore::cl_Measure* measure = object->GetCurrentMeasure();
  if (!measure) return call.PushBool(false);
  object->StopMeasure(measure->GetMeasureUniqueId());
  call.PushBool(true);
}

// SimResumePreFightMeasure(alias Sim): what the sim did before its fight comes back.
void SimResumePreFightMeasure(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  playcore::cl_MeasureSimObject::st_MeasureCache const cache = sim->GetMeasureCacheFight();
  sim->SetMeasureCache(cache);
  call.PushBool(true);
}

// SimBeamMeUp(alias Mover, alias Node Destination, [bool Flag = true]): pushes nothing.
void SimBeamMeUp(cl_Call& call) {
  call.Get<cl_MovingSimObject>(1)->BeamMeUp(call.Get<kernel::cl_CoreNode>(2),
                                            call.GetBool(3, true));
}

// ---- places, pay and crimes

void SimGetAssignedAreaID(cl_Call& call) {
  call.PushNumber(call.Get<cl_Sim>(1)->GetAssignedAreaID());
}

void SimGetAssignedArea(cl_Call& call) { call.HandBack(2, call.Get<cl_Sim>(1)->GetAssignedArea()); }

// SimGetChurch(alias Sim, string ResultAlias): false when the sim has no church.
void SimGetChurch(cl_Call& call) {
  call.HandBack(2, BuildingObject(call.Get<cl_Sim>(1)->GetChurch()));
}

void SimIsInside(cl_Call& call) { call.PushBool(call.Get<cl_Sim>(1)->IsInsideBuilding()); }

// SimGetHandsel(alias Sim, alias Object Employer): in whole coins, truncated.
void SimGetHandsel(cl_Call& call) {
  call.PushNumber(static_cast<int>(call.Get<cl_Sim>(1)->GetHandsel(call.Get<cl_OrvelObject>(2))));
}

// SimGetCrimeList(alias Sim, string ListAlias): the deeds the world remembers of the sim that no
// trial has used yet join the script's list. Pushes nothing.
void SimGetCrimeList(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(sim->GetWorld());
  cl_SimMemory* memory = world ? world->GetMemory() : nullptr;
  char const* name = call.GetAliasName(2);
  kernel::cl_CoreNode* list = holder && name ? holder->ObtainAliasedList(name) : nullptr;
  if (!memory || !list) return;
  std::vector<st_MemoryEntry*> entries;
  memory->GetMemoryEventsByActor(sim->GetID(), entries, false);
  for (st_MemoryEntry* entry : entries) {
    cl_SimMemoryEvent* event = entry->m_spEvent;
    if (event && event->m_Used == 0) AddToList(list, event, false);
  }
}

constexpr st_Function kSimCharacterScriptFunctionsFunctions[] = {
    // experience, class, rank and titles
    {"CIncrementXP", EN_RUN_WORLD, {Alias(kSim), kFloat}, {Number(0)}, CIncrementXP},
    {"SimGetLevel", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetLevel},
    {"SimGetClass", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetClass},
    {"SimSetClass", EN_RUN_WORLD, {Alias(kSim), kInt}, {kFalse}, SimSetClass},
    {"SimGetRank", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetRank},
    {"GetNobilityTitle", EN_RUN_READER, {Alias(kObject), kOptBool}, {Number(1)}, GetNobilityTitle},
    {"SetNobilityTitle", EN_RUN_WORLD, {Alias(kSim), kInt, kOptBool}, {kFalse}, SetNobilityTitle},
    {"GetNobilityTitleLabel", EN_RUN_READER, {kInt}, {Text("error")}, GetNobilityTitleLabel},
    // alignment, religion and faith
    {"SimGetAlignment", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetAlignment},
    {"SimSetAlignment",
     EN_RUN_WORLD,
     {Alias(kSim), kInt},
     {Number(0)},
     ChangeAlignment<&cl_CharacterSystem::SetAlignment>},
    {"SimAddAlignment",
     EN_RUN_WORLD,
     {Alias(kSim), kInt},
     {Number(0)},
     ChangeAlignment<&cl_CharacterSystem::AddAlignment>},
    {"SimRemoveAlignment",
     EN_RUN_WORLD,
     {Alias(kSim), kInt},
     {Number(0)},
     ChangeAlignment<&cl_CharacterSystem::RemoveAlignment>},
    {"SimGetReligion", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetReligion},
    {"SimSetReligion", EN_RUN_WORLD, {Alias(kSim), kInt}, {}, SimSetReligion},
    {"SimGetFaith", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetFaith},
    {"SimSetFaith", EN_RUN_WORLD, {Alias(kSim), kInt}, {}, SimSetFaith},
    // skills and abilities
    {"GetSkillValue", EN_RUN_READER, {Alias(kSim), Name(kSkillName)}, {Number(-1)}, GetSkillValue},
    {"SetSkillValue", EN_RUN_WORLD, {Alias(kSim), Name(kSkillName), kInt}, {kFalse}, SetSkillValue},
    {"IncrementSkillValue",
     EN_RUN_WORLD,
     {Alias(kSim), Name(kSkillName), kInt},
     {kFalse},
     IncrementSkillValue},
    {"CheckSkill", EN_RUN_READER, {Alias(kSim), kInt, kInt}, {kFalse}, CheckSkill},
    {"SimHasAbility", EN_RUN_READER, {Alias(kSim), kInt}, {kFalse}, SimHasAbility},
    // health and fight values
    {"GetHP", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetHP},
    {"GetMaxHP", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetMaxHP},
    {"GetHPRelative", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetHPRelative},
    {"ModifyHP", EN_RUN_WORLD, {Alias(kObject), kNumber, kOptBool, kOptNumber}, {kFalse}, ModifyHP},
    {"GetArmor", EN_RUN_READER, {Alias(kObject)}, {Number(0)}, GetArmor},
    {"SimGetWeaponDamage", EN_RUN_READER, {Alias(kSim)}, {Number(0)}, SimGetWeaponDamage},
    // needs, behaviour and measures
    {"SatisfyNeed", EN_RUN_WORLD, {Alias(kSim), kInt, kFloat}, {kFalse}, SatisfyNeed},
    {"SimGetNeed", EN_RUN_READER, {Alias(kSim), kInt}, {Number(-1)}, SimGetNeed},
    {"SimSetBehavior", EN_RUN_WORLD, {Alias(kSim), kString}, {kFalse}, SimSetBehavior},
    {"SimGetBehavior", EN_RUN_READER, {Alias(kSim)}, {Text("")}, SimGetBehavior},
    {"SimSetBehaviorDataFloat",
     EN_RUN_WORLD,
     {Alias(kSim), kString, kFloat},
     {kFalse},
     SimSetBehaviorDataFloat},
    {"SimSetBehaviorDataAlias",
     EN_RUN_WORLD,
     {Alias(kSim), kString, Alias(kNode)},
     {kFalse},
     SimSetBehaviorDataAlias},
    {"SimResetBehavior", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimResetBehavior},
    {"SimLock", EN_RUN_WORLD, {Alias(kSim), kFloat}, {}, SimLock},
    {"SimStartIdleMeasure", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimStartIdleMeasure},
    {"SimStopMeasure", EN_RUN_WORLD, {Alias(kMeasureObject)}, {kFalse}, SimStopMeasure},
    {"SimResumePreFightMeasure", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimResumePreFightMeasure},
    {"SimBeamMeUp", EN_RUN_WORLD, {Alias(kMover), Alias(kNode), kOptBool}, {}, SimBeamMeUp},
    // places, pay and crimes
    {"SimGetAssignedAreaID", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetAssignedAreaID},
    {"SimGetAssignedArea", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetAssignedArea},
    {"SimGetChurch", EN_RUN_READER, {Alias(kSim), kString}, {Number(-1)}, SimGetChurch},
    {"SimIsInside", EN_RUN_READER, {Alias(kSim)}, {kFalse}, SimIsInside},
    {"SimGetHandsel", EN_RUN_READER, {Alias(kSim), Alias(kObject)}, {Number(-1)}, SimGetHandsel},
    {"SimGetCrimeList", EN_RUN_READER, {Alias(kSim), kString}, {}, SimGetCrimeList},
};

}  // namespace

std::span<st_Function const> GetSimCharacterFunctions() {
  return kSimCharacterScriptFunctionsFunctions;
}

}  // namespace yarvo::orvelgameobjects::script

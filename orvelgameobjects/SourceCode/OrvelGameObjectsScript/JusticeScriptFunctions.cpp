// The main binding's functions for crime and justice: the guards' scan, a settlement's penalties,
// the evidence sims remember of crimes, charges with the trials that follow, and plunder. A
// trial is the cutscene "Trial", whose script runs the court session.
#include <vector>

#include "ScriptTables.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/AliasDataHolder.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

st_AliasRole const kPenalty{"Penalty", &NarrowTo<cl_Penalty>};
st_AliasRole const kPrisonPenalty{"PrisonPenalty", &NarrowTo<cl_PenaltyPrison>};
st_AliasRole const kCrime{"Crime", &NarrowTo<cl_SimMemoryEvent>};
st_AliasRole const kActionData{"ActionData", &NarrowTo<cl_ActionData>};
st_AliasRole const kJusticeScriptFunctionsCutscene{"Cutscene", &NarrowTo<cl_Cutscene>};

// The impacts that, together, shield an actor from being charged: 204 above 0 while 345 is
// below 1.
constexpr uint32_t kShieldImpact = 204;
constexpr uint32_t kUnshieldImpact = 345;
// The office whose holder is never charged, and the office type of a trial's judge.
constexpr unsigned kUnchargeableOffice = 3;
constexpr int kJudgeOfficeType = 3;

bool OnTrial(cl_Sim* sim) { return SimHasCutsceneRole(sim, "Trial", "accused"); }

// ---- penalties and guards

// CityAddPenalty(alias Settlement, alias Sim, int Type, [int Value = 0]): pushes nothing.
void CityAddPenalty(cl_Call& call) {
  call.Get<cl_Settlement>(1)->PenaltyAdd(
      AsSim(call.GetObject(2)), static_cast<en_PenaltyType>(call.GetInt(3)), call.GetInt(4, 0));
}

// CityGetPenalty(alias Settlement, alias Sim, [int Type = -1], bool WantedOnly, string
// ResultAlias)
void CityGetPenalty(cl_Call& call) {
  call.HandBack(5, call.Get<cl_Settlement>(1)->PenaltyGet(
                       AsSim(call.GetObject(2)), static_cast<en_PenaltyType>(call.GetInt(3, -1)),
                       call.GetBool(4)));
}

// CityGetWantedTime(alias Settlement, alias Sim): 1 wanted, else 0; never a time.
void CityGetWantedTime(cl_Call& call) {
  call.PushNumber(call.Get<cl_Settlement>(1)->IsWanted(AsSim(call.GetObject(2))) ? 1 : 0);
}

void CityGuardScan(cl_Call& call) {
  auto* scanner = call.Get<cl_OrvelObject>(1);
  cl_Settlement* settlement = scanner->GetSettlement();
  call.HandBack(2, settlement ? settlement->GuardScan(scanner) : nullptr);
}

void CitySimBreakout(cl_Call& call) {
  call.Get<cl_Settlement>(1)->PenaltyBreakout(AsSim(call.GetObject(2)));
  call.PushBool(true);
}

void PenaltyGetType(cl_Call& call) { call.PushNumber(call.Get<cl_Penalty>(1)->GetType()); }

void PenaltyGetPrisonTime(cl_Call& call) {
  call.PushNumber(call.Get<cl_PenaltyPrison>(1)->GetTime());
}

void PenaltyGetOffender(cl_Call& call) {
  call.HandBack(2, SimObject(call.Get<cl_Penalty>(1)->GetOffender()));
}

void PenaltyReset(cl_Call& call) {
  call.Get<cl_Penalty>(1)->Reset();
  call.PushBool(true);
}

void PenaltyFinish(cl_Call& call) { call.PushBool(call.Get<cl_Penalty>(1)->Finish()); }

// ---- crimes and evidence

// AddEvidence(alias Sim Witness, alias Sim Actor, [alias Object Victim], int EventType,
// [alias Sim Witness2] ...): one event, in the world's memory, the witness's and each further
// witness's; the further witnesses end at the first argument that is no name. Pushes nothing.
void AddEvidence(cl_Call& call) {
  cl_OrvelObject* witness = SimObject(AsSim(call.GetObject(1)));
  cl_Sim* actorSim = AsSim(call.GetObject(2));
  cl_OrvelObject* actor = SimObject(actorSim);
  auto* victim = call.Get<cl_OrvelObject>(3);
  cl_OrvelWorld* world = actor->GetOrvelWorld();
  if (!world) return;
  cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
  event->Init(call.GetInt(4), actor->GetID(), victim ? victim->GetID() : -1,
              victim ? victim->GetDynastyId() : -1, world->GetTime().GetTotal());
  cl_Action::CreateLocationDescription(actorSim, event->m_LocationName);
  if (cl_SimMemory* memory = world->GetMemory()) memory->AddMemoryEvent(event, -1, 0);
  if (cl_SimMemory* memory = witness->GetMemory()) memory->AddMemoryEvent(event, -1, 0);
  lua_State* state = call.GetState();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  for (int i = 5; i <= call.GetArgCount(); ++i) {
    int const type = lua_type(state, i);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) break;
    auto* more = holder ? SimObject(AsSim(holder->GetAlias(lua_tostring(state, i)))) : nullptr;
    if (cl_SimMemory* memory = more ? more->GetMemory() : nullptr)
      memory->AddMemoryEvent(event, -1, 0);
  }
}

// RemoveEvidences(alias Sim, alias Sim Actor): pushes nothing.
void RemoveEvidences(cl_Call& call) {
  if (cl_SimMemory* memory = SimObject(AsSim(call.GetObject(1)))->GetMemory())
    memory->RemoveMemoryEventsByActor(SimObject(AsSim(call.GetObject(2)))->GetID(), true);
}

void ActionIsEvidence(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_Action* actions = world ? world->GetActionClass() : nullptr;
  call.PushBool(actions && actions->IsEvidence(call.Get<cl_ActionData>(1)));
}

// ListCrimeReport(string ListAlias): the crimes the computer dynasties remember. Pushes nothing.
void ListCrimeReport(cl_Call& call) {
  kernel::cl_CoreNode* list = ObtainList(call, 1);
  cl_OrvelWorld* world = call.GetWorld();
  auto* dynasties =
      world ? world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs)) : nullptr;
  if (!list || !dynasties) return;
  for (cl_OrvelObject* object : *dynasties) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
    if (!dynasty || dynasty->IsPlayer() || dynasty->IsShadowDynasty()) continue;
    if (cl_SimMemory* memory = dynasty->GetMemory()) memory->AddCrimes(dynasty->GetID(), list);
  }
}

// GetCrimeLocation(alias Object, string ResultAlias): the dynasty's memory, else the sim's, else
// for a settlement the world's, limited to the settlement.
void GetCrimeLocation(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  cl_OrvelObject* place = nullptr;
  if (cl_Dynasty* dynasty = object->GetDynasty(); dynasty && dynasty->GetMemory()) {
    place = dynasty->GetMemory()->GetCrimeLocation(nullptr);
  } else if (cl_OrvelObject* sim = SimObject(AsSim(object)); sim && sim->GetMemory()) {
    place = sim->GetMemory()->GetCrimeLocation(nullptr);
  } else if (auto* settlement = yarvo::DynamicCast<cl_Settlement>(object)) {
    cl_OrvelWorld* world = settlement->GetOrvelWorld();
    if (cl_SimMemory* memory = world ? world->GetMemory() : nullptr)
      place = memory->GetCrimeLocation(settlement);
  }
  call.HandBack(2, place);
}

void EvidenceGetSeverity(cl_Call& call) {
  call.PushNumber(call.Get<cl_SimMemoryEvent>(1)->m_Alignment);
}

void EvidenceGetActor(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  int const actor = call.Get<cl_SimMemoryEvent>(1)->m_ActorID;
  call.HandBack(2, world ? SimObject(AsSim(world->GetObjectByID(actor))) : nullptr);
}

void CrimeGetEvidenceValue(cl_Call& call) {
  call.PushNumber(call.Get<cl_SimMemoryEvent>(1)->m_Weight);
}

// CrimeForfeit(alias Crime, int Value): pushes nothing.
void CrimeForfeit(cl_Call& call) { call.Get<cl_SimMemoryEvent>(1)->m_Used = call.GetInt(2); }

// The events of the sim's memory whose actor is the second sim (evidence only with `evidence`).
std::vector<st_MemoryEntry*> EventsOf(cl_Call& call, bool evidence) {
  std::vector<st_MemoryEntry*> out;
  if (cl_SimMemory* memory = SimObject(AsSim(call.GetObject(1)))->GetMemory())
    memory->GetMemoryEventsByActor(SimObject(AsSim(call.GetObject(2)))->GetID(), out, evidence);
  return out;
}

void GetEvidenceValues(cl_Call& call) {
  double sum = 0.0;
  for (st_MemoryEntry* entry : EventsOf(call, true))
    if (entry->m_spEvent && entry->m_spEvent->m_IsEvidence) sum += entry->m_spEvent->m_Weight;
  call.PushNumber(sum);
}

void GetEvidenceAlignmentSum(cl_Call& call) {
  double sum = 0.0;
  for (st_MemoryEntry* entry : EventsOf(call, false))
    if (entry->m_spEvent) sum += entry->m_spEvent->m_Alignment - 50;
  call.PushNumber(sum);
}

// SimGetBestEvidence(alias Sim, number MinSeverity, string ResultAlias): the gravest usable event
// whose actor can be charged; of equal severity the later.
void SimGetBestEvidence(cl_Call& call) {
  cl_Sim* sim = AsSim(call.GetObject(1));
  cl_OrvelWorld* world = SimObject(sim)->GetOrvelWorld();
  cl_SimMemory* memory = SimObject(sim)->GetMemory();
  if (!world || !memory || OnTrial(sim)) return call.PushBool(false);
  int best = static_cast<int>(call.GetNumber(2, 50.0));
  cl_SimMemoryEvent* chosen = nullptr;
  for (auto const& [actorID, entry] : memory->GetMemoryEventContainer()) {
    cl_SimMemoryEvent* event = entry.m_spEvent;
    if (!event || event->m_Used != 0 || !event->m_IsEvidence || event->m_Alignment < best) continue;
    cl_Sim* actorSim = AsSim(world->GetObjectByID(event->m_ActorID));
    cl_OrvelObject* actor = SimObject(actorSim);
    if (!actor) continue;
    i_GLImpactHolder const& impacts = actor->GetImpactHolder();
    if (impacts.GetImpactValue(kShieldImpact) > 0.0f &&
        impacts.GetImpactValue(kUnshieldImpact) < 1.0f)
      continue;
    cl_Office* office = SimOffice(actorSim);
    if (office && office->GetType() == kUnchargeableOffice) continue;
    if (actor->GetStateImpact("no_charge") != 0) continue;
    chosen = event;
    best = event->m_Alignment;
  }
  call.HandBack(3, chosen);
}

// SimCanBeCharged(alias Sim): 1 on trial, 2 shielded by "no_charge", else 0.
void SimCanBeCharged(cl_Call& call) {
  cl_Sim* sim = AsSim(call.GetObject(1));
  if (OnTrial(sim)) return call.PushNumber(1);
  call.PushNumber(SimObject(sim)->GetStateImpact("no_charge") != 0 ? 2 : 0);
}

// ---- charges and trials

// SimChargeCharacter(alias Sim Accuser, alias Sim Accused): a new trial in the accuser's town,
// held in the building the accuser stands in.
void SimChargeCharacter(cl_Call& call) {
  cl_OrvelObject* accuser = SimObject(AsSim(call.GetObject(1)));
  cl_OrvelObject* accused = SimObject(AsSim(call.GetObject(2)));
  cl_OrvelObject* court = BuildingObject(accuser->GetBuilding());
  cl_Settlement* settlement = court ? court->GetSettlement() : nullptr;
  cl_OrvelWorld* world = settlement ? settlement->GetOrvelWorld() : nullptr;
  cl_CutsceneMgr* cutscenes = world ? world->GetCutsceneMgr() : nullptr;
  if (!accuser->GetMemory() || !settlement || !settlement->GetSchedule() || !cutscenes)
    return call.PushBool(false);
  cl_Cutscene* trial = cutscenes->CreateCutscene("Trial");
  if (!trial) return call.PushBool(false);
  trial->AddAlias("accuser", accuser);
  trial->AddAlias("accused", accused);
  trial->AddAlias("settlement", settlement);
  trial->AddAlias("courtbuilding", court);
  trial->CallUnscheduled("Start");
  call.PushBool(true);
}

void GetHoursToNextTrial(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  cl_SettlementSchedule* schedule = settlement->GetSchedule();
  if (!schedule || !settlement->GetOrvelWorld()) return call.PushNumber(-1);
  call.PushNumber(schedule->GetTimeToNextDate(9, 8));
}

// CityAssignTrialRoles(alias Cutscene, alias Settlement): the judge is the holder of the town's
// office of type 3, or nobody.
void CityAssignTrialRoles(cl_Call& call) {
  auto* trial = call.Get<cl_Cutscene>(1);
  auto* settlement = call.Get<cl_Settlement>(2);
  trial->AddAlias("judge", nullptr);
  cl_OfficeTree* tree = settlement->GetOfficeTree();
  cl_Office* office = tree ? tree->GetOfficeByOfficeType(kJudgeOfficeType) : nullptr;
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  cl_OrvelObject* judge = office && world && office->GetHolderID() != 0
                              ? SimObject(AsSim(world->GetObjectByID(office->GetHolderID())))
                              : nullptr;
  if (judge) trial->AddAlias("judge", judge);
  call.PushBool(true);
}

// Plunder(alias Object Robber, alias Object Victim, [int Max = 9999]): the items taken.
void Plunder(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelObject>(1)->PlunderInventoryOf(*call.Get<cl_OrvelObject>(2),
                                                                  call.GetInt(3, 9999)));
}

constexpr st_Function kJusticeScriptFunctionsFunctions[] = {
    // penalties and guards
    {"CityAddPenalty",
     EN_RUN_WORLD,
     {Alias(kSettlement), Alias(kSim), kInt, kOptInt},
     {},
     CityAddPenalty},
    {"CityGetPenalty",
     EN_RUN_READER,
     {Alias(kSettlement), Alias(kSim), kOptInt, kBool, kString},
     {kFalse},
     CityGetPenalty},
    {"CityGetWantedTime",
     EN_RUN_READER,
     {Alias(kSettlement), Alias(kSim)},
     {Number(0)},
     CityGetWantedTime},
    {"CityGuardScan", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, CityGuardScan},
    {"CitySimBreakout", EN_RUN_WORLD, {Alias(kSettlement), Alias(kSim)}, {kFalse}, CitySimBreakout},
    {"PenaltyGetType", EN_RUN_READER, {Alias(kPenalty)}, {Number(-1)}, PenaltyGetType},
    {"PenaltyGetPrisonTime",
     EN_RUN_READER,
     {Alias(kPrisonPenalty)},
     {Number(-1)},
     PenaltyGetPrisonTime},
    {"PenaltyGetOffender", EN_RUN_READER, {Alias(kPenalty), kString}, {kFalse}, PenaltyGetOffender},
    {"PenaltyReset", EN_RUN_WORLD, {Alias(kPenalty)}, {kFalse}, PenaltyReset},
    {"PenaltyFinish", EN_RUN_WORLD, {Alias(kPenalty)}, {kFalse}, PenaltyFinish},
    // crimes and evidence
    {"AddEvidence",
     EN_RUN_WORLD,
     {Alias(kSim), Alias(kSim), OptAlias(kObject), kInt, kRest},
     {},
     AddEvidence},
    {"RemoveEvidences", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {}, RemoveEvidences},
    {"ActionIsEvidence", EN_RUN_READER, {Alias(kActionData)}, {kFalse}, ActionIsEvidence},
    {"ListCrimeReport", EN_RUN_READER, {kString}, {}, ListCrimeReport},
    {"GetCrimeLocation", EN_RUN_WORLD, {Alias(kObject), kString}, {kFalse}, GetCrimeLocation},
    {"EvidenceGetSeverity", EN_RUN_READER, {Alias(kCrime)}, {Number(-1)}, EvidenceGetSeverity},
    {"EvidenceGetActor", EN_RUN_READER, {Alias(kCrime), kString}, {kFalse}, EvidenceGetActor},
    {"CrimeGetEvidenceValue", EN_RUN_READER, {Alias(kCrime)}, {Number(-1)}, CrimeGetEvidenceValue},
    {"CrimeForfeit", EN_RUN_WORLD, {Alias(kCrime), kInt}, {}, CrimeForfeit},
    {"GetEvidenceValues",
     EN_RUN_READER,
     {Alias(kSim), Alias(kSim)},
     {Number(0)},
     GetEvidenceValues},
    {"GetEvidenceAlignmentSum",
     EN_RUN_READER,
     {Alias(kSim), Alias(kSim)},
     {Number(0)},
     GetEvidenceAlignmentSum},
    {"SimGetBestEvidence",
     EN_RUN_READER,
     {Alias(kSim), kOptNumber, kString},
     {kFalse},
     SimGetBestEvidence},
    {"SimCanBeCharged", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimCanBeCharged},
    // charges and trials
    {"SimChargeCharacter", EN_RUN_WORLD, {Alias(kSim), Alias(kSim)}, {kFalse}, SimChargeCharacter},
    {"GetHoursToNextTrial", EN_RUN_READER, {Alias(kSettlement)}, {Number(-1)}, GetHoursToNextTrial},
    {"CityAssignTrialRoles",
     EN_RUN_WORLD,
     {Alias(kJusticeScriptFunctionsCutscene), Alias(kSettlement)},
     {kFalse},
     CityAssignTrialRoles},
    {"Plunder", EN_RUN_WORLD, {Alias(kObject), Alias(kObject), kOptInt}, {Number(0)}, Plunder},
};

}  // namespace

std::span<st_Function const> GetJusticeFunctions() { return kJusticeScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script

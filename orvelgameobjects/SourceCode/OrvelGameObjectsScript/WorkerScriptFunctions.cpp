// The main binding's functions for workers, homes and production: finding, hiring and firing
// workers, a building's workers and sims, a sim's working place, working time and production,
// and homes and whereabouts. Hiring and firing go through the sim's own operations, which book
// the fee and start or stop the sim's work measures. Joined by GetWorkplaceFunctions().
#include <vector>

#include "ScriptTables.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetWorkerFunctions();

namespace {

// The profession an employer hires for: a building's own, 20 for any other employer.
constexpr int kOtherEmployerProfession = 20;
// The production kinds (PT_ITEM, PT_MEASURE).
constexpr int kProduceItem = 0;
constexpr int kProduceMeasure = 1;

int ProfessionOf(cl_OrvelObject* employer) {
  auto* building = yarvo::DynamicCast<cl_Building>(employer);
  return building ? building->GetProfession() : kOtherEmployerProfession;
}

cl_Sim* SimAt(cl_Call& call, int index) { return call.Get<cl_Sim>(index); }
cl_Building* BuildingAt(cl_Call& call, int index) { return call.Get<cl_Building>(index); }
cl_Dynasty* WorkerScriptFunctionsDynastyOf(cl_Call& call) {
  return call.Get<cl_OrvelObject>(1)->GetDynasty();
}

// ---- finding and hiring workers

// DynastyGetWorkerCount(alias Object, [int Profession = -1])
void DynastyGetWorkerCount(cl_Call& call) {
  cl_Dynasty* dynasty = WorkerScriptFunctionsDynastyOf(call);
  call.PushNumber(dynasty ? dynasty->GetWorkerCount(call.GetInt(2, -1)) : 0);
}

// DynastyGetWorker(alias Object, int Profession, int Index, string ResultAlias): the employee at
// the index among those of the profession (-1: any), from 0.
void DynastyGetWorker(cl_Call& call) {
  cl_Dynasty* dynasty = WorkerScriptFunctionsDynastyOf(call);
  call.HandBack(4, dynasty ? dynasty->GetWorker(call.GetInt(2), call.GetInt(3)) : nullptr);
}

// DynastyFindIdleWorker(alias Object, [int Profession = 0], [int MaxPriority = -1],
// string ResultAlias)
void DynastyFindIdleWorker(cl_Call& call) {
  cl_Dynasty* dynasty = WorkerScriptFunctionsDynastyOf(call);
  call.HandBack(4,
                dynasty ? dynasty->FindIdleWorker(call.GetInt(2, 0), call.GetInt(3, -1)) : nullptr);
}

// The reason texts of the hiring functions.
constexpr char const* kWrongParams = "WrongParams";
constexpr char const* kNoWorker = "NoWorker";

// FindWorker(alias Building, [string ResultAlias]): a sim of the building's town that could
// work there, handed back with "", else "NoWorker"; "WrongParams" without a name or a town.
void FindWorker(cl_Call& call) {
  cl_Building* building = BuildingAt(call, 1);
  cl_Settlement* town = building->GetSettlement();
  if (!call.GetString(2, nullptr) || !town) return call.PushString(kWrongParams);
  cl_Sim* sim = town->FindWorker(building, building->GetProfession(), 0, nullptr);
  if (!sim) return call.PushString(kNoWorker);
  call.StoreAlias(2, sim);
  call.PushString("");
}

// HireWorker(alias Building, [string ResultAlias]): the labour planner hires for the building in
// its profession and town, the fee checked; the candidate is handed back even when refused. The
// hiring's reason ("" hired, "NoWorker" nobody found); "WrongParams" without a planner.
void HireWorker(cl_Call& call) {
  cl_Building* building = BuildingAt(call, 1);
  cl_OrvelWorld* world = building->GetOrvelWorld();
  cl_AILabor* labor = world ? world->GetAILabor() : nullptr;
  if (!labor) return call.PushString(kWrongParams);
  kernel::cl_String reason;
  cl_Sim* sim = labor->HireWorker(building, building->GetSettlement(), building->GetProfession(),
                                  true, call.GetMeasure(), reason);
  if (sim) call.StoreAlias(2, sim);
  call.PushString(reason.GetBuffer());
}

// SimCanBeHired(alias Sim, alias Object Employer, [bool PayFee = true]): "" or the reason.
void SimCanBeHired(cl_Call& call) {
  auto* employer = call.Get<cl_OrvelObject>(2);
  char const* reason =
      SimAt(call, 1)->CanBeHired(employer, en_ProfessionType(ProfessionOf(employer)),
                                 call.GetBool(3, true), call.GetMeasure());
  call.PushString(reason ? reason : "");
}

// SimHire(alias Sim, alias Object Employer, [bool PayFee = true]): "" when hired, else the reason.
void SimHire(cl_Call& call) {
  auto* employer = call.Get<cl_OrvelObject>(2);
  char const* reason = SimAt(call, 1)->Hire(employer, en_ProfessionType(ProfessionOf(employer)),
                                            call.GetBool(3, true), call.GetMeasure());
  call.PushString(reason ? reason : "");
}

// SimSetHireable(alias Sim, bool Hireable): only a sim of a town takes the flag.
void SimSetHireable(cl_Call& call) {
  cl_Sim* sim = SimAt(call, 1);
  if (!sim->GetSettlement()) return call.PushBool(false);
  sim->SetCanBeHired(call.GetBool(2));
  call.PushBool(true);
}

// BuildingCanHireNewWorker(alias Building): the building's own test gives no reason.
void BuildingCanHireNewWorker(cl_Call& call) {
  call.PushBool(BuildingAt(call, 1)->CanHire(nullptr) == nullptr);
}

// SimCanWorkHere(alias Sim, alias Building): without the test of where the sim is.
void SimCanWorkHere(cl_Call& call) {
  call.PushBool(BuildingAt(call, 2)->CanWorkHere(SimAt(call, 1), false));
}

// Fire(alias Sim): the sim leaves its work, with the favour loss.
void Fire(cl_Call& call) { call.PushBool(SimAt(call, 1)->Fire(true)); }

// ---- workers and sims of a building

// BuildingGetWorkerCount(alias Building)
void BuildingGetWorkerCount(cl_Call& call) {
  call.PushNumber(BuildingAt(call, 1)->GetPeopleCount());
}

// BuildingGetWorker(alias Building, int Index, string ResultAlias)
void BuildingGetWorker(cl_Call& call) {
  int const index = call.GetInt(2, -1);
  call.HandBack(3, index == -1 ? nullptr : BuildingAt(call, 1)->GetPeople(index));
}

// BuildingGetMaxWorkerCount(alias Building)
void BuildingGetMaxWorkerCount(cl_Call& call) {
  call.PushNumber(BuildingAt(call, 1)->GetMaxWorkers());
}

// BuildingGetSimCount(alias Building): the links of the building's sims node.
void BuildingGetSimCount(cl_Call& call) {
  kernel::cl_CoreNode* sims = BuildingAt(call, 1)->GetSimsNode();
  call.PushNumber(sims ? sims->GetLinkCnt() : 0);
}

// BuildingGetSim(alias Building, number Index, string ResultAlias): the index truncated.
void BuildingGetSim(cl_Call& call) {
  kernel::cl_CoreNode* sims = BuildingAt(call, 1)->GetSimsNode();
  int const index = call.GetInt(2);
  cl_Sim* sim = sims && index >= 0 && index < sims->GetLinkCnt()
                    ? yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(index))
                    : nullptr;
  call.HandBack(3, sim);
}

// BuildingGetProducerCount(alias Building, int Kind, int Id): its workers, and its owner when the
// owner produces there, that produce the item (PT_ITEM) or run the measure (PT_MEASURE, Id a
// measure's number or name); 0 for Id 0.
void BuildingGetProducerCount(cl_Call& call) {
  int const kind = call.GetInt(2);
  int const id = call.GetID(3);
  if (id == 0 || (kind != kProduceItem && kind != kProduceMeasure)) return call.PushNumber(0);
  call.PushNumber(BuildingAt(call, 1)->GetWorkerCountByProduction(kind, id));
}

// ---- working place, working time and production of a sim

// SimGetWorkingPlaceID(alias Sim)
void SimGetWorkingPlaceID(cl_Call& call) { call.PushNumber(SimAt(call, 1)->GetWorkingPlaceId()); }

// SimGetWorkingPlace(alias Sim, string ResultAlias)
void SimGetWorkingPlace(cl_Call& call) { call.HandBack(2, SimAt(call, 1)->GetWorkingPlace()); }

// SimIsWorkingTime(alias Sim)
void SimIsWorkingTime(cl_Call& call) { call.PushBool(SimAt(call, 1)->IsWorkingTime()); }

// SimGetWage(alias Sim): 1 when it fails.
void SimGetWage(cl_Call& call) { call.PushNumber(SimAt(call, 1)->GetWage()); }

// SimGetProductivity(alias Sim)
void SimGetProductivity(cl_Call& call) { call.PushNumber(SimAt(call, 1)->GetProductivity()); }

// SimGetProduceItemID(alias Sim)
void SimGetProduceItemID(cl_Call& call) { call.PushNumber(SimAt(call, 1)->GetProduceItemID()); }

// SimSetProduceItemID(alias Sim, item Item, item Item2): the item and the second item of the
// order, at the sim's present production building.
void SimSetProduceItemID(cl_Call& call) {
  cl_Sim* sim = SimAt(call, 1);
  sim->SetProduceItemID(sim->GetCurrentWorkingPlaceId(), call.GetID(2), call.GetID(3));
  call.PushBool(true);
}

// SimFindProduction(alias Sim): the labour planner's choice for the sim at its working place, as
// the production kind and the item's or measure's number; nothing when it has none.
void SimFindProduction(cl_Call& call) {
  cl_Sim* sim = SimAt(call, 1);
  auto* building = yarvo::DynamicCast<cl_Building>(sim->GetWorkingPlace());
  cl_OrvelWorld* world = building ? building->GetOrvelWorld() : nullptr;
  cl_AILabor* labor = world ? world->GetAILabor() : nullptr;
  int item = 0;
  int destination = -1;
  if (!labor || !labor->SearchProduction(building, sim, item, destination)) return;
  // A measure is given as its number negated.
  call.PushNumber(item < 0 ? kProduceMeasure : kProduceItem);
  call.PushNumber(item < 0 ? -item : item);
}

// StartProduction(alias Sim, alias Object): the sim works at the object from now on; pushes
// nothing.
void StartProduction(cl_Call& call) {
  SimAt(call, 1)->ScriptOnly_StartProduction(call.Get<cl_OrvelObject>(2));
}

// StopProduction(alias Sim): pushes nothing.
void StopProduction(cl_Call& call) { SimAt(call, 1)->ScriptOnly_StopProduction(); }

// SimPauseWorking(alias Sim): its production measures stop; it keeps its work.
void SimPauseWorking(cl_Call& call) {
  SimAt(call, 1)->StopProductionMeasures();
  call.PushBool(true);
}

// ---- homes and whereabouts

// GetHomeBuilding(alias Object, string ResultAlias)
void GetHomeBuilding(cl_Call& call) { call.HandBack(2, call.Get<cl_OrvelObject>(1)->GetHome()); }

// GetHomeBuildingId(alias Object): -1 for none.
void GetHomeBuildingId(cl_Call& call) {
  cl_Building* home = call.Get<cl_OrvelObject>(1)->GetHome();
  call.PushNumber(home ? home->GetID() : -1);
}

// SetHomeBuilding(alias Object, [alias Building]): no building clears the home and the town.
void SetHomeBuilding(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetHome(BuildingAt(call, 2));
  call.PushBool(true);
}

// ChangeResidence(alias Sim, alias Building)
void ChangeResidence(cl_Call& call) {
  call.PushBool(SimAt(call, 1)->ChangeResidence(BuildingAt(call, 2)));
}

// The building a sim is assigned to; null outdoors.
cl_Building* InsideBuilding(cl_Sim* sim) {
  return yarvo::DynamicCast<cl_Building>(sim->GetAssignedArea());
}

// GetInsideBuilding(alias Sim, string ResultAlias)
void GetInsideBuilding(cl_Call& call) { call.HandBack(2, InsideBuilding(SimAt(call, 1))); }

// GetInsideBuildingID(alias Sim): -1 outdoors.
void GetInsideBuildingID(cl_Call& call) {
  cl_Building* building = InsideBuilding(SimAt(call, 1));
  call.PushNumber(building ? building->GetID() : -1);
}

// GetInsideRoom(alias Sim, string ResultAlias): the sim's move area when that is a room.
void GetInsideRoom(cl_Call& call) {
  call.HandBack(2, yarvo::DynamicCast<cl_Room>(SimAt(call, 1)->GetMoveArea()));
}

constexpr st_Function kWorkerScriptFunctionsFunctions[] = {
    // finding and hiring workers
    {"DynastyGetWorkerCount",
     EN_RUN_READER,
     {Alias(kObject), kOptInt},
     {Number(0)},
     DynastyGetWorkerCount},
    {"DynastyGetWorker",
     EN_RUN_READER,
     {Alias(kObject), kInt, kInt, kString},
     {kFalse},
     DynastyGetWorker},
    {"DynastyFindIdleWorker",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kOptInt, kString},
     {kFalse},
     DynastyFindIdleWorker},
    {"FindWorker", EN_RUN_READER, {Alias(kBuilding), kOptString}, {Text(kWrongParams)}, FindWorker},
    {"HireWorker", EN_RUN_WORLD, {Alias(kBuilding), kOptString}, {Text(kWrongParams)}, HireWorker},
    {"SimCanBeHired",
     EN_RUN_READER,
     {Alias(kSim), Alias(kObject), kOptBool},
     {Text(kWrongParams)},
     SimCanBeHired},
    {"SimHire",
     EN_RUN_WORLD,
     {Alias(kSim), Alias(kObject), kOptBool},
     {Text(kWrongParams)},
     SimHire},
    {"SimSetHireable", EN_RUN_WORLD, {Alias(kSim), kBool}, {kFalse}, SimSetHireable},
    {"BuildingCanHireNewWorker",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {kFalse},
     BuildingCanHireNewWorker},
    {"SimCanWorkHere", EN_RUN_READER, {Alias(kSim), Alias(kBuilding)}, {kFalse}, SimCanWorkHere},
    {"Fire", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, Fire},
    // workers and sims of a building
    {"BuildingGetWorkerCount",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(0)},
     BuildingGetWorkerCount},
    {"BuildingGetWorker",
     EN_RUN_READER,
     {Alias(kBuilding), kInt, kString},
     {kFalse},
     BuildingGetWorker},
    {"BuildingGetMaxWorkerCount",
     EN_RUN_READER,
     {Alias(kBuilding)},
     {Number(0)},
     BuildingGetMaxWorkerCount},
    {"BuildingGetSimCount", EN_RUN_READER, {Alias(kBuilding)}, {Number(0)}, BuildingGetSimCount},
    {"BuildingGetSim",
     EN_RUN_READER,
     {Alias(kBuilding), kNumber, kString},
     {kFalse},
     BuildingGetSim},
    {"BuildingGetProducerCount",
     EN_RUN_READER,
     {Alias(kBuilding), kInt, Name(kMeasureName)},
     {Number(0)},
     BuildingGetProducerCount},
    // working place, working time and production of a sim
    {"SimGetWorkingPlaceID", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, SimGetWorkingPlaceID},
    {"SimGetWorkingPlace", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetWorkingPlace},
    {"SimIsWorkingTime", EN_RUN_READER, {Alias(kSim)}, {kFalse}, SimIsWorkingTime},
    {"SimGetWage", EN_RUN_READER, {Alias(kSim)}, {Number(1)}, SimGetWage},
    {"SimGetProductivity", EN_RUN_READER, {Alias(kSim)}, {Number(0)}, SimGetProductivity},
    {"SimGetProduceItemID", EN_RUN_READER, {Alias(kSim)}, {Number(0)}, SimGetProduceItemID},
    {"SimSetProduceItemID",
     EN_RUN_WORLD,
     {Alias(kSim), Name(kItemName), Name(kItemName)},
     {kFalse},
     SimSetProduceItemID},
    // The planner's search may run the building's planning tree, which sets the sim's values.
    {"SimFindProduction", EN_RUN_WORLD, {Alias(kSim)}, {}, SimFindProduction},
    {"StartProduction", EN_RUN_WORLD, {Alias(kSim), Alias(kObject)}, {}, StartProduction},
    {"StopProduction", EN_RUN_WORLD, {Alias(kSim)}, {}, StopProduction},
    {"SimPauseWorking", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, SimPauseWorking},
    // homes and whereabouts
    {"GetHomeBuilding", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, GetHomeBuilding},
    {"GetHomeBuildingId", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetHomeBuildingId},
    {"SetHomeBuilding",
     EN_RUN_WORLD,
     {Alias(kObject), OptAlias(kBuilding)},
     {kFalse},
     SetHomeBuilding},
    {"ChangeResidence", EN_RUN_WORLD, {Alias(kSim), Alias(kBuilding)}, {kFalse}, ChangeResidence},
    {"GetInsideBuilding", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, GetInsideBuilding},
    {"GetInsideBuildingID", EN_RUN_READER, {Alias(kSim)}, {Number(-1)}, GetInsideBuildingID},
    {"GetInsideRoom", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, GetInsideRoom},
};

}  // namespace

std::span<st_Function const> GetWorkerFunctions() { return kWorkerScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script

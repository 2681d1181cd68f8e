// A sim at work: hiring and firing, wage and handsel, profession and its states, the working
// day, production at the workplace, who pays and owns, and the ways into and out of buildings
// and vehicles. The appointments that walk a worker to work are SimAppointments.cpp.
#include <algorithm>
#include <cstring>
#include <vector>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr int kHiringAge = 17;
constexpr int kHiringFavor = 35;
constexpr int kFireFavorLoss = 25;
// Lies below kHiringFavor, so a sim hired at the lowest accepted favor of 35 can lose 5 points and
// still not wish to quit; at 29 it does.
constexpr int kQuitFavor = 30;
constexpr int kSimWorkFighterClass = 4;
constexpr int kFighterWeapon = 61;
constexpr int kAnyGender = 2;
constexpr int kMasterLevel = 5;
constexpr int kCraftsmanship = 5;
constexpr uint32_t kImpactProductivity = 4;
constexpr int kEvacuationMeasure = 291;
// State ids are bit positions in a 64-bit mask, so 63 is the highest one a shift can reach.
constexpr int kMaxStateID = 63;

// The first round at or after the clock's whose hour `hour` (which may pass 23) has not begun.
cl_OrvelTime NextAtHour(cl_OrvelTime const& now, int hour) {
  cl_OrvelTime when;
  // An hour that has begun counts as past. At hour 9 of round 5, hour 7 and hour 9 both give round
  // 6, while hour 10 gives round 5. An hour above 23 can't have begun, so hour 30 is counted from
  // the start of round 5 and runs over into the next round.
  int const round = now.Round() + (now.Hour() >= hour ? 1 : 0);
  when = cl_OrvelTime::Rounds2Total(round) + cl_OrvelTime::Hours2Total(hour);
  return when;
}

}  // namespace

// ---- hiring ----

bool cl_Sim::CanBeHired(cl_Dynasty* dynasty) {
  // The dynasty may be null: then no favor is asked for and the other conditions still hold. One
  // obstacle is enough to refuse.
  if (GetDynasty() || !m_CanBeHired) return false;
  if (m_CurrentWorkingPlaceID > 0 || m_WorkingPlaceID > 0) return false;
  if (m_SpouseID > 0 || GetServantDynasty()) return false;
  if (!m_CharacterSystem || m_CharacterSystem->GetAge() < kHiringAge) return false;
  // A favor of exactly 35 passes.
  if (dynasty && m_CharacterSystem->GetFavor(*dynasty) < kHiringFavor) return false;
  if (GetState(STATE_DEAD) || GetState(STATE_DYING)) return false;
  if (GetStateImpact("no_hire") != 0) return false;
  return !m_CourtingSim;
}

// Null means the sim can be hired; otherwise the result is a short refusal label. The sim's own
// obstacles come first, then the employer's, then gender and money, so a caller sees the earliest
// reason that applies and not a full list.
char const* cl_Sim::CanBeHired(cl_OrvelObject* employer, en_ProfessionType profession,
                               bool payHandsel, playcore::cl_Measure* /*cause*/) {
  if (!CanBeHired(employer ? employer->GetDynasty() : nullptr)) return "NoHire";
  if (employer) {
    if (char const* refusal = employer->CanHire(this)) return refusal;
  }
  int const gender = cl_CharacterSystem::GetProfessionGender(profession);
  if (gender != kAnyGender && (!m_CharacterSystem || gender != m_CharacterSystem->GetGender()))
    return "WrongGender";
  if (payHandsel) {
    float const handsel = GetHandsel(employer, GetLevel());
    // Having exactly the handsel is enough: a level 1 sim costs 240 at an ordinary workplace, so
    // 239 is refused and 240 accepted. A missing employer is refused here too, since nobody could
    // pay.
    if (handsel > 0.0f && (!employer || employer->GetMoney() < handsel)) return "NoMoney";
  }
  return nullptr;
}

// A refusal returns before anything has changed. After that nothing is rolled back, so a new
// condition belongs in CanBeHired and not between the steps below.
char const* cl_Sim::Hire(cl_OrvelObject* employer, en_ProfessionType profession, bool payHandsel,
                         playcore::cl_Measure* cause) {
  if (char const* refusal = CanBeHired(employer, profession, payHandsel, cause)) return refusal;
  if (payHandsel && employer)
    employer->ChangeMoney(-GetHandsel(employer, GetLevel()), "LaborDavere", true);
  SetWorkingPlace(employer);
  SetProfession(profession, en_CharacterClassType(6));
  // Looks up the states by the profession set just above, so it has to follow SetProfession. Fire
  // switches the same list off again.
  UpdateProfessionStates(true);
  cl_OrvelWorld* world = GetOrvelWorld();
  // A town hall arms its servants itself as it takes them on (SetWorkingPlace above, through
  // the town's AddServant), from the market's stock: a second weapon here would be one too many.
  cl_Building* const employerBuilding = AsBuilding(employer);
  // A town hall without a settlement doesn't count, because there is no town that could have armed
  // the sim.
  bool const armedByTown = employerBuilding &&
                           BuildingType(employerBuilding) == EN_BUILDINGTYPE_TOWNHALL &&
                           BuildingObject(employerBuilding)->GetSettlement();
  if (cl_OrvelWorld::Profession2Class(profession) == kSimWorkFighterClass && !armedByTown) {
    if (cl_Inventory* equipment = GetInventory(INVENTORY_EQUIPMENT))
      equipment->AddItems(kFighterWeapon, 1, 0.0f);
    // Once the game runs, the weapon comes out of the employer's market; at the set-up it is
    // given.
    cl_Settlement* town = employer ? employer->GetSettlement() : nullptr;
    cl_Market* market = town ? town->GetLocalMarket() : nullptr;
    // At the set-up game time equals start time, the difference is 0 and the market is left alone.
    if (world && market && world->GetGametime() - world->GetStarttime() > 0.0f) {
      cl_Market::Transfer(employer, nullptr, market, INVENTORY_STD, INVENTORY_STD, kFighterWeapon,
                          1, false, nullptr, nullptr, false);
    }
  }
  int const hours = cl_OrvelWorld::ProfessionGetWorkingTime(profession);
  int const start = cl_OrvelWorld::ProfessionGetWorkingStart(profession);
  // No working hours means no dates and no experience rate. The test also keeps the division by
  // hours below away from zero.
  if (hours > 0 && world) {
    // Shorter days get a start and a closing date that repeat each round. A day of 24 hours or
    // more needs neither, and work begins at once.
    if (hours < 24) {
      cl_OrvelTime const& now = world->GetTime();
      cl_Building* building = AsBuilding(employer);
      // The walk to work needs a building as its goal. An employer of another kind gets only the
      // closing date.
      if (building)
        AddDate(building, "GOTO_WORK", NextAtHour(now, start), EN_SCHEDULE_ROUNDLY, -1, -1);
      if (cl_SimSchedule* schedule = world->GetSchedule()) {
        // The sum may pass 23 on purpose. For a shift from 20 lasting 10 hours and a hiring at
        // hour 22, GOTO_WORK first falls in the next round, but closing at hour 30 still counts
        // from this round and so ends the shift already running.
        schedule->AddEvent("CLOSING_TIME", this, NextAtHour(now, start + hours),
                           EN_SCHEDULE_ROUNDLY, -1, nullptr, nullptr);
      }
      // Hired while the workplace works (and still will in the next hour): work starts now, at
      // the world's set-up in the workplace itself.
      int const hour = now.Hour();
      if (building &&
          (BuildingIsWorkingTime(building, hour) || BuildingIsWorkingTime(building, hour - 1)) &&
          BuildingIsWorkingTime(building, hour + 1)) {
        if (world->GetGametime() == world->GetStarttime()) BeamMeUp(BuildingObject(building), true);
        // Needs the workplace set further up: WorkingTime ignores a start while the sim has no
        // workplace id.
        WorkingTime(true, true);
      }
    } else {
      WorkingTime(true, true);
    }
    // A master's experience over the years the profession needs, spread over its working hours.
    // A profession without years (or a world without years per round) gives no rate.
    services::cl_Database* database = services::cl_Database::GetInstance();
    // A missing database leaves 0 years, which the test on rounds below turns into no rate.
    float const years = database ? static_cast<float>(database->GetRecordInt(
                                       "Professions", GetProfession(), "years4master"))
                                 : 0.0f;
    float const rounds = world->Years2Rounds(years);
    if (m_CharacterSystem && rounds > 0.0f) {
      // With 1000 points for the master level, 10 hours a day and years worth 20 rounds, the rate
      // is 1000 / (10 * 20) = 5 points an hour.
      m_CharacterSystem->SetXPPerWorkingHour(
          static_cast<float>(m_CharacterSystem->GetLevelXP(kMasterLevel)) /
          (static_cast<float>(hours) * rounds));
    }
  }
  // A worker courts nobody, and is courted only by players' dynasties.
  if (world) {
    if (yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(m_CourtLoverID))) {
      ReleaseCurrentCourtLover(true, true);
    } else if (cl_Sim* courter = m_CourtingSim) {
      cl_Dynasty* dynasty = courter->GetDynasty();
      if (!dynasty || !dynasty->IsPlayer()) courter->ReleaseCurrentCourtLover(true, true);
    }
  }
  // The id -1 stands for no liaison. An existing one survives only if the partner can be found, is
  // a party member and belongs to a player's dynasty; otherwise it ends with the hiring.
  if (m_LiaisonSimID != -1) {
    cl_Sim* partner = GetLiaisonSim();
    cl_Dynasty* dynasty = partner ? partner->GetDynasty() : nullptr;
    if (!dynasty || !dynasty->IsPlayer() || !partner->IsPartyMember()) SetLiaisonSim(nullptr);
  }
  return nullptr;
}

// ---- wage and handsel ----

float cl_Sim::GetWage() {
  // Without a world the round counts as 0, the cheapest one.
  cl_OrvelWorld* world = GetOrvelWorld();
  return GetWage(GetLevel(), world ? world->Round() : 0);
}

// The level adds 30 percent a step and the round adds 8 up to round 15. Level 1 in round 0 earns
// 1.0 * 100 = 100; level 3 in round 20 earns 1.6 * (8 * 15 + 100) = 352.
float cl_Sim::GetWage(int level, int round) {
  return (1.0f + 0.3f * static_cast<float>(level - 1)) *
         static_cast<float>(8 * std::min(round, 15) + 100);
}

float cl_Sim::GetHandsel(cl_OrvelObject* employer) { return GetHandsel(employer, GetLevel()); }

// Asked twice during a paid hiring, once by CanBeHired for the check and once by Hire for the
// payment, so both must pass the same employer and level. The plain amount for level 2 is 2 * (40
// + 100) = 280.
float cl_Sim::GetHandsel(cl_OrvelObject* employer, int level) {
  float const handsel = static_cast<float>(2 * (20 * level + 100));
  cl_Building* building = AsBuilding(employer);
  t_BuildingTypeInfo const* type =
      building ? cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(BuildingType(building)))
               : nullptr;
  // The building type's profession decides here, not the sim's own: what matters is whether the
  // house employs fighters.
  if (!type || cl_OrvelWorld::Profession2Class(type->professionid) != kSimWorkFighterClass)
    return handsel;
  cl_Settlement* town = BuildingObject(building)->GetSettlement();
  cl_Market* market = town ? town->GetLocalMarket() : nullptr;
  // No town or no market means no weapon price, so the plain amount stands.
  if (!market) return handsel;
  // A fighter costs the current price of the weapon plus half the plain amount: at level 2 that is
  // the price plus 140.
  return static_cast<float>(market->GetPriceBuy(kFighterWeapon, 1)) + handsel / 2.0f;
}

// ---- firing and the workplace ----

bool cl_Sim::Fire(bool withFavorLoss) {
  // Returns false with nothing changed. Members of a dynasty can't be fired, nor can a sim under a
  // "no_fire" impact.
  if (GetStateImpact("no_fire") != 0 || IsDynastySim()) return false;
  // Fetched before the sim leaves, since both the favor loss and RemoveEmployee need the former
  // employer.
  cl_Dynasty* dynasty = GetDynasty();
  if (withFavorLoss && dynasty && m_CharacterSystem)
    m_CharacterSystem->ModifyFavor(*dynasty, -kFireFavorLoss);
  // Leaving the vehicle sets the assigned area back to where the sim moves. ExitCurrentBuilding
  // below looks for the building in that assigned area and would find the vehicle there instead.
  if (IsInVehicle()) ExitCurrentVehicle();
  if (dynasty) dynasty->RemoveEmployee(*this);
  SetWorkingPlace(nullptr);
  ExitCurrentBuilding();
  // Finds the states to clear through the sim's present profession, so the profession must not be
  // reset before this call.
  UpdateProfessionStates(false);
  StopMeasure();
  SetState(STATE_HIDDEN, false);
  return true;
}

// ---- the working day ----

bool cl_Sim::IsWorkingTime() { return IsDynastySim() || GetState(STATE_WORKING); }

// Switches the working state and deals with unhappy workers in two steps: a favor below 30 at the
// start of a shift announces the wish to quit, and the sim leaves at the end of a shift if the
// favor is still below 30. A dynasty that raises it to 30 in between keeps its worker.
void cl_Sim::WorkingTime(bool start, bool /*hurry*/) {
  // Repeated calls do nothing, so Hire and the schedule may both start the same shift. A dynasty
  // sim counts as working at any hour, which makes a start for it return here.
  if (IsWorkingTime() == start) return;
  // Only a start needs a workplace; a stop must still clear the state of a sim that has lost its
  // own.
  if (start && GetWorkingPlaceId() <= 0) return;
  SetState(STATE_WORKING, start);
  cl_Dynasty* dynasty = GetDynasty();
  // Reads the favor afresh at each call, and without a dynasty or a character the sim is never
  // unhappy.
  auto const unhappy = [&] {
    return dynasty && m_CharacterSystem && m_CharacterSystem->GetFavor(*dynasty) < kQuitFavor;
  };
  if (start) {
    if (unhappy()) {
      // The news is the local player's; the wish to quit is every peer's.
      cl_OrvelWorld::t_Arguments arguments{GetID(), GetWorkingPlaceId()};
      cl_OrvelWorld::ShowHudNewsMessage(this, this, nullptr, "production", -1.0f,
                                        "@LWORKER_WANTS_TO_QUIT_HEAD",
                                        "@LWORKER_WANTS_TO_QUIT_BODY", arguments);
      m_WantsToQuit = true;
    }
    StopAllMeasures();
  } else {
    StopMeasure();
    if (m_WantsToQuit && unhappy()) {
      cl_OrvelWorld::t_Arguments arguments{GetID(), GetWorkingPlaceId()};
      cl_OrvelWorld::ShowHudNewsMessage(this, this, nullptr, "production", -1.0f,
                                        "@LWORKER_QUITS_JOB_HEAD", "@LWORKER_QUITS_JOB_BODY",
                                        arguments);
      // Quitting costs the sim no favor with its former employer, hence false.
      Fire(false);
    }
  }
  // Comes last, when the working state and, after quitting, the workplace have already changed.
  ResetBehavior();
}

// ---- profession ----

en_ProfessionType cl_Sim::GetProfession() const {
  // A dynasty sim reports 0 even if its character holds a profession, so UpdateProfessionStates
  // looks up row 0 for it.
  return m_CharacterSystem && !IsDynastySim() ? m_CharacterSystem->GetProfession() : 0;
}

en_CharacterClassType cl_Sim::GetClass() const {
  return en_CharacterClassType(m_CharacterSystem ? m_CharacterSystem->GetClass() : 0);
}

void cl_Sim::SetProfession(en_ProfessionType profession, en_CharacterClassType characterClass) {
  // Zero is ignored and therefore can't be used to clear a profession.
  if (profession == 0) return;
  cl_CharacterSystem* character = MakeCharacterSystem();
  character->SetClass(characterClass);
  character->SetProfession(profession);
  if (!m_CharModel) return;
  cl_CharacterDesc& desc = m_CharModel->GetDesc();
  // The model's description is marked as changed only on a real difference, so setting the same
  // profession and class again causes no new work.
  if (desc.m_Profession != profession || desc.m_Class != characterClass) {
    desc.m_Profession = profession;
    desc.m_Class = characterClass;
    desc.m_Changed = true;
  }
}

// Takes the state ids from the profession's "list" column and sets or clears them one by one. A
// missing database, table, row or list leaves the states as they are.
void cl_Sim::UpdateProfessionStates(bool on) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("Professions") : nullptr;
  services::cl_Record* row = table ? table->GetRecord(GetProfession()) : nullptr;
  std::vector<services::cl_Entry> const* states = row ? row->GetList("list") : nullptr;
  if (!states) return;
  for (services::cl_Entry const& entry : *states) {
    int const id = entry.GetInt();
    // A shift by a negative number, or by 64 and more, is undefined in C++, so such ids are
    // skipped. Id 5 gives the mask 32.
    if (id < 0 || id > kMaxStateID) continue;
    SetState(uint64_t{1} << id, on);
  }
}

int cl_Sim::GetLevel() const { return m_CharacterSystem ? m_CharacterSystem->GetLevel() : 0; }

// A dynasty sim works by its craft: 5 gives 0.5 + 0.5 = 1.0, and below 1 it counts as 1, giving
// 0.6. An employee works by level: 0.70 at level 1 and 1.00 at level 6.
float cl_Sim::GetProductivity() {
  float productivity = 0.0f;
  if (IsDynastySim()) {
    int const craft = m_CharacterSystem
                          ? m_CharacterSystem->GetUnmodifiedSkillValue(kCraftsmanship) +
                                m_CharacterSystem->GetSkillModifier(kCraftsmanship)
                          : 0;
    productivity = 0.5f + 0.1f * static_cast<float>(std::max(1, craft));
  } else {
    productivity = 0.64f + 0.06f * static_cast<float>(GetLevel());
  }
  float const factor = GetImpact(kImpactProductivity);
  // A factor of 0 is read as no impact at all and not as a standstill.
  return factor > 0.0f ? productivity * factor : productivity;
}

// ---- production ----

void cl_Sim::SetProduceItemID(int workingPlaceID, int item, int targetID) {
  // The same item at the same place returns early, so a repeated order doesn't interrupt the
  // running measure.
  if (m_ProduceItemID == item && m_CurrentWorkingPlaceID == workingPlaceID) return;
  // Remembered before the fields change. The old place checks its production at the end, when the
  // sim already carries its new order.
  int const oldPlace = GetWorkingPlaceId();
  StopProductionMeasures();
  m_CurrentWorkingPlaceID = workingPlaceID;
  m_ProduceItemID = item;
  m_ProduceTargetID = targetID;
  // Item 0 means nothing to produce, so there is no new work to look for.
  if (item != 0) CheckIdle();
  cl_OrvelWorld* world = GetOrvelWorld();
  if (cl_Building* old =
          world && oldPlace > 0 ? AsBuilding(world->GetOrvelObjectByID(oldPlace)) : nullptr) {
    BuildingCheckProduction(old);
  }
}

bool cl_Sim::StopProductionMeasures() {
  playcore::cl_Measure* measure = GetCurrentMeasure();
  // The measure's own data marks it as production. Other measures keep running and the result is
  // false.
  if (!measure || measure->GetDataFloat("IsProductionMeasure") <= 0.0f) return false;
  StopMeasure();
  return true;
}

// Type 0 asks for an item, type 1 for a measure, and other types give false. Both share
// m_ProduceItemID, where a measure is stored as a negative number: id 40 of type 1 matches -40, or
// a running measure with entry id 40.
bool cl_Sim::IsProducing(int type, int id) {
  if (type == 0) return m_ProduceItemID == id;
  if (type != 1) return false;
  if (m_ProduceItemID == -id) return true;
  playcore::cl_Measure* measure = GetCurrentMeasure();
  return measure && measure->GetEntryId() == id;
}

void cl_Sim::ScriptOnly_StartProduction(cl_OrvelObject* workplace) {
  m_Producing = true;
  m_CurrentWorkingPlaceID = workplace ? workplace->GetID() : -1;
}

void cl_Sim::ScriptOnly_StopProduction() {
  m_Producing = false;
  // A dynasty sim keeps its current workplace when a script stops production; an employee's is
  // cleared together with the target.
  if (!IsDynastySim() && m_CurrentWorkingPlaceID > 0) {
    m_CurrentWorkingPlaceID = -1;
    m_ProduceTargetID = -1;
  }
}

// ---- who pays and who owns ----

cl_OrvelObject* cl_Sim::WhoMustPayForMe() {
  // A party member is paid for by its dynasty at any hour. For others the workplace pays during
  // its working time, and outside it the result is null, so callers must handle that nobody pays.
  if (m_bPartyMember) return GetDynasty();
  cl_Building* building = AsBuilding(GetWorkingPlace());
  return BuildingIsWorkingTime(building, -1) ? BuildingObject(building) : nullptr;
}

// A dynasty sim is its own owner, an employee's owner is that of the workplace, and -1 means there
// is none. GetOwnerSim follows the same rule with null.
int cl_Sim::GetOwnerSimID() {
  if (IsDynastySim()) return GetID();
  cl_Building* building = AsBuilding(GetWorkingPlace());
  return building ? BuildingObject(building)->GetOwnerSimID() : -1;
}

cl_Sim* cl_Sim::GetOwnerSim() {
  if (IsDynastySim()) return this;
  cl_Building* building = AsBuilding(GetWorkingPlace());
  return building ? BuildingObject(building)->GetOwnerSim() : nullptr;
}

// ---- buildings and vehicles ----

bool cl_Sim::ExitCurrentBuilding() {
  // The sim has two areas: the assigned one says where it belongs, the move area where it walks.
  // True means the sim is out or its walk has been started, false that no building was found to
  // leave.
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return true;
  playcore::cl_SimObject* outdoors = world->GetTerrain();
  playcore::cl_SimObject* assigned = GetAssignedArea();
  // Outdoors already: only the assignment still names the building.
  if (GetMoveArea() == outdoors && assigned != outdoors) {
    SetAssignedArea(outdoors);
    return true;
  }
  cl_Building* building =
      AsBuilding(yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(assigned)));
  // Also the way out for a sim that is outdoors by both areas: the terrain is no building, so the
  // result is false.
  if (!building) return false;
  services::cl_Vector3 const exit = BuildingObject(building)->GetMoveToVector(this, -1.0f, -1.0f);
  // Starts a walk to the exit point on the terrain; the sim is still inside when this returns.
  return StartMoveToMeasure(world->GetTerrainID(), exit, playcore::EN_MEASURE_DRIVER_STATE, false);
}

bool cl_Sim::ExitCurrentVehicle() {
  // The sim rode where it moves: it is assigned there again.
  if (IsInVehicle()) SetAssignedArea(GetMoveArea());
  return true;
}

bool cl_Sim::EnterVehicle(cl_MovingSimObject* vehicle) {
  // The area is set before SetVehicle, because SetVehicle resets the behavior, which should
  // already find the sim in the vehicle.
  SetAssignedArea(vehicle);
  SetVehicle(vehicle);
  return true;
}

void cl_Sim::SetVehicle(cl_MovingSimObject* vehicle) {
  cl_MovingSimObject::SetVehicle(vehicle);
  ResetBehavior();
}

// A riding sim, or one whose driver is attacked, stays out of the index whatever the base class
// would answer.
bool cl_Sim::UseSpacialObjectIndex() {
  if (IsInVehicle() || GetState(STATE_DRIVERATTACKED)) return false;
  return cl_MovingSimObject::UseSpacialObjectIndex();
}

// Sends the sim out by a measure, so leaving takes time; EvacuateBuildingTeleport does it at once.
// The current measure is stopped even if no building is given.
void cl_Sim::EvacuateBuilding(cl_Building* building, void* /*data*/) {
  StopMeasure();
  if (!building || !GetOrvelWorld()) return;
  // The smart pointer owns the new measure, so it is released if the database doesn't know it.
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->InitByDatabaseID(kEvacuationMeasure)) return;
  StartMeasure(*measure, nullptr, m_iDynastyID, playcore::EN_MEASURE_DRIVER_STATE, nullptr, false);
}

void cl_Sim::EvacuateBuildingTeleport(cl_Building* building, void* /*data*/) {
  StopMeasure();
  cl_OrvelWorld* world = GetOrvelWorld();
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  // Both areas go to the terrain before the position is set, as the target is the outdoor point
  // ExitCurrentBuilding would walk to. Without a building the sim changes areas but keeps its
  // position.
  SetMoveArea(terrain, false);
  SetAssignedArea(terrain);
  if (building) SetPosition(BuildingObject(building)->GetMoveToVector(this, -1.0f, -1.0f));
}

bool cl_Sim::IsInsideBuilding() {
  cl_OrvelWorld* world = GetOrvelWorld();
  // The move area counts, not the assigned one: a sim assigned to a building but still walking
  // outdoors is not inside.
  return world && GetMoveArea() != world->GetTerrain();
}

}  // namespace yarvo::orvelgameobjects

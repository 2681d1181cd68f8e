// A town's citizens: the people of its worker houses, counted every hour, made anew where too
// few are free for work, housed in worker houses that are raised or built as they fill up, and
// offered to employers.
#include <vector>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/SpacialObjectIndex.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kCitizenNode[] = "CitizenNode";
// The draws of this file are tagged as the settlement's own.
constexpr char const* kSettlementCitizensSyncFile = "SourceCode\\SimObjects\\Settlement";
constexpr unsigned kSyncLineHouse = 189;

// Citizens under this impact are not offered for work.
constexpr uint32_t kNoWorkImpact = 310;
// A town wants at least this many unemployed citizens.
constexpr int kMinUnemployed = 4;
// A worker search that finds fewer candidates marks a shortage.
constexpr size_t kShortageCandidates = 4;
constexpr int kAdultAge = 16;
// Property templates of new citizens: a child, an adult at the start of the game, a later adult.
constexpr int kChildTemplate = 3;
constexpr int kFirstAdultTemplate = 6;
constexpr int kAdultTemplate = 4;
constexpr int32_t kCitizenClass = 6;
// A candidate without home weighs as if it lived this far (squared) from the employer.
constexpr float kHomelessDistance = 100000000.0f;
constexpr float kCrowdRange = 1000.0f;

bool IsWorkerHouse(cl_Building const& building) {
  return building.GetInfo() && building.GetInfo()->type == EN_BUILDINGTYPE_WORKER_HOUSING;
}

// The sims linked from the house's people node.
int Inhabitants(kernel::cl_CoreNode const& people) {
  int count = 0;
  for (int i = 0; i < people.GetLinkCnt(); ++i)
    count += yarvo::DynamicCast<cl_Sim>(people.GetLinkAt(i)) ? 1 : 0;
  return count;
}

}  // namespace

kernel::cl_CoreNode* cl_Settlement::GetCitizenNode() {
  if (m_pCitizenNode) return m_pCitizenNode;
  m_pCitizenNode = FindChild(kCitizenNode);
  if (m_pCitizenNode) return m_pCitizenNode;
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
  node->SetName(kCitizenNode);
  AddChild(*node);
  m_pCitizenNode = node;
  return m_pCitizenNode;
}

void cl_Settlement::AddCitizen(cl_Sim* sim) {
  // A trading post's people are foreign merchants, never citizens.
  if (!sim || IsKontor()) return;
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
  CheckHabitationSize();
}

bool cl_Settlement::RemoveCitizen(cl_Sim* sim) {
  if (!sim) return false;
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  if (!citizens->IsLink(*sim)) return false;
  return citizens->RemoveLink(*sim);
}

int cl_Settlement::GetCitizenCount() { return GetCitizenNode()->GetLinkCnt(); }

int cl_Settlement::GetRealCitizenCount() {
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  int count = 0;
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(citizens->GetLinkAt(i));
    if (object && !object->GetState(STATE_DEAD)) ++count;
  }
  return count;
}

bool cl_Settlement::IsWorkless(cl_Sim* sim) {
  return sim && sim->CanBeHired(static_cast<cl_Dynasty*>(nullptr));
}

int cl_Settlement::GetWorklessCount(int profession) {
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  int count = 0;
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (IsWorkless(sim) && (profession == 0 || sim->GetProfession() == profession)) ++count;
  }
  return count;
}

void cl_Settlement::CheckCitizen(int minWorkers) {
  if (IsKontor()) return;
  int unemployed = 0, workers = 0, children = 0;
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!sim || sim->IsDynastySim()) continue;
    if (IsWorkless(sim)) {
      ++unemployed;
    } else if (sim->GetDynastyId() >= 1) {
      ++workers;
    } else if (cl_CharacterSystem* character = sim->GetCharacterSystem();
               character && character->GetAge() < kAdultAge) {
      ++children;
    }
  }
  if (unemployed < kMinUnemployed) CreateNewCitizen(kMinUnemployed - unemployed, false);
  if (workers < minWorkers) workers += CreateNewCitizen(minWorkers - workers, false);
  // The level's demand is measured against the unemployed as they were counted, before the
  // first step added any.
  int const wanted =
      3 * static_cast<int>(m_eCityLevel) + static_cast<int>(0.2f * static_cast<float>(workers)) + 1;
  if (unemployed < wanted) CreateNewCitizen(wanted - unemployed, false);
  int kids = static_cast<int>(0.1f * static_cast<float>(workers));
  if (kids < 1) kids = 1;
  if (children < kids) CreateNewCitizen(kids - children, true);
  CheckHabitationSize();
}

int cl_Settlement::CreateNewCitizen(int count, bool child) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (IsKontor() || !world || count <= 0) return 0;
  // The genders of the unemployed are kept in balance.
  int genders[2] = {0, 0};
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!IsWorkless(sim) || !sim->GetCharacterSystem()) continue;
    int const gender = sim->GetCharacterSystem()->GetGender();
    if (gender == 0 || gender == 1) ++genders[gender];
  }
  std::vector<cl_Building*> houses;
  if (kernel::cl_CoreNode* buildings = GetBuildings()) {
    for (int i = 0; i < buildings->GetChildCnt(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
      if (building && IsWorkerHouse(*building) && !building->GetState(STATE_DEAD) &&
          !building->GetState(STATE_DYING))
        houses.push_back(building);
    }
  }
  int const templateID = child                           ? kChildTemplate
                         : world->GetTimePlayed() < 1.0f ? kFirstAdultTemplate
                                                         : kAdultTemplate;
  int attempts = 0, made = 0;
  while (attempts < count && !houses.empty()) {
    int const pick = world->WorldRand(static_cast<int>(houses.size()), kSettlementCitizensSyncFile,
                                      kSyncLineHouse);
    size_t const index =
        static_cast<size_t>(pick >= 0 && pick < static_cast<int>(houses.size()) ? pick : 0);
    cl_Building* house = houses[index];
    kernel::cl_CoreNode* people = house->GetPeopleNode();
    // A full house leaves the list without using up an attempt.
    if (!people || !house->GetInfo() || Inhabitants(*people) >= house->GetInfo()->basepopulation) {
      houses.erase(houses.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    ++attempts;
    en_Gender gender = 1;
    if (genders[0] < genders[1]) {
      gender = 0;
      ++genders[0];
    } else {
      ++genders[1];
    }
    cl_Sim* sim = cl_Sim::Create(world, house, templateID, gender, 0, kCitizenClass);
    // Only a sim that was made is a new citizen; a failed attempt still ends the loop.
    if (!sim) continue;
    ++made;
    sim->BeamMeUp(house, true);
    // The new home makes the sim a citizen; linked here too in case the home did not.
    if (!IsKontor() && !citizens->IsLink(*sim)) citizens->AddLink(*sim);
    if (child) {
      sim->SetBehavior("CitizenChild");
      sim->SetState(STATE_CHILD, true);
    }
  }
  return made;
}

void cl_Settlement::ChangeCitizen(int delta) {
  if (delta > 0) {
    CreateNewCitizen(delta, false);
    return;
  }
  for (int i = 0; i < -delta; ++i) {
    cl_Sim* sim = FindWorker(nullptr, 0, 1, nullptr);
    if (!sim) continue;
    cl_SmartPointer<cl_Sim> keep = sim;
    sim->InternalDie();
    sim->InternalRemove();
    // Gone from the world, it is no citizen either, whether or not it had a home here.
    RemoveCitizen(sim);
  }
}

cl_Sim* cl_Settlement::FindWorker(cl_OrvelObject* employer, int profession, int count,
                                  std::vector<cl_OrvelObject*>* out) {
  services::cl_Vector3 const reference =
      employer ? employer->GetPosition() : services::cl_Vector3();
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  std::vector<cl_Sim*> groups[3];
  size_t found = 0;
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!sim) continue;
    // Nobody pays a handsel without an employer, so none is asked then.
    if (sim->CanBeHired(employer, en_ProfessionType(profession), employer != nullptr, nullptr))
      continue;
    if (sim->GetImpact(kNoWorkImpact) > 0.0f) continue;
    ++found;
    int const own = sim->GetProfession();
    size_t const group = own == profession ? 0 : own == 0 ? 1 : 2;
    groups[group].push_back(sim);
    if (group == 0 && out) {
      out->push_back(sim);
      if (count > 0 && out->size() >= static_cast<size_t>(count))
        return yarvo::DynamicCast<cl_Sim>(out->front());
    }
  }
  if (found < kShortageCandidates || citizens->GetLinkCnt() == 0) m_bWorkerShortage = true;
  for (std::vector<cl_Sim*> const& group : groups) {
    if (out) {
      if (!out->empty()) break;
      for (cl_Sim* sim : group) {
        out->push_back(sim);
        if (count > 0 && out->size() >= static_cast<size_t>(count))
          return yarvo::DynamicCast<cl_Sim>(out->front());
      }
      continue;
    }
    cl_Sim* best = nullptr;
    float bestDistance = 0.0f;
    for (cl_Sim* sim : group) {
      cl_Building* home = sim->GetHome();
      if (!home) {
        // A homeless candidate counts only when it is the first looked at.
        if (!best) {
          best = sim;
          bestDistance = kHomelessDistance;
        }
        continue;
      }
      float const distance = (home->GetPosition() - reference).ScalarSquared();
      if (!best || distance < bestDistance) {
        best = sim;
        bestDistance = distance;
      }
    }
    if (best) return best;
  }
  return out && !out->empty() ? yarvo::DynamicCast<cl_Sim>(out->front()) : nullptr;
}

int cl_Settlement::FindCrowdedPlace(cl_Sim* sim, services::cl_Vector3& position) {
  cl_OrvelWorld* world = GetOrvelWorld();
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  int const area = terrain ? terrain->GetID() : -1;
  cl_MovementCtrl* controller = sim ? sim->GetMoveCtrl() : nullptr;
  if (!controller || !world) return 0;
  playcore::cl_SpacialObjectIndex* index = world->GetSpacialObjIndex();
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  int best = 0;
  std::vector<playcore::cl_SimObject*> near;
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* citizen = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!citizen || citizen->GetMoveAreaID() != area ||
        world->GetNearestSettlement(citizen) != this)
      continue;
    services::cl_Vector3 const spot = citizen->GetPosition();
    if (!controller->IsWalkable(spot, area) || !index) continue;
    near.clear();
    index->Find(near, spot, static_cast<int>(kCrowdRange), -1, 1, nullptr);
    int idle = 0;
    for (playcore::cl_SimObject* object : near)
      idle += IsWorkless(yarvo::DynamicCast<cl_Sim>(object)) ? 1 : 0;
    if (idle >= 1 && idle > best) {
      best = idle;
      position = spot;
    }
  }
  return best;
}

cl_Building* cl_Settlement::GetHabitationInfo(int& people, int& free, int& freeUpgrading) {
  people = free = freeUpgrading = 0;
  cl_Building* candidate = nullptr;
  int candidateRoom = 0;
  kernel::cl_CoreNode* buildings = GetBuildings();
  for (int i = 0; buildings && i < buildings->GetChildCnt(); ++i) {
    auto* house = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
    if (!house || !IsWorkerHouse(*house)) continue;
    kernel::cl_CoreNode* inhabitants = house->GetPeopleNode();
    int n = 0;
    if (inhabitants) {
      inhabitants->Resize();
      n = inhabitants->GetLinkCnt();
    }
    int const room = house->GetMaxPopulation();
    people += n;
    if (house->GetStateImpact("upgrading") != 0) {
      freeUpgrading += room - n;
      continue;
    }
    free += room - n;
    // Worker housing answers only for a listed target, so the house is asked about the first
    // prototype it levels up into.
    int const next = house->GetLevelUpBuilding();
    if (next != -1 && house->CanLevelUp(next) && (!candidate || room < candidateRoom)) {
      candidate = house;
      candidateRoom = room;
    }
  }
  return candidate;
}

void cl_Settlement::CheckHabitationSize() {
  if (IsKontor()) return;
  int people = 0, free = 0, freeUpgrading = 0;
  cl_Building* candidate = GetHabitationInfo(people, free, freeUpgrading);
  bool const short_ =
      freeUpgrading >= 1 ? 4 * (free + freeUpgrading) < people : 2 * free < people + 1;
  if (!short_) return;
  if (candidate && candidate->GetLevel() + 1 <= m_iMaxWorkerhutLevel &&
      candidate->LevelMeUp(candidate->GetLevelUpBuilding()))
    return;
  cl_OrvelWorld* world = GetOrvelWorld();
  int const proto =
      cl_OrvelWorld::FindBuildingProto(en_BuildingClass(0), EN_BUILDINGTYPE_WORKER_HOUSING, 1, -1);
  if (!world || proto == -1) return;
  t_BuildBuilding order;
  if (FindBuildingPosition(nullptr, proto, nullptr, order))
    world->BuildNewBuilding(order, nullptr, false);
}

}  // namespace yarvo::orvelgameobjects

// The building's workers: hiring and firing, who may be hired and who may work here, the lists
// of workers, the impacts that owned upgrades give them, the rally and the hire tree.
#include <vector>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TreeData.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// Who receives an upgrade's impact: bits of its "impact_receiver".
constexpr int kReceiverSims = 2;
// The values are single bits, so they can be added: 6 means sims and carts.
constexpr int kReceiverCarts = 4;
constexpr int kReceiverShips = 8;
// The owner's command over a residence's servants, and what it gives them.
constexpr uint32_t kCommandedImpact = 283;
// Handed to the sim in HireWorker, with the owner as source.
constexpr float kCommandedValue = 1.25f;
// Worker impacts last as long as the building keeps them (its own time type, no duration).
constexpr int32_t kWorkerImpactTimeType = 3;
// Both values go to SetReligion when a church hires, according to the church's type.
constexpr int kReligionProtestant = 1;
constexpr int kBuildingWorkersReligionCatholic = 0;

// The impact an owned upgrade gives its receivers: the upgrade's row of "BuildingUpgrades"
// when that row belongs to a prototype of the building's type. False for none.
bool UpgradeImpact(int type, int id, int& impact, int& receivers, float& value) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database || !database->GetTable("BuildingUpgrades")) return false;
  // A missing upgrade row gives 0 here and is refused on the next line, so the outputs are left
  // untouched.
  int const proto = database->GetRecordInt("BuildingUpgrades", id, "buildingid", 0);
  if (proto <= 0 || database->GetRecordInt("Buildings", proto, "type", 0) != type) return false;
  impact = database->GetRecordInt("BuildingUpgrades", id, "impact", 0);
  receivers = database->GetRecordInt("BuildingUpgrades", id, "impact_receiver", 0);
  value = database->GetRecordFloat("BuildingUpgrades", id, "impactvalue", 0.0f);
  // A row with impact 0 has filled the outputs all the same; they may be used only when the result
  // is true.
  return impact != 0;
}

}  // namespace

// Counts the places taken, which CanHire compares with m_MaxWorkers. Members of a dynasty and the
// dead or dying are left out even while still linked, so a dead worker frees the place before the
// link goes.
int cl_Building::GetPeopleCount() const {
  kernel::cl_CoreNode* people = GetPeopleNode();
  int count = 0;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (sim && !sim->IsDynastySim() && !sim->GetState(STATE_DEAD) && !sim->GetState(STATE_DYING))
      ++count;
  }
  return count;
}

int cl_Building::GetProfession() const {
  t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(GetType()));
  return type ? type->professionid : 0;
}

// Workshops alone have a character class; other classes, a missing info and an unknown type give
// 0.
int cl_Building::GetCharacterClassType(t_BuildingInfo const* info) {
  if (!info || info->class_ != EN_BUILDINGCLASS_WORKSHOP) return 0;
  t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(info->type));
  return type ? cl_OrvelWorld::Profession2Class(type->professionid) : 0;
}

// Links the sim to the building and grants what comes with the post: impacts from the owner,
// impacts from the upgrades, and extras for a residence, town hall or church. FireWorker takes
// back the impacts and the town hall post, so a new grant needs its counterpart there.
void cl_Building::HireWorker(cl_Sim* sim) {
  cl_OrvelObject::HireWorker(sim);
  if (!sim) return;
  kernel::cl_CoreNode* people = GetPeopleNode();
  // A sim hired here already has its link and its impacts: granting them again would count them
  // twice.
  if (people && people->IsLink(*sim)) return;
  if (people) people->AddLink(*sim);
  cl_Sim* owner = GetOwnerSim();
  if (owner && owner->GetCharacterSystem()) owner->GetCharacterSystem()->UpdateObjectImpacts(sim);
  // Adds without clearing first, so it relies on the check for an existing link above.
  UpdateWorkerImpacts(sim);
  int const type = GetType();
  if (type == EN_BUILDINGTYPE_RESIDENCE && owner) {
    int const command = playcore::lookup::impact::Name2ID("CommandStructure");
    // A negative ID means the name is unknown; it must not reach the cast to an unsigned number.
    if (command >= 0 && owner->GetImpact(static_cast<uint32_t>(command)) > 0.0f) {
      cl_GImpact commanded(kCommandedImpact, kCommandedValue, cl_GImpact::EN_TIME_LASTING, -1.0f);
      // With the owner as source, FireWorker removes this impact along with the owner's others.
      commanded.SetSource(owner->GetID());
      sim->GetImpactHolder().AddImpact(commanded);
    }
  }
  if (type == EN_BUILDINGTYPE_TOWNHALL) {
    if (cl_Settlement* settlement = GetSettlement()) settlement->AddServant(sim);
  }
  if (type == EN_BUILDINGTYPE_CHURCH_EV || type == EN_BUILDINGTYPE_CHURCH_CATH) {
    if (cl_CharacterSystem* character = sim->GetCharacterSystem()) {
      character->SetReligion(type == EN_BUILDINGTYPE_CHURCH_EV ? kReligionProtestant
                                                               : kBuildingWorkersReligionCatholic);
    }
  }
}

void cl_Building::FireWorker(cl_Sim* sim) {
  cl_OrvelObject::FireWorker(sim);
  if (!sim) return;
  if (kernel::cl_CoreNode* people = GetPeopleNode()) people->RemoveLink(*sim);
  // The impacts come from two sources, the owner and the building, and each is cleared by its ID.
  // An owner ID of -1 means there is no owner.
  if (m_iOwnerSimID != -1) sim->GetImpactHolder().RemoveAllObjectDependendImpacts(m_iOwnerSimID);
  sim->GetImpactHolder().RemoveAllObjectDependendImpacts(GetID());
  if (GetType() == EN_BUILDINGTYPE_TOWNHALL) {
    if (cl_Settlement* settlement = GetSettlement()) settlement->RemoveServant(sim);
  }
}

// Null means the sim may be hired; otherwise the text names the reason. Room is checked before the
// sim, so calling it with null asks just whether a place is free. With m_MaxWorkers at 3 and three
// people counted, the answer is "NoSpace".
char const* cl_Building::CanHire(cl_Sim* sim) {
  if (GetPeopleCount() >= m_MaxWorkers) return "NoSpace";
  if (!sim) return nullptr;
  int const gender = cl_CharacterSystem::GetProfessionGender(GetProfession());
  // A profession with the value 2 takes either gender.
  if (gender == 2) return nullptr;
  cl_CharacterSystem const* character = sim->GetCharacterSystem();
  if (character && static_cast<int>(character->GetGender()) != gender) return "WrongGender";
  return nullptr;
}

// Workshops alone qualify, and the sim must share the building's dynasty. After that, dynasty
// members and hired workers follow separate rules.
bool cl_Building::CanWorkHere(cl_Sim* sim, bool mustBeInside) {
  if (!sim) return false;
  if (mustBeInside && sim->GetAssignedAreaID() != GetID()) return false;
  if (GetClass() != EN_BUILDINGCLASS_WORKSHOP || sim->GetDynastyId() != GetDynastyId())
    return false;
  if (sim->GetStateImpact("no_control") != 0) return false;
  if (sim->IsDynastySim()) {
    // Total control lets any member of the dynasty work here; otherwise it must be the owner, with
    // the class that fits the building's profession.
    if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
    return sim->GetID() == m_iOwnerSimID &&
           cl_OrvelWorld::Profession2Class(GetProfession()) == static_cast<int>(sim->GetClass());
  }
  // A hired sim must have its post in this very building and be controllable by the building's
  // dynasty.
  if (sim->GetWorkingPlaceId() != GetID()) return false;
  return sim->CanBeControlled(GetDynasty());
}

// Leaves the search to the settlement, so a building without one finds nobody. The list is not
// cleared here.
bool cl_Building::FindWorker(int count, std::vector<cl_OrvelObject*>& out) {
  cl_Settlement* settlement = GetSettlement();
  if (!settlement) return false;
  return settlement->FindWorker(GetDynasty(), GetProfession(), count, &out) != nullptr;
}

void cl_Building::GetAllWorkers(std::vector<cl_Sim*>& workers) {
  workers.clear();
  cl_Sim* owner = GetOwnerSim();
  // The owner comes first in the list, but only when able to work here by class or through total
  // control.
  if (owner &&
      (static_cast<int>(owner->GetClass()) == cl_OrvelWorld::Profession2Class(GetProfession()) ||
       cl_OrvelWorld::s_bPlayerHasTotalControl)) {
    workers.push_back(owner);
  }
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    // The owner was dealt with above; skipping a link to the same sim avoids a double entry.
    if (sim && sim != owner) workers.push_back(sim);
  }
}

int cl_Building::GetWorkerByItem(int item, std::vector<cl_Sim*>& workers) {
  workers.clear();
  // The sim must both have its post here and be making the item. Null entries fail the test, so
  // the loops need no check of their own.
  auto const worksOn = [&](cl_Sim* sim) {
    return sim && sim->GetWorkingPlaceId() == GetID() && sim->GetProduceItemID() == item;
  };
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (worksOn(sim)) workers.push_back(sim);
  }
  // Dynasty members are searched separately, because they can work here without being linked as
  // people.
  if (cl_Dynasty* dynasty = GetDynasty()) {
    for (int i = 0; i < dynasty->GetMemberCount(); ++i) {
      cl_Sim* member = dynasty->GetMember(i);
      if (worksOn(member)) workers.push_back(member);
    }
  }
  return static_cast<int>(workers.size());
}

int cl_Building::GetWorkerCountByProduction(int type, int id) {
  int count = 0;
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (sim && sim->GetWorkingPlaceId() == GetID() && sim->IsProducing(type, id)) ++count;
  }
  cl_Sim* owner = GetOwnerSim();
  // The owner is judged by the current working place, whereas the people above are judged by their
  // fixed one.
  if (owner && owner->GetCurrentWorkingPlaceId() == GetID() && owner->IsProducing(type, id))
    ++count;
  return count;
}

// Gives a ship, cart or sim the impacts of the building's upgrades; other objects get nothing.
// Each call adds the impacts again, so it should run once per hired sim.
void cl_Building::UpdateWorkerImpacts(cl_OrvelObject* object) {
  int receiver = 0;
  if (yarvo::DynamicCast<cl_Ship>(object)) {
    receiver = kReceiverShips;
  } else if (yarvo::DynamicCast<cl_Cart>(object)) {
    receiver = kReceiverCarts;
  } else if (yarvo::DynamicCast<cl_Sim>(object)) {
    receiver = kReceiverSims;
  }
  if (receiver == 0) return;
  for (int32_t const id : m_Upgrades) {
    int impact = 0;
    int receivers = 0;
    float value = 0.0f;
    // The bits must overlap: receivers of 6 reach a sim (2) or a cart (4), but 6 & 8 is 0, so a
    // ship is passed over.
    if (!UpgradeImpact(GetType(), id, impact, receivers, value) || (receivers & receiver) == 0)
      continue;
    // The building as source: firing the worker or selling the cart takes the impact away.
    cl_GImpact granted(static_cast<uint32_t>(impact), value, kWorkerImpactTimeType, 0.0f);
    granted.SetSource(GetID());
    object->GetImpactHolder().AddImpact(granted);
  }
}

bool cl_Building::RallyWorkers() {
  services::cl_LogSystem::GetInstance()->LogInfo("Calling workers to %s!",
                                                 GetName() ? GetName() : "");
  // The sims are collected first and called afterwards, since evacuating may change the links
  // being walked. The smart pointers keep them alive meanwhile.
  std::vector<cl_SmartPointer<cl_Sim>> called;
  kernel::cl_CoreNode* people = GetPeopleNode();
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (sim && !sim->GetState(STATE_CHILD)) called.push_back(sim);
  }
  for (cl_Sim* sim : called) {
    // Children were left out above; here sims that their own dynasty cannot control are passed
    // over too.
    if (sim->CanBeControlled(sim->GetDynasty())) sim->EvacuateBuilding(this, nullptr);
  }
  return true;
}

// Fills the tree with one plane and a node for each candidate the settlement offers; four are
// asked for.
void cl_Building::CreateHireTree(cl_TreeRoot* root) {
  if (!root) return;
  std::vector<cl_OrvelObject*> candidates;
  // The result is not needed: if nobody is found the list stays empty and the plane has no nodes.
  FindWorker(4, candidates);
  cl_SmartPointer<cl_PlaneNode> plane = new cl_PlaneNode();
  root->RegisterPlane(*plane, 1);
  for (cl_OrvelObject* candidate : candidates) {
    cl_SmartPointer<cl_TreeNode> node = new cl_TreeNode();
    char const* name = candidate->GetName(true);
    node->SetText(kernel::cl_UnicodeString(name ? name : ""));
    node->SetGameObjectIconID(candidate->GetID());
    // The sim's ID serves both as the icon and as the node's game logic ID, so a chosen node leads
    // back to the candidate.
    node->SetGamelogicId(candidate->GetID());
    node->SetGamelogicType(0);
    plane->RegisterNode(*node);
  }
}

}  // namespace yarvo::orvelgameobjects

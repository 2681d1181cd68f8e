// A building as a place: who may enter and stay, the open count of the owner's dynasty inside,
// the people it lets go when it changes hands, its function NPCs from "BuildingNPC", its fights,
// cutscenes and evacuations. Main thread, inside the lockstep.
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Lookup.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kNpcTable[] = "BuildingNPC";
// Stored on the sim itself, with the id of its table record as the value, so that a respawn can
// recognise who plays which part even when the building's own list no longer points at the sim.
constexpr char kNpcMark[] = "BUILDING_NPC";
constexpr char kAccessAllAreas[] = "AccessAllAreas";
// The sim's id is appended to this prefix: for sim 512 the building is asked for the property
// "CanEnter_512".
constexpr char kCanEnter[] = "CanEnter_";
// Below this share of its hit points a building is breached: anybody may stay and fight inside.
constexpr float kBuildingOccupantsBreachedShare = 0.3f;
// A type no sim ever enters.
constexpr int kClosedType = 31;

// A property that is not set reads as 0, so a caller cannot tell "absent" from a stored 0.
int PropertyInt(kernel::cl_PropertyHolder const& holder, char const* name) {
  int value = 0;
  return holder.GetValueInt(name, value) ? value : 0;
}

// A dying sim counts as gone already, so its part as a function NPC can be filled again before it
// is dead.
bool IsGone(cl_Sim const& sim) {
  return sim.GetHP() <= 0.0f || sim.GetState(STATE_DEAD) || sim.GetState(STATE_DYING);
}

}  // namespace

// ---- the people and the sims inside

cl_Sim* cl_Building::GetPeople(int n) const {
  // The index n counts townspeople, not links: dynasty sims and objects that are no sims are
  // passed over without using up a number. With the links dynasty sim, A, cart, B, n = 1 gives B.
  // An n past the last person gives null, so callers must test the result.
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (!people || n < 0) return nullptr;
  for (int i = 0; i < people->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i));
    if (!sim || sim->IsDynastySim()) continue;
    if (n-- == 0) return sim;
  }
  return nullptr;
}

void cl_Building::GetSimsInBuilding(std::vector<cl_Sim*>& out) {
  out.clear();
  // The flags choose the sims node rather than the people, keep friends and children, and demand
  // that this building is the sim's assigned area. The result holds plain pointers and is meant
  // for immediate use.
  ExecuteOnAllSims(&cl_Sim::AddToSimList, &out, false, false, true, true);
}

void cl_Building::ExecuteOnAllSims(t_SimFunction fn, void* data, bool usePeople, bool skipFriends,
                                   bool onlyAssigned, bool includeChildren) {
  if (!fn) return;
  // Two different sets: the people node holds those linked to the house, the sims node those
  // linked as being inside. A flag mixed up here reaches residents who are away.
  kernel::cl_CoreNode* node = usePeople ? GetPeopleNode() : GetSimsNode();
  if (!node) return;
  // What the call does may change the links: the sims are taken first, in link order.
  std::vector<cl_SmartPointer<cl_Sim>> chosen;
  for (int i = 0; i < node->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i));
    if (!sim) continue;
    if (!includeChildren && sim->GetState(STATE_CHILD)) continue;
    // A link alone is not enough with this flag: a sim linked here but assigned to another area is
    // left out.
    if (onlyAssigned && sim->GetAssignedAreaID() != GetID()) continue;
    // Friends are those whose state towards this building is above neutral; neutral sims are still
    // chosen.
    if (skipFriends && sim->GetDiplomaticState(this) > DIP_NEUTRAL) continue;
    chosen.push_back(sim);
  }
  for (cl_Sim* sim : chosen) (sim->*fn)(this, data);
}

void cl_Building::RemoveSim(cl_Sim& sim) {
  // Does nothing for other classes of building. The sim's own home entry is not changed here, just
  // the link.
  if (GetClass() != EN_BUILDINGCLASS_LIVINGROOM) return;
  if (kernel::cl_CoreNode* people = GetPeopleNode()) people->RemoveLink(sim);
}

// Empties the people node when the building changes hands: carts are destroyed, sims are fired or
// rehomed, and other objects are merely unlinked. A keepDynasty below 1 spares nobody, since the
// test for it needs a real dynasty id.
void cl_Building::ReleaseAttachedMovingSims(int keepDynasty) {
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (!people) return;
  // Leaving changes the links: collect first, in link order.
  std::vector<cl_SmartPointer<cl_OrvelObject>> linked;
  for (int i = 0; i < people->GetLinkCnt(); ++i) {
    linked.push_back(
        yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(people->GetLinkAt(i))));
  }
  for (cl_SmartPointer<cl_OrvelObject> const& object : linked) {
    // A link that is no cl_OrvelObject was collected as null; it is skipped and keeps its link.
    if (!object) continue;
    if (auto* cart = yarvo::DynamicCast<cl_Cart>(object.Get())) {
      people->RemoveLink(*object);
      cart->InternalDie();
      cart->InternalRemove();
      continue;
    }
    if (auto* sim = yarvo::DynamicCast<cl_Sim>(object.Get())) {
      // Skips the unlinking at the end of the loop too, so members of the kept dynasty stay linked
      // as they were.
      if (keepDynasty >= 1 && sim->GetDynastyId() == keepDynasty) continue;
      // Dynasty sims are not fired here, even if this is their working place.
      if (!sim->IsDynastySim() && sim->GetWorkingPlaceId_Base() == GetID()) sim->Fire(false);
      // A new home: the dynasty's or the town's. The building itself is no new home (a worker
      // house of the town may draw itself): the sim then has none.
      if (sim->IsDynastySim() || sim->GetHomeId() == GetID()) {
        cl_Building* home = sim->FindNewHome();
        sim->SetHome(home == this ? nullptr : home);
      }
    }
    people->RemoveLink(*object);
  }
}

// ---- the open count

int cl_Building::GetOpenCount() {
  // -1 means "not counted yet". The first question walks the sims once; after that
  // EnterAssignedArea and LeaveAssignedArea keep the number up to date. Whoever changes the owner
  // must set it back to -1, as Buy does, since the number belongs to one dynasty.
  if (m_OpenCount != -1) return m_OpenCount;
  // Set before the owner is looked at, so a building without a dynasty also stores a valid 0 and
  // is not counted again.
  m_OpenCount = 0;
  int const dynasty = GetDynastyId();
  kernel::cl_CoreNode* sims = dynasty > 0 ? GetSimsNode() : nullptr;
  for (int i = 0; sims && i < sims->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(i));
    if (sim && sim->GetDynastyId() == dynasty) ++m_OpenCount;
  }
  return m_OpenCount;
}

playcore::cl_SimObject* cl_Building::EnterAssignedArea(playcore::cl_SimObject* object) {
  auto* sim = yarvo::DynamicCast<cl_Sim>(object);
  if (sim && GetDynastyId() > 0 && sim->GetDynastyId() == GetDynastyId()) {
    // Called for its side effect: it replaces a -1 by the real count before the newcomer is added.
    // With two members inside and no count yet, this gives 2 and then 3; a bare increment would
    // turn -1 into 0. The links are read as they stood before the base class handles the entry.
    GetOpenCount();
    ++m_OpenCount;
  }
  return cl_OrvelObject::EnterAssignedArea(object);
}

bool cl_Building::LeaveAssignedArea(playcore::cl_SimObject* object) {
  auto* sim = yarvo::DynamicCast<cl_Sim>(object);
  // GetOpenCount both fills in a missing count and guards the decrement: a number that fell below
  // 0 would become -1 and be taken for "not counted yet". As with entering, this comes before the
  // base call.
  if (sim && GetDynastyId() > 0 && sim->GetDynastyId() == GetDynastyId() && GetOpenCount() > 0)
    --m_OpenCount;
  return cl_OrvelObject::LeaveAssignedArea(object);
}

// ---- moving in and out, looking in

bool cl_Building::EnterMoveArea(playcore::cl_SimObject* object, bool check) {
  if (!cl_OrvelObject::EnterMoveArea(object, check)) return false;
  // A building without interior stays the move area of what entered it, as it was before rooms.
  t_BuildingInfo const* info = GetInfo();
  if (!info || info->indoorscene == 0) return true;
  cl_Room* main = GetMainRoom();
  // With an interior the main room has the last word, and a building without a main room refuses.
  return main && main->EnterMoveArea(object, check);
}

// Tells the HUD that the object has appeared before the base class handles the leaving. The
// message needs a world and an object, the base call is made regardless.
bool cl_Building::LeaveMoveArea(playcore::cl_SimObject* object) {
  if (m_pWorld && object) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
    event.m_ObjectID = object->GetID();
    event.SendToHud();
  }
  return cl_OrvelObject::LeaveMoveArea(object);
}

bool cl_Building::Enter(cl_Room* room) {
  t_BuildingInfo const* info = GetInfo();
  if (!info || info->indoorscene == 0) return false;
  // This is about looking in, not about a sim walking in; no room given means the main room.
  if (!room) room = GetMainRoom();
  if (!room) return false;
  room->SetViewed(true);
  m_bCurrentlyViewed = true;
  return true;
}

bool cl_Building::Exit() {
  m_bCurrentlyViewed = false;
  // Clears every room, because Enter may have been called for several of them in turn.
  for (int i = 0; i < GetRoomCnt(); ++i) {
    if (cl_Room* room = GetRoom(i)) room->SetViewed(false);
  }
  return true;
}

// ---- who may stay, enter and fight

bool cl_Building::CanStay(cl_Sim* sim) {
  // The order of the tests is the rule: the first one that applies decides, and moving one changes
  // who gets in.
  if (!sim) return false;
  // Helpless sims may stay whoever owns the building; this stands ahead of the fighting and
  // ownership tests.
  if (sim->GetState(STATE_UNCONSCIOUS) || sim->GetState(STATE_CAPTURED) ||
      sim->GetState(STATE_HIJACKED))
    return true;
  if (PropertyInt(*sim, kAccessAllAreas) == 1) return true;
  // Ahead of the dynasty test, so a fighting member of the owner's own dynasty has to leave too
  // where fighting is not allowed.
  if (sim->GetState(STATE_FIGHTING) && !IsFightingAllowed(sim)) return false;
  if (sim->GetDynastyId() == GetDynastyId()) return true;
  // A building with 250 of 1000 hit points has a share of 0.25 and lets anybody stay.
  if (GetHPRelative() <= kBuildingOccupantsBreachedShare) return true;
  int const cls = GetClass();
  // An owned home with no member of the owner's dynasty inside is locked. The permission alone
  // decides then, even for a sim whose home this is, because the home test comes later. Its
  // presence counts, not its value.
  if (cls == EN_BUILDINGCLASS_LIVINGROOM && GetDynastyId() > 0 && GetOpenCount() == 0) {
    std::string const permission = kCanEnter + std::to_string(sim->GetID());
    return GetProperty(permission.c_str()) != nullptr;
  }
  if (cls == EN_BUILDINGCLASS_PUBLICBUILDING) return true;
  if (sim->GetHomeId() == GetID()) return true;
  if (cls == EN_BUILDINGCLASS_LIVINGROOM || cls == EN_BUILDINGCLASS_WORKSHOP)
    return GetDynastyId() >= 1;
  // Remaining classes take in sims without a dynasty; members of other dynasties stay out.
  return sim->GetDynastyId() < 1;
}

bool cl_Building::CanBeEntered(cl_MovingSimObject* mover) {
  auto* sim = yarvo::DynamicCast<cl_Sim>(mover);
  if (!sim || !GetInfo() || GetType() == kClosedType) return false;
  switch (GetClass()) {
    case EN_BUILDINGCLASS_ANY:
    case EN_BUILDINGCLASS_WORKERPOOL:
    case EN_BUILDINGCLASS_MARKET:
    case EN_BUILDINGCLASS_RESOURCE:
      return false;
    default:
      break;
  }
  // A sim already inside passes before "no_enter" and CanStay are asked, so a ban set later does
  // not make this answer false for it.
  if (sim->GetBuilding() == this) return true;
  if (GetStateImpact("no_enter") != 0) return false;
  return CanStay(sim);
}

bool cl_Building::CanBeEnteredCamera(cl_Dynasty* /*dynasty*/) {
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  return !m_bNoCameraEntry && GetStateImpact("no_enter_camera") == 0;
}

bool cl_Building::CanBeControlled(cl_Dynasty const* dynasty) {
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  if (GetState(STATE_BUILDING)) return false;
  // The null test matters: without it, no dynasty at all would match a building that has no owner.
  return dynasty && dynasty == GetDynasty();
}

cl_FightCtrl* cl_Building::CreateFightCtrl() {
  if (m_spFightCtrl) return m_spFightCtrl;
  cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
  WakePhysics();
  // Stored before Init, so the building already shows its controller while Init runs. On failure
  // it is cleared again, and the next call makes a new attempt.
  m_spFightCtrl = fight;
  if (!fight->Init("cl_BuildingFightBehavior", this)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@StateMachine %s could not create FightController", GetName());
    m_spFightCtrl = nullptr;
    return nullptr;
  }
  return fight;
}

// The numbers match the religion constants used in Buy; -1 stands for a building that is no
// church.
int cl_Building::GetReligion() const {
  switch (GetType()) {
    case EN_BUILDINGTYPE_CHURCH_EV:
      return 1;
    case EN_BUILDINGTYPE_CHURCH_CATH:
      return 0;
    default:
      return -1;
  }
}

cl_Sim* cl_Building::GetHijackedPrisoner() {
  kernel::cl_CoreNode* sims = GetSimsNode();
  for (int i = 0; sims && i < sims->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(i));
    if (sim && sim->GetState(STATE_HIJACKED)) return sim;
  }
  return nullptr;
}

// ---- cutscenes and evacuation

void cl_Building::LockForCutscene(cl_Cutscene* cutscene) {
  // Repeating the current cutscene does nothing, so it does not reach sims that came in since.
  if (m_wpCutscene.Get() == cutscene) return;
  std::vector<cl_Sim*> inside;
  GetSimsInBuilding(inside);
  // Runs when a cutscene ends without a successor. If one replaces another directly, the state
  // stays set and the sims are just handed the new one below.
  if (m_wpCutscene.Get() && !cutscene) {
    SetState(STATE_CUTSCENE, false);
    for (cl_Sim* sim : inside) sim->SetCutscene(nullptr);
  }
  m_wpCutscene = cutscene;
  if (cutscene) {
    SetState(STATE_CUTSCENE, true);
    for (cl_Sim* sim : inside) sim->SetCutscene(cutscene);
  }
}

bool cl_Building::EvacuateBuilding(bool skipFriends) {
  services::cl_LogSystem::GetInstance()->LogInfo("Evacuating %s", GetName());
  // Asks those assigned to this building, children included; with skipFriends, sims above neutral
  // may remain.
  ExecuteOnAllSims(&cl_Sim::EvacuateBuilding, nullptr, false, skipFriends, true, true);
  return true;
}

// ---- function NPCs

void cl_Building::RespawnFunctionNPCs() {
  // The table is found by name only once a part is to be listed or filled: most buildings have no
  // parts, or every part played, at most of their five-minute pings.
  services::cl_Table* found = nullptr;
  // Kept apart from the pointer so that a missing table is also looked up just once per call.
  bool looked = false;
  auto const npcTable = [&found, &looked] {
    if (!looked) {
      services::cl_Database* database = services::cl_Database::GetInstance();
      found = database ? database->GetTable(kNpcTable) : nullptr;
      looked = true;
    }
    return found;
  };
  // The list of parts is built once, from the records whose "buildingtype" matches; -1 marks that
  // this has not happened.
  if (m_FunctionNPCCount == -1) {
    services::cl_Table* table = npcTable();
    m_FunctionNPCs.clear();
    int const type = GetInfo() ? GetType() : 0;
    for (services::cl_Record* record = table ? table->GetNextRecord(0) : nullptr; record;
         record = table->GetNextRecord(record->GetID())) {
      if (record->GetInt("buildingtype", 0) == type)
        m_FunctionNPCs.push_back(st_FunctionNPC{record->GetID(), {}});
    }
    // A building without parts stores 0 rather than -1, which keeps later calls from walking the
    // table again.
    m_FunctionNPCCount = static_cast<int32_t>(m_FunctionNPCs.size());
  }
  for (st_FunctionNPC& npc : m_FunctionNPCs) {
    cl_Sim* current = npc.m_wpSim.Get();
    if (current && !IsGone(*current)) continue;
    npc.m_wpSim = nullptr;
    services::cl_Table* table = npcTable();
    services::cl_Record* record = table ? table->GetRecord(npc.m_Record) : nullptr;
    if (!record) continue;
    // A person of the building that already plays the part takes it again.
    int const people = GetPeopleCount();
    // Searching by the mark first prevents a second sim for the same part when the list was
    // rebuilt or its pointer was lost.
    for (int i = 0; i < people; ++i) {
      cl_Sim* person = GetPeople(i);
      if (person && PropertyInt(*person, kNpcMark) == npc.m_Record) {
        npc.m_wpSim = person;
        break;
      }
    }
    if (npc.m_wpSim.Get()) continue;
    cl_Sim* sim = cl_Sim::Create(m_pWorld, this, -1, en_Gender(1),
                                 en_ProfessionType(record->GetInt("profession", 0)), 0);
    if (!sim) continue;
    sim->SetHome(this);
    // Must be set: GetBuildingNPC and the search above know the sim by this mark.
    sim->SetValueInt(kNpcMark, npc.m_Record);
    sim->SetCanBeHired(false);
    char const* behaviour = playcore::lookup::measure::ID2Name(record->GetInt("behavior", 0));
    sim->SetStandardBehavior(behaviour);
    // Without a locator the sim stays where its creation put it.
    char const* locator = record->GetString("spawnlocator");
    if (playcore::cl_Position* spawn = locator ? GetLocator(locator) : nullptr)
      sim->BeamMeUp(spawn, true);
    sim->SetPassiveAvoidance(false);
    npc.m_wpSim = sim;
  }
}

// The argument is a record id of the table, not a position in the list. Vacant parts are filled
// first, so asking may create sims; null means the record is no part of this building or could not
// be filled.
cl_Sim* cl_Building::GetBuildingNPC(int record) {
  RespawnFunctionNPCs();
  for (st_FunctionNPC const& npc : m_FunctionNPCs) {
    cl_Sim* sim = npc.m_wpSim.Get();
    if (sim && PropertyInt(*sim, kNpcMark) == record) return sim;
  }
  return nullptr;
}

}  // namespace yarvo::orvelgameobjects

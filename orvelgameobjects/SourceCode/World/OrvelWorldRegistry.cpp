// The world root's registry of game objects and its look-ups of objects, dynasties,
// settlements, terrain and 3D caches.
#include <algorithm>

#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/KeptNodeLookup.h"
#include "KindOfName.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// Keeps the world's game objects in lists, one per exact class handle, and answers look-ups from
// them and from the base world's ID table. Attach and Detach maintain the lists; dynasty and
// settlement look-ups walk the list of their class, while look-ups by ID pass through
// GetObjectByID, which also knows the dead men. A search first turns its node into a position and
// a move area, then asks the spatial index outdoors or walks the building's sims indoors. Terrain
// and 3D objects are held in members and handed out from there.
constexpr char const* kLocalPlayerID = "LocalPlayerID";

// Type filters that the two FindNear methods pass through Find; a class handle travels separately,
// in the flags argument.
constexpr int kMovingObjects = 1;
constexpr int kShips = 8;

// The create struct of a class handle; null for a handle no class has.
st_ObjectCreateStruct const* ClassOf(int handle) {
  return cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(handle));
}

}  // namespace

// ---- registry

namespace {

// Compares handles, so a class derived from cl_Dynasty does not count, just as it would not share
// the dynasties' list.
bool IsExactlyADynasty(cl_OrvelObject const& object) {
  return static_cast<int>(*object.GetCreateStruct()) == static_cast<int>(cl_Dynasty::m_cs);
}

}  // namespace

// Files the object under its exact class, not under its base classes. Nothing checks for an object
// already listed, so each Attach needs its own Detach.
void cl_OrvelWorld::Attach(cl_OrvelObject* object) {
  if (!object) return;
  ++m_RegistryChanges;
  // A dynasty's hourly reckoning makes its records about the dynasties that come (one that goes
  // leaves it nothing to do).
  if (IsExactlyADynasty(*object)) ++m_DynastyChanges;
  // The first object of a class creates its list. Appending keeps the order of attachment, which
  // GetSettlement's index and the tie rule of GetNearestSettlement rest on.
  m_OrvelObjects[static_cast<int>(*object->GetCreateStruct())].push_back(object);
}

// True only when the object was listed and is now out; otherwise the change counter stays as it
// was. The emptied list of a class remains in the map, which is why the kind look-ups test for
// empty lists.
bool cl_OrvelWorld::Detach(cl_OrvelObject* object) {
  if (!object) return false;
  auto found = m_OrvelObjects.find(static_cast<int>(*object->GetCreateStruct()));
  if (found == m_OrvelObjects.end()) return false;
  t_OrvelObjectList& list = found->second;
  auto position = std::find(list.begin(), list.end(), object);
  if (position == list.end()) return false;
  // Later entries move up by one: with settlements A, B, C, taking out A makes B the settlement at
  // index 0.
  list.erase(position);
  ++m_RegistryChanges;
  return true;
}

// Counts the objects of the class and of all classes derived from it; an unknown handle counts as
// 0.
int cl_OrvelWorld::CountOrvelObjects(int kind) const {
  st_ObjectCreateStruct const* kindCS = ClassOf(kind);
  if (!kindCS) return 0;
  int count = 0;
  for (auto const& [handle, list] : m_OrvelObjects) {
    // All objects of a list share one exact class, so the first one answers for the whole list.
    if (!list.empty() && cl_Root::IsKindOf(list.front()->GetCreateStruct(), kindCS))
      count += static_cast<int>(list.size());
  }
  return count;
}

void cl_OrvelWorld::GetOrvelObjects(int kind, t_OrvelObjectList* out) const {
  if (!out) return;
  // Empties the caller's list and gives up its storage before the handle is checked, so an unknown
  // kind yields an empty list and not the old content.
  t_OrvelObjectList().swap(*out);
  st_ObjectCreateStruct const* kindCS = ClassOf(kind);
  if (!kindCS) return;
  for (auto const& [handle, list] : m_OrvelObjects) {
    if (!list.empty() && cl_Root::IsKindOf(list.front()->GetCreateStruct(), kindCS))
      out->insert(out->end(), list.begin(), list.end());
  }
}

// Takes a class handle and leaves derived classes out, unlike CountOrvelObjects; one map look-up
// is enough.
int cl_OrvelWorld::CountOrvelObjectsExact(int cls) const {
  auto found = m_OrvelObjects.find(cls);
  return found == m_OrvelObjects.end() ? 0 : static_cast<int>(found->second.size());
}

int cl_OrvelWorld::CountOrvelObjectsExact(st_ObjectCreateStruct const* cls) const {
  return cls ? CountOrvelObjectsExact(static_cast<int>(*cls)) : 0;
}

// Hands out the registry's own list, not a copy: attaching or detaching an object of this class
// while walking it invalidates the iterators. Null means no object of the class was ever attached;
// after the last one leaves, the list is empty instead.
cl_OrvelWorld::t_OrvelObjectList* cl_OrvelWorld::GetOrvelObjectsExact(int cls) {
  auto found = m_OrvelObjects.find(cls);
  return found == m_OrvelObjects.end() ? nullptr : &found->second;
}

// ---- objects

playcore::cl_SimObject* cl_OrvelWorld::GetObjectByID(int id) {
  // Valid identifiers start at 1, so the -1 used here for "none" ends at once.
  if (id < 1) return nullptr;
  if (playcore::cl_SimObject* object = cl_SimWorld::GetObjectByID(id)) return object;
  // Dead men are asked only after the living. An entry can hold null between the reading of a
  // savegame's identifiers and the linking of its objects; null is then the answer.
  auto dead = m_DeadMen.find(id);
  return dead == m_DeadMen.end() ? nullptr : dead->second.Get();
}

cl_OrvelObject* cl_OrvelWorld::GetOrvelObjectByID(int id) {
  return yarvo::DynamicCast<cl_OrvelObject>(GetObjectByID(id));
}

// The quick look-up by ID comes first; only on a miss, and only when asked to, are the family
// members of all dynasties walked.
cl_OrvelObject* cl_OrvelWorld::GetSimByID(int id, bool searchFamilies) {
  if (cl_OrvelObject* object = GetOrvelObjectByID(id)) return object;
  if (!searchFamilies) return nullptr;
  t_OrvelObjectList const* dynasties = GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs));
  if (!dynasties) return nullptr;
  for (cl_OrvelObject* object : *dynasties) {
    // A plain cast is enough, because this list holds objects of exactly this class.
    auto* dynasty = static_cast<cl_Dynasty*>(object);
    for (int i = 0; i < dynasty->GetFamilyMemberCount(); ++i) {
      cl_OrvelObject* member = dynasty->GetFamilyMember(i);
      // A family slot may be empty.
      if (member && member->GetID() == id) return member;
    }
  }
  return nullptr;
}

playcore::cl_SimObject* cl_OrvelWorld::GetFollowMe() {
  if (m_iFollowMeID == -1) return nullptr;
  playcore::cl_SimObject* object = GetObjectByID(m_iFollowMeID);
  // The identifier of an object that is gone is forgotten, so later calls return early and a later
  // object with the same number is not followed by mistake.
  if (!object) m_iFollowMeID = -1;
  return object;
}

void cl_OrvelWorld::SetFollowMe(playcore::cl_SimObject* object) {
  // Only the identifier is kept, so following an object does not keep it alive.
  m_iFollowMeID = object ? object->GetID() : -1;
}

// ---- dynasties

kernel::cl_CoreNode* cl_OrvelWorld::GetDynastyNode() {
  // The remembered node counts only while it is still a child of this world; once removed or moved
  // elsewhere it is looked up again.
  if (m_spDynastyNode && m_spDynastyNode->GetParent() == this) return m_spDynastyNode;
  // An existing child is preferred to a new one, so that the world does not get two nodes of this
  // name.
  m_spDynastyNode = FindChild("Dynasties");
  if (!m_spDynastyNode) {
    m_spDynastyNode = new kernel::cl_CoreNode("Dynasties");
    AddChild(*m_spDynastyNode);
  }
  return m_spDynastyNode;
}

cl_Dynasty* cl_OrvelWorld::GetDynastyByID(int id) {
  return yarvo::DynamicCast<cl_Dynasty>(GetObjectByID(id));
}

// Compares the result of the given getter for each dynasty in order of attachment; if several
// share the value, the first attached wins.
cl_Dynasty* cl_OrvelWorld::FindDynasty(int (cl_Dynasty::*field)() const, int value) {
  if (t_OrvelObjectList const* dynasties =
          GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
    for (cl_OrvelObject* object : *dynasties) {
      auto* dynasty = static_cast<cl_Dynasty*>(object);
      if ((dynasty->*field)() == value) return dynasty;
    }
  }
  return nullptr;
}

cl_Dynasty* cl_OrvelWorld::GetDynastyByNumber(int number) {
  return FindDynasty(&cl_Dynasty::GetDynastyNumber, number);
}

cl_Dynasty* cl_OrvelWorld::GetDynastyByFlagID(int flag) {
  return FindDynasty(&cl_Dynasty::GetFlagNumber, flag);
}

// The identifier is a value on the dynasty node, not a member of the world. Asking for it can
// therefore create that node; without a stored value the answer is -1.
int cl_OrvelWorld::GetLocalPlayerDynastyId() {
  int id = -1;
  if (!GetDynastyNode()->GetValueInt(kLocalPlayerID, id)) return -1;
  return id;
}

// With no local player set, -1 goes into the look-up and null comes out.
cl_Dynasty* cl_OrvelWorld::GetLocalPlayerDynasty() {
  return GetDynastyByID(GetLocalPlayerDynastyId());
}

void cl_OrvelWorld::SetLocalPlayerDynastyId(int id) {
  // Stored even if no dynasty has this identifier; the impact effects then keep their previous
  // flag.
  GetDynastyNode()->SetValueInt(kLocalPlayerID, id);
  // The impact effects show the local player's point of view.
  if (cl_Dynasty* dynasty = GetDynastyByID(id)) {
    cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(
        static_cast<uint32_t>(dynasty->GetFlagNumber()));
  }
}

// Swaps the player flags of two different dynasties; a missing one, or the same one twice, changes
// nothing.
bool cl_OrvelWorld::TakeControl(cl_Dynasty* from, cl_Dynasty* to) {
  if (!from || !to || from == to) return false;
  // Remembered before it is overwritten; otherwise both dynasties would end with the flag of the
  // second.
  bool const fromPlayer = from->IsPlayer();
  from->SetPlayer(to->IsPlayer());
  to->SetPlayer(fromPlayer);
  // The local player moves along only when it was the one giving up control: with local ID 5, a
  // change from 5 to 8 stores 8, while a change from 6 to 8 leaves 5.
  if (from->GetID() == GetLocalPlayerDynastyId()) SetLocalPlayerDynastyId(to->GetID());
  return true;
}

// ---- settlements

int cl_OrvelWorld::GetSettlementCount() const {
  return CountOrvelObjectsExact(&cl_Settlement::m_cs);
}

// The index runs from 0 to the count minus 1 in order of attachment; anything outside gives null.
// A detached settlement shifts the indices after it, so an index is no lasting name for a
// settlement.
cl_Settlement* cl_OrvelWorld::GetSettlement(int index) const {
  auto found = m_OrvelObjects.find(static_cast<int>(cl_Settlement::m_cs));
  if (found == m_OrvelObjects.end() || index < 0 || index >= static_cast<int>(found->second.size()))
    return nullptr;
  return static_cast<cl_Settlement*>(found->second[static_cast<size_t>(index)]);
}

cl_Settlement* cl_OrvelWorld::GetNearestSettlement(services::cl_Vector3 const& position) const {
  cl_Settlement* nearest = nullptr;
  float best = 0.0f;
  for (int i = 0; i < GetSettlementCount(); ++i) {
    cl_Settlement* settlement = GetSettlement(i);
    // A Kontor is never the answer; a world with no other settlements gives null.
    if (settlement->IsKontor()) continue;
    // Squared distances order the same way as real ones and save the root: 30 against 40 becomes
    // 900 against 1600.
    float const distance = (settlement->GetPosition() - position).ScalarSquared();
    // Strictly nearer only: of equally near settlements the first attached stays.
    if (!nearest || distance < best) {
      nearest = settlement;
      best = distance;
    }
  }
  return nearest;
}

cl_Settlement* cl_OrvelWorld::GetNearestSettlement(kernel::cl_CoreNode* node) {
  services::cl_Vector3 position;
  GetPosition(node, position);
  return GetNearestSettlement(position);
}

// Null as well when the identifier belongs to an object that is not a settlement.
cl_Settlement* cl_OrvelWorld::GetImperialCapital() {
  return yarvo::DynamicCast<cl_Settlement>(GetObjectByID(m_iImperialCapitalID));
}

void cl_OrvelWorld::SetImperialCapital(cl_Settlement* settlement) {
  m_iImperialCapitalID = settlement ? settlement->GetID() : -1;
}

// ---- positions

playcore::cl_SimObject* cl_OrvelWorld::GetPosition(kernel::cl_CoreNode* node,
                                                   services::cl_Vector3& position) {
  // Null from this method does not prove that the position was left unset: a place whose area is
  // unknown still fills it in. Only a node of neither kind leaves it untouched.
  if (auto* place = yarvo::DynamicCast<playcore::cl_Position>(node)) {
    position = place->GetPosition();
    // A position object knows its area by identifier only, so the area has to be looked up.
    return GetObjectByID(place->GetMoveAreaID());
  }
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node)) {
    position = object->GetPosition();
    return object->GetMoveArea();
  }
  return nullptr;
}

// False leaves the caller's rotation as it was.
bool cl_OrvelWorld::GetRotation(kernel::cl_CoreNode* node, services::cl_Vector3& rotation) {
  if (auto* place = yarvo::DynamicCast<playcore::cl_Position>(node)) {
    rotation = place->GetRotation();
    return true;
  }
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node)) {
    rotation = object->GetRotation();
    return true;
  }
  return false;
}

bool cl_OrvelWorld::GetWorldPos(services::cl_Vector3 const& local, playcore::cl_SimObject* area,
                                services::cl_Vector3& out) {
  if (!area) return false;
  // Coordinates on the terrain already are world coordinates.
  if (area == GetTerrain()) {
    out = local;
    return true;
  }
  // A room has coordinates of its own; in the world it stands where its building stands.
  auto* room = yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(area));
  cl_Building* building = room ? room->FindBuilding() : nullptr;
  // An area that is neither the terrain nor a room with a building has no world position here, and
  // the output stays unchanged.
  if (!building) return false;
  // The local point plays no part: (3, 0, 2) in a room of a building at (100, 0, 50) gives (100,
  // 0, 50).
  out = BuildingObject(building)->GetPosition();
  return true;
}

cl_OrvelObject* cl_OrvelWorld::Position2OrvelObject(playcore::cl_Position* position) {
  if (!position) return nullptr;
  auto* object = yarvo::DynamicCast<cl_OrvelObject>(CreateNewObject("cl_OrvelObject", nullptr));
  if (!object) return nullptr;
  object->SetPosition(position->GetPosition());
  object->SetRotation(position->GetRotation());
  // Each area is set only if its identifier still leads to an object; otherwise the new object
  // keeps what it was created with.
  if (playcore::cl_SimObject* area = GetObjectByID(position->GetMoveAreaID()))
    object->SetMoveArea(area, false);
  if (playcore::cl_SimObject* assigned = GetObjectByID(position->GetAssignedAreaID()))
    object->SetAssignedArea(assigned);
  return object;
}

cl_Cart* cl_OrvelWorld::CreateCart(en_CartType type, cl_Dynasty* dynasty,
                                   playcore::cl_Position* position) {
  char const* const className = cl_Cart::IsShip(type) ? "cl_Ship" : "cl_Cart";
  // The smart pointer holds the cart through its setup and through the removal below, should the
  // setup fail.
  cl_SmartPointer<cl_Cart> cart =
      yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(CreateNewObject(className, nullptr)));
  if (!cart || !cart->InitByType(type)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@world cl_OrvelWorld::CreateCart: no %s of type %d could be made", className,
        static_cast<int>(type));
    if (cart) {
      // A cart that was created but could not be initialised is taken out again, so no half-made
      // one stays behind.
      cart->InternalDie();
      cart->InternalRemove();
    }
    return nullptr;
  }
  if (position) {
    cart->BeamMeUp(position, true);
  } else if (playcore::cl_SimObject* terrain = GetTerrain()) {
    // Without a position the cart starts on the terrain at the origin.
    cart->SetMoveArea(terrain, true);
    cart->SetAssignedArea(terrain);
    cart->SetPos(services::cl_Vector3(0.0f, 0.0f, 0.0f));
  }
  // The owner is set before the driver is made. An ownerless cart gets a driver too, made with a
  // null dynasty.
  if (dynasty) cart->SetDynasty(dynasty);
  cart->CreateDriver(dynasty);
  return cart;
}

bool cl_OrvelWorld::SetMaterial(int x, int y, int material) {
  if (drawcore::i_Terrain3D* terrain = GetTerrain3D()) terrain->SetMaterialAt(x, y, material);
  return false;
}

// At least one of the two must be a moving object, and the other one judges the distance. If both
// move, the second judges; if neither does, the answer is false.
bool cl_OrvelWorld::CheckLoadingDistance(cl_OrvelObject* a, cl_OrvelObject* b) {
  if (!a || !b) return false;
  if (IsKindOfName(a, "cl_MovingSimObject")) return b->IsInLoadingDistance(a);
  if (IsKindOfName(b, "cl_MovingSimObject")) return a->IsInLoadingDistance(b);
  return false;
}

// ---- searches

void cl_OrvelWorld::_Find(std::vector<playcore::cl_SimObject*>* out, kernel::cl_CoreNode& where,
                          int range, int maxCount, int typeFilter, int flags) {
  if (!out) return;
  services::cl_Vector3 position;
  playcore::cl_SimObject* area = GetPosition(&where, position);
  int const areaID = area ? area->GetID() : -1;
  // Here flags is a class handle; both 0 and -1 mean no restriction by class.
  st_ObjectCreateStruct const* cls = flags == 0 || flags == -1 ? nullptr : ClassOf(flags);
  if (areaID == GetTerrainID()) {
    if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex())
      index->Find(*out, position, range, maxCount, typeFilter, cls);
    return;
  }
  // Indoors: the sims of the building that stand in the searcher's area, the building itself or
  // one of its rooms (a room searched from stands for itself).
  cl_Building* building = AsBuilding(static_cast<cl_Root*>(area));
  // Normally the sims must share the searcher's area. Searching from a room node with ID 12 that
  // lies in area 40 looks for sims in area 12.
  int searchedAreaID = areaID;
  if (!building) {
    auto* room = yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(&where));
    if (room)
      searchedAreaID = room->GetID();
    else
      room = yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(area));
    building = room ? room->FindBuilding() : nullptr;
  }
  // The building keeps the sims of all its rooms under one node, hence the comparison of areas in
  // the loop.
  kernel::cl_CoreNode* sims = building ? BuildingObject(building)->GetSimsNode() : nullptr;
  if (!sims) return;
  // Lets the searcher leave itself out of the result; a plain position has no identifier to
  // exclude.
  int const whereID = yarvo::DynamicCast<playcore::cl_SimObject>(&where)
                          ? static_cast<playcore::cl_SimObject&>(where).GetID()
                          : -1;
  // Widened before multiplying: a range of 50000 squares to 2500000000, more than a 32-bit int
  // holds.
  int64_t const squared = static_cast<int64_t>(range) * range;
  for (int i = 0; i < sims->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<playcore::cl_SimObject>(sims->GetLinkAt(i));
    if (!IsKindOfName(sim, "cl_Sim") || sim->GetID() == whereID ||
        sim->GetMoveAreaID() != searchedAreaID)
      continue;
    // CheckObject answers -1.0f for an object that fails the range, type or class test.
    if (playcore::cl_SpacialObjectIndex::CheckObject(sim, position, squared, typeFilter, cls) ==
        -1.0f)
      continue;
    out->push_back(sim);
    // Entries already in the list count towards the limit, and zero or less means no limit. The
    // sims come in link order, so a limit keeps the first ones, not the nearest.
    if (maxCount > 0 && static_cast<int>(out->size()) >= maxCount) return;
  }
}

void cl_OrvelWorld::Find(std::vector<playcore::cl_SimObject*>* out, kernel::cl_CoreNode& where,
                         int viewerDynastyID, int range, int maxCount, int typeFilter, int flags) {
  if (!out) return;
  _Find(out, where, range, maxCount, typeFilter, flags);
  // Removes hidden objects unless they belong to the viewer's dynasty. This happens after the
  // limit was applied: of 10 found with 3 hidden from the viewer, 7 remain. Entries the caller had
  // in the list before are filtered too.
  std::erase_if(*out, [viewerDynastyID](playcore::cl_SimObject* found) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(found);
    return object && object->GetState(STATE_HIDDEN) && object->GetDynastyId() != viewerDynastyID;
  });
}

int cl_OrvelWorld::FindNearMovingSimObjects(kernel::cl_CoreNode* where,
                                            std::vector<playcore::cl_SimObject*>* out, float range,
                                            int viewerDynastyID) {
  if (!where || !out) return 0;
  // The range loses its fraction, 7.9 becoming 7; -1 lifts the limit and 0 leaves the class open.
  Find(out, *where, viewerDynastyID, static_cast<int>(range), -1, kMovingObjects, 0);
  return static_cast<int>(out->size());
}

int cl_OrvelWorld::FindNearShips(kernel::cl_CoreNode* where,
                                 std::vector<playcore::cl_SimObject*>* out, float range,
                                 int viewerDynastyID) {
  if (!where || !out) return 0;
  Find(out, *where, viewerDynastyID, static_cast<int>(range), -1, kShips, 0);
  // The size of the whole list, including anything it held before the call.
  return static_cast<int>(out->size());
}

uint8_t cl_OrvelWorld::GetTerrainType(playcore::cl_PathFinder* pathFinder,
                                      services::cl_Vector3 const& position, int terrainTypeIndex) {
  playcore::cl_PathTerrainTypeInfo* info =
      pathFinder ? pathFinder->GetTerrainTypeInfo(terrainTypeIndex) : nullptr;
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  services::tc_Vector2<int> cell;
  // The cell is filled only when the conversion succeeds; a position off the map, like a missing
  // map, reads as type 0.
  if (!map || !map->Convert3DTo2D(position, cell)) return 0;
  return map->GetTerrainType(cell.x, cell.y);
}

float cl_OrvelWorld::GetOutdoorSimMoveWeight(playcore::cl_PathFinder* pathFinder,
                                             services::cl_Vector3 const& position,
                                             int terrainTypeIndex) {
  playcore::cl_PathTerrainTypeInfo* info =
      pathFinder ? pathFinder->GetTerrainTypeInfo(terrainTypeIndex) : nullptr;
  // A negative weight tells the caller that there is no terrain information to ask.
  if (!info) return -1.0f;
  return info->GetFactor(position, GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR));
}

// Works from a terrain type already known, so no position or map is needed and the index is
// ignored.
float cl_OrvelWorld::GetOutdoorSimMoveWeight(playcore::cl_PathFinder* pathFinder, int,
                                             int terrainType) {
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      pathFinder ? pathFinder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR))
                 : nullptr;
  if (!pattern) return -1.0f;
  // Only the low eight bits of the type count: 259 is looked up as 3.
  return pattern->GetFactor(static_cast<unsigned char>(terrainType));
}

// ---- terrain and 3D caches

void cl_OrvelWorld::TakeTerrain(kernel::cl_CoreNode* child) {
  // The class is looked up by name, and derived classes pass as well; any other child leaves the
  // present terrain in place.
  st_ObjectCreateStruct const* terrainClass = cl_ClassRegistrar::FindCreateStruct("cl_Terrain");
  if (terrainClass && cl_Root::IsKindOf(child->GetCreateStruct(), terrainClass))
    m_spTerrain = yarvo::DynamicCast<playcore::cl_SimObject>(child);
}

int cl_OrvelWorld::GetTerrainID() {
  playcore::cl_SimObject* terrain = GetTerrain();
  return terrain ? terrain->GetID() : -1;
}

drawcore::i_World3D* cl_OrvelWorld::GetWorld3D() {
  if (!m_spWorld3D) {
    // A world without a display asks at every call (vehicles in each frame) and finds none: the
    // miss is kept until the tree around "\World3D" changes.
    static kernel::cl_KeptNodeLookup world3D("\\World3D");
    m_spWorld3D = yarvo::DynamicCast<drawcore::i_World3D>(world3D.Find());
  }
  return m_spWorld3D;
}

// The terrain's outdoor scene comes with the terrain object; until then only SetTerrain3D fills
// the cache.
drawcore::i_Scene3D* cl_OrvelWorld::GetScene3D() { return m_spScene3D; }

void cl_OrvelWorld::SetTerrain3D(drawcore::i_Scene3D* scene) { m_spScene3D = scene; }

// The simulation reads the ground, not the picture: without a display the terrain's ground made
// in an unshown world stands for the scene, so that every peer places, paints and walks alike.
drawcore::i_Terrain3D* cl_OrvelWorld::GetTerrain3D() {
  // A scene that was set takes precedence over the terrain's own ground.
  drawcore::i_Scene3D* scene = GetScene3D();
  if (!scene) {
    if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(GetTerrain())) scene = terrain->GetGround();
  }
  return scene ? scene->GetTerrain() : nullptr;
}

// Answers for the world the object lives in; null without an object or when its world is of
// another class.
drawcore::i_Scene3D* cl_OrvelWorld::GetScene3D(playcore::cl_SimObject* object) {
  auto* world = object ? yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld()) : nullptr;
  return world ? world->GetScene3D() : nullptr;
}

drawcore::i_World3D* cl_OrvelWorld::GetWorld3D(playcore::cl_SimObject* object) {
  auto* world = object ? yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld()) : nullptr;
  return world ? world->GetWorld3D() : nullptr;
}

kernel::cl_CoreNode* cl_OrvelWorld::GetResourceNode() {
  playcore::cl_SimObject* terrain = GetTerrain();
  // Looked up at every call and never created here: null until the terrain has such a child.
  return terrain ? terrain->FindChild("Resources") : nullptr;
}

}  // namespace yarvo::orvelgameobjects

// The building's life: creation from its prototype, readiness, owner, death and clean-up.
#include "orvelgameobjects/Building.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "orvelgameobjects/AILabor.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "../World/KindOfName.h"
#include "BuildingShared.h"

namespace yarvo::orvelgameobjects {

// Takes a building from a prototype number through creation, readiness, ownership and sale to its
// death, and answers what settlements and dynasties ask about it. Class, type, level, price and
// population are not stored: m_Proto picks a record, GetInfo fetches it, and the getters fall back
// to defaults when there is none. Create makes the object in the world and then calls SetReady,
// which settles whether it is for sale, runs Setup and starts its scripts. Ownership is held
// twice, as a dynasty and as a sim's ID, and Sell clears both. m_bInitialised ties Init to
// CleanUp, so that clean-up runs once for each successful start.
YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, cl_Building::kRecordVersion)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_Building, cl_OrvelObject)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Building)

namespace {

// Being for sale is no flag of its own but an impact under this ID: SetForSale adds or removes it,
// and GetForSale asks whether its value is above zero.
constexpr uint32_t kImpactForSale = 296;
// The two church types: a sim owns at most one of them.
constexpr int kTypeChurchEvangelic = EN_BUILDINGTYPE_CHURCH_EV;
constexpr int kTypeChurchCatholic = EN_BUILDINGTYPE_CHURCH_CATH;
// The stand-in for a prototype the table does not know.
constexpr char kInvalidProtoName[] = "error: building with invalid proto";
// A value base below this is raised to it.
constexpr int kMinValueBase = 250;
// Workshops of these types start without a cart.
constexpr int kNoCartTypes[] = {EN_BUILDINGTYPE_ROBBER, EN_BUILDINGTYPE_THIEF,
                                EN_BUILDINGTYPE_PIRATESNEST, EN_BUILDINGTYPE_WAREHOUSE};
// The sale countdown: a draw of 12 to 48 five-minute periods, and where more than three
// buildings of the kind stand, 36 more for each of them.
constexpr int kSaleCountdownMin = 12;
constexpr int kSaleCountdownMax = 48;
constexpr int kSaleCrowdedAbove = 3;
constexpr int kSalePeriodsPerBuilding = 36;
// Type 32 keeps no pool name.
constexpr int kTypeNoPoolName = 32;

// Built on the first call and kept for the rest of the run, so InitProto can hold a pointer to it.
// GetInfo does not hand it out: a building with an unknown prototype stores -1 and its getters use
// their own defaults.
t_BuildingInfo const& InvalidProtoRecord() {
  static t_BuildingInfo const record = [] {
    t_BuildingInfo info;
    info.level = 1;
    info.name = kInvalidProtoName;
    return info;
  }();
  return record;
}

}  // namespace

namespace {
constexpr int32_t kBuildingMeasureObjectKind = 2;
}  // namespace

cl_Building::cl_Building() {
  // Buildings run measures of their own (renovation, level-up): they take the row "Building" of
  // the measure objects, so that starting one finds the building's offers.
  m_iMeasureObjectDBID = kBuildingMeasureObjectKind;
  InitCallbacks();
  cl_Building::ResetUpgradeImpacts();
}

cl_Building::~cl_Building() {
  // Skips the work when CleanUp has already run or Init never succeeded. The qualified name fits a
  // destructor, where parts of a derived class are already gone.
  if (m_bInitialised) cl_Building::CleanUp();
}

void cl_Building::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_OrvelObject);
  // The prototype number is enough to find class, type, level and prices again through GetInfo, so
  // those need no entry here.
  YARVO_AUTOSERIALIZE_MEMBER(m_Proto);
}

void cl_Building::CreateCallbacks(t_CallbackMap& map) {
  cl_OrvelObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, "Selected", &cl_Building::ChangeSelection);
}

// The class decides first. The type matters only for living rooms, where worker housing needs no
// owner, and for resources, where only the buildable kind needs one.
bool cl_Building::NeedOwner(int cls, int type) {
  switch (cls) {
    case EN_BUILDINGCLASS_WORKSHOP:
    case EN_BUILDINGCLASS_MILITARY:
      return true;
    case EN_BUILDINGCLASS_LIVINGROOM:
      return type != EN_BUILDINGTYPE_WORKER_HOUSING;
    case EN_BUILDINGCLASS_RESOURCE:
      return type == EN_BUILDINGTYPE_BUILDABLERESOURCE;
    default:
      return false;
  }
}

// Passes position, rotation and prototype under the keys "Pos", "Rot" and "Proto", the same ones
// Init reads; renaming one here means renaming it there. Gives null without a world or when the
// new object is not a building.
cl_Building* cl_Building::Create(services::cl_Vector3 const& position,
                                 services::cl_Vector3 const& rotation, cl_OrvelWorld* world,
                                 cl_Settlement* settlement, int proto) {
  if (!world) return nullptr;
  kernel::cl_PropertyHolder properties;
  drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", position);
  drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", rotation);
  properties.SetValueInt("Proto", proto);
  auto* building = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_Building", &properties)));
  if (!building) return nullptr;
  // Runs before the given settlement is attached, so the sale state, Setup and the scripts work
  // with the settlement the building has up to then, such as the nearest one found by Init.
  building->SetReady();
  if (settlement) {
    building->SetAssignedArea(settlement);
    if (kernel::cl_CoreNode* buildings = settlement->GetBuildings()) buildings->AddChild(*building);
    building->SetSettlement(settlement);
  }
  return building;
}

// Fails on a second call, when the base class refuses, or when the world is not a cl_OrvelWorld.
// The base gets no properties, as they are read here. m_pWorld must be set before
// NearestSettlement and InitProto, which both use it. Without properties the building stands at
// the origin and gets neither settlement nor prototype from here.
bool cl_Building::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialised) return false;
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(world);
  if (!m_pWorld) return false;
  // A world without terrain (a town's books kept without a map) keeps its buildings without
  // move area; every world of the game has one.
  if (GetMoveAreaID() == -1) {
    if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(world->FindChild("Terrain"))) {
      SetMoveArea(terrain, true);
      // As a loaded building has it, until a town takes it.
      if (!GetAssignedArea()) SetAssignedArea(terrain);
    }
  }
  services::cl_Vector3 position(0.0f, 0.0f, 0.0f);
  if (properties) {
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
    SetSettlement(NearestSettlement(position));
  }
  SetPosition(position);
  if (properties) {
    services::cl_Vector3 rotation(0.0f, 0.0f, 0.0f);
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Rot", rotation);
    services::cl_Matrix3x4 matrix;
    matrix.Unit();
    // Only the turn about the y axis is taken from "Rot", with its sign reversed: a y of 0.5 turns
    // the matrix by -0.5. The x and z parts have no effect.
    matrix.RotateY(-rotation.y);
    SetRotation(matrix);
  }
  SetObject3DID(0);
  if (properties) {
    int proto = 0;
    properties->GetValueInt("Proto", proto);
    InitProto(proto);
  }
  CreateMembers();
  CreateStdUpgrades();
  m_bBasement = false;
  // Set last, so a start that failed on the way is not cleaned up by the destructor.
  m_bInitialised = true;
  return true;
}

// Compares squared distances, which rank the same as real ones and need no root: 30 and 40 units
// compare as 900 and 1600. A Kontor is passed over except in the editor. Gives null without a
// world, without a list or when no candidate remains.
cl_Settlement* cl_Building::NearestSettlement(services::cl_Vector3 const& position) const {
  if (!m_pWorld) return nullptr;
  cl_OrvelWorld::t_OrvelObjectList* settlements =
      m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Settlement::m_cs));
  if (!settlements) return nullptr;
  cl_Settlement* nearest = nullptr;
  float best = 0.0f;
  for (cl_OrvelObject* object : *settlements) {
    auto* settlement = yarvo::DynamicCast<cl_Settlement>(object);
    if (!settlement || (settlement->IsKontor() && !playcore::cl_SimWorld::IsEditor())) continue;
    float const distance = (settlement->GetPosition() - position).ScalarSquared();
    // The first one found wins a tie.
    if (!nearest || distance < best) {
      nearest = settlement;
      best = distance;
    }
  }
  return nearest;
}

bool cl_Building::InitProto(int proto) {
  SetTypeFlags(2);
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  if (!info) {
    info = &InvalidProtoRecord();
    SetName(kInvalidProtoName);
    proto = -1;
  }
  if (info->buildmode == EN_BUILDMODE_WATERSIDE) m_bRotationByBuildmode = true;
  m_Proto = proto;
  char const* name = GetName();
  if (!name || !*name) SetName(info->name.GetBuffer() ? info->name.GetBuffer() : "");
  // The maximum is twice the table's value: a basehp of 500 gives 1000 hit points.
  SetMaxHP(2.0f * static_cast<float>(info->basehp));
  if (m_spModel) {
    if (drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr)
      scene->RemoveObject(m_spModel);
    // The scene needs the pointer to take the model out, so the reference is dropped afterwards,
    // and also when there is no scene.
    m_spModel = nullptr;
  }
  if (GetObjectName().IsEmpty() && info->type != kTypeNoPoolName &&
      cl_OrvelWorld::GetBuildingInfo(m_Proto)) {
    std::string const label = std::string("@L_BUILDING_") +
                              (info->name.GetBuffer() ? info->name.GetBuffer() : "") + "_POOL";
    SetObjectName(label.c_str());
  }
  return true;
}

void cl_Building::CreateMembers() {
  m_pPeopleNode = GetOrCreateCoreNode(kPeopleNode);
  m_pRoomsNode = GetOrCreateCoreNode(kRoomsNode);
  // Asks the base class directly, since this class's own GetInventory sends market buildings to
  // their market's stock. An inventory that is already there keeps its contents and only has its
  // type set; otherwise a new one gets its slot limit before it is added.
  if (cl_Inventory* inventory = cl_OrvelObject::GetInventory(INVENTORY_SELL)) {
    inventory->SetType(INVENTORY_SELL);
    return;
  }
  cl_Inventory* inventory = new cl_Inventory();
  inventory->SetMaxSlotCnt(kSellSlots);
  AddInventory(inventory, INVENTORY_SELL);
}

// Does nothing when the building is ready already, has no world or the world is shutting down. The
// sale state is settled before Setup and the scripts, so both find it in place.
void cl_Building::SetReady() {
  if (IsReady() || !m_pWorld || m_pWorld->Shutdown()) return;
  cl_OrvelObject::SetReady();
  if (cl_OrvelWorld::GetHud()) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
  int const cls = GetClass();
  int const type = GetType();
  // Only -1 counts as unowned here, so a building with dynasty ID 0 is not put up for sale.
  bool const unowned = GetDynastyId() == -1;
  switch (cls) {
    case EN_BUILDINGCLASS_LIVINGROOM:
      SetForSale(unowned && type == EN_BUILDINGTYPE_RESIDENCE);
      break;
    case EN_BUILDINGCLASS_WORKSHOP:
      SetForSale(unowned);
      break;
    // Resources other than the buildable kind keep the sale state they have, while classes without
    // a case of their own, the military among them, are taken off sale even when unowned.
    case EN_BUILDINGCLASS_RESOURCE:
      if (type == EN_BUILDINGTYPE_BUILDABLERESOURCE) SetForSale(unowned);
      break;
    default:
      SetForSale(false);
      break;
  }
  Setup();
  t_BuildingInfo const* info = GetInfo();
  if (info && !info->script.IsEmpty()) {
    // "OnLevelUp" runs before "Setup", so a script's Setup can rely on what its level-up step has
    // done.
    RunScriptUnscheduled(info->script, "OnLevelUp", nullptr, nullptr);
    RunScriptUnscheduled(info->script, "Setup", nullptr, nullptr);
  }
}

// Gives a building with an owner its first equipment and its value base. It returns false for a
// dynasty ID below 1, leaving m_ValueBase as it was. Workshops get labour, a cart unless their
// type goes without, and stock.
bool cl_Building::Setup() {
  if (GetDynastyId() < 1) return false;
  if (GetClass() == EN_BUILDINGCLASS_WORKSHOP) {
    if (cl_AILabor* labor = m_pWorld ? m_pWorld->GetAILabor() : nullptr) labor->Fill(this, nullptr);
    int const type = GetType();
    if (std::find(std::begin(kNoCartTypes), std::end(kNoCartTypes), type) ==
        std::end(kNoCartTypes)) {
      BuyCart(CartSize(), false);
    }
    FillStock();
  }
  t_BuildingInfo const* info = GetInfo();
  float const price = info ? static_cast<float>(info->price) : 1500.0f;
  int const worth = static_cast<int>(price * GetHPRelative());
  // Half of what remains after the price adds. A price of 3000 at full health with adds of 400
  // gives (3000 - 400) / 2 = 1300; a price of 600 with adds of 200 gives 200, which is raised to
  // 250.
  int const base = static_cast<int>(0.5f * static_cast<float>(worth - GetBuildingPriceAdds(false)));
  m_ValueBase = base > kMinValueBase ? base : kMinValueBase;
  return true;
}

int cl_Building::CartSize() const {
  // Every peer buys the same cart: the session's value, not a peer's own setting.
  int const size = m_pWorld ? m_pWorld->GetSessionInt("GAME", "CartSize", 1) : 1;
  // A value outside 0 to 2 becomes 1 and is not moved to the nearest end: 3 gives 1, not 2.
  return size < 0 || size > 2 ? 1 : size;
}

void cl_Building::GameStart() { SetState(cl_OrvelObject::FindState("monitordamage"), true); }

void cl_Building::SetWorld(playcore::cl_SimWorld* world) { cl_OrvelObject::SetWorld(world); }

void cl_Building::SetDynasty(cl_Dynasty* dynasty) { cl_OrvelObject::SetDynasty(dynasty); }

char const* cl_Building::CollisionName() const {
  t_BuildingInfo const* info = GetInfo();
  return info && info->modelPath.GetBuffer() ? info->modelPath.GetBuffer() : "";
}

// Puts the sims assigned to this building out at the locator "Entry1", or at the building's own
// position if it has none. Linked sims whose assigned area is another one stay where they are.
// Without terrain a sim is still moved to the exit but gets no new area.
void cl_Building::EvacuateAssigned() {
  kernel::cl_CoreNode* sims = GetSimsNode();
  if (!sims) return;
  playcore::cl_SimObject* outdoors = m_pWorld ? m_pWorld->GetTerrain() : nullptr;
  playcore::cl_Position* entry = GetLocator("Entry1");
  services::cl_Vector3 const exit = entry ? entry->GetPosition() : GetPosition();
  // Leaving changes the links: collect first.
  std::vector<cl_SmartPointer<cl_Sim>> inside;
  for (int i = 0; i < sims->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(i));
    if (sim && sim->GetAssignedArea() == this) inside.push_back(sim);
  }
  for (cl_Sim* sim : inside) {
    LeaveAssignedArea(sim);
    if (outdoors) {
      sim->SetMoveArea(outdoors, true);
      sim->SetAssignedArea(outdoors);
    }
    sim->SetPosition(exit);
  }
}

kernel::cl_CoreNode* cl_Building::GetRoomsNode() const {
  // The search by name serves calls made while CreateMembers has not yet set the pointer.
  return m_pRoomsNode ? m_pRoomsNode : FindChild(kRoomsNode);
}

cl_Cutscene* cl_Building::GetCutscene() const { return m_wpCutscene.Get(); }

// The NPC data is reset even when the rest is skipped, and a second call returns false. The
// terrain step reads the world, position, rotation and collision name, so it comes before the
// object is detached and the base class cleans up.
bool cl_Building::CleanUp() {
  m_FunctionNPCCount = -1;
  m_FunctionNPCs.clear();
  if (!m_bInitialised) return false;
  if (!playcore::cl_SimWorld::IsEditor() && m_pWorld) {
    cl_TerrainCollisionPuncher::PunchMapToTerrain(
        m_pWorld, GetPosition(), GetRotation(), CollisionName(),
        st_PunchParams{-1, -1, 4, 5, 128, 4, false}, false);
  }
  if (playcore::cl_SimWorld* world = GetWorld()) world->DetachObject(*this);
  cl_OrvelObject::CleanUp();
  m_Locators.clear();
  HideWalledges();
  m_bInitialised = false;
  return true;
}

void cl_Building::InternalRemove() {
  cl_OrvelObject::InternalRemove();
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  if (!rooms) return;
  for (int i = 0; i < rooms->GetChildCnt(); ++i) {
    // The smart pointer keeps the room alive once its slot is emptied, since it still has to die
    // and be removed. Slots are set to null and not taken out, which keeps the indexes steady for
    // the loop.
    cl_SmartPointer<cl_OrvelObject> room = yarvo::DynamicCast<cl_OrvelObject>(rooms->GetChildAt(i));
    if (!room || !IsKindOfName(room, "cl_Room")) continue;
    rooms->SetChildAt(nullptr, i);
    room->InternalDie();
    room->InternalRemove();
  }
}

// The order matters: the HUD and the presets are told by ID first, people leave while the building
// still has its place, and the settlement is cleared last because Sell may still ask for it.
// BM_NOPAY means the old owner gets no money.
bool cl_Building::InternalDie() {
  if (m_pWorld) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
    event.m_ObjectID = GetID();
    event.SendToHud();
    if (auto* presets = yarvo::DynamicCast<cl_PresetManager>(m_pWorld->GetPresetManager()))
      presets->RemovePresetObjects(GetID(), false);
  }
  if (GetClass() == EN_BUILDINGCLASS_MARKET) {
    if (cl_Market* market = GetMarket()) market->RemoveMarketBuilding(this);
  }
  if (m_bFunnelShown && m_spFunnel) {
    if (drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr)
      scene->RemoveObject(m_spFunnel);
    m_spFunnel = nullptr;
    m_bFunnelShown = false;
  }
  EvacuateAssigned();
  RemoveFlags();
  Sell(BM_NOPAY, nullptr);
  SetSettlement(nullptr);
  return true;
}

// The list price scaled by health: 2000 at 0.75 of the hit points gives 1500. Without a record the
// list price counts as 1500.
int cl_Building::GetBuildingBasePrice() const {
  t_BuildingInfo const* info = GetInfo();
  float const price = info ? static_cast<float>(info->price) : 1500.0f;
  return MoneyToInt(GetHPRelative() * price);
}

kernel::cl_CoreNode* cl_Building::GetPeopleNode() const {
  return m_pPeopleNode ? m_pPeopleNode : FindChild(kPeopleNode);
}

int cl_Building::GetMaxPopulation() const {
  t_BuildingInfo const* info = GetInfo();
  if (!info) return 1;
  if (GetClass() == EN_BUILDINGCLASS_WORKSHOP) return GetMaxWorkers();
  // While a level-up runs, the target prototype's population already counts, so going from 4 to 6
  // people allows 6 before the work is done. The state is looked up by name and checked for
  // existence before it is read. A target the table does not know gives 1.
  uint64_t const levelingUp = cl_OrvelObject::FindState("levelingup");
  int target = 0;
  if (cl_OrvelObject::GetStateInfo(levelingUp) && GetState(levelingUp) &&
      GetValueInt("LevelUpProto", target) && target != GetProto()) {
    t_BuildingInfo const* next = cl_OrvelWorld::GetBuildingInfo(target);
    return next ? next->basepopulation : 1;
  }
  return info->basepopulation;
}

// Follows the building type to its profession and reads that row's class ID. A result of 0 means
// no class: not a workshop, no type record or no database.
int cl_Building::GetCharacterClassType() const {
  if (GetClass() != EN_BUILDINGCLASS_WORKSHOP) return 0;
  t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(GetType()));
  services::cl_Database* database = services::cl_Database::GetInstance();
  return type && database ? database->GetRecordInt("Professions", type->professionid, "classid", 0)
                          : 0;
}

// ---- what settlements ask ----

t_BuildingInfo const* cl_Building::GetInfo() const {
  // Null for 0 and for the -1 InitProto stores, so callers must check the result. The getters
  // below turn null into class 0, type 0, level 1 and sublevel 0.
  return m_Proto > 0 ? cl_OrvelWorld::GetBuildingInfo(m_Proto) : nullptr;
}

int cl_Building::GetClass() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->class_ : 0;
}

int cl_Building::GetType() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->type : 0;
}

int cl_Building::GetLevel() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->level : 1;
}

int cl_Building::GetSubLevel() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->sublevel : 0;
}

bool cl_Building::GetForSale() const { return GetImpact(kImpactForSale) > 0.0f; }

void cl_Building::SetForSale(bool forSale) {
  // Asking for the state it already has changes nothing, so a running countdown is not drawn
  // again.
  if (forSale == GetForSale()) return;
  if (!forSale) {
    GetImpactHolder().RemoveImpact(kImpactForSale, 0);
    m_SaleCountdown = -1;
    return;
  }
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(GetWorld());
  if (world && world->GetStaticWorld()) return;
  GetImpactHolder().AddImpact(cl_GImpact(kImpactForSale, 1.0f, -1.0f));
  cl_Dynasty* dynasty = GetDynasty();
  cl_Settlement* town = GetSettlement();
  // An unowned building, one without a town or one of a shadow dynasty is for sale without a new
  // countdown.
  if (!dynasty || !town || dynasty->IsShadowDynasty() || !m_pWorld) return;
  // Where many buildings of the kind stand, a buyer is longer in coming.
  int const alike = town->GetBuildingsCount(GetClass(), GetType(), -1, -1, FILTER_IGNORE, false);
  m_SaleCountdown = m_pWorld->WorldRand(kSaleCountdownMin, kSaleCountdownMax, __FILE__, __LINE__);
  // The whole count is multiplied, not just the part above three. With 3 alike the draw stands;
  // with 4 it grows by 36 * 4 = 144, so a draw of 12 becomes 156 periods.
  if (alike > kSaleCrowdedAbove) m_SaleCountdown += kSalePeriodsPerBuilding * alike;
}

// A market building ignores the type asked for and answers with its market's standard inventory,
// so the buildings of one market share their stock. Without a market it gives null.
cl_Inventory const* cl_Building::GetInventory(en_InventoryType type) const {
  if (GetClass() != EN_BUILDINGCLASS_MARKET) return cl_OrvelObject::GetInventory(type);
  cl_Market const* market = GetMarket();
  return market ? market->GetInventory(INVENTORY_STD) : nullptr;
}

cl_Inventory* cl_Building::GetInventory(en_InventoryType type) {
  if (GetClass() != EN_BUILDINGCLASS_MARKET) return cl_OrvelObject::GetInventory(type);
  cl_Market* market = GetMarket();
  return market ? market->GetInventory(INVENTORY_STD) : nullptr;
}

// The dead check is needed because dying sells the building without a buyer, and that puts it up
// for sale.
bool cl_Building::IsBuyable() const { return !GetState(STATE_DEAD) && GetForSale(); }

// ---- what dynasties ask ----

cl_Sim* cl_Building::GetOwnerSim() {
  if (m_iOwnerSimID < 1 || !m_pWorld) return nullptr;
  return yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(m_pWorld->GetSimByID(m_iOwnerSimID, true)));
}

// Works from class, type and level, so it can be asked for a level the building does not have yet.
// The total control setting is checked first and allows everything, even without a sim.
bool cl_Building::CanBeOwnedBy(cl_Sim* sim, int cls, int type, int level) {
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  if (cls == EN_BUILDINGCLASS_PUBLICBUILDING) return false;
  if (cls == EN_BUILDINGCLASS_LIVINGROOM && type == EN_BUILDINGTYPE_WORKER_HOUSING) return false;
  if (cls != EN_BUILDINGCLASS_LIVINGROOM && cls != EN_BUILDINGCLASS_WORKSHOP &&
      cls != EN_BUILDINGCLASS_RESOURCE && cls != EN_BUILDINGCLASS_MILITARY) {
    return false;
  }
  if (cls == EN_BUILDINGCLASS_RESOURCE && type != EN_BUILDINGTYPE_BUILDABLERESOURCE) return false;
  t_BuildingTypeInfo const* record = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(type));
  if (!record || !sim) return false;
  // A charclassid of 0 leaves the type open to every character class.
  if (record->charclassid != 0 && record->charclassid != static_cast<int>(sim->GetClass()))
    return false;
  if (type == kTypeChurchEvangelic || type == kTypeChurchCatholic) {
    int const other = type == kTypeChurchEvangelic ? kTypeChurchCatholic : kTypeChurchEvangelic;
    if (cl_Dynasty* dynasty = sim->GetDynasty()) {
      kernel::cl_CoreNode* buildings = dynasty->GetBuildingNode();
      for (int i = 0; buildings && i < buildings->GetLinkCnt(); ++i) {
        auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetLinkAt(i));
        // Only a church of the other type bars the purchase, and only if this very sim owns it;
        // one held by another member of the dynasty does not count.
        if (building && building->GetType() == other && building->GetOwnerSimID() == sim->GetID())
          return false;
      }
    }
  }
  // Residences go by the dynasty's nobility title, and the sim's own level plays no part. A sim
  // without a dynasty cannot own one.
  if (type == EN_BUILDINGTYPE_RESIDENCE) {
    cl_Dynasty const* dynasty = sim->GetDynasty();
    return dynasty &&
           static_cast<int>(dynasty->GetNobilityTitle()) >=
               static_cast<int>(GetNeededTitle(static_cast<en_BuildingType>(type), level));
  }
  if (type == EN_BUILDINGTYPE_BUILDABLERESOURCE) return true;
  cl_CharacterSystem const* character = sim->GetCharacterSystem();
  int const simLevel = character ? character->GetLevel() : 1;
  // Level 1 is open to all, level 2 needs a sim of level 3, and level 3 or more needs a sim of
  // level 5. A sim of level 4 may own a level 2 building but not a level 3 one.
  return (simLevel >= 3 || level < 2) && (simLevel >= 5 || level < 3);
}

// Changes the owning sim only; the dynasty is set separately. An unchanged ID returns early, so
// the owner's impacts are not laid a second time. A null sim stores -1.
bool cl_Building::SetOwnerSim(cl_Sim* sim) {
  int const id = sim ? sim->GetID() : -1;
  if (id == m_iOwnerSimID) return true;
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (m_iOwnerSimID != -1) {
    // The old owner's impacts are found by ID, so they must go from the building and its people
    // before the ID is overwritten.
    GetImpactHolder().RemoveAllObjectDependendImpacts(m_iOwnerSimID);
    for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
      if (auto* resident = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i))) {
        resident->GetImpactHolder().RemoveAllObjectDependendImpacts(m_iOwnerSimID);
      }
    }
  }
  m_iOwnerSimID = id;
  // The new owner's abilities reach the building, then its people in link order; the ID is
  // stored first, since the character lays them only under its own ownership.
  cl_CharacterSystem* character = sim ? sim->GetCharacterSystem() : nullptr;
  if (!character) return true;
  character->UpdateObjectImpacts(this);
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    if (auto* resident = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i)))
      character->UpdateObjectImpacts(resident);
  }
  return true;
}

bool cl_Building::CanBeFullyControlled() {
  // Checks the present owner against the present level. Without an owner sim the answer is no,
  // unless total control is on.
  return GetDynasty() && CanBeOwnedBy(GetOwnerSim(), GetClass(), GetType(), GetLevel());
}

// Takes the building from its present owner but does not make the buyer the new one; that is left
// to the caller. Only BM_NORMAL and BM_STARTUP pay the old owner.
void cl_Building::Sell(en_BuyMode mode, cl_Sim* buyer) {
  cl_Dynasty* dynasty = GetDynasty();
  int value = 0;
  if (dynasty && (mode == BM_NORMAL || mode == BM_STARTUP)) {
    // Worked out while the dynasty is still set. A value base of 1300 with price adds of 400 pays
    // 1700.
    value = GetBuildingPriceAdds(GetDynastyId() < 1) + m_ValueBase;
  }
  if (dynasty) {
    if (value != 0) {
      dynasty->CreditMoney(static_cast<float>(value), "BuildingSold");
      cl_OrvelWorld::ShowHudNewsMessage(dynasty, this, "", "building", -1.0f,
                                        "@L_GENERAL_MEASURES_071_BUYBUILDING_FORMER_OWNER_HEAD_+0",
                                        "@L_GENERAL_MEASURES_071_BUYBUILDING_FORMER_OWNER_BODY_+0",
                                        services::cl_Variant(buyer ? buyer->GetID() : -1),
                                        services::cl_Variant(GetID()), services::cl_Variant(value),
                                        services::cl_Variant(), services::cl_Variant());
    }
    dynasty->GetAI()->NotifyBuildingSold(this);
    dynasty->RemoveBuilding(*this);
    RemoveFlags();
    // The owner must be fetched and sent out before SetOwnerSim clears the ID, or GetOwnerSim
    // would find nobody.
    if (cl_Sim* owner = GetOwnerSim()) {
      owner->StopAllMeasures();
      owner->ExitCurrentBuilding();
    }
    SetOwnerSim(nullptr);
    SetDynasty(nullptr);
    m_AISettings = kDefaultAISettings;
  }
  ReleaseAttachedMovingSims(buyer ? buyer->GetDynastyId() : -1);
  // The dynasty is gone by now, so this puts the building on sale without starting a countdown.
  // With a buyer the sale state is left as it is.
  if (!buyer) SetForSale(true);
  if (yarvo::DynamicCast<cl_OrvelWorld>(GetWorld()) && cl_OrvelWorld::GetHud()) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
}

// ---- narrow access (BuildingBasics.h) ----

cl_OrvelObject* BuildingObject(cl_Building* building) { return building; }

cl_OrvelObject const* BuildingObject(cl_Building const* building) { return building; }

cl_Building* AsBuilding(cl_Root* object) { return ::yarvo::DynamicCast<cl_Building>(object); }

cl_Building const* AsBuilding(cl_Root const* object) {
  return ::yarvo::DynamicCast<cl_Building>(object);
}

// A null building gives 0, while one whose prototype was unknown gives -1; neither has a record.
int BuildingProto(cl_Building const* building) { return building ? building->GetProto() : 0; }

t_BuildingInfo const* BuildingRecord(cl_Building const* building) {
  return building ? building->GetInfo() : nullptr;
}

int BuildingClass(cl_Building const* building) { return building ? building->GetClass() : 0; }

int BuildingType(cl_Building const* building) { return building ? building->GetType() : 0; }

// The default is 1, as for a building without a record, so the level alone does not show that a
// building is missing.
int BuildingLevel(cl_Building const* building) { return building ? building->GetLevel() : 1; }

int BuildingSubLevel(cl_Building const* building) { return building ? building->GetSubLevel() : 0; }

bool BuildingIsBuyable(cl_Building const* building) { return building && building->IsBuyable(); }

bool BuildingIsWorkingTime(cl_Building* building, int hour) {
  return building && building->IsWorkingTime(hour);
}

void BuildingCheckProduction(cl_Building* building) {
  if (building) building->CheckProduction();
}

int BuildingCharacterClass(cl_Building const* building) {
  return building ? building->GetCharacterClassType() : 0;
}

// A null building is reported as -1 here, not as 0 like the class and type above.
int BuildingReligion(cl_Building const* building) {
  return building ? building->GetReligion() : -1;
}

int BuildingValue(cl_Building const* building) {
  return building ? building->GetBuildingValue() : 0;
}

cl_Room* BuildingMainRoom(cl_Building const* building) {
  return building ? building->GetMainRoom() : nullptr;
}

cl_Cutscene* BuildingCutscene(cl_Building const* building) {
  return building ? building->GetCutscene() : nullptr;
}

bool BuildingHasWaterPosition(cl_Building const* building) {
  return building && building->HasWaterPosition(true);
}

playcore::cl_Position* BuildingLocator(cl_Building* building, char const* name) {
  return building ? building->GetLocator(name) : nullptr;
}

playcore::cl_Position* BuildingRandomIndoorLocator(cl_Building* building,
                                                   kernel::cl_CoreNode* room) {
  return building ? building->GetRandomIndoorLocator(room) : nullptr;
}

playcore::cl_LocatorCarrier* BuildingLocatorCarrier(cl_Building* building) {
  return building ? building->GetLocatorCarrier() : nullptr;
}

kernel::cl_CoreNode* BuildingPeopleNode(cl_Building const* building) {
  return building ? building->GetPeopleNode() : nullptr;
}

// Counting 0 carts for a null building lets a loop over the count run without a check of its own.
int BuildingCartCount(cl_Building const* building, int vehicleType) {
  return building ? building->GetCartCount(vehicleType) : 0;
}

cl_Cart* BuildingCart(cl_Building const* building, int index) {
  return building ? building->GetCart(index) : nullptr;
}

bool BuildingCanBeEntered(cl_Building* building, cl_MovingSimObject* mover) {
  return building && building->CanBeEntered(mover);
}

bool BuildingCanBeEnteredCamera(cl_Building* building, cl_Dynasty* dynasty) {
  return building && building->CanBeEnteredCamera(dynasty);
}

bool BuildingEnter(cl_Building* building, cl_Room* room) {
  return building && building->Enter(room);
}

drawcore::i_Object3D* BuildingFlag(cl_Building const* building, int n) {
  return building ? building->GetFlagObject(n) : nullptr;
}

bool BuildingHasUpgrade(cl_Building const* building, int upgrade) {
  return building && building->HasUpgrade(upgrade);
}

int BuildingUpgradeID(char const* name) {
  return cl_Building::GetUpgradeIDFromName(kernel::cl_String(name));
}

// This and the reset below take no building: they act on the lookup the whole class shares, so
// they affect every building at once.
void FreeBuildingUpgrades() { cl_Building::FreeTypeUpgradeLookup(); }

void ResetBuildingUpgrades() { cl_Building::ResetUpgradeLookup(); }

}  // namespace yarvo::orvelgameobjects

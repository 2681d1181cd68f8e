#include "orvelgameobjects/Cart.h"

#include <vector>

#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/GameConstants.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cart, cl_Vehicle, cl_Cart::kRecordVersion)

namespace {

services::cl_LogSystem& CartLog() { return *services::cl_LogSystem::GetInstance(); }

// A hand cart's driver walks holding the handles; the other carts' drivers sit.
bool IsHandCart(int type) { return type == EN_CT_SMALL || type == EN_CT_MIDDLE; }

// The turn a driver's model takes while riding: leaning on a hand cart's handles by the cart's
// tilt, upright on the others. Set when the driver gets on and again when a cart is loaded, since
// the record does not hold it.
services::cl_Vector3 DriverRotation(int type, float tilt) {
  return IsHandCart(type) ? services::cl_Vector3(-tilt, 0.0f, 0.0f) : services::cl_Vector3();
}

// What a type of cart or ship holds and takes along: goods slots and pieces per slot, escorts,
// and the radius it keeps clear.
struct st_CartSize {
  int slots;
  int capacity;
  int escorts;
  float radius;
};
constexpr st_CartSize kCartSizes[cl_Cart::kLastCartType + 1] = {
    {1, 20, 0, 150.0f},  // hand cart
    {2, 20, 1, 150.0f},  // cart
    {3, 40, 3, 200.0f},  // ox wagon
    {3, 20, 2, 175.0f},  // horse wagon
    {0, 0, 0, 150.0f},   // fishing boat
    {0, 0, 0, 200.0f},   // small merchantman
    {0, 0, 0, 275.0f},   // big merchantman
    {0, 0, 0, 320.0f},   // warship
    {0, 0, 0, 235.0f},   // corsair
};

bool IsKnownType(int type) { return type >= EN_CT_SMALL && type <= cl_Cart::kLastCartType; }

// How a land cart looks and moves.
struct st_CartLook {
  float tilt;
  float handleHeight;
  char const* model;
  char const* colorPart;
  char const* behavior;
  bool animated;
};
constexpr st_CartLook kCartLooks[EN_CT_HORSE + 1] = {
    {15.0f, 18.0f, "Transport/TransportSmall", "SchubkarreShape:2", "cl_WheeledMoveBehavior",
     false},
    {-17.5f, 13.0f, "Transport/TransportMedium", "WagenShape:2", "cl_WheeledMoveBehavior", false},
    {0.0f, 0.0f, "Transport/Drafter", "Wagen_LODShape0:1", "cl_DrawnWagonMoveBehavior", true},
    {0.0f, 0.0f, "Transport/Drafter_Horse", "Wagen_LODShape0:1", "cl_DrawnWagonMoveBehavior", true},
};

// Where the driver sits by type: its stance and activity, and whether the cart tilts in its
// hands (hand carts) or it steers from the box (wagons and ships).
struct st_DriverPlace {
  en_SimStance stance;
  en_SimActivity activity;
};

constexpr char kFormulas[] = "Library/GamePlayFormulas.lua";
constexpr char kTrailerModel[] = "Transport/Trailer.nif";
constexpr char kCartHudAnimCache[] = "CartAnimation";
constexpr char kEscortCost[] = "GL_COST_FOR_ESCORTGUY";
constexpr char kRepairMeasure[] = "RepairCart";
// The driver: a sim of the carters' profession and their class.
constexpr int kDriverProfession = 20;
constexpr int kDriverClass = 6;
// The node name: the type's label and the cart's ID.
constexpr int kNodeNameSize = 256;
// The spatial index finds carts by this type flag.
constexpr int kCartTypeFlag = 4;
constexpr int32_t kCartMeasureObjectKind = 3;  // the row "Cart" of "MeasureObjects"

// A script price: the float result cut toward zero; 0 without one.
int ScriptPrice(cl_OrvelObject& runner, char const* function,
                std::vector<services::cl_Variant> const& arguments) {
  services::cl_Variant result;
  if (!runner.RunScriptUnscheduled(kFormulas, function, &arguments, &result)) return 0;
  float price = 0.0f;
  return result.GetFloat(price) ? MoneyToInt(price) : 0;
}

}  // namespace

cl_Cart::cl_Cart() {
  SetTypeFlag(kCartTypeFlag);
  // Carts and ships run their moves as measures: they take their own row of the measure
  // objects, so that starting one finds the cart's offers instead of reporting no kind at all.
  m_iMeasureObjectDBID = kCartMeasureObjectKind;
}

cl_Cart::~cl_Cart() {
  if (m_bCartInit) cl_Cart::CleanUp();
}

// ---- life in the world ----

bool cl_Cart::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bCartInit || !cl_Vehicle::Init(world, properties)) return false;
  m_bCartInit = true;
  return true;
}

bool cl_Cart::CleanUp() {
  if (!m_bCartInit) return false;
  cl_Vehicle::CleanUp();
  m_bCartInit = false;
  return true;
}

bool cl_Cart::InitByType(en_CartType type) {
  if (!m_bCartInit) return false;
  cl_Inventory* goods = GetInventory(INVENTORY_STD);
  if (!goods) return false;
  SetColorPart("");
  if (type < EN_CT_SMALL || type > EN_CT_HORSE) {
    CartLog().LogWarning("cl_Cart::InitByType: Unknown cart typ - switching to EN_CT_SMALL");
    type = EN_CT_SMALL;
  }
  m_eCartType = type;
  st_CartLook const& look = kCartLooks[type];
  st_CartSize const& size = kCartSizes[type];
  m_fTilt = look.tilt;
  m_fHandleHeight = look.handleHeight;
  SetModelName(look.model);
  SetColorPart(look.colorPart);
  SetAnimated(look.animated);
  // The behaviours are made by name: each kind of cart moves as its class says.
  cl_Root* made = cl_ClassRegistrar::CreateObject(look.behavior);
  cl_SmartPointer<i_MovementBehavior> behavior = yarvo::DynamicCast<i_MovementBehavior>(made);
  if (made && !behavior) delete made;
  // A drawn wagon goes at its animals' pace: it takes their pattern before the controller
  // starts it.
  if (auto* wagon = yarvo::DynamicCast<cl_DrawnWagonMoveBehavior>(behavior.Get())) {
    wagon->SetPatternID(type == EN_CT_OX ? cl_DrawnWagonMoveBehavior::s_iOxPatternID
                                         : cl_DrawnWagonMoveBehavior::s_iHorsePatternID);
  }
  if (behavior && m_spMoveCtrl) {
    m_spMoveCtrl->Init(behavior, this, nullptr);
  } else if (!behavior) {
    CartLog().LogWarning("@Cart cl_Cart::InitByType: no movement behaviour %s", look.behavior);
  }
  goods->SetMaxSlotCnt(size.slots);
  goods->SetSlotCapacity(EN_CAPACITY_COUNT, size.capacity);
  SetRadius(size.radius);
  char const* label = cl_OrvelWorld::en_CartType2Label(type);
  SetObjectName(label);
  kernel::cl_String name;
  name.Format(kNodeNameSize, "%s%d", label ? label : "", GetID());
  SetName(name.GetBuffer());
  return true;
}

// ---- the driver's place ----

playcore::cl_SimObject* cl_Cart::EnterAssignedArea(playcore::cl_SimObject* object) {
  playcore::cl_SimObject* area = cl_Vehicle::EnterAssignedArea(object);
  auto* rider =
      area ? yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(object)) : nullptr;
  if (!rider) return area;
  int const type = GetType();
  if (!IsKnownType(type)) {
    m_bCartInit = false;
    return this;
  }
  bool const handCart = IsHandCart(type);
  st_DriverPlace const place = handCart
                                   ? st_DriverPlace{EN_SIMSTANCE_STAND, EN_SIMACTIVITY_WAGON_DRAW}
                                   : st_DriverPlace{EN_SIMSTANCE_SIT, EN_SIMACTIVITY_WAGON_STEER};
  services::cl_Vector3 position;
  services::cl_Vector3 const rotation = DriverRotation(type, m_fTilt);
  if (handCart) {
    // The driver holds the handles: in front of a hand cart, behind a cart.
    float const depth = type == EN_CT_SMALL ? -68.0f : 68.0f;
    float const lift = type == EN_CT_SMALL ? 4.0f : 6.0f;
    position = services::cl_Vector3(0.0f, -2.0f * m_fHandleHeight - lift, depth);
  } else if (IsShip(type)) {
    position = services::cl_Vector3(25.0f, 80.0f, -48.0f);
  } else {
    position = services::cl_Vector3(55.0f, 70.0f, -150.0f);
  }
  if (cl_MovementCtrl* controller = rider->GetMoveCtrl()) {
    controller->SetSimStance(place.stance);
    controller->SetActivity(place.activity);
  }
  SetAttachedPosition(position);
  SetAttachedRotation(rotation);
  rider->SetPosition(position);
  rider->SetRotation(rotation);
  // A held hand cart tilts about its axle and stands level; it keeps its heading, so that it and
  // its rider still face where the cart was parked facing.
  if (handCart) SetRotation(services::cl_Vector3(m_fTilt, GetRotation().y, 0.0f));
  return this;
}

bool cl_Cart::CreateDriver(cl_Dynasty* dynasty) {
  cl_Sim* driver = CreateSim(GetOrvelWorld(), nullptr, -1, -1, kDriverProfession, kDriverClass);
  if (!driver) return false;
  if (m_spMoveCtrl) m_spMoveCtrl->InitRenderData();
  SimMover(driver)->BeamMeUp(this, true);
  SimSetCartDriver(driver, true);
  SetValueInt("AIDriver", SimObject(driver)->GetID());
  if (dynasty) SimObject(driver)->SetDynasty(dynasty);
  return true;
}

void cl_Cart::PlayReceiveCommand(bool flag, int /*value*/) {
  int id = -1;
  if (!m_pWorld || !GetValueInt("AIDriver", id)) return;
  if (cl_OrvelObject* driver =
          SimObject(AsSim(static_cast<cl_Root*>(m_pWorld->GetObjectByID(id))))) {
    driver->PlayReceiveCommand(flag, 1);
  }
}

int cl_Cart::GetOwnerSimID() {
  cl_Building* home = GetHome();
  return home ? BuildingObject(home)->GetOwnerSimID() : -1;
}

cl_Sim* cl_Cart::GetOwnerSim() {
  cl_Building* home = GetHome();
  return home ? BuildingObject(home)->GetOwnerSim() : nullptr;
}

bool cl_Cart::IsRepairing() {
  playcore::cl_Measure* measure = GetCurrentMeasure();
  if (!measure) return false;
  int const repair = playcore::lookup::measure::Name2ID(kRepairMeasure);
  return repair >= 0 &&
         playcore::lookup::measure::Name2ID(measure->GetMeasureName().GetBuffer()) == repair;
}

cl_FightCtrl* cl_Cart::CreateFightCtrl() {
  if (m_spFightCtrl) return m_spFightCtrl;
  cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
  WakePhysics();
  m_spFightCtrl = fight;
  if (!fight->Init("cl_CartFightBehavior", this)) {
    CartLog().LogError("@StateMachine %s could not create FightController", GetName());
    m_spFightCtrl = nullptr;
    return nullptr;
  }
  fight->SetFleeFromFights(true);
  return fight;
}

// ---- models ----

drawcore::i_Object3D* cl_Cart::MakeTrailerObject() {
  drawcore::i_Object3D* object =
      MakeTaggedModel(kTrailerModel, IsAnimated() ? kCartHudAnimCache : nullptr);
  if (!object) return nullptr;
  object->SetPosition(services::cl_Vector3());
  object->SetRotation(services::cl_Vector3());
  return object;
}

drawcore::i_Object3D* cl_Cart::GetAdditionalHudModel() {
  int const type = GetType();
  if (type != EN_CT_OX && type != EN_CT_HORSE) return nullptr;
  // Nobody holds the new object yet: the caller takes it.
  return MakeTrailerObject();
}

drawcore::i_Object3D* cl_Cart::GetAttachModel() {
  // The drawn wagon's behaviour carries the wagon model the driver sits on; until it has one the
  // cart's own model serves.
  if (GetType() == EN_CT_OX || GetType() == EN_CT_HORSE) {
    auto* wagon =
        m_spMoveCtrl
            ? yarvo::DynamicCast<cl_DrawnWagonMoveBehavior>(m_spMoveCtrl->GetMovementBehavior())
            : nullptr;
    if (drawcore::i_Object3D* trailer = wagon ? wagon->GetTrailer() : nullptr) return trailer;
  }
  return cl_Vehicle::GetAttachModel();
}

// ---- prices and sizes ----

int cl_Cart::GetPriceBuy(int type) { return (type + 1) * 250; }

int cl_Cart::GetSellPrice(int type, float relativeHP) {
  return MoneyToInt(static_cast<float>(type + 1) * 250.0f * relativeHP * 0.75f);
}

int cl_Cart::GetPriceSell() const { return GetSellPrice(GetType(), GetHPRelative()); }

int cl_Cart::GetBuyPrice(int type, cl_OrvelObject& runner) {
  return ScriptPrice(runner, "CalcCartBuyPrice",
                     {services::cl_Variant(static_cast<int32_t>(type))});
}

int cl_Cart::GetRepairPrice(int type, float damage, cl_OrvelObject& runner) {
  return ScriptPrice(
      runner, "CalcCartRepairPrice",
      {services::cl_Variant(static_cast<int32_t>(type)), services::cl_Variant(damage)});
}

int cl_Cart::GetEscortPriceBySize(int n) {
  playcore::cl_GameConstantMgr* constants = playcore::cl_GameConstantMgr::GetInstance();
  return constants ? MoneyToInt(constants->GetValueFloat(kEscortCost) * static_cast<float>(n)) : 0;
}

int cl_Cart::GetSlotsizeByType(int type) { return IsKnownType(type) ? kCartSizes[type].slots : 0; }

float cl_Cart::GetRadiusByType(int type) {
  return IsKnownType(type) ? kCartSizes[type].radius : kCartSizes[EN_CT_SMALL].radius;
}

void cl_Cart::SetCartType(int type) {
  m_eCartType = static_cast<en_CartType>(type);
  SetRadius(GetRadiusByType(type));
}

int cl_Cart::GetMaxEscortCnt() const {
  int const type = GetType();
  return IsKnownType(type) ? kCartSizes[type].escorts : 0;
}

// ---- savegame ----

bool cl_Cart::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Vehicle::Save(stream)) return false;
  stream << m_fTilt << m_fHandleHeight << static_cast<int32_t>(m_eCartType) << m_bCartInit
         << m_iEscortSize;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_EscortIDs.size()));
  for (int32_t id : m_EscortIDs) stream << id;
  return true;
}

bool cl_Cart::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Vehicle::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    CartLog().LogError("#E cl_Cart::Load : record version %u is newer than this game's %u", version,
                       kRecordVersion);
    return false;
  }
  float tilt = 0.0f;
  float handle = 0.0f;
  int32_t type = 0;
  bool initialised = false;
  int32_t escortSize = m_iEscortSize;
  std::vector<int32_t> escort = m_EscortIDs;
  if (!record::ReadFloat(stream, tilt) || !record::ReadFloat(stream, handle) ||
      !record::ReadInt(stream, type) || !record::ReadBool(stream, initialised)) {
    return false;
  }
  // The escort size came with version 3, the escort list with 2.
  if (version >= 3 && !record::ReadInt(stream, escortSize)) return false;
  if (version >= 2) {
    if (stream.BytesLeft() < 4) return false;
    unsigned const count = stream._LocalMapLoadSize();
    if (count > static_cast<unsigned>(kMaxEscortRecord) ||
        !record::Holds(stream, static_cast<int>(count), 4)) {
      return false;
    }
    escort.assign(count, 0);
    for (int32_t& id : escort) stream >> id;
  }
  m_fTilt = tilt;
  m_fHandleHeight = handle;
  m_eCartType = static_cast<en_CartType>(type);
  m_bCartInit = initialised;
  m_iEscortSize = escortSize;
  // The attach rotation is not in the record; it is the driver's place of the cart type, which a
  // rider's model takes while it rides. Left at zero, the loaded game's riders of hand carts
  // would stand up straight where the saved game's leaned on the handles.
  SetAttachedRotation(DriverRotation(m_eCartType, m_fTilt));
  // A list read is the escort: it replaces whatever the cart held, never adds to it.
  m_EscortIDs = std::move(escort);
  return true;
}

}  // namespace yarvo::orvelgameobjects

// The game-object base: members, world membership, hit points, owners, inventories, distances
// and animations. The states are in ObjectStates.cpp.
#include "orvelgameobjects/OrvelObject.h"

#include <cmath>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "KindOfName.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SpacialObjectIndex.h"
#include "playcore/TextSystem.h"
#include "services/SyncLogger.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelObject, playcore::cl_MeasureSimObject, cl_OrvelObject::kRecordVersion)

namespace {

// The sync log's entry of a death: kind 1 with the object's ID, at this place.
constexpr int kSyncKindKill = 1;
constexpr int kSyncLineKill = 2280;

// Classes whose objects get the standard inventory at Init.
constexpr char const* kStockedClasses[] = {"cl_Building", "cl_MovingSimObject", "cl_Cart",
                                           "cl_OrvelResource", "cl_Market"};

}  // namespace

// The holder gets its owner here and not in Init, so the link exists before the object has entered
// a world.
cl_OrvelObject::cl_OrvelObject() { m_ImpactHolder.SetOwner(this); }

// Does not rely on CleanUp having run: the fight control, the sound and the world are let go here
// too, each only if it is still set.
cl_OrvelObject::~cl_OrvelObject() {
  // The fight control may outlive this object by a moment: it must not turn to a half-destroyed
  // fighter when it goes.
  if (m_spFightCtrl) m_spFightCtrl->SetFightingObject(nullptr);
  m_spScriptContext = nullptr;
  m_spAliasDataHolder = nullptr;
  // The sound engine would go on playing a loop at an object that is gone.
  if (m_p3DSound) Detach3DSound();
  if (m_pWorld) m_pWorld->Detach(this);
}

// ---- life in the world ----

bool cl_OrvelObject::Init(playcore::cl_SimWorld* world,
                          kernel::cl_PropertyHolder const* properties) {
  if (!world) return false;
  // The world comes first, because the base Init and the inventory set up below work on an object
  // that already belongs to it.
  SetWorld(world);
  m_iBattleID = -1;
  m_iBattleTargetID = -1;
  m_fHP = 100.0f;
  m_fMaxHP = 100.0f;
  m_iCurrentAnim = -1;
  m_fCurrentAnimTime = 0.0f;
  bool const result = playcore::cl_MeasureSimObject::Init(world, properties);
  // An inventory that is already there is kept, so a second Init does not replace it. The loop
  // stops at the first class that fits, which gives an object of several listed kinds a single
  // inventory.
  if (!GetInventory(INVENTORY_STD)) {
    for (char const* className : kStockedClasses) {
      if (!IsKindOfName(this, className)) continue;
      AddInventory(new cl_Inventory(), INVENTORY_STD);
      break;
    }
  }
  // Written directly and not through SetState: a state set during the steps above loses its flag
  // here without script calls and without its task being finalized.
  m_StateFlags = 0;
  return result;
}

// The order matters. Clearing a state runs script calls with m_pWorld and finalizes the state's
// task, so the states go before the object is detached and before its fight control, model and
// inventories are dropped. A dead object keeps STATE_DEAD, which SetState refuses to clear.
bool cl_OrvelObject::CleanUp() {
  m_spSettlement = nullptr;
  ClearStates();
  if (m_pWorld) m_pWorld->Detach(this);
  ClearFightCtrl();
  m_spModel = nullptr;
  if (m_spAliasDataHolder) m_spAliasDataHolder->Clear(true, true);
  // A shot of an object that is gone flies no further.
  for (cl_SmartPointer<i_Projectile> const& projectile : m_Projectiles) {
    if (projectile) projectile->SetDestroyed();
  }
  m_Projectiles.clear();
  ResetProcessProgress();
  m_Inventories.clear();
  // The table at hand still names the inventories just released. Without this refill InventoryOf
  // would go on handing them out.
  FindInventoriesAtHand();
  return playcore::cl_MeasureSimObject::CleanUp();
}

// Moves the object between worlds: both registrations with the old world are undone before the new
// one is made. A null world leaves the object in none. A world that is no cl_OrvelWorld leaves
// m_pWorld null although the base class still records it, so code here tests whichever of the two
// it needs.
void cl_OrvelObject::SetWorld(playcore::cl_SimWorld* world) {
  playcore::cl_SimWorld* const old = GetWorld();
  if (world == old) return;
  if (m_pWorld) m_pWorld->Detach(this);
  if (old) old->DetachObject(*this);
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(world));
  if (m_pWorld) {
    m_pWorld->Attach(this);
    if (playcore::cl_SpacialObjectIndex* index = m_pWorld->GetSpacialObjIndex()) {
      // The index files the object under the world it names, so that comes first.
      playcore::cl_SimObject::SetWorld(world);
      index->UpdatePos(this);
      return;
    }
  }
  // Reached when there is nothing to file the object in: no world, a world of another kind, or one
  // without a spatial index.
  playcore::cl_SimObject::SetWorld(world);
}

void cl_OrvelObject::InternalRemove() {
  // The selection holds a reference: the object must outlive its own removal from it.
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  if (selection && selection->IsLink(*this)) {
    cl_SmartPointer<cl_OrvelObject> const keep = this;
    selection->RemoveLink(*this);
  }
  SetDestroyed();
}

// The control can be held elsewhere as well, so dropping the reference alone might leave it
// pointing at this object.
void cl_OrvelObject::ClearFightCtrl() {
  if (m_spFightCtrl) m_spFightCtrl->SetFightingObject(nullptr);
  m_spFightCtrl = nullptr;
}

// The position is stored even without a world; false only reports that there is none. The index is
// updated after the base class has the new position, since UpdatePos is given nothing but the
// object to read it from.
bool cl_OrvelObject::SetPosition(services::cl_Vector3 const& position) {
  playcore::cl_SimObject::SetPosition(position);
  if (!GetWorld()) return false;
  if (playcore::cl_SpacialObjectIndex* index = GetWorld()->GetSpacialObjIndex())
    index->UpdatePos(this);
  return true;
}

// Turning does not change where the object is filed, so the index is left alone. As in
// SetPosition, the result tells whether there is a world.
bool cl_OrvelObject::SetRotation(services::cl_Vector3 const& rotation) {
  playcore::cl_SimObject::SetRotation(rotation);
  return GetWorld() != nullptr;
}

// Writing the values back unchanged is not idle: it sends them through the setters, and
// SetPosition files the object in the spatial index. Both are read before either is written.
bool cl_OrvelObject::InitPhysicsData(float time) {
  services::cl_Vector3 const position = GetPosition();
  services::cl_Vector3 const rotation = GetRotation();
  SetPosition(position);
  SetRotation(rotation);
  return playcore::cl_SimObject::InitPhysicsData(time);
}

bool cl_OrvelObject::InitRenderData() {
  if (m_spFightCtrl) m_spFightCtrl->InitRenderData();
  float volume = 0.0f;
  // Only the presence of the property counts here. The volume read is dropped, and the flag leaves
  // the attaching of the sound for later.
  if (GetValueFloat("SampleVolume", volume)) m_bSoundAttachPending = true;
  return playcore::cl_SimObject::InitRenderData();
}

namespace {
// As the world's GetTerrainID, with its ground asked in line (every mover's filing asks).
int GroundID(cl_OrvelWorld* world) {
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  return terrain ? terrain->GetID() : -1;
}
}  // namespace

int cl_OrvelObject::TerrainID() const { return GroundID(m_pWorld); }

// Only an object that moves on the terrain itself qualifies, so one inside a building or room does
// not. The dead and dying drop out as well, which is why SetState calls UpdatePos after setting
// either state.
bool cl_OrvelObject::UseSpacialObjectIndex() {
  return GetMoveAreaID() == GroundID(m_pWorld) && !GetState(STATE_DEAD) && !GetState(STATE_DYING);
}

// ---- hit points ----

float cl_OrvelObject::GetHPRelative() const {
  // A result of -1 marks an object without a maximum and so cannot be mistaken for a share, which
  // for 50 of 200 points is 0.25.
  return m_fMaxHP > 0.0000001f ? m_fHP / m_fMaxHP : -1.0f;
}

// Keeps the share of hit points, not their number: 50 of 100 becomes 100 of 200 when the maximum
// is doubled. The hit points are computed before m_fMaxHP is overwritten, because the old maximum
// is the divisor. A positive world-wide setting replaces whatever maximum the caller asked for.
void cl_OrvelObject::SetMaxHP(float max) {
  if (cl_OrvelWorld::s_fObjectsHaveXHitpoints > 0.0f) max = cl_OrvelWorld::s_fObjectsHaveXHitpoints;
  if (max == m_fMaxHP) return;
  // With no old maximum there is no share to keep: dividing by it would give infinite or
  // undefined hit points. The object starts full.
  m_fHP = m_fMaxHP > 0.0f ? m_fHP * (max / m_fMaxHP) : max;
  m_fMaxHP = max;
}

// Adds the amount, caps the result at the maximum, then applies the floor. With 30 points, a
// minimum of 10 and an amount of -50, the sum of -20 is raised to 10. With 5 points and the same
// minimum the floor is 5, so damage of 3 changes nothing, while healing of 3 gives 8. Returns the
// points left, which is 0 after a kill.
float cl_OrvelObject::ModifyHP(float amount, bool showSymbol, float minimum,
                               playcore::cl_Measure* cause) {
  // Damage never lifts an object that is already below the floor.
  float const floor = minimum < m_fHP ? minimum : m_fHP;
  m_fHP += amount;
  if (m_fHP > m_fMaxHP) m_fHP = m_fMaxHP;
  if (m_fHP <= floor) m_fHP = floor;
  // Amounts between -1 and 1 would be cut to 0 in the symbol, so they show none. The number shown
  // is the amount asked for, not the one applied: healing 20 at 95 of 100 shows 20 although 5 are
  // gained.
  if (showSymbol && m_pWorld && (amount <= -1.0f || amount >= 1.0f)) {
    char const* label = amount <= -1.0f ? "@L_GENERAL_OVERHEADSYMBOL_HP_DEC_+0"
                                        : "@L_GENERAL_OVERHEADSYMBOL_HP_INC_+0";
    cl_OrvelWorld::t_Argument const none{};
    cl_OrvelWorld::ShowOverheadSymbol(cause, this, 0, label, false, true, true,
                                      cl_OrvelWorld::t_Argument(static_cast<int>(amount)), none,
                                      none, none, none);
  }
  // The small threshold makes a remainder left by float rounding count as dead. A minimum above it
  // keeps a living object from being killed here.
  if (m_fHP <= 0.0000001f) Kill();
  return m_fHP;
}

// The fight is lost while the object does not yet carry the dead state. The hit points are zero
// before SetState runs, so script calls on the change find no points left but the state still
// unset. SetState also stops the measures and updates the spatial index; the actions are stopped
// here.
void cl_OrvelObject::Kill() {
  if (m_spFightCtrl) m_spFightCtrl->Lose();
  m_fHP = 0.0f;
  SetState(STATE_DEAD, true);
  if (m_pWorld) m_pWorld->GetActionClass()->StopAllActions(this, EN_ACTION_STOP_UNLOCK);
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && log->IsActive()) log->AddLog(kSyncKindKill, GetID(), "OrvelObject", kSyncLineKill);
}

bool cl_OrvelObject::InternalDie() {
  if (m_pWorld) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
  // Going through SetState also finalizes the task of the unconscious state and clears its
  // impacts. For the idle state SetState ends after the script calls and the flag.
  SetState(STATE_UNCONSCIOUS, false);
  SetState(STATE_IDLE, false);
  return true;
}

// ---- owners ----

cl_Dynasty* cl_OrvelObject::GetDynasty() {
  // The owner is stored as an ID and looked up on first use. A failed lookup is not remembered,
  // since a null cache looks the same as an unfilled one, so a dynasty that enters the world later
  // is still found.
  if (!m_pDynastyCache) {
    m_pDynastyCache = m_iDynastyID != -1 && GetWorld()
                          ? yarvo::DynamicCast<cl_Dynasty>(
                                static_cast<cl_Root*>(GetWorld()->GetObjectByID(m_iDynastyID)))
                          : nullptr;
  }
  return m_pDynastyCache;
}

// Uses the cached owner if there is one but cannot fill the cache, so until the other overload has
// run each call looks the ID up again.
cl_Dynasty const* cl_OrvelObject::GetDynasty() const {
  if (m_pDynastyCache) return m_pDynastyCache;
  if (m_iDynastyID == -1 || !GetWorld()) return nullptr;
  return yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(GetWorld()->GetObjectByID(m_iDynastyID)));
}

void cl_OrvelObject::SetDynasty(cl_Dynasty* dynasty) {
  int const id = dynasty ? dynasty->GetID() : -1;
  // With the ID unchanged only the cached pointer is renewed, and the HUD hears nothing. No
  // dynasty is stored as -1.
  if (id == m_iDynastyID) {
    m_pDynastyCache = dynasty;
    return;
  }
  // The HUD forgets the object under its old owner and takes it up again under the new one.
  bool const tell = m_pWorld && cl_OrvelWorld::GetHud();
  if (tell) {
    cl_HUDGameEvent left(cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
    left.m_ObjectID = GetID();
    left.SendToHud();
  }
  m_iDynastyID = id;
  m_pDynastyCache = dynasty;
  if (tell) {
    cl_HUDGameEvent appeared(cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
    appeared.m_ObjectID = GetID();
    appeared.SendToHud();
  }
}

// Found by ID and cached in the same way as the dynasty. An ID that names something other than a
// building gives null.
cl_Building* cl_OrvelObject::GetHome() {
  if (!m_pHomeCache && m_iHomeID != -1 && GetWorld()) {
    m_pHomeCache = AsBuilding(static_cast<cl_Root*>(GetWorld()->GetObjectByID(m_iHomeID)));
  }
  return m_pHomeCache;
}

void cl_OrvelObject::SetHome(cl_Building* home) {
  int const id = home ? BuildingObject(home)->GetID() : -1;
  // Setting the same home again changes nothing, not even the settlement. The pointer is compared
  // too, so an equal ID that does not lead to this very building still gets linked anew.
  if (id == m_iHomeID && GetHome() == home) return;
  // The object may live only through its links: keep it until it is linked again.
  cl_SmartPointer<cl_OrvelObject> keep = this;
  // The old home must be asked for before m_iHomeID changes, because GetHome may have to find it
  // by that ID.
  if (cl_Building* old = GetHome()) {
    if (kernel::cl_CoreNode* people = BuildingPeopleNode(old)) people->RemoveLink(*this);
  }
  m_iHomeID = id;
  m_pHomeCache = home;
  if (home) {
    if (kernel::cl_CoreNode* people = BuildingPeopleNode(home)) people->AddLink(*this);
  }
  // The settlement follows the home, so an object that loses its home loses its settlement too.
  SetSettlement(home ? BuildingObject(home)->GetSettlement() : nullptr);
}

// No servant dynasty gives 0 here, while GetSettlementId and the stored dynasty and home IDs use
// -1 for none.
int cl_OrvelObject::GetServantDynastyId() const {
  return m_pServantDynasty ? m_pServantDynasty->GetID() : 0;
}

void cl_OrvelObject::SetSettlement(cl_Settlement* settlement) { m_spSettlement = settlement; }

cl_Settlement const* cl_OrvelObject::GetSettlement() const {
  return yarvo::DynamicCast<cl_Settlement>(static_cast<cl_Root const*>(m_spSettlement.Get()));
}

cl_Settlement* cl_OrvelObject::GetSettlement() {
  return yarvo::DynamicCast<cl_Settlement>(static_cast<cl_Root*>(m_spSettlement.Get()));
}

int cl_OrvelObject::GetSettlementId() {
  cl_Settlement* settlement = GetSettlement();
  return settlement ? settlement->GetID() : -1;
}

cl_SimMemory* cl_OrvelObject::GetMemory() {
  cl_Dynasty* dynasty = GetDynasty();
  return dynasty ? dynasty->GetMemory() : nullptr;
}

cl_Market const* cl_OrvelObject::GetMarket() const {
  cl_Settlement const* settlement = GetSettlement();
  return settlement ? settlement->GetLocalMarket() : nullptr;
}

cl_Market* cl_OrvelObject::GetMarket() {
  cl_Settlement* settlement = GetSettlement();
  return settlement ? settlement->GetLocalMarket() : nullptr;
}

// Goes by the settlement nearest to the object, whereas GetMarket goes by the settlement it
// belongs to. The two can differ for an object away from home.
cl_Market* cl_OrvelObject::GetNearestMarket() {
  cl_Settlement* settlement = m_pWorld ? m_pWorld->GetNearestSettlement(this) : nullptr;
  return settlement ? settlement->GetLocalMarket() : nullptr;
}

// The assigned area can be the building itself or one of its rooms, in which case the room is
// asked for its building. An area of any other kind gives null.
cl_Building* cl_OrvelObject::GetBuilding() const {
  playcore::cl_SimObject* area = GetAssignedArea();
  if (auto* building = AsBuilding(static_cast<cl_Root*>(area))) return building;
  auto* room = yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(area));
  return room ? room->FindBuilding() : nullptr;
}

// Here only the world-wide switch decides, and the dynasty asking plays no part.
bool cl_OrvelObject::CanBeControlled(cl_Dynasty const* /*dynasty*/) {
  return cl_OrvelWorld::s_bPlayerHasTotalControl;
}

// The price is 0 within one dynasty and -1 for everyone else, including a null object. The item,
// the count and the inventory make no difference here.
int cl_OrvelObject::GetAccessPriceTake(int /*item*/, int /*count*/, cl_OrvelObject* other,
                                       en_InventoryType /*inventory*/) const {
  return !other || other->GetDynastyId() != m_iDynastyID ? -1 : 0;
}

int cl_OrvelObject::GetAccessPriceGive(int item, int count, cl_OrvelObject* other,
                                       en_InventoryType inventory) const {
  return GetAccessPriceTake(item, count, other, inventory);
}

// True means that the object has a model, not that the request took effect: for unowned objects
// and the local player's own it returns true without touching the model.
bool cl_OrvelObject::SetInvisible(bool hide) {
  if (!m_spModel) return false;
  // Nobody's objects and the local player's own are never hidden from the player.
  if (m_iDynastyID < 1 || (m_pWorld && m_iDynastyID == m_pWorld->GetLocalPlayerDynastyId()))
    return true;
  m_spModel->SetValueInt("Hidden", hide ? 1 : 0);
  return true;
}

// ---- money ----

float cl_OrvelObject::GetMoney() {
  // Endless money is a fixed figure that ChangeMoney never reduces. Otherwise the payer answers,
  // and the chain of payers must end at an object with a GetMoney of its own, since one leading
  // back here would call itself without end.
  if (m_bEndlessMoney) return 10000.0f;
  cl_OrvelObject* payer = WhoMustPayForMe();
  return payer ? payer->GetMoney() : 0.0f;
}

// The result tells whether the change was accepted. With endless money it is true and nothing is
// booked; with nobody to pay it is false.
bool cl_OrvelObject::ChangeMoney(float amount, char const* category, bool flag) {
  if (m_bEndlessMoney) return true;
  cl_OrvelObject* payer = WhoMustPayForMe();
  return payer ? payer->ChangeMoney(amount, category, flag) : false;
}

// ---- hooks whose work comes with the object's fights ----

// An employer's workers are its dynasty's employees.
void cl_OrvelObject::HireWorker(cl_Sim* sim) {
  cl_Dynasty* dynasty = GetDynasty();
  if (!sim || !dynasty) return;
  // Hired twice, a sim is still one employee.
  kernel::cl_CoreNode* employees = dynasty->GetEmployeeNode();
  if (employees && employees->IsLink(*SimObject(sim))) return;
  dynasty->AddEmployee(*sim);
}

void cl_OrvelObject::FireWorker(cl_Sim* sim) {
  cl_Dynasty* dynasty = GetDynasty();
  if (sim && dynasty) dynasty->RemoveEmployee(*sim);
}

bool cl_OrvelObject::ShowInMinimap() {
  // Shown are objects on the open terrain that have an owner, with an ID of 1 or more, or that
  // serve a dynasty.
  return GetMoveAreaID() == TerrainID() && (m_iDynastyID >= 1 || m_pServantDynasty);
}

// ---- distances ----

bool cl_OrvelObject::IsInDistance(cl_OrvelObject* other, float squaredDistance) {
  // Positions are relative to the move area, as GetWorldPosition shows, so objects in different
  // areas are never near each other here. The limit is a squared length and is itself excluded:
  // for a reach of 10 pass 100, and an object offset by 6 and 8 gives exactly 100 and is out of
  // reach.
  if (!other || GetMoveAreaID() != other->GetMoveAreaID()) return false;
  return (GetPosition() - other->GetPosition()).ScalarSquared() < squaredDistance;
}

void cl_OrvelObject::GetMoveToPosition(cl_MovingSimObject* mover, playcore::cl_Position& position) {
  // Without a world the caller's position stays as it was. Otherwise the goal is placed on the
  // terrain, whatever area this object is in.
  if (!GetWorld()) return;
  position.SetPosition(GetMoveToVector(mover, -1.0f, -1.0f));
  position.SetMoveAreaID(TerrainID());
  position.SetAssignedAreaID(TerrainID());
}

services::cl_Vector3 cl_OrvelObject::GetMoveToVector(cl_MovingSimObject* /*mover*/, float, float) {
  return GetPosition();
}

bool cl_OrvelObject::GetWorldPosition(services::cl_Vector3& out) {
  return m_pWorld && m_pWorld->GetWorldPos(GetPosition(), GetMoveArea(), out);
}

float cl_OrvelObject::GetXZDistanceTo(cl_OrvelObject const* other) const {
  if (!other) return 0.0f;
  services::cl_Vector3 difference = GetPosition() - other->GetPosition();
  // Dropping the height leaves the distance on the ground: an offset of 3, 7, 4 counts as 5. A
  // null object gives 0, which a caller cannot tell from standing on the same spot.
  difference.y = 0.0f;
  return difference.Scalar();
}

float cl_OrvelObject::GetDistanceTo(services::cl_Vector3 const& point) const {
  return (GetPosition() - point).Scalar();
}

float cl_OrvelObject::GetDistanceTo(cl_OrvelObject const* other) const {
  return other ? GetDistanceTo(other->GetPosition()) : 0.0f;
}

// The difference runs from the given point to this object; swapping the two would reverse the
// direction measured. GetHorizontalAngleTo uses the same order.
float cl_OrvelObject::GetVerticalAngleTo(services::cl_Vector3 const& point) const {
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  (GetPosition() - point).GetEulerAngles(pitch, heading, roll);
  return pitch;
}

float cl_OrvelObject::GetVerticalAngleTo(cl_OrvelObject const* other) const {
  return other ? GetVerticalAngleTo(other->GetPosition()) : 0.0f;
}

float cl_OrvelObject::GetHorizontalAngleTo(services::cl_Vector3 const& point) const {
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  (GetPosition() - point).GetEulerAngles(pitch, heading, roll);
  return heading;
}

float cl_OrvelObject::GetHorizontalAngleTo(cl_OrvelObject const* other) const {
  return other ? GetHorizontalAngleTo(other->GetPosition()) : 0.0f;
}

// ---- views ----

drawcore::i_Object3D* cl_OrvelObject::GetModel() { return m_spModel; }

void cl_OrvelObject::SetHighlight(services::cl_Vector3 const& colour) {
  if (m_spModel) drawcore::cl_VectorProperty::SetValueVector(*m_spModel, "Emissive", colour);
}

void cl_OrvelObject::Show(float, bool) {
  if (m_pWorld) m_pWorld->AddSelection(this, true);
}

void cl_OrvelObject::SetObjectName(char const* label) {
  std::vector<services::cl_Variant> none;
  m_ObjectName = kernel::cl_UnicodeString();
  playcore::cl_TextSystem::GetInstance()->MakeText(m_ObjectName, label, nullptr, none);
}

void cl_OrvelObject::ShowBoundingBox(bool show) {
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  // Showing again first takes the old markers away, so a second call places them afresh for a
  // model that has moved or turned since.
  if (!show || m_bBoundingBoxShown) {
    for (cl_SmartPointer<drawcore::i_Object3D>& marker : m_BoundingBoxMarkers) {
      if (marker && scene) scene->RemoveObject(marker);
      marker = nullptr;
    }
    m_bBoundingBoxShown = false;
    if (!show) return;
  }
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  if (!m_spModel || !world3D || !scene) return;
  services::cl_Vector3 low, high, centre, angles;
  m_spModel->GetBoundingBox(low, high);
  m_spModel->GetPosition(centre);
  m_spModel->GetRotation(angles);
  // Each of the three low bits of the corner number picks the low or high side of one axis: corner
  // 5, binary 101, takes high x, low y and high z.
  for (std::size_t corner = 0; corner < m_BoundingBoxMarkers.size(); ++corner) {
    // The box is in the model's own frame: its corners turn with the model about its position.
    services::cl_Vector3 offset{(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                (corner & 4) ? high.z : low.z};
    offset.Rotate(angles);
    cl_SmartPointer<drawcore::i_Object3D> marker = world3D->LoadModel("Spot.nif");
    if (!marker) continue;
    marker->SetPosition(centre + offset);
    scene->AddObject(marker);
    m_BoundingBoxMarkers[corner] = marker;
  }
  m_bBoundingBoxShown = true;
}

void cl_OrvelObject::AttachQuest(char const* name) {
  if (!name) return;
  m_Quest = name;
  cl_OrvelWorld::ShowMapHighlight(this, true, true);
}

void cl_OrvelObject::RemoveQuest() {
  m_Quest = "";
  cl_OrvelWorld::ShowMapHighlight(this, false, false);
}

// ---- animations ----

float cl_OrvelObject::StartAnimation(int index, int layer, float speed, bool change) {
  drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D();
  if (!animated || index <= -1) return 0.0f;
  animated->SetLayerSpeed(layer, speed);
  // A change blends from the running animation; a play starts it afresh.
  if (!animated->PlayAnimation(index, layer, change ? 2 : 1, 0.25f)) return 0.0f;
  m_iCurrentAnim = index;
  WakePhysics();
  // The time depends on the speed: a length of 2 at speed 0.5 lasts 4. The absolute value keeps it
  // positive when a negative speed plays backwards. The speed must not be 0, as it is divided by.
  // The fields are set only once the animation has been accepted, so a refused one leaves the
  // record of the last in place.
  m_fCurrentAnimTime = std::fabs(animated->GetAnimationLength(index) * (1.0f / speed));
  return m_fCurrentAnimTime;
}

float cl_OrvelObject::PlayAnimation(int index, int layer, float speed) {
  return StartAnimation(index, layer, speed, false);
}

float cl_OrvelObject::PlayAnimation(char const* name, int layer, float speed) {
  drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D();
  if (!animated || !name) return 0.0f;
  return StartAnimation(animated->GetAnimationID(name), layer, speed, false);
}

float cl_OrvelObject::ChangeAnimation(char const* name, int layer, float speed) {
  drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D();
  if (!animated || !name) return 0.0f;
  return StartAnimation(animated->GetAnimationID(name), layer, speed, true);
}

float cl_OrvelObject::GetAnimationLength(char const* name, int /*layer*/) {
  drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D();
  if (!animated || !name) return 0.0f;
  int const index = animated->GetAnimationID(name);
  // This is the length at normal speed, unlike the time StartAnimation returns, which is scaled by
  // the speed.
  return index < 0 ? 0.0f : std::fabs(animated->GetAnimationLength(index));
}

bool cl_OrvelObject::StopAnimation(int /*layer*/) {
  drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D();
  if (!animated) return false;
  // A moving object walks on once its one-shot animation is stopped.
  if (auto* moving = yarvo::DynamicCast<cl_MovingSimObject>(this)) {
    if (cl_MovementCtrl* control = moving->GetMoveCtrl()) {
      if (i_MovementBehavior* behavior = control->GetMovementBehavior())
        behavior->SetCustomAnimationLoop(-1);
      if (control->IsPaused()) control->Continue();
    }
  }
  // The animated object stops what plays through its own stop: playing "no animation" is
  // refused as an unknown one.
  int const playing = animated->GetCurrentAnimation();
  if (playing >= 0) animated->StopAnimation(playing, 0.25f);
  m_iCurrentAnim = -1;
  m_fCurrentAnimTime = 0.0f;
  return true;
}

// ---- inventories ----

cl_Inventory* cl_OrvelObject::InventoryOf(en_InventoryType type) const {
  // The cast turns a negative type into a huge number, -1 into 4294967295, so it fails the size
  // test and is looked up in the map like other types beyond the table.
  if (auto const slot = static_cast<uint32_t>(type); slot < m_InventoriesAtHand.size())
    return m_InventoriesAtHand[slot];
  auto const found = m_Inventories.find(type);
  return found == m_Inventories.end() ? nullptr : found->second.Get();
}

cl_Inventory const* cl_OrvelObject::GetInventory(en_InventoryType type) const {
  return InventoryOf(type);
}

cl_Inventory* cl_OrvelObject::GetInventory(en_InventoryType type) { return InventoryOf(type); }

void cl_OrvelObject::PutInventory(int32_t type, cl_Inventory* inventory) {
  m_Inventories[type] = inventory;
  FindInventoriesAtHand();
}

// The table repeats the map's first types so that InventoryOf can skip the search. Every change to
// the map must be followed by this call, as PutInventory and CleanUp do.
void cl_OrvelObject::FindInventoriesAtHand() {
  for (size_t slot = 0; slot < m_InventoriesAtHand.size(); ++slot) {
    auto const found = m_Inventories.find(static_cast<int32_t>(slot));
    m_InventoriesAtHand[slot] = found == m_Inventories.end() ? nullptr : found->second.Get();
  }
}

// Replaces an inventory already held under this type. Null is ignored, so this cannot be used to
// take one away.
void cl_OrvelObject::AddInventory(cl_Inventory* inventory, en_InventoryType type) {
  if (!inventory) return;
  PutInventory(type, inventory);
  inventory->SetOwner(this);
  inventory->SetType(type);
}

int cl_OrvelObject::InventoryGetSlotCount() const {
  int count = 0;
  for (auto const& [type, inventory] : m_Inventories)
    count += inventory ? inventory->GetSlotCnt() : 0;
  return count;
}

// Numbers the slots of all inventories in one run, in the map's order. With inventories of 4 and 6
// slots, n = 7 passes the first, becomes 3 and names slot 3 of the second. Valid numbers run from
// 0 to InventoryGetSlotCount() - 1, and a higher one gives null. Adding an inventory can shift
// them.
cl_InvItem* cl_OrvelObject::InventoryGetSlot(int n) {
  for (auto const& [type, inventory] : m_Inventories) {
    if (!inventory) continue;
    int const slots = inventory->GetSlotCnt();
    if (n < slots) return inventory->GetSlot(n);
    n -= slots;
  }
  return nullptr;
}

int cl_OrvelObject::InventoryGetItemCount(int item) const {
  int count = 0;
  for (auto const& [type, inventory] : m_Inventories)
    count += inventory ? inventory->GetItemCnt(item) : 0;
  return count;
}

// ---- script calls on state changes ----

void cl_OrvelObject::AddScriptCallback(cl_ScriptCallEvent* event) {
  // The same event added twice is held twice and would run twice on a change.
  if (event) m_ScriptCallbacks.emplace_back(event);
}

// Takes out one entry at most and returns at once, since the erase invalidates the iterator. A
// script call may do this while SetState runs: SetState holds its own references, so an event
// already due still runs.
void cl_OrvelObject::RemoveScriptCallback(cl_ScriptCallEvent* event) {
  for (auto it = m_ScriptCallbacks.begin(); it != m_ScriptCallbacks.end(); ++it) {
    if (it->Get() != event) continue;
    m_ScriptCallbacks.erase(it);
    return;
  }
}

// ---- impacts by name ----

bool cl_OrvelObject::HasImpact(char const* name) const {
  // A null name is treated like an unknown one. The sign is tested before the cast, because -1 as
  // an unsigned ID would become a huge number.
  int const id = name ? playcore::lookup::impact::Name2ID(name) : -1;
  return id >= 0 && HasImpact(static_cast<uint32_t>(id));
}

float cl_OrvelObject::GetImpact(char const* name) const {
  int const id = name ? playcore::lookup::impact::Name2ID(name) : -1;
  // An unknown name gives 0, so a caller who must tell it from an impact of value 0 has to ask
  // HasImpact.
  return id >= 0 ? GetImpact(static_cast<uint32_t>(id)) : 0.0f;
}

// ---- impact effects ----

void cl_OrvelObject::ProcessImpactEffect(int impactID, float value) {
  if (!m_spImpactEffectMgr || impactID < 0) return;
  // Index 0 means that the impact has no effect to show, so only higher ones reach the manager.
  uint32_t const effect = i_GLImpactHolder::GetEffectIdxFromLookup(static_cast<uint32_t>(impactID));
  if (effect > 0) m_spImpactEffectMgr->SetEffectValue(effect, value);
}

// ---- squads ----

void cl_OrvelObject::SquadSet(cl_AISquad* squad) {
  if (squad == m_spSquad) return;
  // This reference keeps the old squad alive for the call below, since the assignment may release
  // the last one. The new squad is stored first, so during RemoveMember the object already names
  // it. Nothing here enters the object among the new squad's members.
  cl_SmartPointer<cl_AISquad> const old = m_spSquad;
  m_spSquad = squad;
  if (old) old->RemoveMember(this, true);
}

}  // namespace yarvo::orvelgameobjects

/*
 * Turns a cart into a ship: it sets up the type's model and sailing pattern, carries out ship
 * orders, fires the two cannon banks, tests for a harbour and saves the banks. An order to fire
 * goes through Fire, which only marks a ready bank as firing; ProcessFiring then advances each
 * bank in the physics step and lets DoFire launch the shots one after another. A bank moves from
 * ready to firing to reloading and back to ready. Its target is a weak link with a position as a
 * fallback, and after a load an object ID stands in until the first shot.
 */
#include "orvelgameobjects/Ship.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "../World/RecordBounds.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ShipCommand.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/Shot.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/Game.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Ship, cl_Cart, cl_Ship::kRecordVersion)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_Ship, cl_Cart)

namespace {

services::cl_LogSystem& ShipLog() { return *services::cl_LogSystem::GetInstance(); }

// The fade of a hidden ship: held at this alpha (a negative duration holds), and released.
constexpr float kHiddenAlpha = -0.9f;
constexpr float kShownAgain = 0.0f;

// The source and lines the synchronisation log names for a shot's draws.
constexpr char kShipSyncFile[] = "SourceCode\\SimObjects\\Ship";
constexpr unsigned kLineHitRoll = 516;
constexpr unsigned kLineMissX = 520;
constexpr unsigned kLineMissZ = 521;
constexpr unsigned kLineScatterX = 527;
constexpr unsigned kLineScatterZ = 528;

// Indexed by cart type minus EN_CT_FISHERBOOT, so the rows must stay in the order of the enum:
// type 7 takes row 7 - 4 = 3, the hulk.
constexpr cl_Ship::st_ShipType kShipTypes[] = {
    {"ships/Fisherboat0", 150.0f, EN_MOVEPATTERN_FISHERBOAT},  // 4 fishing boat
    {"ships/Cogsmall0", 200.0f, EN_MOVEPATTERN_COG},           // 5 small merchantman
    {"ships/Cogbig0", 275.0f, EN_MOVEPATTERN_COG_BIG},         // 6 big merchantman
    {"ships/Hulk0", 320.0f, EN_MOVEPATTERN_HULK},              // 7 warship
    {"ships/Carrack0", 235.0f, EN_MOVEPATTERN_CARRACK},        // 8 corsair
};

constexpr char kShapeName[] = "SchubkarreShape:0";
constexpr char kFightBehaviorClass[] = "cl_ShipFightBehavior";
constexpr char kInitScript[] = "Ships/InitShip.lua";
constexpr char kCannonMod[] = "ShipCannonMod";
constexpr char kShotClass[] = "cl_Shot";
// The impact the ship set-up names as its own and takes away again.
constexpr uint32_t kSetupImpact = 350;
constexpr int32_t kSetupSource = static_cast<int32_t>(0xA6AB76E5u);
// Impacts a ship answers itself.
constexpr int kImpactSlots = 2;
constexpr int kImpactSlotCapacity = 3;
constexpr int kImpactHitpoints = 348;
// Harbours: the building types a ship anchors at, and how far it looks for them.
constexpr int kHarbourTypes[] = {13, 34, 36, 38};
constexpr int kHarbourSearch = 5000;
constexpr int kBuildingTypeFlag = 2;
constexpr int kShipTypeFlag = 8;
// A bank's shots spread along the hull, above the water and out from the side.
constexpr float kMuzzleSpread = 100.0f * 16.0f;
constexpr float kMuzzleHeight = 200.0f;
constexpr float kMuzzleOut = 180.0f;
constexpr float kWakeOut = 200.0f;
// Packed aim points: a quarter unit per step around 32000.
constexpr float kFireScale = 0.25f;
// Moves negative coordinates into the unsigned 16-bit range: a packed 0 stands for -128000 and a
// packed 65535 for 134140.
constexpr float kFireOffset = 32000.0f;
constexpr int kShipNodeNameSize = 256;

float CannonMod(cl_OrvelObject const& ship) {
  int const id = playcore::lookup::impact::Name2ID(kCannonMod);
  // An unknown impact name gives 0, and since the cannon base is multiplied by this, the ship then
  // has no cannons.
  return id >= 0 ? ship.GetImpact(static_cast<uint32_t>(id)) : 0.0f;
}

// The scene's one-shot effect at a place.
void ShowParticle(cl_OrvelWorld* world, char const* file, services::cl_Vector3 const& where,
                  float size, float time) {
  drawcore::i_Scene3D* scene = world ? world->GetScene3D() : nullptr;
  if (scene) scene->StartParticle(file, where, size, time, 1, true);
}

}  // namespace

cl_Ship::cl_Ship() {
  SetCartType(EN_CT_MERCHANTMAN_SMALL);
  m_bCartInit = false;
}

cl_Ship::~cl_Ship() {
  // Called by its qualified name, because a virtual call in a destructor does not reach further
  // derived classes anyway.
  if (m_bCartInit) cl_Ship::CleanUp();
}

void cl_Ship::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Cart);
  // The field is registered under "m_enType", which is not the member's name, so renaming the
  // member must leave the string alone.
  RegisterAutoSerializeable(m_cs.m_AutoSerialize, &m_eCartType, "m_enType");
}

cl_Ship::st_ShipType const* cl_Ship::GetShipType(int type) {
  // Null for a cart type that is no ship; IsShip must therefore accept exactly the types the table
  // has rows for.
  return IsShip(type) ? &kShipTypes[type - EN_CT_FISHERBOOT] : nullptr;
}

// ---- life in the world ----

bool cl_Ship::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // Refuses a second set-up until CleanUp has run. Both call cl_Vehicle directly and pass over
  // cl_Cart's versions, so they have to be changed as a pair.
  if (m_bCartInit) return false;
  SetValueFloat("SteerSkill", 1.0f);
  SetValueFloat("DamageLevel", 1.0f);
  // A vehicle without a world is still a ship the tests and the editor may set up.
  cl_Vehicle::Init(world, properties);
  // InitByType refuses to work without this inventory, so Init must come first.
  if (!GetInventory(INVENTORY_STD)) AddInventory(new cl_Inventory(), INVENTORY_STD);
  SetTypeFlag(kShipTypeFlag);
  m_bCartInit = true;
  return true;
}

bool cl_Ship::CleanUp() {
  if (!m_bCartInit) return false;
  cl_Vehicle::CleanUp();
  m_bCartInit = false;
  return true;
}

// Returns false before changing anything when the standard inventory is missing or the type is no
// ship.
bool cl_Ship::InitByType(en_CartType type) {
  if (!GetInventory(INVENTORY_STD)) return false;
  st_ShipType const* info = GetShipType(type);
  if (!info) return false;
  m_eCartType = type;
  SetColorPart(kShapeName);
  SetModelName(info->m_Model);
  // The behaviour sails on the type's pattern: it takes it before the controller starts it.
  cl_SmartPointer<cl_ShipMoveBehavior> behavior = new cl_ShipMoveBehavior();
  behavior->SetPatternID(GetMovePatternID(info->m_ePattern));
  if (m_spMoveCtrl) m_spMoveCtrl->Init(behavior, this, nullptr);
  SetRadius(info->m_fRadius);
  char const* label = cl_OrvelWorld::en_CartType2Label(type);
  SetObjectName(label);
  kernel::cl_String name;
  // The label followed by the object's ID keeps the names of two ships of one type apart; a
  // missing label leaves just the number.
  name.Format(kShipNodeNameSize, "%s%d", label ? label : "", GetID());
  SetName(name.GetBuffer());
  RunScriptUnscheduled(kInitScript, "Init", nullptr, nullptr);
  SetState(STATE_MONITORDAMAGE, true);
  int hitpoints = 0;
  // Read after the set-up script has run, so a base value set by the script counts. Without one
  // the maximum is 0.
  GetValueInt("ShipHitpointBase", hitpoints);
  SetMaxHP(static_cast<float>(hitpoints));
  GetImpactHolder().RemoveImpact(kSetupImpact, kSetupSource);
  return true;
}

cl_OrvelObject* cl_Ship::WhoMustPayForMe() { return DynastyObject(GetDynasty()); }

void cl_Ship::PlayReceiveCommand(bool flag, int /*value*/) {
  int id = 0;
  // The ship has no voice of its own: the answer comes from the sim whose ID is stored as
  // "AIDriver", with a fixed value of 2 in place of the one passed in.
  if (!m_pWorld || !GetValueInt("AIDriver", id)) return;
  if (cl_Sim* driver = AsSim(m_pWorld->GetObjectByID(id))) {
    SimObject(driver)->PlayReceiveCommand(flag, 2);
  }
}

bool cl_Ship::SetInvisible(bool invisible) {
  if (!cl_Cart::SetInvisible(invisible)) return false;
  // A hidden ship shows half transparent, held by the game camera's fade manager until it is
  // shown again.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  // Each link from the core to the fade manager may be missing, for instance without a display.
  // The ship is then hidden all the same and the method still returns true.
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
           : nullptr;
  auto* camera =
      game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl")) : nullptr;
  cl_ObjectFadeMgr* fade = camera ? camera->GetFadeMgr() : nullptr;
  if (fade && GetModel()) fade->FadeObject(GetModel(), invisible ? kHiddenAlpha : kShownAgain);
  return true;
}

cl_FightCtrl* cl_Ship::CreateFightCtrl() {
  if (m_spFightCtrl) return m_spFightCtrl;
  cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
  WakePhysics();
  // Stored before Init, so code reached from there already finds the controller through the ship;
  // a failed Init takes it back.
  m_spFightCtrl = fight;
  if (!fight->Init(kFightBehaviorClass, this)) {
    ShipLog().LogError("@StateMachine %s could not create FightController", GetName());
    m_spFightCtrl = nullptr;
    return nullptr;
  }
  int cannons = 0;
  GetValueInt("ShipCannonCntBase", cannons);
  // Decided from the base value alone, without the cannon modifier: a ship with no cannons of its
  // own flees instead of fighting.
  if (cannons < 1) fight->SetFleeFromFights(true);
  return fight;
}

void cl_Ship::ProcessImpactEffect(int impactID, float value) {
  int const amount = static_cast<int>(value);
  switch (impactID) {
    case kImpactSlots:
      if (cl_Inventory* hold = GetInventory(INVENTORY_STD)) {
        // Restocking follows the new limit, so the inventory's contents are brought into line with
        // the changed slots.
        hold->SetMaxSlotCnt(amount);
        hold->RestockInventory();
      }
      return;
    case kImpactSlotCapacity:
      for (en_InventoryType const type : {INVENTORY_STD, INVENTORY_SELL}) {
        if (cl_Inventory* inventory = GetInventory(type)) {
          inventory->SetSlotCapacity(EN_CAPACITY_COUNT, amount);
          inventory->RestockInventory();
        }
      }
      return;
    case kImpactHitpoints:
      // The value is a factor, not an amount: a maximum of 200 with 1.5 becomes 300. Each call
      // multiplies the current maximum again, and zero is ignored so that it cannot wipe the
      // hitpoints out.
      if (value != 0.0f) SetMaxHP(GetMaxHP() * value);
      return;
    default:
      cl_Cart::ProcessImpactEffect(impactID, value);
  }
}

// ---- commands ----

bool cl_Ship::ProcessCommand(playcore::cl_SimCommand& command) {
  // Upgrades are no ship orders and are tested first; what is neither goes on to the cart. Once a
  // ship order is recognised the answer is true, even if it was refused or had no effect.
  if (auto* upgrade = yarvo::DynamicCast<cl_SetImpactCommand>(&command)) {
    ApplyShipUpgrade(*this, *upgrade);
    return true;
  }
  auto* order = yarvo::DynamicCast<cl_ShipCommand>(&command);
  if (!order) return cl_Cart::ProcessCommand(command);
  switch (order->GetCode()) {
    case cl_ShipCommand::EN_SHIPCMD_CREW:
      // Wages are crew x the wage per man: a negative crew would pay the owner.
      if (order->GetParameter() < 0) {
        ShipLog().LogWarning("@Cart #W cl_Ship %s: crew %d refused", GetName(),
                             order->GetParameter());
        break;
      }
      SetValueInt("ShipMenCnt", order->GetParameter());
      break;
    case cl_ShipCommand::EN_SHIPCMD_FIRE:
      if (m_pWorld) {
        // A parameter of 0 means no target object; the bank then fires at the packed position.
        playcore::cl_SimObject* found =
            order->GetParameter() != 0 ? m_pWorld->GetObjectByID(order->GetParameter()) : nullptr;
        auto* target = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(found));
        Fire(target, IntToFireTarget(order->GetFirePosition()));
      }
      break;
    default:
      break;
  }
  return true;
}

// ---- the banks ----

int cl_Ship::GetCannonCount() {
  float base = 0.0f;
  GetValueFloat("ShipCannonCntBase", base);
  // The product is cut, not rounded: a base of 10 with a modifier of 1.25 gives 12.
  return static_cast<int>(base * CannonMod(*this));
}

int cl_Ship::GetDamageState() {
  int state = 0;
  return GetValueInt("DamageState", state) ? state : 0;
}

services::cl_Vector3 cl_Ship::GetForward() const {
  services::cl_Matrix3x4 m;
  m.RotateY(GetRotation().y);
  // The matrix's third row is the forward axis after turning about the vertical only, so pitch and
  // roll play no part in aiming.
  return {m.m[2][0], m.m[2][1], m.m[2][2]};
}

services::cl_Vector3 cl_Ship::GetSide(int bank) const {
  services::cl_Matrix3x4 m;
  m.RotateY(GetRotation().y);
  // The forward axis turned a quarter circle in the plane. For a forward of (0, 0, 1) bank 0
  // points to (1, 0, 0) and bank 1 to (-1, 0, 0).
  if (bank == 0) return {m.m[2][2], m.m[2][1], -m.m[2][0]};
  return {-m.m[2][2], m.m[2][1], m.m[2][0]};
}

int cl_Ship::GetBankByTarget(cl_OrvelObject* target, services::cl_Vector3 const& pos) const {
  services::cl_Vector3 const aim = target ? target->GetPosition() : pos;
  // The bearing relative to the bow, brought into 0 to 360 by one correction: a bearing of 80 with
  // a heading of 350 gives -270, then 90, which is bank 0. A relative bearing of 10 lies ahead and
  // yields -1.
  float a = (aim - GetPosition()).GetEulerAngleY() - GetRotation().y;
  if (a > 360.0f) a -= 360.0f;
  if (a < 0.0f) a += 360.0f;
  // The cannons fire only sideways, within 40 degrees of the beam.
  if (a > 45.0f && a < 125.0f) return 0;
  if (a > 225.0f && a < 305.0f) return 1;
  return -1;
}

bool cl_Ship::CanFire(services::cl_Vector3 const& target) {
  // Judges the position only; range and cannon count are not considered.
  int const bank = GetBankByTarget(nullptr, target);
  return bank >= 0 && m_BankState[bank] == EN_BANK_READY;
}

float cl_Ship::GetFireTime(services::cl_Vector3 const& target) {
  int const bank = GetBankByTarget(nullptr, target);
  if (bank < 0) return kNoBankFireTime;
  switch (m_BankState[bank]) {
    case EN_BANK_READY:
      return 0.0f;
    case EN_BANK_FIRING:
      // A bank in the middle of its salvo answers with the full reload time, without the shots
      // that are still to come.
      return kReloadTime;
    case EN_BANK_RELOADING:
      return m_BankTimer[bank];
    default:
      return kUnknownBankFireTime;
  }
}

void cl_Ship::Fire(cl_OrvelObject* target, services::cl_Vector3 const& pos) {
  int const bank = GetBankByTarget(target, pos);
  // An order to a bank that is firing or reloading is dropped, not queued.
  if (bank < 0 || m_BankState[bank] != EN_BANK_READY) return;
  float base = 0.0f;
  GetValueFloat("ShipCannonCntBase", base);
  // Half of the cannons, cut: 7 cannons give 3 per side. The number is shared by both banks, so an
  // order to one also sets it for the other.
  m_iCannonsPerSide = static_cast<int>(base * CannonMod(*this)) / 2;
  m_BankTargetPos[bank] = pos;
  m_BankTarget[bank] = target;
  // An ID left over from a loaded save would otherwise be looked up at the first shot when the new
  // order names only a position.
  m_LoadedTargetID[bank] = 0;
  m_BankState[bank] = EN_BANK_FIRING;
  m_BankShotCount[bank] = 0;
  // With the timer at zero, the next physics step of any length fires the first shot.
  m_BankTimer[bank] = 0.0f;
  m_bFightPlayerControlled = true;
}

// Packs x into the low and z into the high 16 bits and drops the height. An x of 1003 becomes
// 32250.75, is cut to 32250 and comes back as 1000, so the aim is good to 4 units. Coordinates
// outside the range wrap around.
int cl_Ship::FireTargetToInt(services::cl_Vector3 const& pos) {
  auto const x =
      static_cast<uint32_t>(static_cast<int>(pos.x * kFireScale + kFireOffset)) & 0xFFFFu;
  auto const z =
      static_cast<uint32_t>(static_cast<int>(pos.z * kFireScale + kFireOffset)) & 0xFFFFu;
  return static_cast<int>(x | (z << 16));
}

services::cl_Vector3 cl_Ship::IntToFireTarget(int value) {
  auto const bits = static_cast<uint32_t>(value);
  float const x = (static_cast<float>(bits & 0xFFFFu) - kFireOffset) / kFireScale;
  float const z = (static_cast<float>(bits >> 16) - kFireOffset) / kFireScale;
  return {x, 0.0f, z};
}

bool cl_Ship::ProcessPhysicsEvent(float time, float dt) {
  // Both banks advance before the cart's step, so they keep firing and reloading whatever that
  // step returns.
  ProcessFiring(time, dt, 0);
  ProcessFiring(time, dt, 1);
  return cl_Cart::ProcessPhysicsEvent(time, dt);
}

void cl_Ship::ProcessFiring(float /*time*/, float dt, int bank) {
  if (!ValidBank(bank)) return;
  switch (m_BankState[bank]) {
    case EN_BANK_READY:
      m_BankTimer[bank] = 0.0f;
      return;
    case EN_BANK_FIRING:
      m_BankTimer[bank] -= dt;
      // The timer has to fall below zero; at exactly zero the bank waits one more step.
      if (m_BankTimer[bank] >= 0.0f) return;
      m_BankShotCount[bank] += 1;
      // The count is raised first, so with 3 cannons shots 1 to 3 are fired and the fourth pass
      // starts the reload. With no cannons the very first pass does, and nothing is fired.
      if (m_BankShotCount[bank] > m_iCannonsPerSide) {
        m_BankState[bank] = EN_BANK_RELOADING;
        m_BankTimer[bank] = kReloadTime;
        return;
      }
      DoFire(bank, m_BankShotCount[bank]);
      // A strongly armed side fires two shots per interval, which about halves the number of
      // intervals in its salvo.
      if (m_iCannonsPerSide > kDoubleShotCannons) {
        m_BankShotCount[bank] += 1;
        DoFire(bank, m_BankShotCount[bank]);
      }
      m_BankTimer[bank] = kShotInterval;
      return;
    case EN_BANK_RELOADING:
      m_BankTimer[bank] -= dt;
      if (m_BankTimer[bank] >= 0.0f) return;
      m_BankState[bank] = EN_BANK_READY;
      m_BankShotCount[bank] = 0;
      ShowParticle(m_pWorld, "particles/kielwater.nif",
                   GetPosition() + services::cl_Vector3(0.0f, kMuzzleHeight, 0.0f) +
                       GetSide(bank) * kWakeOut,
                   3.3f, 0.3f);
      return;
    default:
      return;
  }
}

int cl_Ship::HitChance(cl_OrvelObject* target, float dist, services::cl_Vector3 const& dir) {
  services::cl_Matrix3x4 m;
  m.RotateY(target->GetRotation().y);
  services::cl_Vector3 const f(m.m[2][0], m.m[2][1], m.m[2][2]);
  // The distance costs 0.00625 per unit and a target lying across the line of fire costs 50. At
  // 4000 units that makes 120 - 25 - 50 = 45 for a target seen from the side and 95 for one seen
  // end on. The direction must be normalised.
  int chance =
      static_cast<int>(120.0f - dist * 0.000125f * 50.0f - (1.0f - std::fabs(f.Dot(dir))) * 50.0f);
  if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(target))) {
    // A small parking distance makes a moving target harder to hit: 999 costs 30000 / 1000 = 30,
    // and 599 or less costs the full 50. The result can be negative or above 100.
    float const penalty = 1500.0f / (mover->GetParkingDistance() + 1.0f) * 20.0f;
    chance -= static_cast<int>(penalty < 50.0f ? penalty : 50.0f);
  }
  return chance;
}

void cl_Ship::DoFire(int bank, int shot) {
  if (!m_pWorld) return;
  int const n = m_iCannonsPerSide;
  services::cl_Vector3 const position = GetPosition();
  services::cl_Vector3 const forward = GetForward();
  // Spreads the muzzles around the middle of the hull. With 4 cannons the step is 1600 / 12 = 133,
  // so shots 1 to 4 sit at -133, 0, 133 and 267. The added 8 keeps the divisor above zero.
  float const along = static_cast<float>(shot - n / 2) * kMuzzleSpread / static_cast<float>(n + 8);
  services::cl_Vector3 const muzzle = position + forward * along +
                                      services::cl_Vector3(0.0f, kMuzzleHeight, 0.0f) +
                                      GetSide(bank) * kMuzzleOut;
  auto* shotObject = yarvo::DynamicCast<cl_Shot>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject(kShotClass, nullptr)));
  if (!shotObject) return;
  services::cl_Vector3 aim = m_BankTargetPos[bank];
  cl_OrvelObject* target = m_BankTarget[bank].Get();
  // The first shot after a load turns the saved ID into a link. The ID is cleared even if no such
  // object is found, and the shot then goes to the saved position.
  if (!target && m_LoadedTargetID[bank] != 0) {
    target = yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(m_pWorld->GetObjectByID(m_LoadedTargetID[bank])));
    m_BankTarget[bank] = target;
    m_LoadedTargetID[bank] = 0;
  }
  if (target) {
    // Taken anew for each shot, so a salvo follows a moving target.
    aim = target->GetPosition();
    BattleJoin(target, false, false);
  }
  ShowParticle(m_pWorld, "particles/gunshot.nif", muzzle, 4.3f, -1.0f);
  if (drawcore::cl_SoundEngine* sounds = drawcore::cl_SoundEngine::GetInstance()) {
    services::cl_Vector3 at = muzzle;
    sounds->DoSingleShot3DSampleVariationPos("Effects/combat_cannon_shot", 1.0f, 1, at, "");
  }
  services::cl_Vector3 dir = aim - position;
  // Measured from the ship's centre, not from the muzzle, and before the vector is normalised.
  float const dist = dir.Scalar();
  dir.Normalize();
  bool scatter = true;
  if (dist > kMaxRange) {
    // Beyond the guns' reach the shot falls short in the target's direction.
    aim = position + dir * kMaxRange;
    // Clears only the local pointer: the bank keeps its target, and a later shot of the salvo can
    // still reach it.
    target = nullptr;
  } else if (target) {
    int const chance = HitChance(target, dist, dir);
    // The number of draws depends on the outcome: one for a hit, three for a miss, two for a shot
    // without a target or out of range. Changing their order or number changes what later draws
    // from the world's generator yield.
    int const roll = m_pWorld->WorldRand(100, kShipSyncFile, kLineHitRoll);
    if (roll <= chance) {
      scatter = false;
    } else {
      // A miss is launched without a target and with its aim point moved by -500 to 499 on each
      // axis; the scatter below is switched off so that it is not moved twice.
      target = nullptr;
      aim.x += static_cast<float>(m_pWorld->WorldRand(1000, kShipSyncFile, kLineMissX) - 500);
      aim.z += static_cast<float>(m_pWorld->WorldRand(1000, kShipSyncFile, kLineMissZ) - 500);
      scatter = false;
    }
  }
  if (scatter) {
    aim.x += static_cast<float>(m_pWorld->WorldRand(1000, kShipSyncFile, kLineScatterX) - 500);
    aim.z += static_cast<float>(m_pWorld->WorldRand(1000, kShipSyncFile, kLineScatterZ) - 500);
  }
  shotObject->Launch(muzzle, dir, target, aim, this);
}

// ---- anchoring ----

bool cl_Ship::IsAnchored() {
  // A ship that is moving or still being built is never anchored, whatever lies nearby.
  if (IsMoving() || GetState(STATE_BUILDING) || !m_pWorld) return false;
  std::vector<playcore::cl_SimObject*> found;
  m_pWorld->Find(&found, *this, 0, kHarbourSearch, -1, kBuildingTypeFlag, 0);
  for (playcore::cl_SimObject* object : found) {
    cl_Building* building = AsBuilding(static_cast<cl_Root*>(object));
    if (!building) continue;
    int const type = BuildingType(building);
    bool harbour = false;
    for (int const h : kHarbourTypes) harbour = harbour || type == h;
    // Being found within the search distance is not enough; the building itself decides whether
    // the ship lies close enough to load.
    if (harbour && BuildingObject(building)->IsInLoadingDistance(this)) return true;
  }
  return false;
}

// ---- savegame ----

bool cl_Ship::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Cart::Save(stream)) return false;
  for (int bank = 0; bank < kBankCount; ++bank) {
    cl_OrvelObject const* target = m_BankTarget[bank].Get();
    // Between a load and the first shot the link is still empty, so the loaded ID is written back;
    // a save made right after a load keeps its target that way.
    int32_t const targetID = target ? target->GetID() : m_LoadedTargetID[bank];
    stream << m_BankState[bank] << m_BankTimer[bank] << m_BankShotCount[bank]
           << m_BankTargetPos[bank].x << m_BankTargetPos[bank].y << m_BankTargetPos[bank].z
           << targetID;
  }
  stream << m_iCannonsPerSide << m_bFightPlayerControlled;
  return true;
}

bool cl_Ship::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Cart::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    ShipLog().LogError("#E cl_Ship::Load : record version %u is newer than this game's %u", version,
                       kRecordVersion);
    return false;
  }
  // Version 0 kept no banks: the ship comes back ready on both sides.
  if (version < 1) return true;
  // Copies to read into: the members change only when both banks and the two closing fields were
  // read, so a short record cannot leave one bank new and the other old.
  auto state = m_BankState;
  auto timer = m_BankTimer;
  auto count = m_BankShotCount;
  auto aim = m_BankTargetPos;
  auto targetID = m_LoadedTargetID;
  for (int bank = 0; bank < kBankCount; ++bank) {
    if (!record::ReadInt(stream, state[bank]) || !record::ReadFloat(stream, timer[bank]) ||
        !record::ReadInt(stream, count[bank]) || !record::ReadFloat(stream, aim[bank].x) ||
        !record::ReadFloat(stream, aim[bank].y) || !record::ReadFloat(stream, aim[bank].z) ||
        !record::ReadInt(stream, targetID[bank])) {
      return false;
    }
  }
  int32_t cannons = 0;
  bool flag = false;
  if (!record::ReadInt(stream, cannons) || !record::ReadBool(stream, flag)) return false;
  m_BankState = state;
  m_BankTimer = timer;
  m_BankShotCount = count;
  m_BankTargetPos = aim;
  m_LoadedTargetID = targetID;
  // Old links would win over the loaded IDs, because DoFire looks an ID up only while the link is
  // empty.
  for (auto& target : m_BankTarget) target = nullptr;
  m_iCannonsPerSide = cannons;
  m_bFightPlayerControlled = flag;
  return true;
}

bool cl_Ship::LinkObjects(kernel::cl_SerializeStream& stream) {
  // The bank targets are world objects named by ID: the first shot after the load finds them.
  return cl_Cart::LinkObjects(stream);
}

}  // namespace yarvo::orvelgameobjects

// The game object's side of damage, owners and battles: unconsciousness, diplomacy between two
// objects, plunder, and the hooks by which objects enter, fight in and leave the battles that the
// world's battle control keeps. Death and hit points themselves are in OrvelObject.cpp.
#include <climits>
#include <cmath>

#include "KindOfName.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "playcore/FilterManager.h"
#include "playcore/Game.h"
#include "playcore/MusicGameModule.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Refusals of BattleIsAttackable, as the filter manager shows them.
constexpr char kNoTarget[] = "@L_FILTER_NO_TARGET_+0@TKein Ziel";
constexpr char kAllied[] = "@L_FILTER_ALLIANCE_+0@TAlliert";
// Shares its text key with kAllied. BattleIsAttackable uses it for its last check, when neither
// object is in a battle, while kAllied belongs to the check between dynasties at the start.
constexpr char kAlliedOutsideBattles[] = "@L_FILTER_ALLIANCE_+0@Talliiert";
constexpr char kOwnServant[] = "@L_FILTER_SERVANT_+0@Teigener Stadtbedienstete";
constexpr char kNotAttackable[] = "@L_FILTER_NOT_ATTACKABLE_+0@Tnicht angreifbar";
constexpr char kPeaceful[] = "@L_FILTER_PEACEFUL_+0@TFriedvoll";
constexpr char kNoFightingInside[] = "@L_FILTER_NO_FIGHTING_INSIDE_+0@Tkein Kampf in Gebäuden";
constexpr char kNotFromWater[] = "@L_FILTER_NO_MILITARY_UNIT_+0@Tnicht vom Wasser angreifbar";
constexpr char kNoPublicBuilding[] = "@L_FILTER_NO_PUBLIC_BUILDING_+0@Tkeine öffentlichen Gebäude";
constexpr char kNoDestroy[] = "@L_FILTER_NO_DESTROY_+0@TKann nicht zerstört werden";
constexpr char kNoLandUnits[] =
    "@L_FILTER_CANT_ATTACK_LANDUNITS_+0@Tkann keine Landeinheiten angreifen";
constexpr char kTooYoung[] = "@L_FILTER_TOO_YOUNG_+0@Tkeine Kinder";
constexpr char kNotMortal[] = "@L_FILTER_NOT_MORTAL_+0@TUnsterblich";
constexpr char kBuildingNPC[] = "@L_FILTER_NO_BUILDING_NPC_+0@Tnicht angreifbar";
constexpr char kNoCannons[] = "@L_FILTER_NO_CANNONS_+0@Tnicht angreifbar";
constexpr char kNoWaterUnits[] =
    "@L_FILTER_CANT_ATTACK_WATERUNITS_+0@Tkann keine Wassereinheiten angreifen";
constexpr char kNoOperator[] = "@L_FILTER_NO_OPERATOR_+0@Tnicht angreifbar";
constexpr char kNoResources[] = "@L_FILTER_NO_RESOURCES_+0@TResourcen nicht angreifbar";
constexpr char kCantAttack[] = "@L_FILTER_CANT_ATTACK_+0@Tnicht angreifbar";
constexpr char kNoDynasty[] = "@L_FILTER_NO_DYNASTY_+0@Tkeine arbeitslosen";

// Building classes and types the attack checks name.
constexpr int kPublicClass = 3;
constexpr int kMarketClass = 5;
constexpr int kMilitaryClass = 7;
// The one type of the public class that BattleIsAttackable lets through, and then only while its
// relative hit points are above kDestroyedShare.
constexpr int kDestroyableType = 25;
constexpr int kHarbourTypes[] = {36, 38};
constexpr float kDestroyedShare = 0.298f;
// The only resource that may be attacked: the one its gatherers build.
constexpr int kGatheredResourceType = 33;
// The ship types whose armed ships no attack counts against as a deed: warship and corsair.
constexpr int kWarshipType = 7;
constexpr int kCorsairType = 8;
// The character class of rogues, whose attacks start no deed of their victims.
constexpr int kRogueClass = 4;
// The threat above which an object counts as an enemy in range.
constexpr float kEnemyThreat = 100.0f;
// The music of a battle the local player starts: a ship's and a party member's.
constexpr int kShipBattleMusic = 29;
constexpr int kSimBattleMusic = 20;
// The search kinds of the spatial index: moving objects, buildings, carts.
constexpr int kKindSims = 1;
constexpr int kKindSimsAndBuildings = 3;
constexpr int kKindCarts = 4;
constexpr float kCartSearchRange = 5000.0f;
constexpr float kSimSearchRange = 1250.0f;
// A sim younger than this is a child.
constexpr int kAdultAge = 13;
// Favour a victim keeps at most towards its attacker.
constexpr int kAttackedFavor = 35;
// The impact of a sim that no deed of an attacker is remembered against.
constexpr uint32_t kNoAttackDeedImpact = 314;

// -1, with the refusal left where the filters' callers read it.
int Refuse(char const* message) {
  playcore::cl_FilterManager::SetErrorMessage(message);
  return -1;
}

// A range an int can hold: the searches take whole units, and a float beyond them would overflow.
int RangeToInt(float range) {
  // NaN has to be caught before the casts below: it compares false with everything, so it would
  // slip past both range tests, and converting it to int is undefined.
  if (std::isnan(range) || range <= 0.0f) return 0;
  // INT_MAX has no exact float and rounds up to 2147483648, so the test must be >=. The largest
  // float below that, 2147483520, still fits an int.
  if (range >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(range);
}

// A name the lookup does not know reads as 0, the same as an object without that impact. An
// unknown "Peaceful" therefore forbids nothing, and an unknown "ShipCannonCntBase" means no
// cannons.
float ImpactNamed(cl_OrvelObject const& object, char const* name) {
  int const id = playcore::lookup::impact::Name2ID(name);
  return id < 0 ? 0.0f : object.GetImpact(static_cast<uint32_t>(id));
}

bool HasProperty(cl_OrvelObject& object, char const* name) {
  return object.GetProperty(name) != nullptr;
}

// The building an object stands in (a room stands for its building); null outdoors.
cl_Building* BuildingOf(cl_OrvelObject& object) {
  playcore::cl_SimObject* area = object.GetMoveArea();
  if (!area) return nullptr;
  // The area may be the building itself. Otherwise it must be a room, and the building sits two
  // levels above it, because the room's direct parent is a node that groups the rooms.
  if (auto* building = yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(area)))
    return building;
  if (!IsKindOfName(area, "cl_Room")) return nullptr;
  kernel::cl_CoreNode* rooms = area->GetParent();
  return rooms ? yarvo::DynamicCast<cl_Building>(rooms->GetParent()) : nullptr;
}

template <class T>
T* As(cl_OrvelObject* object) {
  return yarvo::DynamicCast<T>(static_cast<cl_Root*>(object));
}

// Compares the name of the created class, so a derived class does not match its base. BattleJoin
// needs this to tell a land cart from a ship, as a ship also casts to cl_Cart.
bool IsExactly(cl_OrvelObject* object, char const* className) {
  return object && std::string_view(object->GetCreateStruct()->m_ClassName) == className;
}

cl_BattleCtrl* Battles(cl_OrvelWorld* world) { return world ? world->GetBattleCtrl() : nullptr; }

// The attacked sim's favour towards its attacker sinks to 35 when it stands above.
void LowerFavor(cl_Sim* defender, cl_Sim* attacker) {
  // Favour is only ever lowered here: 80 becomes 35, while 20 stays 20. If either side is not a
  // sim, or the defender has no character system, nothing happens.
  cl_CharacterSystem* character = defender ? defender->GetCharacterSystem() : nullptr;
  if (!character || !attacker) return;
  if (character->GetFavor(*attacker) > kAttackedFavor)
    character->SetFavor(*attacker, kAttackedFavor);
}

}  // namespace

// ---- hit points and death ----

void cl_OrvelObject::Unconscious() {
  // Fight control and world may each be missing; the state is set in any case, after the fight is
  // lost and the running actions are stopped.
  if (m_spFightCtrl) m_spFightCtrl->Lose();
  if (m_pWorld) m_pWorld->GetActionClass()->StopAllActions(this, EN_ACTION_STOP_UNLOCK);
  SetState(STATE_UNCONSCIOUS, true);
}

// ---- owners ----

void cl_OrvelObject::SetServantDynasty(cl_Dynasty* dynasty) {
  // Must run before m_pServantDynasty changes, so that the measure is stopped while the object
  // still belongs to its former dynasty. Setting the same dynasty again leaves the measure running
  // but still brings the cloth colour up to date.
  if (dynasty != m_pServantDynasty) StopMeasure();
  std::array<float, 4> const colour =
      dynasty ? dynasty->GetColor() : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
  if (cl_CharacterModel* model = GetCharModel()) {
    services::cl_RGBA& stored = model->GetDesc().m_ClothColor;
    // Differences of up to 0.05 in a channel are ignored, so that the model is not marked as
    // changed for nothing. Alpha is not compared: a colour that differs in alpha alone is not
    // taken over.
    if (std::fabs(stored.r - colour[0]) > 0.05f || std::fabs(stored.g - colour[1]) > 0.05f ||
        std::fabs(stored.b - colour[2]) > 0.05f) {
      stored = services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]);
      model->GetDesc().m_Changed = true;
    }
  }
  m_pServantDynasty = dynasty;
}

en_DiplomaticState cl_OrvelObject::GetDiplomaticState(cl_OrvelObject* other) {
  if (!other) return DIP_NEUTRAL;
  // Compares ids before any dynasty is looked up, so two objects that share the id for having no
  // dynasty come out as allied. If the ids differ and one dynasty cannot be found, the answer is
  // neutral.
  if (other->GetDynastyId() == GetDynastyId()) return DIP_ALLIANCE;
  cl_Dynasty* mine = GetDynasty();
  cl_Dynasty* theirs = other->GetDynasty();
  if (!mine || !theirs) return DIP_NEUTRAL;
  return mine->GetDiplomaticState(theirs->GetID());
}

// Takes goods from the victim into this object's standard inventory. A building gives from its
// sell inventory first and then from its standard one; other victims have only the standard one
// searched. Returns the sum of both takings, or -2 when a needed inventory is missing.
int cl_OrvelObject::PlunderInventoryOf(cl_OrvelObject& victim, int value) {
  cl_Inventory* mine = GetInventory(INVENTORY_STD);
  int fromSale = 0;
  if (As<cl_Building>(&victim)) {
    if (!mine) {
      Log().LogError("#E cl_OrvelObject::Plunder - could not get Std Inventory of %s",
                     GetName(true));
      return -2;
    }
    cl_Inventory* sale = victim.GetInventory(INVENTORY_SELL);
    if (!sale) {
      Log().LogError("#E cl_OrvelObject::Plunder - could not get Sell Inventory of Building %s",
                     victim.GetName(true));
      return -2;
    }
    // The full value is handed to both takings and is not reduced by what the first one yields.
    // With 120 from the sale and 80 from the stock, the method returns 200. A negative result ends
    // the plunder and is passed on as it is.
    fromSale = mine->TakeAllItemsByValue(sale, value, false);
    if (fromSale < 0) return fromSale;
  }
  cl_Inventory* stock = victim.GetInventory(INVENTORY_STD);
  if (!mine || !stock) {
    // Names the object whose inventory is missing; when both are missing, it is the plunderer.
    cl_OrvelObject& lacking = mine ? victim : *this;
    Log().LogError("#E cl_OrvelObject::Plunder - could not get Standard Inventory of %s",
                   lacking.GetName(true));
    return -2;
  }
  return fromSale + mine->TakeAllItemsByValue(stock, value, false);
}

// ---- fights ----

playcore::i_StateMachine* cl_OrvelObject::GetStateMachine() { return m_spFightCtrl; }

// Makes sure there is a fight control and a task named "Fight", then starts that task on the
// target. False means that there was no target, that control or task could not be set up, or that
// the task refused to start.
bool cl_OrvelObject::Fight(shellkit::cl_LuaScript* script, cl_OrvelObject* target,
                           char const* style, char const* name, playcore::i_Task* ownerTask) {
  if (!target) return false;
  // The control is made at the first fight and kept for later ones, so BattleWeaponStore and
  // BattleWeaponPresent work on the same one.
  if (!m_spFightCtrl) {
    WakePhysics();
    m_spFightCtrl = CreateFightCtrl();
    if (!m_spFightCtrl) return false;
  }
  // Only "slug", in upper or lower case, selects the slug style; null or any other text falls back
  // to the normal fight.
  en_FightStyle const fightStyle =
      style && kernel::EqualsNoCase(style, "slug") ? EN_FIGHTSTYLE_SLUG : EN_FIGHTSTYLE_FIGHT;
  // Looked up without making the task manager; it is made only when the new task goes into it.
  playcore::i_Task* tasks = FindTaskManager();
  // A fight task that is already there is used again with the new target and style. The script,
  // name and owner task passed in then have no effect, since they are read only while a task is
  // being made.
  auto* task = yarvo::DynamicCast<cl_FightTask>(tasks ? tasks->GetTask("Fight") : nullptr);
  if (!task) {
    cl_SmartPointer<cl_FightTask> made = new cl_FightTask();
    if (!made->Init(this, nullptr, script, name)) return false;
    made->SetName("Fight");
    playcore::i_Task* parent = ownerTask ? ownerTask : GetTaskManager();
    if (!parent || !parent->AddTask(made)) return false;
    // The smart pointer ends with this block, so the plain pointer relies on the parent task
    // holding the new task from here on.
    task = made;
  }
  return task->Start(target, fightStyle);
}

// ---- battles ----

int cl_OrvelObject::BattleJoin(cl_OrvelObject* enemy, bool enemyAttacked, bool noAction) {
  // Brings this object and the enemy into one battle and returns this object's battle id, or -1.
  // If neither fights, a battle is created; if only this one does, the enemy is drawn in; if only
  // the enemy does, this object joins there. With enemyAttacked set, the enemy counts as the
  // attacker.
  if (!enemy || !m_pWorld || ImpactNamed(*this, "Peaceful") != 0.0f) return -1;
  if (cl_Building* building = BuildingOf(*enemy)) {
    // The building where the enemy stands decides, not the one this object is in. For anything but
    // a sim, it is asked with a null fighter.
    if (!building->IsFightingAllowed(As<cl_Sim>(this))) return -1;
  }
  // An object that is already in a battle must first get its fight script running again. If that
  // fails for want of a fight task, BattleResume has left the battle and cleared the id.
  if (m_iBattleID != -1 && !BattleResume()) return -1;
  cl_BattleCtrl* battles = m_pWorld->GetBattleCtrl();
  if (!battles) return -1;
  // BattleGetNextEnemy hands out this target first, before it ranks anyone by threat.
  m_iBattleTargetID = enemy->GetID();

  if (enemy->m_iBattleID == -1) {
    if (m_iBattleID != -1) {
      // The nested call finds this object already in a battle, so it takes the joining branch
      // further down and does not create a second battle.
      enemy->BattleJoin(this, true, false);
      return m_iBattleID;
    }
    cl_OrvelObject* attacker = enemyAttacked ? enemy : this;
    cl_OrvelObject* defender = enemyAttacked ? this : enemy;
    int const battle = battles->CreateBattle(attacker, defender);
    // Must be set before the defender's BattleJoin below, which finds the battle through its
    // enemy's id. Without it, both would seem to be outside any battle and the call would create
    // another one.
    attacker->m_iBattleID = battle;
    cl_Dynasty* attackerDynasty = attacker->GetDynasty();
    cl_Dynasty* defenderDynasty = defender->GetDynasty();
    // Without a dynasty on both sides, the quarrel stays personal and only the favour between two
    // sims drops. With both, the defender's dynasty cuts its favour to 35 at most and offers
    // hostility, unless the two are foes already.
    if (!attackerDynasty || !defenderDynasty) {
      LowerFavor(As<cl_Sim>(defender), As<cl_Sim>(attacker));
    } else if (defenderDynasty->GetDiplomaticState(attackerDynasty->GetID()) != DIP_FOE) {
      if (defenderDynasty->GetFavor(attackerDynasty) > kAttackedFavor) {
        defenderDynasty->SetFavor(attackerDynasty, kAttackedFavor);
      }
      defenderDynasty->OfferDiplomaticState(attackerDynasty, DIP_FOE);
    }
    if (attackerDynasty && attackerDynasty->GetID() == m_pWorld->GetLocalPlayerDynastyId()) {
      auto* sim = As<cl_Sim>(attacker);
      // Stays -1 for attackers such as buildings, land carts or sims outside the party, and the
      // music then keeps playing as it is.
      int music = -1;
      if (As<cl_Ship>(attacker))
        music = kShipBattleMusic;
      else if (sim && sim->IsPartyMember())
        music = kSimBattleMusic;
      kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
      auto* game = core
                       ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
                       : nullptr;
      auto* player =
          game
              ? yarvo::DynamicCast<playcore::cl_MusicGameModule>(game->GetModuleByName("MusicCtrl"))
              : nullptr;
      if (player && music != -1) player->ChangeMusic(music, false);
    }
    // The defender enters through the joining branch, with the attacker as its enemy and
    // enemyAttacked set. That call picks the side and may commit the deed that fits the defender,
    // such as "attackcivilian".
    defender->BattleJoin(attacker, true, false);
    // The plain "attack" is a fallback for when the defender's joining left the battle without an
    // action, as it does for rogues. noAction suppresses only this fallback, not the deed
    // committed by the nested call.
    if (!noAction && !battles->GetAction(battle)) {
      cl_ActionData* action =
          m_pWorld->GetActionClass()->CommitAction(attacker, attacker, defender, nullptr, "attack");
      battles->SetAction(battle, action);
    }
    return m_iBattleID;
  }

  if (m_iBattleID == -1) {
    int const battle = enemy->m_iBattleID;
    // 1 is the aggressors' side and 2 the victims'. BattleGetSideAI may also answer 0 for
    // undecided or -1 for a battle it cannot read.
    int side = BattleGetSideAI(battle);
    if (side != 1 && side != 2) {
      cl_BattleCtrl::st_BattleStatistic statistic;
      int const enemySide = battles->GetBattleStatistic(battle, statistic)
                                ? statistic.GetObjectSide(enemy->GetID())
                                : -1;
      // An undecided object takes the side opposite its enemy: against an enemy on side 1 it joins
      // side 2. If the enemy has no side either, -1 remains and the object is not let in.
      side = enemySide == 1 ? 2 : enemySide == 2 ? 1 : -1;
    }
    cl_BattleCtrl::st_BattleStatistic statistic;
    bool const known = battles->GetBattleStatistic(battle, statistic);
    auto* sim = As<cl_Sim>(this);
    auto* building = As<cl_Building>(this);
    // A sim needs a dynasty as well as the class to count as a rogue here; a building is judged by
    // its character class alone.
    bool const rogue = (sim && GetDynasty() && sim->GetCharacterSystem() &&
                        sim->GetCharacterSystem()->GetClass() == kRogueClass) ||
                       (building && building->GetCharacterClassType() == kRogueClass);
    // Warships and corsairs with cannons are fair game at sea: attacking them is no deed.
    auto* ship = As<cl_Ship>(this);
    bool const manOfWar =
        ship && ImpactNamed(*this, "ShipCannonCntBase") >= 1.0f &&
        (ship->GetCartType() == kWarshipType || ship->GetCartType() == kCorsairType);
    // A deed needs someone to blame: the enemy must have attacked, and the object that started the
    // battle must still be found in the world.
    if (enemyAttacked && !rogue && !manOfWar && known &&
        m_pWorld->GetOrvelObjectByID(statistic.m_InitialAggressor)) {
      cl_Action* actions = m_pWorld->GetActionClass();
      // Ship and cart are matched by exact class, sims and buildings by cast. A null deed, as for
      // a sim with the exempting impact, commits nothing.
      char const* deed = nullptr;
      if (IsExactly(this, "cl_Ship"))
        deed = "attackship";
      else if (IsExactly(this, "cl_Cart"))
        deed = "attackcart";
      else if (sim)
        deed = GetImpact(kNoAttackDeedImpact) == 0.0f ? "attackcivilian" : nullptr;
      else if (building)
        deed = "attackbuilding";
      // The battle's former action is stopped before the new deed is committed, with the enemy as
      // actor and this object as victim.
      actions->StopAction(battles->GetAction(battle), EN_ACTION_STOP_UNLOCK);
      if (deed)
        battles->SetAction(battle, actions->CommitAction(enemy, enemy, this, nullptr, deed));
    }
    // Without a side the object stays out: the control would take any other value for a side.
    if ((side == 1 || side == 2) && battles->JoinBattle(battle, this, side == 1, enemy))
      m_iBattleID = battle;
    return m_iBattleID;
  }
  // Both are already in battles. The own id is returned even when the enemy fights in a different
  // one; nobody changes battle here.
  return m_iBattleID;
}

// True only when the battle control let the object go. The actions are stopped in either case,
// even for an object in no battle. m_iBattleID is not cleared here; BattleAbort does that
// afterwards.
bool cl_OrvelObject::BattleLeave() {
  bool left = false;
  if (m_iBattleID != -1) {
    cl_BattleCtrl* battles = Battles(m_pWorld);
    left = battles && battles->LeaveBattle(m_iBattleID, this);
  }
  if (m_pWorld) m_pWorld->GetActionClass()->StopAllActions(this, EN_ACTION_STOP);
  return left;
}

// Ends the object's part in a battle completely. The id has to be cleared last, because
// BattleLeave needs it to tell the control which battle is being left. The result is true whether
// or not there was a battle.
bool cl_OrvelObject::BattleAbort() {
  if (m_spFightCtrl) m_spFightCtrl->Stop();
  BattleLeave();
  SetState(STATE_FIGHTING, false);
  m_iBattleID = -1;
  return true;
}

bool cl_OrvelObject::BattleResume() {
  // Reads the member directly, so that no task manager is made just to find out that there is no
  // fight to resume.
  playcore::i_Task* tasks = m_spTaskManager.Get();
  if (auto* task = yarvo::DynamicCast<cl_FightTask>(tasks ? tasks->GetTask("Fight") : nullptr)) {
    return task->ResumeScript();
  }
  // Without a fight task there is nothing to resume, so the object leaves the battle rather than
  // stay listed in it without fighting.
  BattleAbort();
  return false;
}

// Weapons can be put away only outside a battle. Without a fight control there is no weapon state
// to change, and none is created for it.
bool cl_OrvelObject::BattleWeaponStore() {
  if (m_iBattleID != -1 || !m_spFightCtrl) return false;
  m_spFightCtrl->SetState(cl_FightCtrl::kStateWeaponStored);
  return true;
}

// Unlike storing, drawing a weapon creates the fight control when it is missing. Inside a battle
// it is refused, just as storing is.
bool cl_OrvelObject::BattleWeaponPresent() {
  if (m_iBattleID != -1) return false;
  if (!m_spFightCtrl) {
    WakePhysics();
    m_spFightCtrl = CreateFightCtrl();
  }
  if (!m_spFightCtrl) return false;
  m_spFightCtrl->SetState(cl_FightCtrl::kStateWeaponDrawn);
  return true;
}

// Returns -1 when this object may not attack the target, otherwise the side it would fight on: 1
// for the aggressors, 2 for the victims. The first check that fails decides the message, so
// changing their order changes what the player reads.
int cl_OrvelObject::BattleIsAttackable(cl_OrvelObject* target) {
  if (!target) return Refuse(kNoTarget);
  cl_Dynasty* mine = GetDynasty();
  cl_Dynasty* theirs = target->GetDynasty();
  // Needs a dynasty on both sides. Two objects without one pass here and are compared again at the
  // end, if neither is in a battle.
  if (mine && theirs && mine->GetDiplomaticState(theirs->GetID()) == DIP_ALLIANCE) {
    return Refuse(kAllied);
  }
  // The test for a positive id keeps an object without a valid dynasty id from matching a target
  // that carries the same empty value.
  if (m_iDynastyID > 0 && target->GetServantDynastyId() == m_iDynastyID) return Refuse(kOwnServant);
  if (target->GetStateImpact("no_attackable") != 0 || HasProperty(*target, "NOT_ATTACKABLE")) {
    return Refuse(kNotAttackable);
  }
  // Works both ways: a peaceful object neither attacks nor is attacked.
  if (ImpactNamed(*this, "Peaceful") != 0.0f || ImpactNamed(*target, "Peaceful") != 0.0f) {
    return Refuse(kPeaceful);
  }
  if (cl_Building* inside = BuildingOf(*target)) {
    // Two berserkers may fight even where the building forbids it, but both need the property.
    // Otherwise the building must allow fighting to each of the two.
    bool const berserkers = HasProperty(*this, "Berserker") && HasProperty(*target, "Berserker");
    if (!berserkers && (!inside->IsFightingAllowed(As<cl_Sim>(this)) ||
                        !inside->IsFightingAllowed(As<cl_Sim>(target)))) {
      return Refuse(kNoFightingInside);
    }
  }

  bool const fromShip = As<cl_Ship>(this) != nullptr;
  if (auto* building = As<cl_Building>(target)) {
    int const cls = building->GetClass();
    int const type = building->GetType();
    // A ship can attack no building at all. For military buildings and the two harbour types the
    // refusal sets no message, so whatever text was set before stays in the filter manager.
    if (fromShip) {
      bool const silent =
          cls == kMilitaryClass || type == kHarbourTypes[0] || type == kHarbourTypes[1];
      return silent ? -1 : Refuse(kNotFromWater);
    }
    if (cls == kMarketClass || (cls == kPublicClass && type != kDestroyableType))
      return Refuse(kNoPublicBuilding);
    // At a relative 0.298 or less the building counts as destroyed already; at 0.30 it can still
    // be attacked.
    if (type == kDestroyableType && building->GetHPRelative() <= kDestroyedShare)
      return Refuse(kNoDestroy);
    if (As<cl_OrvelResource>(target) && type != kGatheredResourceType) return Refuse(kNoResources);
  } else if (auto* sim = As<cl_Sim>(target)) {
    // A sim without a character system skips the checks for age and mortality, but the ones after
    // them still apply.
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    if (fromShip) return Refuse(kNoLandUnits);
    if (character && character->GetAge() < kAdultAge) return Refuse(kTooYoung);
    if (character && !character->IsMortal()) return Refuse(kNotMortal);
    if (HasProperty(*sim, "BUILDING_NPC")) return Refuse(kBuildingNPC);
  } else if (As<cl_Cart>(target) || As<cl_Ship>(target)) {
    bool const targetIsShip = As<cl_Ship>(target) != nullptr;
    // Ships fight only ships, and need at least one cannon for it. Land units cannot attack ships
    // at all.
    if (fromShip) {
      if (!targetIsShip) return Refuse(kNoLandUnits);
      if (ImpactNamed(*this, "ShipCannonCntBase") < 1.0f) return Refuse(kNoCannons);
    } else if (targetIsShip) {
      return Refuse(kNoWaterUnits);
    }
    // A ship is a cart too, but only a land cart is checked for its operator.
    auto* cart = targetIsShip ? nullptr : As<cl_Cart>(target);
    if (cart && !cart->GetOperator()) return Refuse(kNoOperator);
  }

  cl_BattleCtrl* battles = Battles(m_pWorld);
  cl_BattleCtrl::st_BattleStatistic statistic;
  if (m_iBattleID != -1) {
    // From here on the battles decide. When this object is in one, the target must be outside any
    // battle or on the opposite side of the same one.
    if (!battles || !battles->GetBattleStatistic(m_iBattleID, statistic))
      return Refuse(kCantAttack);
    int const mySide = statistic.GetObjectSide(GetID());
    if (target->m_iBattleID == -1) {
      // An attacker without a dynasty cannot draw a target that has one into its battle.
      if (target->m_iDynastyID > 0 && m_iDynastyID < 1) return Refuse(kNoDynasty);
      return mySide;
    }
    if (target->m_iBattleID != m_iBattleID) return Refuse(kCantAttack);
    int const theirSide = statistic.GetObjectSide(target->GetID());
    // Both must have a side and the sides must differ; equal sides would be comrades.
    if (mySide == -1 || theirSide == -1 || mySide == theirSide) return Refuse(kCantAttack);
    return mySide;
  }
  if (target->m_iBattleID == -1) {
    // Between objects: two of nobody count as allied here.
    if (GetDiplomaticState(target) == DIP_ALLIANCE) return Refuse(kAlliedOutsideBattles);
    // Neither is in a battle, so attacking would start one with this object as the aggressor.
    return 1;
  }
  if (!battles || !battles->GetBattleStatistic(target->m_iBattleID, statistic))
    return Refuse(kCantAttack);
  // Only the target is fighting. This object would join its battle on the side that diplomacy
  // gives its dynasty, and without a clear side the attack is refused.
  int const side = statistic.GetSideByDiplomaticState(m_pWorld, m_iDynastyID, 3);
  if (side != 1 && side != 2) return Refuse(kCantAttack);
  return side;
}

// Rates how much an enemy is worth attacking; 0 means it is no target. An enemy at 40 percent hit
// points in the same area, with a weapon of damage 15, rates 42 + 10 + 30 = 82. The check through
// BattleIsAttackable may leave a refusal in the filter manager.
float cl_OrvelObject::BattleGetThreat(cl_BattleCtrl::st_BattleInfo const& /*info*/,
                                      cl_OrvelObject* enemy) {
  if (!enemy || enemy == this) return 0.0f;
  if (enemy->m_spFightCtrl && enemy->m_spFightCtrl->GetState() == cl_FightCtrl::kStateMovingAway)
    return 0.0f;
  if (BattleIsAttackable(enemy) == -1) return 0.0f;
  // The more wounded the enemy, the higher the value: 0 when unhurt and up to 70 with no hit
  // points left.
  float threat = (1.0f - enemy->GetHPRelative()) * 70.0f;
  if (enemy->GetMoveAreaID() == GetMoveAreaID()) threat += 10.0f;
  if (enemy->m_spFightCtrl) threat += 2.0f * enemy->m_spFightCtrl->GetSelectedWeapon()->m_fDamage;
  return threat;
}

int cl_OrvelObject::GetEnemiesInRange(float range, std::vector<cl_OrvelObject*>& list) {
  playcore::cl_SpacialObjectIndex* index = m_pWorld ? m_pWorld->GetSpacialObjIndex() : nullptr;
  if (!index) return 0;
  std::vector<playcore::cl_SimObject*> found;
  // Objects of either kind count; the index's own filter would ask for both bits at once.
  index->Find(found, GetPosition(), RangeToInt(range), -1, 0, nullptr);
  list.clear();
  // BattleGetThreat does not read the battle info, so an empty one is enough.
  cl_BattleCtrl::st_BattleInfo const none;
  for (playcore::cl_SimObject* object : found) {
    if ((object->GetTypeFlags() & kKindSimsAndBuildings) == 0) continue;
    auto* other = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(object));
    // Wounds and a shared area give 80 at most, so only an armed enemy can pass 100. A nearly dead
    // one in the same area needs weapon damage above 10, an unhurt one above 45.
    if (other && other->m_pWorld && BattleGetThreat(none, other) > kEnemyThreat)
      list.push_back(other);
  }
  return static_cast<int>(list.size());
}

// Picks whom to fight next, or null. The target remembered by BattleJoin goes first; after that,
// the member of the opposite side with the highest threat is chosen.
cl_OrvelObject* cl_OrvelObject::BattleGetNextEnemy(int battleID) {
  if (battleID == -1 || !m_pWorld || GetStateImpact("no_attackable") != 0) return nullptr;
  // 0 stands for the battle this object is in, -1 for none.
  if (battleID == 0) battleID = m_iBattleID;
  if (cl_OrvelObject* target = m_pWorld->GetOrvelObjectByID(m_iBattleTargetID)) {
    if (target == this) return nullptr;
    // The remembered target is used up by this call, so the next one ranks the enemies by threat.
    // It is handed out without a check of its threat.
    m_iBattleTargetID = -1;
    return target;
  }
  // A building fights only the target it was given and never looks for others itself.
  if (As<cl_Building>(this)) return nullptr;
  cl_BattleCtrl* battles = m_pWorld->GetBattleCtrl();
  cl_BattleCtrl::st_BattleInfo info;
  if (!battles || !battles->GetBattleInfo(battleID, info)) return nullptr;
  int side = BattleGetSideAI(battleID);
  // Undecided by sympathy, the object falls back to the side it really stands on, provided it is
  // in a battle.
  if (side == 0) {
    cl_BattleCtrl::st_BattleStatistic statistic;
    if (m_iBattleID == -1 || !battles->GetBattleStatistic(battleID, statistic)) return nullptr;
    side = statistic.GetObjectSide(GetID());
  }
  if (side != 1 && side != 2) return nullptr;
  cl_OrvelObject* best = nullptr;
  float bestThreat = 0.0f;
  // The enemies are the members of the other side: side 1 looks among the victims, side 2 among
  // the aggressors.
  for (int32_t id : side == 1 ? info.m_VictimMembers : info.m_AggressorMembers) {
    cl_OrvelObject* member = m_pWorld->GetOrvelObjectByID(id);
    float const threat = member ? BattleGetThreat(info, member) : 0.0f;
    // Starting from 0 with a strict comparison, members that rate 0 are never chosen, and of two
    // equal ones the first in the list stays.
    if (threat > bestThreat) {
      best = member;
      bestThreat = threat;
    }
  }
  return best;
}

// Tells which side the object would favour in a battle: 1 for the aggressors, 2 for the victims, 0
// for undecided, -1 when the battle cannot be read.
int cl_OrvelObject::BattleGetSideAI(int battleID) {
  cl_BattleCtrl* battles = Battles(m_pWorld);
  cl_BattleCtrl::st_BattleStatistic statistic;
  if (!battles || !battles->GetBattleStatistic(battleID, statistic)) return -1;
  auto* sim = As<cl_Sim>(this);
  // Sims outside the rogue class follow their home and workplace. Diplomacy, further down, decides
  // only for rogues and for objects that are not sims.
  if (sim && cl_OrvelWorld::Profession2Class(sim->GetProfession()) != kRogueClass) {
    // A building takes a side when it is in the battle and its dynasty fights on that side.
    auto sideOf = [&](cl_OrvelObject* building) {
      if (!building) return -1;
      int const side = statistic.GetObjectSide(building->GetID());
      return side != -1 && statistic.GetDynastySide(building->GetDynastyId()) == side ? side : -1;
    };
    // The home goes before the workplace, which is asked only when the home gives no side.
    int side = sideOf(GetHome());
    if (side == -1) side = sideOf(m_pWorld->GetOrvelObjectByID(sim->GetWorkingPlaceId_Base()));
    return side == -1 ? 0 : side;
  }
  cl_Dynasty* mine = GetDynasty();
  // Rogues and other objects without a dynasty stand with the victims.
  if (!mine) return 2;
  int const first = mine->GetDiplomaticState(statistic.m_InitialAggressorDynasty);
  int const second = mine->GetDiplomaticState(statistic.m_InitialVictimDynasty);
  int const gap = first > second ? first - second : second - first;
  // The diplomatic states are compared as numbers, so the order of the enum matters. The dynasty
  // takes a side only when it is allied to one party and its relation to the other is at least two
  // steps away; the same relation to both gives a gap of 0 and no side.
  if (gap < 2) return 0;
  if (first != DIP_ALLIANCE && second != DIP_ALLIANCE) return 0;
  return first > DIP_NEUTRAL ? 1 : 2;
}

// Allowed to a fighter whose battle rests on an action that counts as evidence, and who does not
// stand on the side of its actor. So the attacked side can call the guards, but the culprit's side
// cannot.
bool cl_OrvelObject::CanCryForGuards() {
  if (!m_pWorld || !GetState(STATE_FIGHTING)) return false;
  cl_BattleCtrl* battles = m_pWorld->GetBattleCtrl();
  cl_ActionData* action = battles ? battles->GetAction(m_iBattleID) : nullptr;
  if (!action || !m_pWorld->GetActionClass()->IsEvidence(action)) return false;
  cl_BattleCtrl::st_BattleStatistic statistic;
  if (!battles->GetBattleStatistic(m_iBattleID, statistic)) return false;
  int const mine = statistic.GetObjectSide(GetID());
  // An actor without a side reads as -1, which differs from any real side, so the cry is then
  // allowed.
  return mine != -1 && mine != statistic.GetObjectSide(action->m_ActorID);
}

// ---- projectiles ----

i_Projectile* cl_OrvelObject::SpawnProjectile(en_ProjectileType type) {
  if (!m_pWorld) return nullptr;
  // Only the two projectile classes are ever made here, whatever the caller asks for.
  char const* className = type == EN_PROJECTILE_CANNONBALL      ? "cl_Cannonball"
                          : type == EN_PROJECTILE_THROWN_OBJECT ? "cl_ThrownObject"
                                                                : nullptr;
  if (!className) return nullptr;
  // Made through the world, so that it is simulated (and saved) as an object of its own.
  cl_SmartPointer<i_Projectile> projectile = yarvo::DynamicCast<i_Projectile>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject(className, nullptr)));
  if (!projectile) return nullptr;
  WakePhysics();
  // Listed here before the plain pointer is handed out, since the local smart pointer ends with
  // this method.
  m_Projectiles.push_back(projectile);
  return projectile;
}

i_Projectile* cl_OrvelObject::ThrowObject(cl_OrvelObject* target, kernel::cl_String const& name,
                                          float& flightTime, float arc,
                                          services::cl_Vector3 const& offset) {
  // Any name containing "cannon", whatever its case, flies as a cannonball; everything else is a
  // thrown object.
  bool const cannon = kernel::LowerAscii(name.GetBuffer()).find("cannon") != std::string::npos;
  i_Projectile* projectile =
      SpawnProjectile(cannon ? EN_PROJECTILE_CANNONBALL : EN_PROJECTILE_THROWN_OBJECT);
  if (!projectile) return nullptr;
  // flightTime is written only here, so when no projectile could be made the caller's value stays
  // unchanged.
  flightTime = projectile->Init(this, target, name, 10.0f, arc, offset);
  return projectile;
}

// ---- squads ----

cl_AISquad* cl_OrvelObject::SquadCreate(int measureID, kernel::cl_CoreNode* node,
                                        char const* leaderBehavior, char const* memberBehavior) {
  // The old squad goes first, so even a failed creation leaves the object without its former one.
  SquadDestroy();
  if (!m_pWorld) return nullptr;
  // Only the squad class is ever made here.
  cl_SmartPointer<cl_AISquad> squad = yarvo::DynamicCast<cl_AISquad>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_AISquad", nullptr)));
  if (!squad) return nullptr;
  if (!squad->Run(measureID, node, m_iDynastyID, leaderBehavior, memberBehavior)) {
    // The world has already made the squad, so one that cannot run is shut down rather than left
    // behind.
    squad->Shutdown();
    return nullptr;
  }
  squad->AddRandomMember(0, 0);
  squad->AddMember(0, this);
  return squad;
}

void cl_OrvelObject::SquadDestroy() {
  // The copy holds the squad while the member is cleared. Clearing comes before Shutdown, so that
  // a call back into this method during it finds no squad and returns at once.
  cl_SmartPointer<cl_AISquad> const squad = m_spSquad;
  if (!squad) return;
  m_spSquad = nullptr;
  // Only the leader takes the whole squad down; any other member just drops its own link to it.
  if (squad->GetLeader() == this) squad->Shutdown();
}

// ---- loading range ----

int cl_OrvelObject::FindCartsInLoadingRange(std::vector<cl_Cart*>& carts, int dynastyID,
                                            bool sameDynastyOnly) {
  if (!m_pWorld) return static_cast<int>(carts.size());
  std::vector<playcore::cl_SimObject*> found;
  // The wide search only gathers candidates; IsInLoadingDistance below makes the real decision.
  m_pWorld->Find(&found, *this, dynastyID, RangeToInt(kCartSearchRange), -1, kKindCarts, 0);
  for (playcore::cl_SimObject* object : found) {
    auto* cart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(object));
    if (!cart || (sameDynastyOnly && cart->GetDynastyId() != dynastyID)) continue;
    if (IsInLoadingDistance(cart)) carts.push_back(cart);
  }
  // Carts are added to the caller's list without clearing it, so the count includes those that
  // were in it before.
  return static_cast<int>(carts.size());
}

int cl_OrvelObject::FindSimsInLoadingRange(std::vector<cl_Sim*>& sims, int dynastyID,
                                           bool /*unused*/) {
  std::vector<playcore::cl_SimObject*> found;
  cl_Building* building = As<cl_Building>(this);
  // A room counts as its building, which is two levels above it, as in BuildingOf.
  if (!building && IsKindOfName(this, "cl_Room") && GetParent()) {
    building = yarvo::DynamicCast<cl_Building>(GetParent()->GetParent());
  }
  kernel::cl_CoreNode* inside = building ? building->GetSimsNode() : nullptr;
  // Within a building, its own list of sims replaces the search by distance. That list is not
  // filtered by dynasty, so the loop below must check it.
  if (inside) {
    for (int i = 0; i < inside->GetLinkCnt(); ++i) {
      if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(inside->GetLinkAt(i)))
        found.push_back(object);
    }
  } else if (m_pWorld) {
    m_pWorld->Find(&found, *this, dynastyID, RangeToInt(kSimSearchRange), -1, kKindSims, 0);
  }
  for (playcore::cl_SimObject* object : found) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(object));
    if (!sim || sim == this) continue;
    // Sims of the given dynasty are taken at any distance within the candidates. Others must be
    // dynasty sims, no foes, and within loading distance.
    bool const own = sim->GetDynastyId() == dynastyID;
    bool const friendlyDynastySim =
        sim->IsDynastySim() && GetDiplomaticState(sim) != DIP_FOE && IsInLoadingDistance(sim);
    if (own || friendlyDynastySim) sims.push_back(sim);
  }
  return static_cast<int>(sims.size());
}

}  // namespace yarvo::orvelgameobjects

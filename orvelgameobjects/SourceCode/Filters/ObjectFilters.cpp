// Filter operations on any game object (name, states, impacts, hit points, quest, running
// measure, fight), on vehicles and movers, and the three searches of the world with which
// scripts start a selection: around the candidates, in a town and over the whole world.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Filters/GameFilter.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/Vehicle.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

using gamefilter::en_NotRule;
using gamefilter::en_Verdict;
using gamefilter::st_Texts;

namespace {

char const* const kTooHurt = "@L_FILTER_COMPARE_HP_RELATIVE_GREATER_+0@TZu verletzt";
char const* const kTooWhole = "@L_FILTER_COMPARE_HP_RELATIVE_LESS_+0@TZu intakt";
char const* const kQuestNpc = "@L_FILTER_QUEST_NPC_+0@Tnicht angreifbar";
// The impact's name enters the label only through this fixed format, bounded.
char const* const kImpactTooltip = "@L_ONSCREENHELP_9_ACTION_IMPACT_%.64s_TOOLTIP_+0";
// The interrupt value of "no measure": anything running may be interrupted.
constexpr int kNoMeasureInterruptValue = 9999;

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

cl_OrvelWorld* OrvelWorld(playcore::cl_SimWorld* world) {
  return ::yarvo::DynamicCast<cl_OrvelWorld>(world);
}

// Gives the limit that a running measure's priority must stay below to be interrupted by this
// measure. Without a database the limit is 0, which no priority of 0 or more can undercut.
int InterruptValue(int measure) {
  if (measure == -1) return kNoMeasureInterruptValue;
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetRecordInt("Measures", measure, "interruptvalue", 0) : 0;
}

// Appends at the end of a list just emptied: it has no gaps, and AddLink would look for one
// each time.
void Append(kernel::cl_CoreNode& list, cl_RootRef& object) {
  // The index equals the link count, one past the last link: with three links in slots 0 to 2 the
  // new one goes to slot 3.
  list.SetLinkAt(list.GetLinkCnt(), &object);
}

// Appends the objects in the order of the world's list, which is the order they entered the
// world: the same on every peer.
int AppendAll(kernel::cl_CoreNode& candidates, cl_OrvelWorld::t_OrvelObjectList const& objects,
              int settlement, bool bySettlement) {
  for (cl_OrvelObject* object : objects) {
    // The settlement is compared only when bySettlement is set, so a search of the whole world may
    // pass any number for it. Null entries are skipped.
    if (!object || (bySettlement && object->GetSettlementId() != settlement)) continue;
    Append(candidates, *object);
  }
  candidates.Resize();
  return candidates.GetLinkCnt();
}

}  // namespace

// ---- names, states, impacts, hit points and quests ----

ORVEL_GAME_FILTER(True)
int cl_GFTrue::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // Each candidate passes, so without NOT they all stay and with NOT they all go. Even without NOT
  // the run closes empty slots before it counts.
  if (!candidates) return 0;
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [](cl_RootRef&) { return en_Verdict::EN_PASSES; }, [](cl_RootRef&, en_Verdict) {});
}

// Names are compared exactly, case included. An object whose GetName gives null fails, so it goes
// without NOT and stays with it.
ORVEL_GAME_FILTER(CompareName)
int cl_GFCompareName::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  std::string const name = Reference();
  return Test<playcore::cl_SimObject>(candidates, en_NotRule::EN_OTHERS_KEPT,
                                      [&name](playcore::cl_SimObject& object) {
                                        char const* own = object.GetName(false);
                                        return own && name == own;
                                      });
}

// A state name that no state has makes the expression unusable: a test of all bits would keep
// every object that is in any state, which no script means.
class cl_GFGetState final : public gamefilter::cl_GameFilter {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFGetState"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  // Looks the state name up once and keeps the mask for later runs of Apply. A mask of 0 makes
  // Init fail, so after a successful Init at least one bit is set.
  bool Init() override {
    if (!cl_GameFilter::Init()) return false;
    m_Mask = cl_OrvelObject::LookUpState(Reference());
    if (m_Mask != 0) return true;
    Log().LogWarning("#w cl_GFGetState : no state named %s", Reference());
    return false;
  }
  int Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) override {
    uint64_t const mask = m_Mask;
    // NOT keeps the game objects that lack the state, but it does not bring back candidates of
    // another kind: those go in both cases.
    return Test<cl_OrvelObject>(candidates, en_NotRule::EN_OTHERS_REMOVED,
                                [mask](cl_OrvelObject& object) { return object.GetState(mask); });
  }

 private:
  uint64_t m_Mask = 0;
};
YARVO_IMPLEMENT_CLASS(cl_GFGetState, i_FilterOperation, 0)

ORVEL_GAME_FILTER(GetStateImpact)
int cl_GFGetStateImpact::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The reference is lowered once before the loop, so a name written with capitals reaches
  // GetStateImpact in lower case. Any answer other than 0 passes, a negative one too.
  std::string const name = kernel::LowerAscii(Reference());
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_OTHERS_REMOVED,
      [&name](cl_OrvelObject& object) { return object.GetStateImpact(name.c_str()) != 0; });
}

ORVEL_GAME_FILTER(HasImpact)
int cl_GFHasImpact::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  int const impact = playcore::lookup::impact::Name2ID(Reference());
  char label[128];
  // The fixed parts take 43 characters and the name at most 64, so with the closing zero the label
  // needs no more than 108 of the 128 bytes.
  std::snprintf(label, sizeof label, kImpactTooltip, Reference());
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [impact](cl_OrvelObject& object) {
        // The sign is tested before the cast, because -1 as a uint32_t would be 4294967295. With a
        // negative id each candidate fails: a plain filter then empties the list, and NOT keeps
        // them all.
        return impact >= 0 &&
               object.GetImpactHolder().GetImpactValue(static_cast<uint32_t>(impact)) > 0.0f;
      },
      st_Texts{label, label});
}

// Works on the raw hit points, so the filter's number is an amount and not a percentage as in
// CompareHPRelative.
ORVEL_GAME_FILTER(CompareHP)
int cl_GFCompareHP::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [this](cl_OrvelObject& object) { return Compare(object.GetHP()); });
}

ORVEL_GAME_FILTER(CompareHPRelative)
int cl_GFCompareHPRelative::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The text tells why a candidate failed: one that a "greater" test removes has too few hit
  // points, one that a "less" test removes has too many. Other comparisons set no text. NOT sets
  // none either, since it removes the objects for which the comparison held and these texts would
  // say the opposite.
  char const* text = m_Comparison == EN_GREATER ? kTooHurt
                     : m_Comparison == EN_LESS  ? kTooWhole
                                                : nullptr;
  // The relative value is scaled to percent before it is compared: 0.25 counts as 25, so a filter
  // writes 50 for half.
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [this](cl_OrvelObject& object) { return Compare(object.GetHPRelative() * 100.0f); },
      st_Texts{text, nullptr});
}

// CanAttack below asks the same HasQuest to turn a candidate down.
ORVEL_GAME_FILTER(IsQuestSource)
int cl_GFIsQuestSource::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [](cl_OrvelObject& object) { return object.HasQuest(); });
}

// ---- measures and fight ----

ORVEL_GAME_FILTER(HasMeasure)
int cl_GFHasMeasure::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  // The reference is resolved once, outside the loop. An object with no running measure fails and
  // therefore stays under NOT, while candidates that are no measure objects stay in both cases.
  int const measure = MeasureByReference();
  return Test<playcore::cl_MeasureSimObject>(
      candidates, en_NotRule::EN_OTHERS_KEPT, [measure](playcore::cl_MeasureSimObject& object) {
        playcore::cl_Measure* running = object.GetCurrentMeasure();
        return running && running->GetEntryId() == measure;
      });
}

// An object passes when it accepts the measure from the acting object and its present priority
// lies strictly below the measure's interrupt value. With a value of 50, priority 49 passes and 50
// fails. An empty reference gives measure -1 and with it the limit 9999.
ORVEL_GAME_FILTER(CanBeInterrupted)
int cl_GFCanBeInterrupted::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  int const measure = MeasureByReference();
  int const interrupt = InterruptValue(measure);
  // Owner may be missing or no measure object; CanAttachMeasure then receives null for it.
  auto* owner = ::yarvo::DynamicCast<playcore::cl_MeasureSimObject>(GetAlias("Owner"));
  return Test<playcore::cl_MeasureSimObject>(
      candidates, en_NotRule::EN_STANDARD, [&](playcore::cl_MeasureSimObject& object) {
        return object.CanAttachMeasure(measure, owner) && object.GetMeasurePriority() < interrupt;
      });
}

// Asks the battle itself, where IsInFight below reads the "fighting" state. They also differ on
// other kinds: here these count as failing, there they always stay.
ORVEL_GAME_FILTER(IsFighting)
int cl_GFIsFighting::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [](cl_OrvelObject& object) { return object.BattleIsFighting(); });
}

ORVEL_GAME_FILTER(IsInFight)
int cl_GFIsInFight::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // With total control the list goes back as it came, before NOT, the manager or any state is
  // looked at.
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return candidates->GetLinkCnt();
  if (!HasManager()) return 0;
  // If no state has this name the mask is 0, and the judge then fails each game object instead of
  // calling GetState with an empty mask.
  uint64_t const fighting = cl_OrvelObject::LookUpState("fighting");
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_OTHERS_KEPT,
      [fighting](cl_OrvelObject& object) { return fighting != 0 && object.GetState(fighting); });
}

// Without an attacker nothing can be judged: -1 ends the whole search, inside an OR group too.
ORVEL_GAME_FILTER(CanAttack)
int cl_GFCanAttack::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_OrvelObject* attacker = Holder() ? OwnerObject() : nullptr;
  if (!attacker) return -1;
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [attacker](cl_OrvelObject& object) {
                                // The text is set inside the judge because it belongs to this one
                                // reason; a candidate that fails the battle check below gets none.
                                // Test is called without texts, so the removal does not replace
                                // this one.
                                if (object.HasQuest()) {
                                  playcore::cl_FilterManager::SetErrorMessage(kQuestNpc);
                                  return false;
                                }
                                // Zero counts as attackable too; only a negative answer turns the
                                // candidate down.
                                return attacker->BattleIsAttackable(&object) >= 0;
                              });
}

ORVEL_GAME_FILTER(CanCryForGuards)
int cl_GFCanCryForGuards::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [](cl_OrvelObject& object) { return object.CanCryForGuards(); });
}

// ---- vehicles and movers ----

ORVEL_GAME_FILTER(IsOnVehicle)
int cl_GFIsOnVehicle::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // NOT changes nothing here: a sim outside a vehicle goes, and candidates that are no sims stay.
  return TestAs(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, &AsSim,
                [](cl_Sim& sim) { return SimMover(&sim)->IsInVehicle(); });
}

// Puts the same IsInVehicle question as IsOnVehicle, but to movers in general and with NOT in
// force. Candidates that are no movers go without NOT and stay with it.
ORVEL_GAME_FILTER(IsVehicleOperator)
int cl_GFIsVehicleOperator::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_MovingSimObject>(candidates, en_NotRule::EN_STANDARD,
                                  [](cl_MovingSimObject& mover) { return mover.IsInVehicle(); });
}

// Judges a vehicle by whether it is allowed to move. NOT is ignored, so a vehicle that may not
// move goes and other kinds stay.
ORVEL_GAME_FILTER(VehicleHasOperator)
int cl_GFVehicleHasOperator::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Vehicle>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT,
                          [](cl_Vehicle& vehicle) { return vehicle.IsAllowedToMove(); });
}

ORVEL_GAME_FILTER(IsShipWithCannons)
int cl_GFIsShipWithCannons::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Ship>(candidates, en_NotRule::EN_STANDARD, [](cl_Ship& ship) {
    // A ship without this value fails like one whose count is 0: GetValueInt then gives false and
    // the count is not read.
    int cannons = 0;
    return ship.GetValueInt("ShipCannonCntBase", cannons) && cannons > 0;
  });
}

// A candidate that is no mover stands for the acting object: the test is then Owner's.
ORVEL_GAME_FILTER(CanMoveTo)
int cl_GFCanMoveTo::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // Owner and target are fetched once for all candidates. A target is tried as a position first
  // and as a building only if it is none, so at most one of the two is set; both are null when the
  // reference is empty or names something else.
  auto* owner = ::yarvo::DynamicCast<cl_MovingSimObject>(GetAlias("Owner"));
  cl_RootRef* target = m_ReferenceString.IsEmpty() ? nullptr : GetAlias(Reference());
  auto* position = ::yarvo::DynamicCast<playcore::cl_Position>(target);
  cl_Building* building = position ? nullptr : AsBuilding(target);
  auto canMove = [&](cl_MovingSimObject& mover) {
    // Permission to move is needed whatever the target is. A position must also be walkable for
    // this mover, and a building adds a condition for ships alone. With neither, the permission is
    // enough.
    if (!mover.IsAllowedToMove()) return false;
    if (position) {
      cl_MovementCtrl* control = mover.GetMoveCtrl();
      return control && control->IsWalkable(position->GetPosition(), position->GetMoveAreaID());
    }
    // The create struct is compared by address, so this matches movers whose own class is cl_Ship;
    // a derived class with a create struct of its own would skip the water check.
    if (building && mover.GetCreateStruct() == &cl_Ship::m_cs)
      return BuildingHasWaterPosition(building);
    return true;
  };
  // RunTest is called directly because Test would class a candidate that is no mover as another
  // kind before Owner could take its place.
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [&](cl_RootRef& candidate) {
        cl_MovingSimObject* mover = ::yarvo::DynamicCast<cl_MovingSimObject>(&candidate);
        if (!mover) mover = owner;
        // With neither a mover nor Owner the verdict is picked so that the candidate stays:
        // without NOT a pass gives true != false, with NOT a failure gives false != true.
        if (!mover) return m_bNotOperation ? en_Verdict::EN_FAILS : en_Verdict::EN_PASSES;
        return canMove(*mover) ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
      },
      [](cl_RootRef&, en_Verdict) {});
}

// ---- searches of the world ----

// The radius and the class are read once, when the expression is built; a class that no one
// registered makes the expression unusable.
class cl_GFGetObjectsByRadius final : public gamefilter::cl_GameFilter {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_GFGetObjectsByRadius"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  bool Init() override {
    if (!cl_GameFilter::Init()) return false;
    // The radius comes from the compare target, since the reference string already carries the
    // class name.
    m_Radius = m_CompareTarget.ToInteger();
    kernel::cl_String name;
    m_pClass = gamefilter::ClassByName(Reference(), &name);
    if (m_pClass) return true;
    // ClassByName fills name even when it finds nothing, so the warning shows the text that was
    // really looked up, with its "cl_" prefix.
    Log().LogWarning("#w cl_GFGetObjectsByRadius : createstruct not found %s", name.GetBuffer());
    return false;
  }
  int Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;

 private:
  int m_Radius = 0;
  st_ObjectCreateStruct* m_pClass = nullptr;
};
YARVO_IMPLEMENT_CLASS(cl_GFGetObjectsByRadius, i_FilterOperation, 0)

int cl_GFGetObjectsByRadius::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  // Replaces the candidates with the objects found around them. The order matters: the ids of the
  // centres are noted, the world is searched around each, and only then is the list emptied and
  // refilled, because the first two steps read it.
  cl_OrvelWorld* orvel = OrvelWorld(world);
  if (!candidates || !orvel || !m_pClass) return 0;
  // These ids keep the centres out of the result: with centres 5 and 7, finds of 7 and 9 leave
  // only 9, even if 7 was found around 5.
  std::set<int> centres;
  int const count = candidates->GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    auto* object = ::yarvo::DynamicCast<playcore::cl_SimObject>(candidates->GetLinkAt(i));
    if (object) centres.insert(object->GetID());
  }
  cl_Dynasty* dynasty = ActingDynasty();
  // The search receives the id of the acting dynasty's object as viewer, or -1 when no dynasty is
  // bound.
  int const viewer = dynasty ? static_cast<int>(DynastyObject(dynasty)->GetID()) : -1;
  std::vector<playcore::cl_SimObject*> found;
  for (int i = 0; i < count; ++i) {
    auto* centre = ::yarvo::DynamicCast<kernel::cl_CoreNode>(candidates->GetLinkAt(i));
    if (!centre) continue;
    orvel->Find(&found, *centre, viewer, m_Radius, m_MaxResults, 0, static_cast<int>(*m_pClass));
  }
  // The finds are held while the list is emptied: a centre may be one of them.
  std::vector<cl_SmartPointer<cl_RootRef>> held(found.begin(), found.end());
  // From here on the bare pointers in found rely on held, which therefore has to live until the
  // list is refilled.
  candidates->CleanUpHierarchy();
  for (playcore::cl_SimObject* object : found) {
    if (object && !centres.count(object->GetID())) Append(*candidates, *object);
  }
  candidates->Resize();
  return candidates->GetLinkCnt();
}

ORVEL_GAME_FILTER(GetObjectsFromCity)
int cl_GFGetObjectsFromCity::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // Whether a settlement is known is kept apart from its number, so a first candidate that reports
  // -1 is still followed and does not fall back to Owner.
  int settlement = -1;
  bool known = false;
  // Only the first link decides the settlement, and it has to be read before the list is emptied
  // below.
  if (candidates->GetLinkCnt() > 0) {
    if (auto* first = ::yarvo::DynamicCast<cl_OrvelObject>(candidates->GetLinkAt(0))) {
      settlement = first->GetSettlementId();
      known = true;
    }
  }
  // Emptying comes before the remaining checks, so each early return below leaves an empty list to
  // match its 0.
  candidates->CleanUpHierarchy();
  kernel::cl_String name;
  st_ObjectCreateStruct* cls = gamefilter::ClassByName(Reference(), &name);
  if (!cls) {
    Log().LogWarning("#w cl_GFGetObjectsFromCity : createstruct not found %s", name.GetBuffer());
    return 0;
  }
  if (!known) {
    // Reached when the list was empty or its first candidate was no game object: the acting sim's
    // settlement serves instead, and without that sim nothing is found.
    cl_Sim* owner = OwnerSim();
    if (!owner) return 0;
    settlement = SimObject(owner)->GetSettlementId();
  }
  cl_OrvelWorld* orvel = OrvelWorld(world);
  if (!orvel) return 0;
  cl_OrvelWorld::t_OrvelObjectList* objects = orvel->GetOrvelObjectsExact(static_cast<int>(*cls));
  // A missing list is reported, while a list that exists but holds nothing simply gives 0 without
  // a warning.
  if (!objects) {
    Log().LogWarning("#w cl_GFGetObjectsFromCity : no object list found %s", name.GetBuffer());
    return 0;
  }
  return AppendAll(*candidates, *objects, settlement, true);
}

// The incoming candidates are dropped unread, whereas the two searches above take their place from
// them. None of the three searches looks at NOT.
ORVEL_GAME_FILTER(GetObjectsOfWorld)
int cl_GFGetObjectsOfWorld::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  candidates->CleanUpHierarchy();
  cl_OrvelWorld* orvel = OrvelWorld(world);
  if (!orvel) return 0;
  kernel::cl_String name;
  st_ObjectCreateStruct* cls = gamefilter::ClassByName(Reference(), &name);
  if (!cls) {
    Log().LogWarning("#w cl_GFGetObjectsOfWorld : createstruct not found %s", name.GetBuffer());
    return 0;
  }
  cl_OrvelWorld::t_OrvelObjectList* objects = orvel->GetOrvelObjectsExact(static_cast<int>(*cls));
  if (!objects) {
    Log().LogWarning("#w cl_GFGetObjectsOfWorld : no object list found %s", name.GetBuffer());
    return 0;
  }
  // The false switches the settlement comparison off, so the -1 is not looked at and objects are
  // taken wherever they belong.
  return AppendAll(*candidates, *objects, -1, false);
}

}  // namespace yarvo::orvelgameobjects

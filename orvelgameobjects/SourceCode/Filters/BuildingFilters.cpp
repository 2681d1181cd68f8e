// Filter operations on buildings and what happens in them: who is inside a building or a room
// and whether alone, which building a sim is in, works in, owns or lives in, what a building
// offers or allows, what goods a building or a sim can reach, and which resources a worker or a
// cart may gather. Five of them put buildings in place of the candidates, so that the operations
// after them test buildings.
#include <vector>

#include "Filters/GameFilter.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Position.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

using gamefilter::en_NotRule;
using gamefilter::en_Verdict;
using gamefilter::st_Texts;

namespace {

// Each text is a label key followed by @T and German wording. The two building keys read the
// opposite way round from the constant names: kInBuilding is what a negated search reports,
// kNotInBuilding what a plain one does.
char const* const kInBuilding = "@L_FILTER_NOT_IS_IN_BUILDING_+0@TIm Geb\xC3\xA4ude";
char const* const kNotInBuilding = "@L_FILTER_IS_IN_BUILDING_+0@TNicht im Geb\xC3\xA4ude";
char const* const kWrongType = "@L_FILTER_WRONG_TYPE_+0@TFalscher Typ";
char const* const kNotOwner = "@L_FILTER_CAN_BE_GATHERED_NO_OWNER_+0@TNicht Besitzer";
// The class of building whose stores every dynasty may load from.
constexpr int kPublicLoadingClass = 5;
// The data types of the items "Need" 1 and 2 ask for.
constexpr int kFirstNeedDataType = 4;
// HasItemToSell pairs need 1 with data type 4 and need 2 with data type 5; a need of any other
// number matches no item.
constexpr int kSecondNeedDataType = 5;

// An area that is something other than a building comes out as null, so callers treat "assigned to
// another kind of area" and "assigned to nothing" alike.
cl_Building* AsBuilding(playcore::cl_SimObject* area) {
  return ::yarvo::DynamicCast<cl_Building>(area);
}

// The building a sim object is assigned to; null when its assigned area is none.
cl_Building* AssignedBuilding(playcore::cl_SimObject& object) {
  return AsBuilding(object.GetAssignedArea());
}

// Counts the links that really are sims, so the result can be lower than GetLinkCnt(). A null list
// gives 0, because the loop condition tests the pointer on each round.
int SimLinks(kernel::cl_CoreNode* list) {
  int sims = 0;
  for (int i = 0; list && i < list->GetLinkCnt(); ++i) {
    if (::yarvo::DynamicCast<cl_Sim>(list->GetLinkAt(i))) ++sims;
  }
  return sims;
}

// The number of sims in the room the sim moves in; -1 when it moves in no room.
int RoomSims(cl_Sim& sim) {
  // The -1 keeps "in no room" apart from a real count. It fails both the ">= 2" and the "== 1"
  // comparison of the room filters below, which therefore let such a sim pass.
  auto* room = ::yarvo::DynamicCast<cl_Room>(sim.GetMoveArea());
  return room ? room->GetSimCnt() : -1;
}

// Without a database the type is 0, which is neither 4 nor 5, so no item then satisfies a "Need".
int ItemDataType(int item) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetRecordInt("Items", item, "datatype", 0) : 0;
}

}  // namespace

// ---- inside buildings and rooms ----

ORVEL_GAME_FILTER(IsInBuilding)
int cl_GFIsInBuilding::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  auto* orvel = ::yarvo::DynamicCast<cl_OrvelWorld>(world);
  // The -1 is a placeholder: without an Orvel world the positions are turned away before the
  // terrain ID is compared, while game objects are still judged, since their test does not use the
  // world.
  int const terrain = orvel ? orvel->GetTerrainID() : -1;
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [&](cl_RootRef& candidate) {
        // Game objects are judged by the area they move in, and bare positions by area ID. For an
        // object it is enough that the move area is itself a game object; it need not be a
        // building.
        if (auto* object = ::yarvo::DynamicCast<cl_OrvelObject>(&candidate)) {
          bool const inside =
              ::yarvo::DynamicCast<cl_OrvelObject>(object->GetMoveArea()) != nullptr;
          return inside ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
        }
        auto* position = ::yarvo::DynamicCast<playcore::cl_Position>(&candidate);
        if (!position || !orvel) return en_Verdict::EN_OTHER_KIND;
        // A position carries just the ID of its area, so "inside" means any area other than the
        // terrain. With terrain 1, a position in area 8 passes and one in area 1 fails.
        return position->GetMoveAreaID() != terrain ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
      },
      [this](cl_RootRef&, en_Verdict) {
        // The text describes the candidate that goes: under NOT those removed are the ones inside,
        // otherwise the ones outside.
        playcore::cl_FilterManager::SetErrorMessage(m_bNotOperation ? kInBuilding : kNotInBuilding);
      });
}

ORVEL_GAME_FILTER(IsNotInBuilding)
int cl_GFIsNotInBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The compare target is optional. With a target of 42, an object assigned to area 7 passes and
  // one assigned to 42 fails; without a target, an object passes when its assigned area is no
  // building.
  bool const byArea = !m_CompareTarget.IsEmpty();
  int const area = byArea ? m_CompareTarget.ToInteger() : 0;
  return Test<playcore::cl_SimObject>(
      candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [&](playcore::cl_SimObject& object) {
        // An object that belongs to no world counts as outside, whatever the target says, and its
        // assigned area is not looked at.
        if (!object.GetWorld()) return true;
        return byArea ? object.GetAssignedAreaID() != area : !AssignedBuilding(object);
      });
}

ORVEL_GAME_FILTER(IsInside)
int cl_GFIsInside::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  int const type = Value();
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [type](cl_Sim& sim) {
    // The two branches ask different sources: a negative type accepts any building that
    // GetBuilding() reports, while a concrete type is compared with the building the sim is
    // assigned to.
    if (type < 0) return sim.GetBuilding() != nullptr;
    cl_Building* building = AssignedBuilding(sim);
    return building && building->GetType() == type;
  });
}

ORVEL_GAME_FILTER(IsAloneInRoom)
int cl_GFIsAloneInRoom::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [](cl_Sim& sim) {
    cl_Building* building = AssignedBuilding(sim);
    // Outside any building there is nobody to share a room with, so the sim passes. A building
    // without a sims list fails instead.
    if (!building) return true;
    kernel::cl_CoreNode* sims = building->GetSimsNode();
    if (!sims) return false;
    // Crowded needs all three, cheapest first: two links in the building's list, two real sims
    // among them, and two sims in the room. With three sims in the building, a sim by itself in
    // its room passes, and one sharing the room with another fails.
    bool const crowded = sims->GetLinkCnt() >= 2 && SimLinks(sims) >= 2 && RoomSims(sim) >= 2;
    return !crowded;
  });
}

ORVEL_GAME_FILTER(IsNotAloneInRoom)
int cl_GFIsNotAloneInRoom::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // This is not the exact opposite of IsAloneInRoom. A sim that moves in no room, in a building
  // that lists two sims, has a room count of -1 and passes both tests, so one cannot be swapped
  // for the other with its result turned round.
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [](cl_Sim& sim) {
    cl_Building* building = AssignedBuilding(sim);
    // The early answers mirror those of IsAloneInRoom: no building fails here, and a building
    // without a sims list passes.
    if (!building) return false;
    kernel::cl_CoreNode* sims = building->GetSimsNode();
    if (!sims) return true;
    if (sims->GetLinkCnt() <= 1) return false;
    // Once the building lists at least two links, the sim fails just when two or more of them are
    // sims and its room holds exactly one.
    return !(SimLinks(sims) >= 2 && RoomSims(sim) == 1);
  });
}

ORVEL_GAME_FILTER(IsAloneInBuilding)
int cl_GFIsAloneInBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // Unlike IsAloneInRoom, this requires a building: a sim assigned to none fails. The count is of
  // raw links, without checking that each is a sim, and a missing list counts as alone.
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [](cl_Sim& sim) {
    cl_Building* building = AssignedBuilding(sim);
    kernel::cl_CoreNode* sims = building ? building->GetSimsNode() : nullptr;
    return building && (!sims || sims->GetLinkCnt() < 2);
  });
}

ORVEL_GAME_FILTER(IsNotAloneInBuilding)
int cl_GFIsNotAloneInBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [](cl_Sim& sim) {
    cl_Building* building = AssignedBuilding(sim);
    kernel::cl_CoreNode* sims = building ? building->GetSimsNode() : nullptr;
    // The comparison is with exactly 1, so a building whose list is missing or has no links passes
    // here as well as in IsAloneInBuilding.
    return building && (!sims || sims->GetLinkCnt() != 1);
  });
}

ORVEL_GAME_FILTER(BelongsToBuilding)
int cl_GFBelongsToBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates || !HasManager()) return 0;
  // The reference is an alias name, looked up once for the whole search. An alias that is unset,
  // or that stands for something other than a building, empties the list.
  auto* building = m_ReferenceString.IsEmpty()
                       ? nullptr
                       : ::yarvo::DynamicCast<cl_Building>(GetAlias(Reference()));
  if (!building) return gamefilter::EmptyList(*candidates);
  // Comparing IDs spares a cast per candidate and lets any sim object be tested, not just sims.
  int const id = static_cast<int>(building->GetID());
  return Test<playcore::cl_SimObject>(
      candidates, en_NotRule::EN_NO_NOT_OTHERS_REMOVED,
      [id](playcore::cl_SimObject& object) { return object.GetAssignedAreaID() == id; });
}

// ---- the buildings of the candidates ----

ORVEL_GAME_FILTER(GetBuilding)
int cl_GFGetBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // The first candidate assigned to a building decides. The whole list is then replaced by that
  // one building, and later candidates are not looked at.
  for (int i = 0; i < candidates->GetLinkCnt(); ++i) {
    auto* object = ::yarvo::DynamicCast<playcore::cl_SimObject>(candidates->GetLinkAt(i));
    cl_Building* building = object ? AssignedBuilding(*object) : nullptr;
    if (!building) continue;
    // The building is held by a counted pointer while the list drops its links, because it may
    // itself be one of the links that go.
    cl_SmartPointer<cl_RootRef> const keep = building;
    candidates->RemoveAllLinks();
    candidates->Resize();
    candidates->AddLink(*building);
    return 1;
  }
  // When no candidate has a building the result is 0, but the list keeps its former links.
  return 0;
}

namespace {

// Each sim in its slot is replaced by the building it names; every other candidate goes.
template <typename t_BuildingOf>
int SimsByTheirBuildings(kernel::cl_CoreNode* candidates, t_BuildingOf buildingOf) {
  if (!candidates) return 0;
  // The loop steps on after a removal without going back, so it relies on RemoveLinkAt leaving an
  // empty slot in place. Resize() afterwards closes the gaps, which makes the returned count that
  // of the buildings alone.
  for (int i = 0; i < candidates->GetLinkCnt(); ++i) {
    auto* sim = ::yarvo::DynamicCast<cl_Sim>(candidates->GetLinkAt(i));
    cl_Building* building = sim ? buildingOf(*sim) : nullptr;
    // Writing into the sim's own slot keeps the order of the list. Nothing here merges duplicates:
    // two sims with the same building leave it in the list twice.
    if (building)
      candidates->SetLinkAt(i, building);
    else
      candidates->RemoveLinkAt(i);
  }
  candidates->Resize();
  return candidates->GetLinkCnt();
}

}  // namespace

ORVEL_GAME_FILTER(GetInsideBuilding)
int cl_GFGetInsideBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return SimsByTheirBuildings(candidates, [](cl_Sim& sim) { return AssignedBuilding(sim); });
}

ORVEL_GAME_FILTER(GetWorkBuilding)
int cl_GFGetWorkBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return SimsByTheirBuildings(candidates, [](cl_Sim& sim) {
    // A working place may be a game object of another kind; the cast then gives null and the sim
    // is dropped from the list.
    return ::yarvo::DynamicCast<cl_Building>(sim.GetWorkingPlace());
  });
}

// The buildings an owner's dynasty lists with that owner, in the dynasty's order; candidates
// that are no game objects stay where they were.
ORVEL_GAME_FILTER(GetOwnedBuildings)
int cl_GFGetOwnedBuildings::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // The count is taken before the loop because found buildings are added to the same list. Reading
  // it afresh would treat those buildings, which are game objects too, as further owners.
  int const count = candidates->GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    auto* object = ::yarvo::DynamicCast<cl_OrvelObject>(candidates->GetLinkAt(i));
    if (!object) continue;
    // The object is still used after its link is removed, so a counted pointer has to hold it
    // until its buildings have been read.
    cl_SmartPointer<cl_RootRef> const owner = object;
    candidates->RemoveLinkAt(i);
    cl_Dynasty* dynasty = object->GetDynasty();
    // An owner without a dynasty contributes nothing, yet its own link is already gone, so it
    // simply disappears from the list.
    kernel::cl_CoreNode* buildings = dynasty ? dynasty->GetBuildingNode() : nullptr;
    int const id = static_cast<int>(object->GetID());
    for (int b = 0; buildings && b < buildings->GetLinkCnt(); ++b) {
      auto* building = ::yarvo::DynamicCast<cl_Building>(buildings->GetLinkAt(b));
      // The dynasty's list covers all its members, hence the check of the owner. If the buildings
      // belong to sims 10, 12 and 10, candidate 10 is replaced by the first and the third.
      if (building && building->GetOwnerSimID() == id) candidates->AddLink(*building);
    }
  }
  candidates->Resize();
  return candidates->GetLinkCnt();
}

ORVEL_GAME_FILTER(GetHome)
int cl_GFGetHome::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // The owners are gathered first and held by counted pointers, because the list is cleared before
  // their homes are written into it.
  std::vector<cl_SmartPointer<cl_OrvelObject>> owners;
  for (int i = 0; i < candidates->GetLinkCnt(); ++i) {
    if (auto* object = ::yarvo::DynamicCast<cl_OrvelObject>(candidates->GetLinkAt(i)))
      owners.emplace_back(object);
  }
  candidates->RemoveAllLinks();
  candidates->Resize();
  for (auto const& owner : owners) {
    // Writing at the index one past the end appends. Owners without a home leave no gap, and a
    // home shared by two owners is written twice.
    if (cl_Building* home = owner->GetHome()) candidates->SetLinkAt(candidates->GetLinkCnt(), home);
  }
  return candidates->GetLinkCnt();
}

// ---- what a building is and allows ----

ORVEL_GAME_FILTER(CanLevelUp)
int cl_GFCanLevelUp::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(candidates, en_NotRule::EN_NO_NOT_OTHERS_REMOVED,
                           [](cl_Building& building) {
                             // The building must be in a world, have a successor (-1 means there
                             // is none) and carry no "upgrading" impact, so one whose upgrade is
                             // under way does not qualify again.
                             return building.GetWorld() && building.GetLevelUpBuilding() != -1 &&
                                    building.GetStateImpact("upgrading") == 0;
                           });
}

ORVEL_GAME_FILTER(HasUpgrade)
int cl_GFHasUpgrade::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(
      candidates, en_NotRule::EN_NO_NOT_OTHERS_REMOVED,
      [this](cl_Building& building) { return building.HasUpgrade(m_ReferenceString); });
}

ORVEL_GAME_FILTER(IsBuyable)
int cl_GFIsBuyable::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD,
                           [](cl_Building& building) { return building.IsBuyable(); });
}

ORVEL_GAME_FILTER(GetLevel)
int cl_GFGetLevel::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(candidates, en_NotRule::EN_OTHERS_REMOVED,
                           [this](cl_Building& building) { return Compare(building.GetLevel()); });
}

// A building's or a cart's type; anything else, and an empty slot, is of type -1.
ORVEL_GAME_FILTER(IsType)
int cl_GFIsType::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // This loop is written out instead of going through Test so that empty slots and candidates of
  // other kinds are judged as well, with type -1. Asking for -1 thus keeps exactly what is neither
  // a building nor a cart, unless one of those reports -1 itself.
  if (!candidates) return 0;
  int const wanted = Value();
  bool const negate = m_bNotOperation;
  int const count = candidates->GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    cl_RootRef* candidate = candidates->GetLinkAt(i);
    int type = -1;
    // Buildings and carts are compared with the same number, so a wanted type of 3 keeps a
    // building of type 3 and a cart of type 3 alike.
    if (auto* building = ::yarvo::DynamicCast<cl_Building>(candidate))
      type = building->GetType();
    else if (auto* cart = ::yarvo::DynamicCast<cl_Cart>(candidate))
      type = static_cast<int>(cart->GetType());
    // The candidate stays when the match and NOT differ. With 3 wanted and type 3 it stays in a
    // plain search (true, false) and goes under NOT (true, true).
    if ((type == wanted) != negate) continue;
    playcore::cl_FilterManager::SetErrorMessage(kWrongType);
    candidates->RemoveLinkAt(i);
  }
  candidates->Resize();
  return candidates->GetLinkCnt();
}

// ---- work ----

ORVEL_GAME_FILTER(CanHire)
int cl_GFCanHire::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Dynasty* dynasty = ActingDynasty();
  if (!dynasty) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [dynasty](cl_Sim& sim) {
    // The settlement is checked first, so CanBeHired is asked just for sims that belong to a town.
    return sim.GetSettlement() != nullptr && sim.CanBeHired(dynasty);
  });
}

ORVEL_GAME_FILTER(CanHireNewWorker)
int cl_GFCanHireNewWorker::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD, [](cl_Building& building) {
    // CanHire answers with a pointer, and here null means yes: anything it returns counts as a
    // reason against hiring. Passing null asks without a particular sim in mind.
    return building.CanHire(nullptr) == nullptr;
  });
}

// A negative argument stands for no workplace at all: the search ends.
ORVEL_GAME_FILTER(CanWorkIn)
int cl_GFCanWorkIn::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The argument is checked for its sign alone. Which building a sim can work in comes from its
  // assigned area, not from this number.
  if (Value() < 0) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_REMOVED, [](cl_Sim& sim) {
    return sim.GetWorld() && AssignedBuilding(sim) != nullptr;
  });
}

ORVEL_GAME_FILTER(CanWorkHere)
int cl_GFCanWorkHere::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    // The building asked is the one the sim is assigned to at present, not its working place; a
    // sim assigned to no building fails.
    cl_Building* building = AssignedBuilding(sim);
    return building && building->CanWorkHere(&sim, true);
  });
}

// ---- ownership and home ----

ORVEL_GAME_FILTER(IsBuildingOwnedByMe)
int cl_GFIsBuildingOwnedByMe::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  cl_Sim* owner = OwnerSim();
  // With no acting sim, no building can be its own: a plain search yields 0 and a negated one
  // keeps everything. The links themselves are left alone in both cases.
  if (!owner) return m_bNotOperation ? candidates->GetLinkCnt() : 0;
  int const id = static_cast<int>(owner->GetID());
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD,
                           [id](cl_Building& building) { return building.GetOwnerSimID() == id; });
}

ORVEL_GAME_FILTER(CanBuildingBeOwnedByMe)
int cl_GFCanBuildingBeOwnedByMe::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  cl_Sim* owner = OwnerSim();
  if (!owner) return m_bNotOperation ? candidates->GetLinkCnt() : 0;
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD, [owner](cl_Building& building) {
    // The question is put by class, type and level, so it concerns buildings of this sort in
    // general and not the present owner of this one.
    return cl_Building::CanBeOwnedBy(owner, building.GetClass(), building.GetType(),
                                     building.GetLevel());
  });
}

ORVEL_GAME_FILTER(IsBuildingMyHome)
int cl_GFIsBuildingMyHome::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  cl_Sim* owner = OwnerSim();
  if (!owner) return m_bNotOperation ? candidates->GetLinkCnt() : 0;
  // The home is read once as an ID and compared with each building's ID, so the home object itself
  // need not be looked up.
  int const home = owner->GetHomeId();
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD, [home](cl_Building& building) {
    return static_cast<int>(building.GetID()) == home;
  });
}

ORVEL_GAME_FILTER(BuildingHasPrisoner)
int cl_GFBuildingHasPrisoner::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD, [](cl_Building& building) {
    return building.GetHijackedPrisoner() != nullptr;
  });
}

// ---- goods ----

// "Need" (a kind of goods) wins over "Good" (one item) when the search carries both.
ORVEL_GAME_FILTER(HasItemToSell)
int cl_GFHasItemToSell::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  playcore::cl_AliasDataHolder* holder = Holder();
  float need = 0.0f;
  float good = 0.0f;
  bool const hasNeed = holder && holder->GetDataFloat("Need", need);
  // "Good" is read just when "Need" is absent, which gives "Need" its precedence. If neither is
  // there, no slot can match and every building tested fails.
  bool const hasGood = holder && !hasNeed && holder->GetDataFloat("Good", good);
  // The search data holds numbers as floats; the cast cuts them back to the whole IDs, 2.0
  // becoming 2.
  int const wantedNeed = static_cast<int>(need);
  int const wantedGood = static_cast<int>(good);
  return Test<cl_Building>(
      candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [&](cl_Building& building) {
        cl_Inventory const* inventory = holder ? building.GetInventory(INVENTORY_STD) : nullptr;
        if (!inventory) return false;
        bool found = false;
        inventory->VisitRecords([&](int, cl_InvItem const& slot) {
          // The visitor has no way to stop the walk, so once a match is found the remaining slots
          // return at once. That also keeps a later slot from overwriting the result. Locked slots
          // and those with a count below 1 are not for sale.
          if (found || slot.m_Count < 1 || slot.m_Locked) return;
          if (hasNeed) {
            int const type = ItemDataType(slot.m_ItemID);
            found = (wantedNeed == 1 && type == kFirstNeedDataType) ||
                    (wantedNeed == 2 && type == kSecondNeedDataType);
          } else if (hasGood) {
            found = slot.m_ItemID == wantedGood;
          }
        });
        return found;
      });
}

ORVEL_GAME_FILTER(GetItemCnt)
int cl_GFGetItemCnt::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // An item number of 1 or more is used as it is; otherwise the reference is taken as the item's
  // name.
  int const item = Value() >= 1 ? Value() : playcore::lookup::item::Name2ID(Reference());
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [&](cl_RootRef& candidate) {
        auto* object = ::yarvo::DynamicCast<cl_OrvelObject>(&candidate);
        cl_Inventory const* inventory = object ? object->GetInventory(INVENTORY_STD) : nullptr;
        // The verdict is turned round together with NOT, so the two cancel and a candidate without
        // a standard inventory, or one that is no game object, stays in the list either way.
        if (!inventory) return m_bNotOperation ? en_Verdict::EN_FAILS : en_Verdict::EN_PASSES;
        return Compare(inventory->GetItemCnt(item)) ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
      },
      [](cl_RootRef&, en_Verdict) {});
}

// A dynasty sim reaches the goods where it stands, any other sim those of its workplace.
ORVEL_GAME_FILTER(HasAccessToItem)
int cl_GFHasAccessToItem::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  int const item = ItemByReference();
  if (item == -1) return 0;
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_OTHERS_KEPT, [item](cl_OrvelObject& object) {
        // What the object carries itself is enough. Beyond that, only sims have a second place to
        // look, so a cart or a building without the item fails here.
        if (object.InventoryGetItemCount(item) > 0) return true;
        auto* sim = ::yarvo::DynamicCast<cl_Sim>(&object);
        if (!sim) return false;
        cl_OrvelObject* place = sim->IsDynastySim()
                                    ? ::yarvo::DynamicCast<cl_OrvelObject>(sim->GetAssignedArea())
                                    : sim->GetWorkingPlace();
        return place && place->InventoryGetItemCount(item) > 0;
      });
}

// ---- resources ----

ORVEL_GAME_FILTER(CanGatherResource)
int cl_GFCanGatherResource::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_OTHERS_KEPT, [](cl_Sim& sim) {
    // A dynasty sim may gather at any hour and without a workplace. The other sims need both a
    // workplace with resources to gather and working time at this moment.
    if (sim.IsDynastySim()) return true;
    auto* workplace = ::yarvo::DynamicCast<cl_Building>(sim.GetWorkingPlace());
    return workplace && workplace->HasGatheringResources() && sim.IsWorkingTime();
  });
}

// The gatherer's base decides what it may take: a worker's workplace, a cart's home.
ORVEL_GAME_FILTER(CanBeGathered)
int cl_GFCanBeGathered::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_OrvelObject* gatherer = Holder() ? OwnerObject() : nullptr;
  // Without a gatherer, or below without a base, the result is -1 and not 0, and the list is left
  // untouched.
  if (!gatherer) return -1;
  cl_Building* base = nullptr;
  if (auto* sim = ::yarvo::DynamicCast<cl_Sim>(gatherer))
    base = ::yarvo::DynamicCast<cl_Building>(sim->GetWorkingPlace());
  else if (::yarvo::DynamicCast<cl_Cart>(gatherer))
    base = gatherer->GetHome();
  if (!base) return -1;
  int const dynasty = gatherer->GetDynastyId();
  return Test<cl_OrvelResource>(
      candidates, en_NotRule::EN_STANDARD, [&](cl_OrvelResource& resource) {
        // Ownership is tested before the recipe, and just for resources that require it. A foreign
        // one fails whatever the base makes.
        if (resource.NeedOwnership() && resource.GetDynastyId() != dynasty) {
          // Under NOT a failing resource is kept, so a text about the missing ownership would
          // explain a removal that does not happen.
          if (!m_bNotOperation) playcore::cl_FilterManager::SetErrorMessage(kNotOwner);
          return false;
        }
        int const item = resource.GetItemID();
        // The base must make the item; using it in a recipe as well does not matter.
        int const state = item > 0 ? static_cast<int>(base->GetItemState(item)) : 0;
        // The state is compared as a whole value, not masked, so any further bit beside these two
        // would make the resource fail. An item ID of 0 or less gives state 0 and fails too.
        return state == ITEMSTATE_PRODUCT || state == (ITEMSTATE_PRODUCT | ITEMSTATE_MATERIAL);
      });
}

ORVEL_GAME_FILTER(GetResourceScriptFunction)
int cl_GFGetResourceScriptFunction::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelResource>(
      candidates, en_NotRule::EN_STANDARD,
      [this](cl_OrvelResource& resource) { return Compare(resource.GetScriptFunction()); });
}

ORVEL_GAME_FILTER(IsResourceMeasure)
int cl_GFIsResourceMeasure::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  playcore::cl_AliasDataHolder* holder = Holder();
  // The -1 stands when the search carries no "MeasureID"; resources whose GetCanChange() is -1 are
  // then the ones that match.
  float measure = -1.0f;
  if (holder) holder->GetDataFloat("MeasureID", measure);
  int const wanted = holder ? static_cast<int>(measure) : -1;
  return Test<cl_OrvelResource>(
      candidates, en_NotRule::EN_STANDARD,
      [wanted](cl_OrvelResource& resource) { return resource.GetCanChange() == wanted; });
}

// Another dynasty's stores count only when the building's class opens them to everyone.
ORVEL_GAME_FILTER(IsInOwnLoadingRange)
int cl_GFIsInOwnLoadingRange::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  auto* orvel = ::yarvo::DynamicCast<cl_OrvelWorld>(world);
  cl_OrvelWorld::t_OrvelObjectList* buildings =
      orvel ? orvel->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs)) : nullptr;
  // Without a list of buildings nothing can be in range, so a plain search empties the candidates
  // while a negated one keeps them all.
  if (!buildings) {
    if (!m_bNotOperation) gamefilter::EmptyList(*candidates);
    return candidates->GetLinkCnt();
  }
  return Test<cl_MovingSimObject>(candidates, en_NotRule::EN_STANDARD,
                                  [&](cl_MovingSimObject& mover) {
                                    for (cl_OrvelObject* object : *buildings) {
                                      // The static cast depends on the list having been requested
                                      // above for exactly the class cl_Building; with a wider
                                      // request it would have to be a checked cast.
                                      auto* building = static_cast<cl_Building*>(object);
                                      if (!building || !building->HasInventory()) continue;
                                      // For a mover of dynasty 3, a building of dynasty 7 counts
                                      // if its class is 5 and is skipped if its class is 2. Equal
                                      // IDs are enough, so a mover without a dynasty (-1) matches
                                      // buildings that have none.
                                      if (building->GetDynastyId() != mover.GetDynastyId() &&
                                          building->GetClass() != kPublicLoadingClass)
                                        continue;
                                      // One building in range settles it, so the search through
                                      // the buildings stops there.
                                      if (building->IsInLoadingDistance(&mover)) return true;
                                    }
                                    return false;
                                  });
}

}  // namespace yarvo::orvelgameobjects

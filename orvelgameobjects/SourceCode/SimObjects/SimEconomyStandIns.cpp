// Least forms of the sim's wage, handsel, leaving a building and faith, as the building economy
// calls them; the sim's work and life complete them in place.
#include <algorithm>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

namespace {

// A fighter's workplace pays the handsel in weapons: one item 61 and half its price again.
constexpr int kFighterClass = 4;
constexpr int kHandselItem = 61;

}  // namespace

float cl_Sim::GetWage() {
  cl_CharacterSystem const* character = GetCharacterSystem();
  cl_OrvelWorld* world = GetOrvelWorld();
  // Without a character system the level is 1, and without a world the round is 0, which gives a
  // wage of 100.
  return GetWage(character ? character->GetLevel() : 1, world ? world->Round() : 0);
}

// Each level above the first adds 30 percent, and the base grows by 8 a round until round 15.
// Level 3 in round 20 gives 1.6 * (8 * 15 + 100) = 352.
float cl_Sim::GetWage(int level, int round) {
  return (1.0f + 0.3f * static_cast<float>(level - 1)) * static_cast<float>(8 * std::min(round, 15) + 100);
}

float cl_Sim::GetHandsel(cl_OrvelObject* employer, int level) {
  if (auto* building = yarvo::DynamicCast<cl_Building>(employer)) {
    t_BuildingTypeInfo const* type = cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(building->GetType()));
    services::cl_Database* database = services::cl_Database::GetInstance();
    // The class comes from the database row of the building type's profession; a missing type or
    // database gives 0, which leads to the plain sum below.
    int const cls = type && database ? database->GetRecordInt("Professions", type->professionid, "classid", 0) : 0;
    cl_Settlement* town = building->GetSettlement();
    cl_Market const* market = town ? town->GetLocalMarket() : nullptr;
    if (cls == kFighterClass && market) {
      float const price = static_cast<float>(market->GetPriceBuy(kHandselItem, 1));
      // A price of 200 gives a handsel of 300, whatever the level.
      return price + price * 0.5f;
    }
  }
  // Also reached when the employer is no building or a fighter's town has no market. Level 3 gives
  // 2 * (20 * 3 + 100) = 320.
  return 2.0f * static_cast<float>(20 * level + 100);
}

bool cl_Sim::ExitCurrentBuilding() {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return true;
  auto* building = yarvo::DynamicCast<cl_Building>(GetAssignedArea());
  // A sim that is in no building has nothing to leave, which counts as success.
  if (!building) return true;
  // The exit point is asked for while the sim is still assigned to the building, and applied only
  // after the sim has been moved to the terrain's area.
  services::cl_Vector3 const exit = building->GetMoveToVector(this, -1.0f, -1.0f);
  building->LeaveAssignedArea(this);
  if (playcore::cl_SimObject* outdoors = world->GetTerrain()) {
    SetMoveArea(outdoors, true);
    SetAssignedArea(outdoors);
  }
  SetPosition(exit);
  return true;
}

void cl_Sim::ChangeReligionTo(en_Religion religion, cl_Building* /*church*/) {
  cl_CharacterSystem* character = GetCharacterSystem();
  // An unchanged faith is not set again.
  if (character && character->GetReligion() != religion) character->SetReligion(religion);
}

}  // namespace yarvo::orvelgameobjects

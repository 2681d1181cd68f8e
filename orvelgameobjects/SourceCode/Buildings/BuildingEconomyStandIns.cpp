// Least forms of the building's worker impacts, a residence's title and the release of its
// people, as the building economy calls them; workers, upgrades and occupants complete them in
// place.
#include <vector>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

void cl_Building::UpdateWorkerImpacts(cl_OrvelObject* /*object*/) {
  // The upgrades' worker impacts come with the upgrade table; until then newcomers get none.
}

int cl_Building::GetNeededTitle(int type, int level) {
  if (type != EN_BUILDINGTYPE_RESIDENCE) return 0;
  switch (level) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 7;
    default: return 0;
  }
}

void cl_Building::ReleaseAttachedMovingSims(int keepDynasty) {
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (!people) return;
  // Leaving changes the links: collect first, in link order.
  std::vector<cl_SmartPointer<cl_OrvelObject>> linked;
  for (int i = 0; i < people->GetLinkCnt(); ++i) {
    linked.push_back(yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(people->GetLinkAt(i))));
  }
  for (cl_SmartPointer<cl_OrvelObject> const& object : linked) {
    if (!object) continue;
    if (auto* sim = yarvo::DynamicCast<cl_Sim>(object.Get())) {
      if (keepDynasty >= 1 && sim->GetDynastyId() == keepDynasty) continue;
      if (!sim->IsDynastySim() && sim->GetWorkingPlaceId_Base() == GetID()) sim->Fire(false);
      // A new home is the family's to find; until then the sim has none.
      if (sim->IsDynastySim() || sim->GetHomeId() == GetID()) sim->SetHome(nullptr);
    }
    people->RemoveLink(*object);
    if (auto* cart = yarvo::DynamicCast<cl_Cart>(object.Get())) {
      cart->InternalDie();
      cart->InternalRemove();
    }
  }
}

}  // namespace yarvo::orvelgameobjects

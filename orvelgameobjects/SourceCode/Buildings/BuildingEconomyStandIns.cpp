// The release of a building's people when it is sold: workers are fired, residents move to a
// new home, carts are broken up.
#include <vector>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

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
      // A new home: the dynasty's or the town's. The building itself is no new home (a worker
      // house of the town may draw itself): the sim then has none.
      if (sim->IsDynastySim() || sim->GetHomeId() == GetID()) {
        cl_Building* home = sim->FindNewHome();
        sim->SetHome(home == this ? nullptr : home);
      }
    }
    people->RemoveLink(*object);
    if (auto* cart = yarvo::DynamicCast<cl_Cart>(object.Get())) {
      cart->InternalDie();
      cart->InternalRemove();
    }
  }
}

// Least form until the occupants' rules land: a sim the building lets stay.
bool cl_Building::CanBeEntered(cl_MovingSimObject* mover) {
  auto* sim = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(mover));
  return sim && CanStay(sim);
}

}  // namespace yarvo::orvelgameobjects

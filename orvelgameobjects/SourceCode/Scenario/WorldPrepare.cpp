#include "orvelgameobjects/WorldPrepare.h"

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_WorldPrepare, cl_Root, 0)

bool cl_WorldPrepare::CreateShadowDynasty(cl_Settlement* settlement, cl_Building* building) {
  auto* world = building ? yarvo::DynamicCast<cl_OrvelWorld>(building->GetWorld()) : nullptr;
  if (!world) return false;
  cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, false, true);
  if (!dynasty) return false;
  auto* owner = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->CreateNewObject("cl_Sim", nullptr)));
  if (!owner || !dynasty->AddMember(*owner)) return false;
  if (settlement) owner->SetSettlement(settlement);
  return building->Buy(owner, BM_NOPAY);
}

}  // namespace yarvo::orvelgameobjects

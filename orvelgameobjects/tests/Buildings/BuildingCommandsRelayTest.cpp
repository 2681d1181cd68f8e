// The building's orders on the lockstep road: a host and a joiner on game worlds, the client's
// orders travelling in their network form and run by the building on both peers in the same
// frame; the host drops an order for another dynasty's building.
#include <vector>

#include "GameLockstepFixture.h"
#include "NetFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Room.h"

namespace gamelockstep {
namespace {

using yarvo::orvelgameobjects::cl_Building;
using yarvo::orvelgameobjects::cl_BuildingCommand;
using yarvo::orvelgameobjects::cl_Dynasty;
using yarvo::orvelgameobjects::cl_Room;

template <class T>
T* Make(cl_OrvelWorld& world, char const* className) {
  return yarvo::DynamicCast<T>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject(className, nullptr)));
}

cl_SmartPointer<cl_BuildingCommand> Order(int target, int code, uint32_t param) {
  cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
  order->SetTarget(target);
  order->m_Code = code;
  order->m_Param = param;
  return order;
}

TEST_F(GameLockstepTest,
       AClientsBuildingOrdersRunOnEveryPeerAndTheHostDropsThoseForAnotherDynasty) {
  cl_LoopHub hub;
  for (int id = 0; id < 2; ++id) hub.Join();
  hub.m_OnEnter = [&](int id) {
    m_GameNode.Unregister();
    m_GameNode.Register(*hub[id].m_pGame);
  };
  ASSERT_NE(hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
  cl_OrvelWorld& hostWorld = WorldOf(hub.Controller(0));
  hostWorld.InitPhysicsData();
  auto* free = Make<cl_Building>(hostWorld, "cl_Building");
  auto* owned = Make<cl_Building>(hostWorld, "cl_Building");
  auto* room = Make<cl_Room>(hostWorld, "cl_Room");
  auto* dynasty = Make<cl_Dynasty>(hostWorld, "cl_Dynasty");
  ASSERT_TRUE(free && owned && room && dynasty);
  free->GetRoomsNode()->AddChild(*room);
  owned->SetDynasty(dynasty);
  int const freeID = free->GetID();
  int const ownedID = owned->GetID();
  ASSERT_NE(hub.Start(1, "CLIENT", false), nullptr);
  ASSERT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
  ASSERT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
  hub.Pump();
  ASSERT_TRUE(hub.Client(1)->HasWorldReceived());

  for (int turn = 0; turn < 5; ++turn) hub.Turn(0.1f);
  hub.Enter(1);
  for (auto const& order :
       {Order(freeID, 9, 0x0E05), Order(freeID, 7, 0), Order(ownedID, 9, 0x0E05)}) {
    EXPECT_EQ(hub.Controller(1).ProcessCommand(static_cast<cl_Command&>(*order)), COMMAND_CONSUMED);
  }
  for (int turn = 0; turn < 20; ++turn) hub.Turn(0.1f);
  for (int id = 0; id < 2; ++id) {
    cl_OrvelWorld& world = WorldOf(hub.Controller(id));
    auto* building = yarvo::DynamicCast<cl_Building>(world.GetObjectByID(freeID));
    auto* other = yarvo::DynamicCast<cl_Building>(world.GetObjectByID(ownedID));
    ASSERT_TRUE(building && other) << "peer " << id;
    // The computer player's switches of a building of nobody are nobody's to set.
    EXPECT_EQ(building->GetAISettings()[14], 2) << "peer " << id;
    EXPECT_EQ(building->GetPhysicsViewCount(), 1) << "peer " << id;
    auto* viewed = yarvo::DynamicCast<cl_Room>(building->GetRoomsNode()->GetChildAt(0));
    ASSERT_NE(viewed, nullptr) << "peer " << id;
    EXPECT_TRUE(viewed->GetPhysicViewed()) << "peer " << id;
    // The unbound client plays no dynasty: its order for a dynasty's building never ran.
    EXPECT_EQ(other->GetAISettings()[14], 2) << "peer " << id;
  }
  m_GameNode.Unregister();
  hub.m_OnEnter = nullptr;
  hub.TearDown();
}

}  // namespace
}  // namespace gamelockstep

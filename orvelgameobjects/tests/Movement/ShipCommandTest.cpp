// The ship command: its network form (index 17, target, parameter, fire position, code,
// reserved) and its savegame record (no fire position); through the real local relay into two
// peers' worlds, where crew and fire orders run in their frame; and only a player's own ships
// take it.
#include <gtest/gtest.h>

#include <vector>

#include "CommandBytes.h"
#include "GameLockstepFixture.h"
#include "RecordStream.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipCommand.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/PlaycoreLib.h"

namespace gamelockstep {
namespace {

using namespace yarvo::orvelgameobjects;
using commandbytes::LoadRoot;
using commandbytes::NetBytes;
using commandbytes::NetRead;
using commandbytes::PutLE32;
using commandbytes::SaveRoot;
using commandbytes::t_Bytes;

class ShipCommandBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance()));
    ASSERT_TRUE(yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance()));
  }
  void TearDown() override { yarvo::orvelgameobjects::ExitLib(); }
};

TEST_F(ShipCommandBytes, TheNetworkFormCarriesEveryFieldAfterTheHead) {
  ASSERT_EQ(yarvo::playcore::cl_CommandDispatcher::GetNetClassIdx(cl_ShipCommand::m_cs), 17);
  cl_SmartPointer<cl_ShipCommand> fire = cl_ShipCommand::MakeFire(
      0x0A0B0C0D, 4711, cl_Ship::FireTargetToInt({-8000.0f, 0.0f, 12000.0f}));
  t_Bytes golden{17};           // net class index
  PutLE32(golden, 0x0A0B0C0D);  // target: the ship
  PutLE32(golden, 4711);        // parameter: the target object
  PutLE32(golden, 0x88B87530);  // fire position: z 35000 high, x 30000 low
  PutLE32(golden, 2);           // code: fire
  PutLE32(golden, 0);           // reserved
  EXPECT_EQ(NetBytes(*fire), golden);
  cl_SmartPointer<cl_ShipCommand> read = yarvo::DynamicCast<cl_ShipCommand>(NetRead(golden).Get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetTarget(), 0x0A0B0C0D);
  EXPECT_EQ(read->GetParameter(), 4711);
  EXPECT_EQ(cl_Ship::IntToFireTarget(read->GetFirePosition()),
            yarvo::services::cl_Vector3(-8000.0f, 0.0f, 12000.0f));
  EXPECT_EQ(read->GetCode(), cl_ShipCommand::EN_SHIPCMD_FIRE);
  // A crew order: its size in the parameter; a negative one travels as it is, for the host to
  // refuse.
  cl_SmartPointer<cl_ShipCommand> crew = cl_ShipCommand::MakeCrew(9, -3);
  t_Bytes crewBytes{17};
  PutLE32(crewBytes, 9);
  PutLE32(crewBytes, 0xFFFFFFFDu);
  PutLE32(crewBytes, 0);
  PutLE32(crewBytes, 1);
  PutLE32(crewBytes, 0);
  EXPECT_EQ(NetBytes(*crew), crewBytes);
  // Every shorter form is no command.
  for (size_t cut = 5; cut < golden.size(); ++cut) {
    EXPECT_EQ(NetRead(t_Bytes(golden.begin(), golden.begin() + static_cast<long>(cut))), nullptr)
        << cut;
  }
}

TEST_F(ShipCommandBytes, TheSavegameRecordLeavesTheFirePositionOut) {
  cl_SmartPointer<cl_ShipCommand> fire = cl_ShipCommand::MakeFire(33, 0x80000001, 0x12345678);
  t_Bytes const base = recordtest::Written(
      [&](yarvo::kernel::cl_SerializeStream& s) { fire->yarvo::playcore::cl_SimCommand::Save(s); });
  t_Bytes expected = base;
  PutLE32(expected, 0x80000001u);  // parameter, unsigned
  PutLE32(expected, 2);            // code
  PutLE32(expected, 0);            // reserved
  EXPECT_EQ(recordtest::Written([&](yarvo::kernel::cl_SerializeStream& s) { fire->Save(s); }),
            expected);

  t_Bytes const saved = SaveRoot(*fire);
  cl_SmartPointer<cl_ShipCommand> loaded = LoadRoot<cl_ShipCommand>(saved);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTarget(), 33);
  EXPECT_EQ(loaded->GetParameter(), static_cast<int>(0x80000001u));
  EXPECT_EQ(loaded->GetCode(), 2);
  EXPECT_EQ(loaded->GetFirePosition(), 0);
  EXPECT_EQ(SaveRoot(*loaded), saved);
}

template <class T>
T* Make(cl_OrvelWorld& world, char const* className) {
  return yarvo::DynamicCast<T>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject(className, nullptr)));
}

// One peer: its game, its relay, its world with a dynasty's warship, a target ship and a
// dynasty of another player with a ship of its own.
struct st_Peer {
  cl_BareGame* game = nullptr;
  cl_SmartPointer<cl_SimulationController> controller;
  cl_Ship* ship = nullptr;
  cl_Ship* target = nullptr;
  cl_Ship* foreign = nullptr;
  cl_Dynasty* owner = nullptr;
};

class ShipCommandRelay : public GameLockstepTest {
 protected:
  st_Peer Start() {
    st_Peer peer;
    peer.game = &MakeGame();
    peer.controller = StartGame(*peer.game);
    cl_OrvelWorld& world = WorldOf(*peer.controller);
    peer.owner = cl_Dynasty::Create(&world, -1, true, false);
    cl_Dynasty* other = cl_Dynasty::Create(&world, -1, true, false);
    peer.ship = Make<cl_Ship>(world, "cl_Ship");
    peer.target = Make<cl_Ship>(world, "cl_Ship");
    peer.foreign = Make<cl_Ship>(world, "cl_Ship");
    EXPECT_TRUE(peer.owner && other && peer.ship && peer.target && peer.foreign);
    peer.ship->SetDynasty(peer.owner);
    peer.foreign->SetDynasty(other);
    peer.ship->SetValueFloat("ShipCannonCntBase", 8.0f);
    peer.ship->GetImpactHolder().AddImpact(cl_GImpact(2950, 1.0f, -1.0f));
    peer.target->SetPosition({0.0f, 0.0f, 3000.0f});  // heading 0: the target lies ahead
    peer.ship->SetRotation({0.0f, 90.0f, 0.0f});      // turned so that it lies to port
    return peer;
  }
  static void Dispatch(st_Peer& peer, cl_ShipCommand* command) {
    cl_SmartPointer<cl_ShipCommand> held = command;
    EXPECT_EQ(peer.controller->ProcessCommand(static_cast<cl_Command&>(*held)), COMMAND_CONSUMED);
  }
};

TEST_F(ShipCommandRelay, CrewAndFireOrdersRunInTheirFrameOnEveryPeer) {
  std::vector<st_Peer> peers;
  for (int i = 0; i < 2; ++i) peers.push_back(Start());
  for (st_Peer& peer : peers) {
    Dispatch(peer, cl_ShipCommand::MakeCrew(peer.ship->GetID(), 5));
    Dispatch(peer, cl_ShipCommand::MakeCrew(peer.ship->GetID(), 9));
    Dispatch(peer, cl_ShipCommand::MakeFire(peer.ship->GetID(), peer.target->GetID(), 0));
    Dispatch(peer, cl_ShipCommand::MakeFire(peer.ship->GetID(), 0,
                                            cl_Ship::FireTargetToInt({0.0f, 0.0f, -2500.0f})));
    // Nothing runs before its frame.
    EXPECT_EQ(peer.ship->GetValueInt("ShipMenCnt"), 0);
    EXPECT_EQ(peer.ship->GetBankState(0), cl_Ship::EN_BANK_READY);
  }
  for (st_Peer& peer : peers) {
    peer.game->Turn(*peer.controller, 0.1f);
    peer.game->Turn(*peer.controller, 0.1f);
  }
  for (st_Peer& peer : peers) {
    // The later crew order of the frame stands; each bank fires at its own aim.
    EXPECT_EQ(peer.ship->GetValueInt("ShipMenCnt"), 9);
    EXPECT_NE(peer.ship->GetBankState(1), cl_Ship::EN_BANK_READY);
    EXPECT_NE(peer.ship->GetBankState(0), cl_Ship::EN_BANK_READY);
    EXPECT_TRUE(peer.ship->GetFightPlayerControlled());
  }
  EXPECT_EQ(peers[0].ship->GetBankShotCount(0), peers[1].ship->GetBankShotCount(0));
  EXPECT_EQ(peers[0].ship->GetBankShotCount(1), peers[1].ship->GetBankShotCount(1));
}

TEST_F(ShipCommandRelay, OnlyThePlayersOwnShipTakesItsOrders) {
  st_Peer peer = Start();
  cl_OrvelWorld& world = WorldOf(*peer.controller);
  int const me = peer.owner->GetID();
  struct st_Case {
    char const* what;
    cl_SmartPointer<cl_ShipCommand> command;
    bool allowed;
  } const cases[] = {
      {"crew for the own ship", cl_ShipCommand::MakeCrew(peer.ship->GetID(), 12), true},
      {"no crew at all", cl_ShipCommand::MakeCrew(peer.ship->GetID(), 0), true},
      {"a negative crew", cl_ShipCommand::MakeCrew(peer.ship->GetID(), -1), false},
      {"fire from the own ship",
       cl_ShipCommand::MakeFire(peer.ship->GetID(), peer.foreign->GetID(), 0), true},
      {"crew for another's ship", cl_ShipCommand::MakeCrew(peer.foreign->GetID(), 12), false},
      {"fire from another's ship",
       cl_ShipCommand::MakeFire(peer.foreign->GetID(), peer.ship->GetID(), 0), false},
      {"fire from nobody's ship", cl_ShipCommand::MakeFire(peer.target->GetID(), 0, 0), false},
      {"an order to the own dynasty", cl_ShipCommand::MakeCrew(me, 3), false},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(world, me, *c.command), c.allowed) << c.what;
  }
}

}  // namespace
}  // namespace gamelockstep

// The escort order on the lockstep road: a client bound to a dynasty sends the order for its own
// cart and for another dynasty's through the real local relay; every peer hires the own cart's
// escort in the same frame, its owner paying, and nobody touches the other cart.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameLockstepFixture.h"
#include "NetFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "playcore/CommandServer.h"
#include "playcore/GameConstants.h"
#include "shellkit/LuaScriptMgr.h"

namespace gamelockstep {
namespace {

using yarvo::orvelgameobjects::cl_Building;
using yarvo::orvelgameobjects::cl_BuildingCommand;
using yarvo::orvelgameobjects::cl_Cart;
using yarvo::orvelgameobjects::cl_Dynasty;

// Reads the whole SQL file into one string. A file that cannot be opened gives an empty string
// here, not an error.
std::string SampleConstants() {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "db" / "GameConstants.sql");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CartEscortRelay : public GameLockstepTest {
 protected:
  void SetUp() override {
    GameLockstepTest::SetUp();
    InstallDatabase("GameConstants", SampleConstants());
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(
        *yarvo::shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
    ASSERT_TRUE(yarvo::playcore::cl_GameConstantMgr::GetInstance()->Init());
  }
  // Undoes SetUp backwards: the constants are cleaned up while the script manager and the database
  // are still there. gtest runs this even after a failed assertion in SetUp, so the node is looked
  // up before it is unregistered.
  void TearDown() override {
    yarvo::playcore::cl_GameConstantMgr::GetInstance()->CleanUp();
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    RemoveDatabase();
    GameLockstepTest::TearDown();
  }
};

// The size goes into the order as asked, with no limit applied here. The returned pointer keeps
// the order alive until the caller's full expression ends.
cl_SmartPointer<cl_BuildingCommand> EscortOrder(int cart, uint32_t size) {
  cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
  order->SetTarget(cart);
  order->m_Code = cl_BuildingCommand::EN_CODE_ESCORT_SIZE;
  order->m_Param = size;
  return order;
}

TEST_F(CartEscortRelay, TheEscortOrderHiresOnEveryPeerForTheSendersOwnCartOnly) {
  cl_LoopHub hub;
  for (int id = 0; id < 2; ++id) hub.Join();
  // Both peers live in one process and share one game node, so entering a peer swaps its game in.
  // The old game has to leave the node before the next one registers.
  hub.m_OnEnter = [&](int id) {
    m_GameNode.Unregister();
    m_GameNode.Register(*hub[id].m_pGame);
  };
  ASSERT_NE(hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
  cl_OrvelWorld& hostWorld = WorldOf(hub.Controller(0));
  hostWorld.InitPhysicsData();
  int dynasties[2] = {};
  int carts[2] = {};
  // Both dynasties are set up alike and before the client joins, so the client gets them with the
  // world. IDs are kept instead of pointers because each peer has its own copy of the objects.
  for (int d = 0; d < 2; ++d) {
    cl_Dynasty* dynasty = cl_Dynasty::Create(&hostWorld, -1, true, false);
    ASSERT_NE(dynasty, nullptr);
    dynasty->ChangeMoney(120.0f, "IncomeOther", false);
    auto* cart = yarvo::DynamicCast<cl_Cart>(
        static_cast<yarvo::cl_Root*>(hostWorld.CreateNewObject("cl_Cart", nullptr)));
    ASSERT_NE(cart, nullptr);
    ASSERT_TRUE(cart->InitByType(yarvo::orvelgameobjects::EN_CT_OX));
    cart->SetDynasty(dynasty);
    // It pays through its home, the home through its dynasty.
    auto* home = yarvo::DynamicCast<cl_Building>(
        static_cast<yarvo::cl_Root*>(hostWorld.CreateNewObject("cl_Building", nullptr)));
    ASSERT_NE(home, nullptr);
    home->SetDynasty(dynasty);
    cart->SetHome(home);
    dynasties[d] = dynasty->GetID();
    carts[d] = cart->GetID();
  }
  ASSERT_NE(hub.Start(1, "CLIENT", false), nullptr);
  ASSERT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
  ASSERT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
  hub.Pump();
  ASSERT_TRUE(hub.Client(1)->HasWorldReceived());
  // This binding alone makes the first cart the client's own and the second a stranger's.
  ASSERT_TRUE(hub.Server(0)->BindClient(hub.PeerOf(0, 1), dynasties[0]));

  for (int turn = 0; turn < 5; ++turn) hub.Turn(0.1f);
  // The orders are issued outside a turn, so the client's game must be made the current one by
  // hand.
  hub.Enter(1);
  // Three escorts asked for an ox wagon whose owner can pay two; the same for the other's cart.
  for (int cart : carts) {
    // Consumed is expected for the foreign cart too: the answer does not tell whether the order
    // takes effect, which only the state after the turns below shows.
    EXPECT_EQ(hub.Controller(1).ProcessCommand(static_cast<cl_Command&>(*EscortOrder(cart, 3))),
              COMMAND_CONSUMED);
  }
  for (int turn = 0; turn < 20; ++turn) hub.Turn(0.1f);
  for (int id = 0; id < 2; ++id) {
    cl_OrvelWorld& world = WorldOf(hub.Controller(id));
    auto* own = yarvo::DynamicCast<cl_Cart>(world.GetObjectByID(carts[0]));
    auto* other = yarvo::DynamicCast<cl_Cart>(world.GetObjectByID(carts[1]));
    auto* payer = yarvo::DynamicCast<cl_Dynasty>(world.GetObjectByID(dynasties[0]));
    auto* bystander = yarvo::DynamicCast<cl_Dynasty>(world.GetObjectByID(dynasties[1]));
    ASSERT_TRUE(own && other && payer && bystander) << "peer " << id;
    // At 50 an escort, 120 pays for the first (70 left) and the second (20 left), and the third is
    // refused. The size stays at 2.
    EXPECT_EQ(own->GetEscortSize(), 2) << "peer " << id;
    EXPECT_FLOAT_EQ(payer->GetMoney(), 20.0f) << "peer " << id;
    // The other owner also had 120, enough for two escorts, so a size of 0 cannot come from lack
    // of money.
    EXPECT_EQ(other->GetEscortSize(), 0) << "peer " << id;
    EXPECT_FLOAT_EQ(bystander->GetMoney(), 120.0f) << "peer " << id;
  }
  // The callback captures the hub and the fixture. It is cleared before the teardown so that no
  // game can be registered again through it.
  m_GameNode.Unregister();
  hub.m_OnEnter = nullptr;
  hub.TearDown();
}

}  // namespace
}  // namespace gamelockstep

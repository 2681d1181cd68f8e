// The placement between two peers of one session in this process (a host and a client, each with
// its own game, world and placement module beside a town): the client's green click builds the
// same building on both peers; the host drops a click whose builder is another player's; of two
// clicks on one place in the same frame only the first builds, since every peer checks the place
// again when the order runs.
#include <vector>

#include "LockstepFixture.h"
#include "NetFixture.h"
#include "PlacementFixture.h"
#include "SamplePlacementFixture.h"
#include "drawcore/Renderer3D.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "playcore/CommandServer.h"

namespace placementtest {
namespace {

using placementctrl::cl_Builder;
using placementctrl::cl_TestCreator;
using placementctrl::Event;
using yarvo::orvelii::cl_ObjectCreationCtrl;

// A workshop that stands on plots, and a point on the town's plot: it snaps to the blocks at the
// area's near side.
constexpr int kPlotBox = 130;
cl_Vector3 const kPick(600.0f, 0.0f, 60.0f);
// A small plot of the town that holds one workshop.
cl_Vector3 const kSmallPlot(-1850.0f, 0.0f, -1970.0f);

class PlacementLockstep : public PlacementFixture {
 protected:
  std::string MoreSql() const override {
    return PlacementFixture::MoreSql() +
           "INSERT INTO Buildings VALUES (130, 'PlotBox', 2, 6, 1, 0, 0, 0, 101, 1000, 100, 1, 10, "
           "1, NULL);\n";
  }
  void SetUp() override {
    PlacementFixture::SetUp();
    if (HasFatalFailure()) return;
    // The ghost's model and its frame's.
    for (char const* model : {"buildings/Box", "particles/Buildingframe"}) {
      std::filesystem::path const file = m_Root / "data" / (std::string(model) + ".model.json");
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << R"({"bounds": {"min": [-100, 0, -100], "max": [100, 200, 100]}})";
    }
    // One main camera for both peers, under the renderer itself: a camera registered alone would
    // leave a plain "\Renderer" node behind that hides the next test's renderer.
    m_spCamera = m_World3D->RegisterMainCamera();
    ASSERT_TRUE(m_spCamera);

    m_Hub.Join();
    m_Hub.Join();
    lockstep::cl_LoopHub::ReleaseWorldNode();
    // Each peer finds its own game and its own world while it acts.
    m_Hub.m_OnEnter = [this](int id) {
      m_PeerGame.Unregister();
      m_PeerGame.Register(*m_Hub[id].m_pGame);
      lockstep::cl_LoopHub::ReleaseWorldNode();
      if (m_Hub[id].m_spController && m_Hub[id].m_spController->GetWorld())
        kernel::cl_Core::GetInstance()->RegisterNode(*m_Hub[id].m_spController->GetWorld(),
                                                     "\\World");
    };
    ASSERT_NE(m_Hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
    cl_OrvelWorld& host = World(0);
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    auto* terrain =
        yarvo::DynamicCast<playcore::cl_SimObject>(host.CreateNewObject("cl_Terrain", &named));
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(host.InitPhysicsData());
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(host.CreateNewObject("cl_Settlement", nullptr)));
    ASSERT_NE(town, nullptr);
    town->SetPosition({1000, 0, 2600});
    town->SetMoveArea(terrain, true);
    Plot(*town, {{0, 0, 0}, {2000, 0, 0}, {2000, 0, 1400}, {0, 0, 1400}}, &host);
    Plot(*town, {{-2000, 0, -2000}, {-1700, 0, -2000}, {-1700, 0, -1750}, {-2000, 0, -1750}},
         &host);
    for (int d = 0; d < 2; ++d) {
      cl_Dynasty* dynasty = cl_Dynasty::Create(&host, -1, true, false);
      ASSERT_NE(dynasty, nullptr);
      auto* builder = yarvo::DynamicCast<cl_Sim>(
          static_cast<cl_Root*>(host.CreateNewObject("cl_Sim", nullptr)));
      ASSERT_NE(builder, nullptr);
      ASSERT_TRUE(dynasty->AddMember(*builder));
      dynasty->ChangeMoney(5000.0f, "IncomeOther", false);
      m_Dynasties[d] = dynasty->GetID();
      m_BuilderIDs[d] = builder->GetID();
    }
    host.SetLocalPlayerDynastyId(m_Dynasties[0]);
    ASSERT_NE(m_Hub.Start(1, "CLIENT", false), nullptr);
    ASSERT_TRUE(m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, 1)));
    ASSERT_TRUE(m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, 1)));
    m_Hub.Pump();
    ASSERT_TRUE(m_Hub.Client(1)->HasWorldReceived());
    World(1).SetLocalPlayerDynastyId(m_Dynasties[1]);
    ASSERT_TRUE(m_Hub.Server(0)->BindClient(m_Hub.PeerOf(0, 1), m_Dynasties[1]));
    for (int id = 0; id < 2; ++id) {
      m_Hub.Enter(id);
      // Both peers show the one ground of this process, "\World3D\Terrain", as their outdoor scene.
      World(id).SetTerrain3D(m_spScene);
      m_Creators[id] = new cl_TestCreator();
      m_Hub[id].m_pGame->AttachModule(cl_ObjectCreationCtrl::kModuleName, *m_Creators[id]);
    }
    for (int turn = 0; turn < 5; ++turn) m_Hub.Turn(0.1f);
  }
  void TearDown() override {
    for (auto& creator : m_Creators) creator = nullptr;
    m_PeerGame.Unregister();
    m_Hub.m_OnEnter = nullptr;
    m_Hub.TearDown();
    lockstep::cl_LoopHub::ReleaseWorldNode();
    world3dtest::cl_World3D::UnregisterMainCamera();
    m_spCamera = nullptr;
    PlacementFixture::TearDown();
  }

  cl_OrvelWorld& World(int id) {
    return *yarvo::DynamicCast<cl_OrvelWorld>(m_Hub.Controller(id).GetWorld());
  }
  // The peer's player opens the placement of the type over the point with the builder the peer's
  // HUD names, moves the mouse and clicks; the order the click made, handed to the peer's
  // controller as its game would. False when no order came.
  bool Click(int peer, int builderID, int type = kPlotBox, cl_Vector3 const& point = kPick) {
    // The camera straight above the point; the cursor in the middle of its view.
    m_spCamera->SetPosition({point.x, 3000.0f, point.z});
    m_spCamera->SetRotation({90.0f, 0.0f, 0.0f});
    m_Hub.Enter(peer);
    m_Sources[peer].m_pActive =
        yarvo::DynamicCast<cl_OrvelObject>(World(peer).GetObjectByID(builderID));
    cl_TestCreator& creator = *m_Creators[peer];
    int x = 0, y = 0, width = 0, height = 0;
    m_spCamera->GetViewport(x, y, width, height);
    creator.m_X = x + width / 2;
    creator.m_Y = y + height / 2;
    creator.SetBuildingType(type);
    creator.SetHud(&m_Sources[peer]);
    if (!m_Hub[peer].m_pGame->EnableModule(cl_ObjectCreationCtrl::kModuleName,
                                           cl_ObjectCreationCtrl::kPriority))
      return false;
    cl_SmartPointer<playcore::cl_InputEvent> first =
        Event("MOUSE_LB", shellkit::EN_DEVICE_BUTTONPRESSED);
    creator.InputEvent(first);
    cl_SmartPointer<playcore::cl_InputEvent> move =
        Event("CAM_MOVE_X", shellkit::EN_DEVICE_MOVEMENT);
    creator.InputEvent(move);
    creator.RenderFrame(0.0f, 0.02f);
    if (!creator.IsPlacementValid()) return false;
    size_t const before = m_Hub[peer].m_pGame->m_Commands.size();
    cl_SmartPointer<playcore::cl_InputEvent> click =
        Event("MOUSE_LB", shellkit::EN_DEVICE_BUTTONPRESSED);
    creator.InputEvent(click);
    auto& commands = m_Hub[peer].m_pGame->m_Commands;
    if (commands.size() != before + 1) return false;
    auto* order = yarvo::DynamicCast<playcore::cl_SimCommand>(commands.back().Get());
    return order && m_Hub.Controller(peer).ProcessCommand(*order) == playcore::COMMAND_CONSUMED;
  }
  void Run() {
    for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.1f);
  }
  // The buildings of the players' dynasties; the town's own are left aside.
  std::vector<cl_Building*> Built(int peer) {
    std::vector<cl_OrvelObject*> all;
    std::vector<cl_Building*> found;
    World(peer).GetOrvelObjects(static_cast<int>(cl_Building::m_cs), &all);
    for (cl_OrvelObject* object : all)
      if (object->GetDynastyId() > 0) found.push_back(yarvo::DynamicCast<cl_Building>(object));
    return found;
  }

  lockstep::cl_LoopHub m_Hub;
  gametest_support::cl_StandInGameNode m_PeerGame;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<cl_TestCreator> m_Creators[2];
  cl_Builder m_Sources[2];
  int m_Dynasties[2] = {};
  int m_BuilderIDs[2] = {};
};

TEST_F(PlacementLockstep, AClientsGreenClickBuildsTheSameBuildingOnBothPeers) {
  ASSERT_TRUE(Click(1, m_BuilderIDs[1]));
  Run();
  cl_Building* made[2] = {};
  for (int peer = 0; peer < 2; ++peer) {
    std::vector<cl_Building*> const found = Built(peer);
    ASSERT_EQ(found.size(), 1u) << "peer " << peer;
    made[peer] = found[0];
    EXPECT_EQ(made[peer]->GetDynastyId(), m_Dynasties[1]) << "peer " << peer;
    EXPECT_EQ(made[peer]->GetProto(), kPlotBox);
  }
  EXPECT_EQ(made[0]->GetID(), made[1]->GetID());
  EXPECT_EQ(made[0]->GetPosition(), made[1]->GetPosition());
  EXPECT_EQ(made[0]->GetRotation(), made[1]->GetRotation());
}

TEST_F(PlacementLockstep, TheHostDropsAClickWhoseBuilderIsAnotherPlayersSim) {
  // The client's HUD names the host player's sim as the builder.
  ASSERT_TRUE(Click(1, m_BuilderIDs[0]));
  Run();
  for (int peer = 0; peer < 2; ++peer) EXPECT_TRUE(Built(peer).empty()) << "peer " << peer;
}

TEST_F(PlacementLockstep, OfTwoClicksOnOnePlaceInOneFrameOnlyTheFirstBuilds) {
  // Both players see the ground free and click before either order has run; the second order
  // fails the check when it runs.
  ASSERT_TRUE(Click(0, m_BuilderIDs[0], kPlotBox, kSmallPlot));
  ASSERT_TRUE(Click(1, m_BuilderIDs[1], kPlotBox, kSmallPlot));
  Run();
  for (int peer = 0; peer < 2; ++peer) {
    std::vector<cl_Building*> const found = Built(peer);
    ASSERT_EQ(found.size(), 1u) << "peer " << peer;
    EXPECT_EQ(found[0]->GetDynastyId(), m_Dynasties[0]) << "peer " << peer;
  }
}

}  // namespace
}  // namespace placementtest

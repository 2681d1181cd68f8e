// The movement of the sample world on the lockstep road: two worlds of one seed, in local games,
// fed the same orders as key commands through the local relay, run 600 frames with 50 people
// walking between the towns with avoidance (some by the Walk and Run measures), two carts driving,
// two people fighting a duel, a pet following its owner, a ship sailing across the lake and another
// firing salvos. One world shows its models, another shows none and has its camera in a building,
// a third has no renderer at all: all write the same sync log frame by frame and save the same
// bytes; where a peer looks and what it shows leave its save alone. A world whose session lets
// ships sail with the wind moves differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SampleGameFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/GameModule.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "drawcore/Renderer3D.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplemovementtest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

constexpr int kTurns = 600;
constexpr int kWalkers = 50;
constexpr int kOrderEvery = 100;
constexpr int32_t kMoveKey = 74;
constexpr unsigned kSeed = 94;
// Two points on the sample lake, west and east of its middle, and the salvos' aim, north of the
// resting ship.
cl_Vector3 const kLakeWest(-2500.0f, 0.0f, -2900.0f);
cl_Vector3 const kLakeEast(-1900.0f, 0.0f, -2900.0f);
cl_Vector3 const kAnchorage(-2200.0f, 0.0f, -2650.0f);

// The orders of the program's input controller: each key sends every walker and cart that stands
// to a building of the other town, the sailing ship to the other side of the lake, and lets the
// resting ship fire at the bank beside it.
class cl_MoveInput : public yarvo::playcore::cl_GameModule {
 public:
  cl_MoveInput(cl_OrvelWorld& world, st_SampleTowns towns, std::vector<cl_MovingSimObject*> movers,
               cl_Ship* sailing, cl_Ship* firing, cl_Sim* duelist, cl_Sim* rival)
      : m_World(world),
        m_Towns(std::move(towns)),
        m_Movers(std::move(movers)),
        m_pSailing(sailing),
        m_pFiring(firing),
        m_pDuelist(duelist),
        m_pRival(rival) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kMoveKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    int const order = key->m_aiKeyValues[1];
    for (size_t i = 0; i < m_Movers.size(); ++i) {
      cl_MovingSimObject* mover = m_Movers[i];
      cl_MovementCtrl* ctrl = mover->GetMoveCtrl();
      if (!ctrl || (ctrl->GetState() > 0 && ctrl->GetState() < 100 && ctrl->GetState() != 3))
        continue;
      std::vector<cl_Building*> const& town =
          mover->GetPosition().x < 0.0f ? m_Towns.east : m_Towns.west;
      cl_Building* to = town[(i + static_cast<size_t>(order)) % town.size()];
      // Every fourth person goes by the pack's Walk or Run measure, as a player's order would.
      if (i % 4 == 0 && yarvo::DynamicCast<cl_Sim>(mover)) {
        if (mover->StartMoveToMeasure(*to, yarvo::playcore::EN_MEASURE_DRIVER_AI, i % 8 == 0))
          ++m_Measures;
      } else if (mover->MoveTo(nullptr, nullptr, to, EN_SIMMOVESPEED_WALK, "walk", false, 0.0f,
                               nullptr, false, false)) {
        ++m_Orders;
      }
    }
    if (m_pSailing) {
      cl_Vector3 const to = order % 2 ? kLakeWest : kLakeEast;
      if (m_pSailing->GetMoveCtrl()->SetTarget(m_World.GetTerrainID(), to, 0.0f, 0.0f, nullptr,
                                               nullptr, false) <
          cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER)
        ++m_Orders;
    }
    if (m_pFiring)
      m_pFiring->Fire(nullptr, m_pFiring->GetPosition() + cl_Vector3(600.0f, 0.0f, 0.0f));
    // The first order starts the duel.
    if (order == 0 && m_pDuelist && m_pRival) {
      m_Duel += m_pDuelist->Fight(nullptr, m_pRival, "fight", "Fight", nullptr) ? 1 : 0;
      m_Duel += m_pRival->Fight(nullptr, m_pDuelist, "fight", "Fight", nullptr) ? 1 : 0;
    }
    return yarvo::playcore::COMMAND_CONSUMED;
  }
  int m_Orders = 0;
  int m_Measures = 0;  // Walk and Run measures started
  int m_Duel = 0;      // fights started

 private:
  cl_OrvelWorld& m_World;
  st_SampleTowns m_Towns;
  std::vector<cl_MovingSimObject*> m_Movers;
  cl_Ship* m_pSailing;
  cl_Ship* m_pFiring;
  cl_Sim* m_pDuelist;
  cl_Sim* m_pRival;
};

struct st_Run {
  t_Bytes log;
  t_Bytes save;
  std::vector<int> frameEnds;  // the sync log's last entry after each frame
  int orders = 0;
  int measures = 0;
  int duel = 0;
  int melee = 0;            // frames a duelist spent striking
  int firing = 0;           // frames in which the resting ship's side fired or reloaded
  float sailed = 0.0f;      // how far the sailing ship came from where it began
  float petToOwner = 0.0f;  // the pet's distance to its owner at the end
};

class SampleMovementLockstep : public SampleGameTest {
 protected:
  void TearDown() override {
    EndSample();
    // The worlds' session set the ships' switches for the whole program.
    for (int which = 0; which < EN_MOVESWITCH_COUNT; ++which)
      SetMoveSwitch(en_MoveSwitch(which), false);
    DataPackDayTest::TearDown();
  }

  // The sample campaign's world in a game of this machine, started; `shown` lets this peer make
  // models, `wind` sets the session's ship wind, `renderer` registers a "\Renderer" at all.
  cl_OrvelWorld* Start(bool shown, bool wind, bool indoor, bool renderer) {
    FreshGameScripts();
    if (renderer) StartRenderer();
    // The peer that shows nothing has the renderer too: it answers what the simulation asks of the
    // models' data alike on every peer, but this world makes no models.
    StartLocalSample({.m_Seed = kSeed, .m_Renderable = shown}, [wind](cl_OrvelWorld& prepared) {
      if (!wind) return;
      // The session's value forced on this peer alone.
      prepared.SetValueInt(
          cl_SimulationController::SessionPropertyName("GAME", "ShipsUseWind").c_str(), 1);
      SetMoveSwitch(EN_MOVESWITCH_SHIPS_USE_WIND, true);
    });
    if (!m_pWorld) return nullptr;
    EXPECT_EQ(GetMoveSwitch(EN_MOVESWITCH_SHIPS_USE_WIND), wind);
    // A peer may look into a building: no sounds, nothing of the outside.
    m_pWorld->SetCameraIsIndoor(indoor);
    return m_pWorld;
  }
  template <class T>
  T* OnTerrain(T* object, cl_Vector3 const& at) {
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    yarvo::playcore::cl_SimObject* terrain = m_pWorld->GetTerrain();
    object->SetMoveArea(terrain, true);
    object->SetAssignedArea(terrain);
    object->SetPosition(at);
    return object;
  }
  cl_Ship* Ship(cl_Dynasty* dynasty, cl_Vector3 const& at) {
    auto* ship = OnTerrain(Make<cl_Ship>(*m_pWorld, "cl_Ship"), at);
    if (!ship) return nullptr;
    EXPECT_TRUE(ship->InitByType(EN_CT_FISHERBOOT));
    ship->SetDynasty(dynasty);
    ship->SetValueFloat("ShipCannonCntBase", 8.0f);
    EXPECT_TRUE(ship->CreateDriver(dynasty));
    // Every ship of the type sails at its pattern's speeds.
    auto* behavior =
        yarvo::DynamicCast<cl_ShipMoveBehavior>(ship->GetMoveCtrl()->GetMovementBehavior());
    EXPECT_NE(behavior, nullptr);
    if (behavior && behavior->GetPatternID() < 0)
      behavior->SetPatternID(GetMovePatternID(EN_MOVEPATTERN_FISHERBOAT));
    return ship;
  }

  st_Run Run(bool shown, bool wind, bool indoor, bool renderer = true) {
    st_Run run;
    if (!Start(shown, wind, indoor, renderer)) return run;
    st_SampleTowns const towns = SampleTowns();
    EXPECT_FALSE(towns.west.empty() || towns.east.empty());
    if (towns.west.empty() || towns.east.empty()) return run;
    cl_Dynasty* house = cl_Dynasty::Create(m_pWorld, -1, false, false);
    EXPECT_NE(house, nullptr);
    std::vector<cl_MovingSimObject*> movers;
    for (int i = 0; i < kWalkers; ++i) {
      cl_Vector3 const at(i % 2 ? 1000.0f : -500.0f, 0.0f,
                          -450.0f + 18.0f * static_cast<float>(i / 2));
      movers.push_back(OnTerrain(cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0), at));
      if (!movers.back()) return run;
    }
    for (int i = 0; i < 2; ++i) {
      cl_Cart* cart = OnTerrain(Make<cl_Cart>(*m_pWorld, "cl_Cart"),
                                cl_Vector3(i ? 1000.0f : -500.0f, 0.0f, 500.0f));
      if (!cart) return run;
      EXPECT_TRUE(cart->InitByType(i ? EN_CT_OX : EN_CT_MIDDLE));
      cart->SetDynasty(house);
      EXPECT_TRUE(cart->CreateDriver(house));
      movers.push_back(cart);
    }
    auto* pet = OnTerrain(Make<cl_Animal>(*m_pWorld, "cl_Animal"),
                          movers[0]->GetPosition() + cl_Vector3(200, 0, 0));
    if (!pet) return run;
    pet->InitCompanion("Sheep", yarvo::DynamicCast<cl_Sim>(movers[0]));
    // Two people of two houses on the road east of Ashford, to fight a duel.
    cl_Dynasty* rivals = cl_Dynasty::Create(m_pWorld, -1, false, false);
    cl_Sim* duelist = OnTerrain(cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0),
                                cl_Vector3(-300.0f, 0.0f, 200.0f));
    cl_Sim* rival = OnTerrain(cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0),
                              cl_Vector3(-150.0f, 0.0f, 200.0f));
    if (!duelist || !rival || !rivals) return run;
    duelist->SetDynasty(house);
    rival->SetDynasty(rivals);
    cl_Ship* sailing = Ship(house, kLakeWest);
    cl_Ship* firing = Ship(house, kAnchorage);
    if (!sailing || !firing) return run;
    cl_Vector3 const start = sailing->GetPosition();
    // The sailing ship takes its orders straight to its movement controller: a task manager of
    // its own steps it.
    EXPECT_NE(sailing->GetTaskManager(), nullptr);
    cl_Vector3 const aim = firing->GetPosition() + cl_Vector3(600.0f, 0.0f, 0.0f);

    cl_SmartPointer<cl_MoveInput> input =
        new cl_MoveInput(*m_pWorld, towns, movers, sailing, firing, duelist, rival);
    m_pGame->AttachModule("GeneralInputCtrl", *input);
    StartSyncLog();
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn % kOrderEvery == 0) {
        cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
        key->m_aiKeyValues[0] = kMoveKey;
        key->m_aiKeyValues[1] = turn / kOrderEvery;
        key->m_aiKeyValues[2] = 0;
        key->m_aiKeyValues[3] = 0;
        m_spController->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*key));
      }
      Turn();
      run.frameEnds.push_back(log->GetLastID());
      float const fireTime = firing->GetFireTime(aim);
      run.firing += fireTime > 0.0f && fireTime < 99999.0f ? 1 : 0;
      for (cl_Sim* sim : {duelist, rival}) {
        cl_FightCtrl* control = sim->GetFightCtrl();
        run.melee += control && control->GetState() == cl_FightCtrl::kStateMelee ? 1 : 0;
      }
      cl_Vector3 const off = sailing->GetPosition() - start;
      run.sailed = std::max(run.sailed, std::sqrt(off.x * off.x + off.z * off.z));
    }
    run.orders = input->m_Orders;
    run.measures = input->m_Measures;
    run.duel = input->m_Duel;

    cl_Vector3 const apart = pet->GetPosition() - movers[0]->GetPosition();
    run.petToOwner = std::sqrt(apart.x * apart.x + apart.z * apart.z);
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    StopSyncLog();
    run.save = viewmask::WithViewMasked(*m_pWorld, [&] { return Uncompressed(*m_pWorld); });
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(SampleMovementLockstep,
       AShownAndAnUnshownWorldMoveAlikeFrameByFrameAndTheWindMakesADifference) {
  st_Run const shown = Run(true, false, false);
  ASSERT_FALSE(shown.save.empty());
  // People, carts and the ship were sent off again and again; the ship crossed the lake and the
  // pet kept near its owner.
  EXPECT_GT(shown.orders, kWalkers);
  EXPECT_GT(shown.measures, kWalkers / 4);
  EXPECT_GT(shown.sailed, 300.0f);
  EXPECT_LT(shown.petToOwner, 1000.0f);
  EXPECT_EQ(shown.duel, 2);
  EXPECT_GT(shown.melee, 10);
  EXPECT_GT(shown.firing, 60);

  // A peer that shows nothing and looks into a building moves everything alike, frame by frame.
  st_Run const hidden = Run(false, false, true);
  EXPECT_EQ(hidden.orders, shown.orders);
  EXPECT_EQ(hidden.measures, shown.measures);
  EXPECT_EQ(hidden.frameEnds, shown.frameEnds);
  EXPECT_TRUE(hidden.log == shown.log);
  EXPECT_EQ(hidden.sailed, shown.sailed);
  EXPECT_EQ(hidden.melee, shown.melee);
  EXPECT_EQ(hidden.firing, shown.firing);
  // Where a peer looks is its own: the save is that of a peer looking at the world.
  st_Run const looking = Run(false, false, false);
  EXPECT_TRUE(looking.log == hidden.log);
  EXPECT_TRUE(looking.save == hidden.save)
      << "differ first at " << FirstDifference(looking.save, hidden.save);
  // What a peer shows is its own too: the shown world saves what the unshown one saves.
  EXPECT_TRUE(shown.save == hidden.save)
      << "differ first at " << FirstDifference(shown.save, hidden.save);
  // A peer with no renderer at all moves alike over these frames. It does not save alike: the
  // models' data (bounds, locators) that lay out the ground come from the renderer, so every peer
  // of a game, a headless server too, makes the stand-in renderer.
  st_Run const bare = Run(false, false, true, false);
  EXPECT_EQ(bare.orders, shown.orders);
  EXPECT_EQ(bare.measures, shown.measures);
  EXPECT_EQ(bare.frameEnds, shown.frameEnds);
  EXPECT_TRUE(bare.log == shown.log);
  EXPECT_EQ(bare.melee, shown.melee);

  // The same orders with ships sailing by the wind: the logs part.
  st_Run const windy = Run(false, true, true);
  ASSERT_FALSE(windy.save.empty());
  EXPECT_FALSE(windy.log == hidden.log);
  EXPECT_NE(windy.sailed, hidden.sailed);
}

}  // namespace
}  // namespace samplemovementtest

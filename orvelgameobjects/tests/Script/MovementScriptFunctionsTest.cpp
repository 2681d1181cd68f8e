// The script functions for positions, movement and locators, avoidance and fights, resources,
// carts and vehicles, squads and AI plans, driven from Lua on the sample campaign's world.
#include <gtest/gtest.h>

#include <string>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Room.h"
#include "playcore/Position.h"

namespace movementscripttest {
namespace {

using namespace samplescript;
using yarvo::playcore::cl_Position;
using yarvo::services::cl_Vector3;
using namespace std::string_literals;

class MovementScript : public SampleScriptTest {
 protected:
  // Runs the case function of "Test/Game/Movement.lua" (or another file) inside the step.
  std::string Cases(char const* function, char const* file = "Test/Game/Movement.lua") {
    RunLua("failures = nil", false);
    {
      cl_InStep const step;
      cl_LuaScriptMgr::GetInstance()->StartScript(file, function, m_spContext,
                                                  i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                  static_cast<char const*>(nullptr));
    }
    return LuaText("failures or '(no result)'");
  }
  // The errors logged since the last Clear, one per line.
  std::string Errors() {
    std::string text;
    for (auto const& record : m_Log.GetRecords())
      if (record.m_Level == yarvo::services::EN_LOG_LEVEL_ERROR) text += record.m_Text + "\n"s;
    return text;
  }
  static size_t Count(std::string const& text, std::string const& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }
  // A value of Lua code run inside the step.
  std::string Value(std::string const& expression) {
    RunLua("probe_value = " + expression);
    return LuaText("probe_value");
  }
};

TEST_F(MovementScript, PositionsAreMadeReadAndMovedAnywhere) {
  ASSERT_TRUE(StartSample());
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> plain = new yarvo::kernel::cl_CoreNode("Plain");
  Name("Plain", plain);
  EXPECT_EQ(Cases("Positions"), "");
  std::string const warnings = TakeWarnings();
  EXPECT_EQ(Count(warnings, "GetOutdoorMovePosition: sim is not allowed as param 2"), 1u)
      << warnings;
  // Making and reading positions is no change of the world: outside the step too.
  RunLua("outside = GetPosition('Sim', 'Outside') and GetDistance('Sim', 'Outside')", false);
  EXPECT_EQ(LuaText("outside"), "0");
  EXPECT_EQ(TakeWarnings(), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// Both ends in one room: their spacing in the room, and 500 for each end.
TEST_F(MovementScript, ADistanceInARoomCountsFiveHundredPerEnd) {
  ASSERT_TRUE(StartSample());
  cl_Room* room = nullptr;
  for (cl_Room* candidate : Objects<cl_Room>()) {
    room = candidate;
    break;
  }
  ASSERT_NE(room, nullptr);
  m_pSim->SetMoveArea(room, false);
  m_pOther->SetMoveArea(room, false);
  m_pSim->cl_SimObject::SetPosition(cl_Vector3(100.0f, 0.0f, 100.0f));
  m_pOther->cl_SimObject::SetPosition(cl_Vector3(106.0f, 0.0f, 108.0f));
  EXPECT_EQ(Value("GetDistance('Sim', 'Other')"), "1010");
  // One end outdoors: world coordinates, 500 for the end in the room.
  RunLua("GetPosition('Sim', 'Here') PositionSetArea('Here', GetID('Building'))");
  EXPECT_EQ(Value("GetDistance('Here', 'Nobody')"), "-1");
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MovementScript, LocatorsAreFoundReservedAndReleased) {
  ASSERT_TRUE(StartSample());
  auto* carrier = m_pBuilding->GetLocatorCarrier();
  cl_Position* seats[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::string const name = "TestSeat_" + std::to_string(i + 1);
    cl_SmartPointer<cl_Position> seat = new cl_Position(name.c_str());
    seat->SetMoveAreaID(m_pBuilding->GetMoveAreaID());
    seat->SetPosition(m_pBuilding->GetPosition() + cl_Vector3(10.0f * i, 0.0f, 0.0f));
    carrier->AddLocator(name.c_str(), seat);
    seats[i] = seat;
  }
  carrier->AddLocator("TestBench_12", new cl_Position("TestBench_12"));
  seats[0]->BlockedFrom(m_pOther->GetID());
  m_Log.Clear();

  EXPECT_EQ(Cases("Locators"), "");
  EXPECT_EQ(Count(Errors(), "#E Locator not found"), 1u) << Errors();
  EXPECT_NE(Errors().find("NoSeat, None"), std::string::npos) << Errors();
  std::string const warnings = TakeWarnings();
  // Reported once per building and locator; a quiet call not at all.
  EXPECT_EQ(Count(warnings, "@CMF Building locator not found."), 1u) << warnings;
  EXPECT_NE(warnings.find("Locator: NoSeat"), std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("Quiet"), std::string::npos) << warnings;
  // The safe form: a script names at most 1,000 locators in one call.
  EXPECT_NE(warnings.find("GetFreeLocatorByName: 0 to 5000 names more than 1000 locators"),
            std::string::npos)
      << warnings;
  // Without a measure the reservations are recorded in general.
  yarvo::kernel::cl_CoreNode* record = m_pSim->FindChild("BL_GENERAL");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetLinkCnt(), 2);
  EXPECT_EQ(seats[1]->BlockedFrom(), m_pSim->GetID());

  EXPECT_EQ(Cases("ReleaseAll"), "");
  EXPECT_EQ(m_pSim->FindChild("BL_GENERAL"), nullptr);
  EXPECT_EQ(seats[0]->BlockedFrom(), m_pOther->GetID());
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MovementScript, AWalkResumesTheScriptThatWaitsForIt) {
  ASSERT_TRUE(StartSample());
  cl_Vector3 const start = m_pSim->GetPosition();
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> walk(cl_LuaScriptMgr::GetInstance()->StartScript(
      "Test/Game/Movement.lua", "WalkAndWait", m_spContext, i_Script::EN_SCHEDULE_PHYSICSFRAME,
      static_cast<char const*>(nullptr)));
  ASSERT_TRUE(walk);
  Turn();
  EXPECT_EQ(LuaText("walkStarted"), "true");
  EXPECT_STREQ(walk->GetWaitMessage(), "WaitForTask");
  for (int i = 0; i < 1200 && LuaText("walkDone") != "true"; ++i) Turn();
  EXPECT_EQ(LuaText("walkDone"), "true");
  EXPECT_GT((m_pSim->GetPosition() - start).Scalar(), 200.0f);
  EXPECT_EQ(Cases("Stances"), "");
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MovementScript, AvoidanceGroupsAndFights) {
  ASSERT_TRUE(StartSample());
  // One mover is no group: nothing changes.
  EXPECT_EQ(Value("SetAvoidanceGroup('Sim', 'Building')"), "false");
  EXPECT_EQ(Value("SetAvoidanceGroup('Sim', 'Nobody')"), "false");
  EXPECT_EQ(m_pSim->GetAvoidanceGroup(), nullptr);
  EXPECT_EQ(Value("SetAvoidanceGroup('Sim', 'Other')"), "true");
  ASSERT_NE(m_pSim->GetAvoidanceGroup(), nullptr);
  EXPECT_EQ(m_pOther->GetAvoidanceGroup(), m_pSim->GetAvoidanceGroup());
  RunLua("ReleaseAvoidanceGroup('Sim')");
  EXPECT_EQ(m_pOther->GetAvoidanceGroup(), nullptr);

  // A sim that never fought has no weapon.
  m_pOther->ClearFightCtrl();
  EXPECT_EQ(Value("BattleGetWeaponName('Other')"), "(null)");
  // A joined battle: its number; in it no weapon is drawn; leaving it ends the number.
  std::string const battle = Value("BattleJoin('Other', 'Sim', true)");
  EXPECT_NE(battle, "-1");
  EXPECT_EQ(std::to_string(m_pOther->GetBattleID()), battle);
  EXPECT_EQ(Value("BattleIsFighting('Other')"), "true");
  EXPECT_EQ(Value("BattleWeaponPresent('Other')"), "false");
  EXPECT_EQ(Value("BattleLeave('Other')"), "true");
  EXPECT_EQ(m_pOther->GetBattleID(), -1);
  RunLua("BattleLeave('Sim')");
  EXPECT_EQ(Value("BattleWeaponPresent('Other')"), "true");
  EXPECT_EQ(Value("BattleWeaponStore('Other')"), "true");

  // "SLUG" in capitals is the slug style; a second fight reuses the running task.
  EXPECT_EQ(Value("CFight('Other', 'Sim', 'SLUG')"), "true");
  yarvo::playcore::i_Task* tasks = m_pOther->GetTaskManager();
  ASSERT_NE(tasks, nullptr);
  auto* fight = yarvo::DynamicCast<cl_FightTask>(tasks->GetTask("Fight"));
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(fight->GetStyle(), EN_FIGHTSTYLE_SLUG);
  Value("CFight('Other', 'Sim', 'fist', 'Second')");
  EXPECT_EQ(tasks->GetTask("Second"), nullptr);
  EXPECT_EQ(tasks->GetTask("Fight"), fight);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MovementScript, ResourcesCartsAndVehicles) {
  ASSERT_TRUE(StartSample());
  std::vector<cl_OrvelResource*> resources = Objects<cl_OrvelResource>();
  ASSERT_FALSE(resources.empty());
  cl_OrvelResource* resource = resources.front();
  Name("Resource", resource);
  resource->SetType(-1);
  EXPECT_EQ(Value("ResourceGetLevel('Resource')"), std::to_string(resource->GetLevel() + 1));
  EXPECT_EQ(Value("ResourceGetTypeItem('Resource', ResourceGetTypeCount('Resource'))"), "-1");
  EXPECT_EQ(Value("ResourceGetItemId('Resource')"), "-1");
  EXPECT_EQ(Value("ResourceGetItemId('Sim')"), "0");
  EXPECT_EQ(Value("ResourceGetScriptFunc('Resource')"), "");
  if (resource->GetTypeCount() > 0) {
    EXPECT_EQ(Value("ResourceSow('Resource', 0)"), "true");
    EXPECT_EQ(Value("ResourceGetItemId('Resource')"), std::to_string(resource->GetTypeItem(0)));
    EXPECT_EQ(Value("ResourceGetEntry('Resource', ResourceGetItemId('Resource'))"), "0");
  }

  cl_Cart* cart = m_pWorld->CreateCart(EN_CT_MIDDLE, m_pOther->GetDynasty(), nullptr);
  ASSERT_NE(cart, nullptr);
  Name("Cart", cart);
  cl_Sim* driver = cart->GetOperator();
  ASSERT_NE(driver, nullptr);
  // A cart with a driver takes no other; both stay as they were.
  EXPECT_EQ(Value("EnterVehicle('Sim', 'Cart')"), "false");
  EXPECT_EQ(cart->GetOperator(), driver);
  EXPECT_FALSE(m_pSim->IsInVehicle());
  EXPECT_EQ(Value("CartGetType('Cart')"), std::to_string(EN_CT_MIDDLE));
  EXPECT_EQ(Value("CartGetOperator('Cart', 'Driver') and GetID('Driver')"),
            std::to_string(driver->GetID()));

  // Every escort dead: the list empties and nobody is handed back.
  ASSERT_TRUE(cart->SetEscortSize(cart->GetMaxEscortCnt(), false));
  EXPECT_EQ(Value("CartCreateEscort('Cart')"), "true");
  ASSERT_FALSE(cart->GetEscortIDs().empty());
  for (int32_t id : std::vector<int32_t>(cart->GetEscortIDs()))
    if (auto* escort = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(id)))
      escort->SetState(STATE_DEAD, true);
  EXPECT_EQ(Value("CartCheckEscort('Cart', 'Last')"), "true");
  EXPECT_TRUE(cart->GetEscortIDs().empty());
  EXPECT_EQ(Value("AliasExists('Last')"), "false");
  EXPECT_EQ(ScriptErrors(), "");
}

// A sim of neither sample dynasty's head, for a squad's member.
cl_Sim* ThirdSim(std::vector<cl_Sim*> const& sims, cl_Sim* a, cl_Sim* b) {
  for (cl_Sim* sim : sims)
    if (sim != a && sim != b && !sim->GetState(STATE_DEAD)) return sim;
  return nullptr;
}

TEST_F(MovementScript, ASquadGathersUnderItsLeaderAndEnds) {
  ASSERT_TRUE(StartSample());
  cl_Sim* member = ThirdSim(Objects<cl_Sim>(), m_pSim, m_pOther);
  ASSERT_NE(member, nullptr);
  Name("Member", member);
  EXPECT_EQ(Value("SquadCreate('Other', 'SquadGather', 'Building')"), "true");
  cl_SmartPointer<cl_AISquad> squad = m_pOther->SquadGet();
  ASSERT_NE(squad, nullptr);
  EXPECT_EQ(squad->GetLeader(), m_pOther);
  EXPECT_STREQ(m_pOther->GetBehavior(), "SquadWaitLeader");
  ASSERT_NE(squad->GetCurrentMeasure(), nullptr);
  EXPECT_STREQ(squad->GetCurrentMeasure()->GetMeasureName().GetBuffer(), "SquadGather");
  RunLua("SquadGet('Other', 'Squad')");
  EXPECT_EQ(Value("SquadAddMember('Squad', -1, 'Member')"), "true");
  EXPECT_STREQ(member->GetBehavior(), "SquadWaitMember");
  EXPECT_EQ(member->SquadGet(), squad);
  // A member keeps its own place even where another place would fit it.
  EXPECT_EQ(Value("SquadAddRandom('Squad', 2, " + std::to_string(member->GetProfession()) + ")"),
            member->GetProfession() != 0 ? "true" : "false");
  EXPECT_EQ(Value("SquadIsNeeded('Squad', 'Member')"), "1");
  EXPECT_EQ(Value("SquadGetLeaderId('Squad')"), std::to_string(m_pOther->GetID()));
  EXPECT_EQ(Value("SquadGetState('Squad')"), "0");
  // Only places with a member count as present.
  RunLua("SquadAddRandom('Squad', 3, 1)");
  EXPECT_EQ(Value("SquadGetMemberCount('Squad')"), std::to_string(squad->GetMemberCount()));
  EXPECT_EQ(Value("SquadGetMemberCount('Squad', true)"), "2");
  EXPECT_EQ(Value("SquadGetVacantPlace('Squad')"), std::to_string(squad->GetVacantPlace()));
  EXPECT_GE(squad->GetVacantPlace(), 2);
  // The dynasty finds its squad by the first vacant place.
  EXPECT_EQ(Value("DynastyFindSquad('OtherDynasty', 'Found')"),
            std::to_string(squad->GetVacantPlace()));
  EXPECT_EQ(Value("GetID('Found')"), std::to_string(squad->GetID()));
  // Every place ready: the squad executes.
  RunLua("for place = 0, 9 do SquadSetReady('Squad', place, true) end");
  EXPECT_EQ(Value("SquadIsReady('Squad')"), "true");
  EXPECT_EQ(Value("SquadGetState('Squad')"), "1");
  RunLua("SquadSetReady('Squad', 1, false)");
  EXPECT_EQ(Value("SquadGetState('Squad')"), "0");
  // The leader let go with Keep: the squad goes on without it.
  EXPECT_EQ(Value("SquadRemoveMember('Other', true)"), "true");
  EXPECT_EQ(m_pOther->SquadGet(), nullptr);
  EXPECT_EQ(squad->GetState(), SQUAD_INITIALISING);
  EXPECT_EQ(member->SquadGet(), squad);
  EXPECT_EQ(Value("SquadRemoveMember('Other')"), "false");
  EXPECT_EQ(Value("SquadDestroy('Squad')"), "true");
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
  EXPECT_EQ(member->SquadGet(), nullptr);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MovementScript, ALeaderLetGoOrReplacedEndsItsSquad) {
  ASSERT_TRUE(StartSample());
  // Let go without Keep.
  ASSERT_EQ(Value("SquadCreate('Other', 'SquadGather')"), "true");
  cl_SmartPointer<cl_AISquad> squad = m_pOther->SquadGet();
  ASSERT_NE(squad, nullptr);
  EXPECT_EQ(Value("SquadRemoveMember('Other', false)"), "true");
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
  // Place 0 asked for another profession: the squad ends and says so; the call touches it no more.
  ASSERT_EQ(Value("SquadCreate('Other', 'SquadGather')"), "true");
  squad = m_pOther->SquadGet();
  RunLua("SquadGet('Other', 'Squad')");
  EXPECT_EQ(Value("SquadAddRandom('Squad', 0, 3)"), "false");
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
  EXPECT_EQ(squad->GetMemberCount(), 0);
  EXPECT_EQ(m_pOther->SquadGet(), nullptr);
  // An unknown measure starts no squad.
  EXPECT_EQ(Value("SquadCreate('Other', 'NoSuchMeasure')"), "false");
  EXPECT_NE(TakeWarnings().find("invalid measure found (NoSuchMeasure)."), std::string::npos);
  EXPECT_EQ(ScriptErrors(), "");
}

// A planning tree runs by name for an object, with or without pairs; an unknown name runs
// nothing.
TEST_F(MovementScript, APlanRunsByNameForOneObject) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(Value("AIExecutePlan('Other', 'NoSuchPlan')"), "false");
  EXPECT_EQ(m_pOther->SquadGet(), nullptr);
  EXPECT_EQ(Value("AIExecutePlan('Other', 'Squad')"), "true");
  ASSERT_NE(m_pOther->SquadGet(), nullptr);
  EXPECT_EQ(m_pOther->SquadGet()->GetMemberCount(), 1);
  // The pairs: the member named by an alias of the caller joins; a key without a value ends
  // the reading.
  EXPECT_EQ(Value("AIExecutePlan('Other', 'Squad', 'Size', 2, 'Member', 'Sim', 'Hurry', true, "
                  "'Dangling')"),
            "true");
  ASSERT_NE(m_pOther->SquadGet(), nullptr);
  EXPECT_EQ(m_pSim->SquadGet(), m_pOther->SquadGet());
  EXPECT_EQ(ScriptErrors(), "");
}

// Readings of places and turns; the heading of an object is its own turn about the vertical; two
// movers are in each other's loading range only when near in one area.
TEST_F(MovementScript, PlacesTurnsAndTheLoadingRangeAreRead) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(Cases("Readings"), "");
  m_pSim->SetRotation(cl_Vector3(0.0f, 45.0f, 0.0f));
  EXPECT_EQ(Value("ObjectGetRotationY('Sim')"), "45");
  m_pOther->cl_SimObject::SetPosition(m_pSim->GetPosition() + cl_Vector3(5000.0f, 0.0f, 0.0f));
  EXPECT_EQ(Value("IsInLoadingRange('Sim', 'Other')"), "false");
  m_pOther->cl_SimObject::SetPosition(m_pSim->GetPosition() + cl_Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Value("IsInLoadingRange('Sim', 'Other')"), "true");
  EXPECT_EQ(Value("IsInLoadingRange('Building', 'Other')"),
            m_pBuilding->IsInLoadingDistance(m_pOther) ? "true" : "false");
  EXPECT_EQ(ScriptErrors(), "");
}

// A weak move starts a task and pushes clear of others; a stop ends the controller's walk; a
// follower lets go; the activity, the preference pattern and the turn to the nearest are the
// controller's.
TEST_F(MovementScript, MovesStopFollowAndTurn) {
  ASSERT_TRUE(StartSample());
  cl_MovementCtrl* control = m_pSim->GetMoveCtrl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Value("CMoveToWeak('Sim', 'Building', 1, 'WeakWalk', 0, false)"), "true");
  EXPECT_NE(control->GetState(), cl_MovementCtrl::EN_MOVESTATUS_NONE);
  ASSERT_NE(control->GetAvoidCtrl(), nullptr);
  EXPECT_EQ(control->GetAvoidCtrl()->GetMode(), cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  for (int i = 0; i < 20; ++i) Turn();
  cl_Vector3 const stopped = m_pSim->GetPosition();
  EXPECT_EQ(Value("MoveStop('Sim')"), "true");
  EXPECT_NE(control->GetState(), cl_MovementCtrl::EN_MOVESTATUS_MOVING);
  // A plain walk would not push clear.
  EXPECT_EQ(Value("CFollow('Sim', 'Other', 1, 'Follow', 100, false, false)"), "true");
  for (int i = 0; i < 5; ++i) Turn();
  EXPECT_EQ(Value("#{StopFollow('Sim')}"), "0") << "nothing is pushed";
  EXPECT_EQ(Value("MoveStop('Sim')"), "true");
  for (int i = 0; i < 20; ++i) Turn();
  EXPECT_LT((m_pSim->GetPosition() - stopped).Scalar(), 400.0f);
  EXPECT_NE(control->GetState(), cl_MovementCtrl::EN_MOVESTATUS_MOVING);

  // Each activity by its name; an unknown one is none.
  std::string const none = Value("MoveSetActivity('Sim')");
  EXPECT_EQ(Value("MoveSetActivity('Sim', 'NoSuchActivity')"), none);
  EXPECT_EQ(Value("MoveSetActivity('Sim', 'drunk')"), Value("MoveSetActivity('Other', 'drunk')"));
  EXPECT_EQ(Value("MoveGetPrefPattern('Sim')"),
            std::to_string(control->GetPrefPatternID(m_pSim->GetMoveAreaID())));
  EXPECT_NE(Value("MoveGetPrefPattern('Sim')"), "-1");
  EXPECT_EQ(Value("AlignToNearest('Sim')"), "true");
  EXPECT_EQ(Value("AlignToNearest('Building')"), "false");
  EXPECT_EQ(ScriptErrors(), "");
}

// In a battle each side's next enemy is the other; a fighter flees from its enemy.
TEST_F(MovementScript, ABattleNamesTheNextEnemyAndAFighterFlees) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(Value("BattleGetNextEnemy('Other', 'Sim', 'Enemy')"), "false") << "no battle yet";
  ASSERT_NE(Value("BattleJoin('Other', 'Sim', true)"), "-1");
  EXPECT_EQ(Value("BattleGetNextEnemy('Other', 'Sim', 'Enemy') and GetID('Enemy')"),
            std::to_string(m_pSim->GetID()));
  EXPECT_EQ(Value("BattleGetNextEnemy('Sim', 'Other', 'Foe') and GetID('Foe')"),
            std::to_string(m_pOther->GetID()));
  ASSERT_EQ(Value("CFight('Other', 'Sim', 'fist')"), "true");
  ASSERT_NE(m_pOther->GetFightCtrl(), nullptr);
  // Fleeing from a named object runs the move measure for it, driven by the computer.
  EXPECT_EQ(Value("BattleFlee('Other', 'Sim')"), "true");
  EXPECT_NE(m_pOther->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(ScriptErrors(), "");
}

// A resource's prototype by its item, the dynasty's search for it, and whether it can be changed.
TEST_F(MovementScript, ResourcesAreFoundByTheirItems) {
  ASSERT_TRUE(StartSample());
  std::vector<cl_OrvelResource*> resources = Objects<cl_OrvelResource>();
  ASSERT_FALSE(resources.empty());
  cl_OrvelResource* resource = nullptr;
  for (cl_OrvelResource* candidate : resources)
    if (candidate->GetItemID() > 0) {
      resource = candidate;
      break;
    }
  ASSERT_NE(resource, nullptr) << "a sown resource";
  Name("Resource", resource);
  std::string const item = std::to_string(resource->GetItemID());
  EXPECT_EQ(Value("FindResourceProto(" + item + ")"),
            std::to_string(cl_OrvelResource::FindResourceProtoByItemID(resource->GetItemID())));
  EXPECT_NE(Value("FindResourceProto(" + item + ")"), "-1");
  EXPECT_EQ(Value("FindResourceProto(-5)"), "-1");
  // The computer dynasty searches from its head's place and finds a resource of the item.
  std::string const found = Value("ResourceFind('Other', " + item + ", 'Found')");
  EXPECT_NE(found, "-1");
  EXPECT_EQ(Value("ResourceGetItemId('Found')"), item);
  // Without a dynasty there is nobody to search.
  for (cl_Building* building : Objects<cl_Building>())
    if (!building->GetDynasty()) {
      Name("Ownerless", building);
      break;
    }
  EXPECT_EQ(Value("ResourceFind('Ownerless', " + item + ", 'None')"), "-1");
  EXPECT_EQ(Value("AliasExists('None')"), "false");
  // Changeable exactly when the measure number is 1 or more.
  for (cl_OrvelResource* each : resources) {
    Name("Each", each);
    int const measure = each->GetCanChange();
    EXPECT_EQ(Value("ResourceGetMeasureID('Each')"), std::to_string(measure));
    EXPECT_EQ(Value("ResourceCanBeChanged('Each')"), measure >= 1 ? "true" : "false");
  }
  EXPECT_EQ(Value("ResourceGetMeasureID('Sim') == nil"), "true");
  EXPECT_EQ(ScriptErrors(), "");
}

// A cart's escort leaves the world; the cart fights when its driver does; its driver gets off;
// another model keeps the vehicle.
TEST_F(MovementScript, CartsEscortsAndVehiclesAreChanged) {
  ASSERT_TRUE(StartSample());
  cl_Cart* cart = m_pWorld->CreateCart(EN_CT_MIDDLE, m_pOther->GetDynasty(), nullptr);
  ASSERT_NE(cart, nullptr);
  Name("Cart", cart);
  cl_Sim* driver = cart->GetOperator();
  ASSERT_NE(driver, nullptr);
  Name("Driver", driver);
  EXPECT_EQ(Value("GetVehicle('Driver', 'Ride') and GetID('Ride')"), std::to_string(cart->GetID()));
  EXPECT_EQ(Value("GetVehicle('Sim', 'NoRide')"), "false");
  EXPECT_EQ(Value("AliasExists('NoRide')"), "false");

  ASSERT_TRUE(cart->SetEscortSize(cart->GetMaxEscortCnt(), false));
  ASSERT_EQ(Value("CartCreateEscort('Cart')"), "true");
  std::vector<int32_t> const escorts = cart->GetEscortIDs();
  ASSERT_FALSE(escorts.empty());
  EXPECT_EQ(Value("CartCheckFighting('Cart')"), "false");
  auto* guard = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(escorts.front()));
  ASSERT_NE(guard, nullptr);
  guard->SetState(STATE_FIGHTING, true);
  EXPECT_EQ(Value("CartCheckFighting('Cart')"), "true") << "an escort fights";
  guard->SetState(STATE_FIGHTING, false);
  driver->SetState(STATE_FIGHTING, true);
  EXPECT_EQ(Value("CartCheckFighting('Cart')"), "true") << "the driver fights";
  driver->SetState(STATE_FIGHTING, false);
  EXPECT_EQ(Value("CartRemoveEscort('Cart')"), "true");
  EXPECT_TRUE(cart->GetEscortIDs().empty());
  Turn();
  for (int32_t id : escorts) {
    auto* gone = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(id));
    EXPECT_TRUE(!gone || gone->IsDestroyed()) << "escort " << id << " is still in the world";
  }

  std::string const model = Value("VehicleGetModelName('Cart')");
  EXPECT_EQ(Value("VehicleChangeModel('Cart', '')"), "false");
  EXPECT_EQ(Value("VehicleGetModelName('Cart')"), model) << "no name, no change";
  Value("VehicleChangeModel('Cart', 'Carts/OtherCart')");
  EXPECT_EQ(Value("VehicleGetModelName('Cart')"), "Carts/OtherCart");
  EXPECT_EQ(cart->GetOperator(), driver) << "the driver stays on";

  EXPECT_EQ(Value("ExitCurrentVehicle('Cart')"), "true");
  EXPECT_EQ(cart->GetOperator(), nullptr);
  EXPECT_FALSE(driver->IsInVehicle());
  EXPECT_EQ(Value("ExitCurrentVehicle('Cart')"), "false") << "no driver left";
  EXPECT_EQ(ScriptErrors(), "");
}

// A sim finds the squad of its dynasty that wants it, and the place it would take; a town
// without squads of its servants has none; a meeting place is handed back once it is set.
TEST_F(MovementScript, SquadsAreFoundAndMeetWhereTheyAreTold) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(Value("SimFindSquad('Other', 'Found')"), "-1") << "no squad yet";
  ASSERT_EQ(Value("SquadCreate('Other', 'SquadGather')"), "true");
  cl_SmartPointer<cl_AISquad> squad = m_pOther->SquadGet();
  ASSERT_NE(squad, nullptr);
  RunLua("SquadGet('Other', 'Squad')");
  // The leader's place is its own.
  EXPECT_EQ(Value("SimFindSquad('Other', 'Found')"), std::to_string(squad->IsNeeded(m_pOther)));
  EXPECT_EQ(Value("GetID('Found')"), std::to_string(squad->GetID()));
  EXPECT_EQ(Value("SimFindSquad('Sim', 'Mine')"), "-1") << "another dynasty's squad";
  EXPECT_EQ(Value("CityFindSquad('Settlement', 'Sim', 'Town')"), "-1");
  EXPECT_EQ(Value("AliasExists('Town')"), "false");

  EXPECT_EQ(Value("SquadGetMeetingPlace('Squad', 'Meet')"),
            squad->GetMeetingPlace() ? "true" : "false");
  RunLua("GetPosition('Building', 'Gate') SquadSetMeetingPlace('Squad', 'Gate')");
  EXPECT_EQ(Value("SquadGetMeetingPlace('Squad', 'Meet')"), "true");
  EXPECT_EQ(Value("GetDistance('Meet', 'Gate')"), "0");
  EXPECT_EQ(Value("SquadDestroy('Squad')"), "true");
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace movementscripttest

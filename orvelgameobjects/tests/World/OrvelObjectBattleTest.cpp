// A game object's hit points, death, owners, money and battle hooks, in a world of dynasties,
// sims, buildings, carts and ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "NoWorldPreparer.h"
#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "SyncLogSwitch.h"
#include "drawcore/SoundEngine.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "playcore/FilterManager.h"
#include "playcore/Measure.h"
#include "playcore/MusicGameModule.h"
#include "playcore/PlaycoreBinding.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace dynastytest {
namespace {

using services::cl_Vector3;

// A profession of the rogues' class, which takes no side from home or work.
constexpr int kThief = 21;

// Prototypes the battle rows add to the dynasty tables.
constexpr int kFort = 13;     // public building of type 25, which can be destroyed
// Both prototype numbers repeat IDs that MoreSql inserts into Buildings and have to change
// together with those rows.
constexpr int kHarbour = 14;  // workshop of type 36

// A fight control whose losses and stops a test reads, with a weapon it is given.
class cl_FightCtrlDouble : public cl_FightCtrl {
 public:
  // Counts the call and then runs the real Lose, so the fight still ends as it would in the game.
  bool Lose() override {
    ++m_Losses;
    return cl_FightCtrl::Lose();
  }
  bool Stop() override {
    ++m_Stops;
    return cl_FightCtrl::Stop();
  }
  // Takes every fight task, though no fighter is bound to it.
  bool EngageTarget(cl_FightTask* /*task*/) override {
    // Reports a fight in progress without a real opponent, which keeps a started fight task
    // unfinished until something else ends it.
    m_eResult = EN_FIGHT_GOES_ON;
    return true;
  }
  int m_Losses = 0;
  int m_Stops = 0;
};

// An object with a character model and a fight control it makes on demand.
class cl_Fighter : public cl_OrvelObject {
 public:
  // Null until a test sets a model, so a plain fighter has no cloth colour to update.
  cl_CharacterModel* GetCharModel() override { return m_spModel; }
  // With m_bArmed false no control is made, which stands for an object that cannot fight.
  cl_FightCtrl* CreateFightCtrl() override { return m_bArmed ? new cl_FightCtrlDouble() : nullptr; }
  // Puts a control in place directly, without its Init. Counting losses and reading the weapon
  // work that way, but a test that drives the control's states must call Init first.
  void Arm(float damage) {
    auto* control = new cl_FightCtrlDouble();
    control->GetSelectedWeapon()->m_fDamage = damage;
    m_spFightCtrl = control;
  }
  // The static cast relies on the control being the double, which holds for those made by Arm and
  // CreateFightCtrl here. It gives null while the object has no control.
  cl_FightCtrlDouble* Control() const {
    return static_cast<cl_FightCtrlDouble*>(m_spFightCtrl.Get());
  }
  // Within loading distance: the objects a test puts in reach.
  bool IsInLoadingDistance(cl_OrvelObject* other) override {
    // The list alone decides, whatever the positions are. That separates the reach check from the
    // distance of the search in the loading tests.
    return std::find(m_Reach.begin(), m_Reach.end(), other) != m_Reach.end();
  }
  cl_SmartPointer<cl_CharacterModel> m_spModel;
  // Plain pointers that are only compared, so they keep nothing alive.
  std::vector<cl_OrvelObject*> m_Reach;
  bool m_bArmed = true;
};

// The sound system, noting the sounds played without a place.
class cl_HornDouble : public drawcore::cl_SoundEngine {
 public:
  bool DoSingleShotSample(char const* file, float volume, unsigned int loops,
                          char const* channel) override {
    // std::to_string writes a float with six decimals, so a volume of 1 is noted as 1.000000;
    // expected texts have to be written the same way.
    m_Played.push_back(std::string(file) + " " + std::to_string(volume) + " " +
                       std::to_string(loops) + " @" + channel);
    return true;
  }
  std::vector<std::string> m_Played;
};

// Common ground of the battle tests: it adds states, impacts, building types, professions, music
// and squad measures to the dynasty tables, and offers short makers for objects. The makers return
// plain pointers, and a test works with them while the fixture's world stands.
class OrvelObjectBattle : public DynastyFixture {
 protected:
  // The rows are added to the fixture's own tables, so an ID must not collide with one already
  // there. The weapon, action and memory tables come from data files, which ties the names of the
  // deeds checked below to those files.
  std::string MoreSql() const override {
    return R"(
INSERT INTO State VALUES (6, 'unconscious', NULL);
INSERT INTO State VALUES (7, 'fighting', NULL);
INSERT INTO Impacts VALUES (3, 'Peaceful', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (314, 'CivilianGuard', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (380, 'ShipCannonCntBase', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (45, 'MemoryLifetime', 1, 1, 100.0, 0);
INSERT INTO BuildingTypes VALUES (25, 'fort', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (36, 'harbour', 0, 0, 0);
INSERT INTO Buildings VALUES (13, 'Fort', 3, 25, 1, 0, 1, 1, 4000);
INSERT INTO Buildings VALUES (14, 'Harbour', 2, 36, 1, 0, 1, 1, 3000);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, name TEXT, classid INTEGER);
INSERT INTO Professions VALUES (4, 'baker', 1);
INSERT INTO Professions VALUES (21, 'thief', 4);
CREATE TABLE songspecialevents (id INTEGER PRIMARY KEY, var1 TEXT);
INSERT INTO songspecialevents VALUES (20, 'battle_land');
INSERT INTO songspecialevents VALUES (29, 'battle_sea');
ALTER TABLE Measures ADD COLUMN script TEXT;
INSERT INTO Measures VALUES (3800, 'SquadGather', 0, 'SquadGather.lua');
INSERT INTO Measures VALUES (3801, 'SquadRaid', 0, 'SquadGather.lua');
INSERT INTO Measures VALUES (3802, 'SquadEscort', 0, 'SquadGather.lua');
)" + objtest::ReadData("db/Weapons.sql") +
           objtest::ReadData("db/Action.sql") + objtest::ReadData("db/MemoryEvent.sql") +
           objtest::ReadData("db/MemoryInfoQuality.sql");
  }
  void SetUp() override {
    // Looked-up IDs from an earlier test would point into its tables, so they are dropped before
    // the base class opens the new database.
    playcore::lookup::ClearGameLookups();
    DynastyFixture::SetUp();
  }
  void TearDown() override {
    // The impact names were looked up in this test's tables: the next test reads its own.
    playcore::lookup::ClearGameLookups();
    // One test starts the sync log; stopping it here also covers the case that the test left early
    // on a failed assertion.
    synclogtest::Stop();
    // The last refusal is kept statically, so it would otherwise show up in the next test.
    playcore::cl_FilterManager::ClearErrorMessage();
    DynastyFixture::TearDown();
  }

  template <class T>
  T* Made(char const* className) {
    // Gives null when the object made is not a T, which is why callers assert on the result before
    // using it.
    return DynamicCast<T>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }
  cl_Fighter* NewFighter(cl_Dynasty* dynasty = nullptr) {
    // The fighter gets its world, its ID and its place in the world before its owner, so
    // SetDynasty works on a complete object and the HUD events it sends carry a valid ID.
    cl_SmartPointer<cl_Fighter> fighter = new cl_Fighter();
    fighter->Init(m_spWorld, nullptr);
    fighter->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AttachObject(*fighter);
    if (dynasty) fighter->SetDynasty(dynasty);
    // The local smart pointer ends with this function. This entry holds the fighter for the rest
    // of the test, which makes the plain pointer returned usable.
    m_Kept.push_back(fighter.Get());
    return fighter;
  }
  // A building of the prototype with 500 hit points (the tables give none).
  cl_Building* House(int proto, cl_Dynasty* owner) {
    cl_Building* building = NewBuilding(proto, owner);
    // Several tests take a share of this maximum: 0.75 of 500 removes 375 and leaves 125.
    building->SetMaxHP(500.0f);
    return building;
  }
  // Thirty is an adult; tests that need a child pass an age such as 10. Without a dynasty the sim
  // belongs to nobody.
  cl_Sim* SimOf(cl_Dynasty* dynasty, int age = 30) {
    cl_Sim* sim = NewSim(age);
    if (dynasty) sim->SetDynasty(dynasty);
    return sim;
  }
  // Reads one message shared by the whole program, so a caller has to clear it before the check
  // that it wants to read.
  static std::string Refusal() { return playcore::cl_FilterManager::GetErrorMessage().GetBuffer(); }
  cl_BattleCtrl& Battles() { return *m_spWorld->GetBattleCtrl(); }
  int Count(cl_HUDGameEvent::en_Type type) const {
    int n = 0;
    // Counts by type, so that other events sent by the same action do not disturb a check.
    for (auto const& event : m_Hud->m_Events) n += event->m_Type == type ? 1 : 0;
    return n;
  }
};

// ---- hit points and death ----

TEST_F(OrvelObjectBattle, HitPointsHeldBetweenTheFloorAndTheMaximum) {
  struct st_Case {
    char const* name;
    float hp, amount, minimum, expected;
    bool dead;
  } const cases[] = {
      {"damage through zero", 20.0f, -30.0f, 0.0f, 0.0f, true},
      {"the floor is the current value", 40.0f, -30.0f, 50.0f, 40.0f, false},
      {"a floor below the value holds", 40.0f, -30.0f, 20.0f, 20.0f, false},
      {"healing stops at the maximum", 40.0f, 80.0f, 0.0f, 100.0f, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Fighter* object = NewFighter();
    // A new fighter has 100 hit points, so the difference brings it to the row's start: for 20 it
    // loses 80.
    object->ModifyHP(c.hp - 100.0f, false, 0.0f, nullptr);
    // The result is the new value. From 40, losing 30 would give 10: a floor of 20 stops it at 20,
    // while a floor of 50 lies above the current value and leaves it at 40 instead of lifting it.
    // Healing 80 would give 120 and stops at 100.
    EXPECT_EQ(object->ModifyHP(c.amount, false, c.minimum, nullptr), c.expected);
    // Only the row that reaches 0 dies.
    EXPECT_EQ(object->GetState(STATE_DEAD), c.dead);
  }
}

TEST_F(OrvelObjectBattle, ASymbolShowsAWholePointOrMore) {
  struct st_Case {
    float amount;
    bool show;
    char const* label;  // null: no symbol
  } const cases[] = {
      {-0.5f, true, nullptr},  {-1.0f, true, "_HP_DEC"}, {0.9f, true, nullptr},
      {1.0f, true, "_HP_INC"}, {-5.0f, false, nullptr},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.amount);
    cl_Fighter* object = NewFighter();
    // Takes the fighter to 50 so that healing has room below the maximum. The event list is
    // emptied afterwards, as this loss is not the one under test.
    object->ModifyHP(-50.0f, false, 0.0f, nullptr);
    m_Hud->m_Events.clear();
    object->ModifyHP(c.amount, c.show, 0.0f, nullptr);
    // The amount has to reach a whole point in either direction: -0.5 and 0.9 show nothing, -1 and
    // 1 do. With the show flag off even -5 stays silent.
    ASSERT_EQ(Count(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL), c.label ? 1 : 0);
    if (!c.label) continue;
    auto* text = DynamicCast<playcore::i_TextObject>(m_Hud->Last()->m_spObject.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(Shows(text, c.label)) << text->GetLocalizedText().ToUtf8().GetBuffer();
    ASSERT_FALSE(text->GetParams().empty());
    int shown = 0;
    text->GetParams()[0].GetInt32(shown);
    // The number keeps its sign, so a loss of one point is passed to the text as -1.
    EXPECT_EQ(shown, static_cast<int>(c.amount));
    EXPECT_EQ(m_Hud->Last()->GetValueInt("ObjectID"), object->GetID());
  }
}

TEST_F(OrvelObjectBattle, KillLosesTheFightStopsTheActionsAndIsLogged) {
  // The log must be running before the kill, or there would be no entry to read.
  synclogtest::Start();
  cl_Fighter* victim = NewFighter();
  victim->Arm(1.0f);
  cl_Fighter* other = NewFighter();
  cl_Action* actions = m_spWorld->GetActionClass();
  // Two deeds tell the actor from the victim: the first is done by the one who dies, the second is
  // done to it by the other. Death must stop the first and leave the second running.
  cl_ActionData* own = actions->CommitAction(victim, victim, other, nullptr, "attack");
  cl_ActionData* foreign = actions->CommitAction(other, other, victim, nullptr, "attack");
  // A locked deed has to stop as well, and its lock count must fall to 0.
  own->m_Lock = 2;

  victim->Kill();
  EXPECT_EQ(victim->GetHP(), 0.0f);
  EXPECT_TRUE(victim->GetState(STATE_DEAD));
  EXPECT_EQ(victim->Control()->m_Losses, 1);
  EXPECT_TRUE(own->m_Stopped);
  EXPECT_EQ(own->m_Lock, 0);
  EXPECT_FALSE(foreign->m_Stopped);

  auto* log = services::cl_SyncLogger::GetInstance();
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  // Reads the newest entry, so nothing that writes to the sync log may come between the kill and
  // this line.
  ASSERT_TRUE(log->GetLog(log->GetLastID(), type, value, file, line));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(value, victim->GetID());
  // The name without an extension and the number with it are expected literally; a change to
  // either in what Kill records breaks this test.
  EXPECT_STREQ(file, "OrvelObject");
  EXPECT_EQ(line, 2280);
}

TEST_F(OrvelObjectBattle, UnconsciousAndTheInternalDeath) {
  cl_Fighter* object = NewFighter();
  object->Arm(1.0f);
  cl_ActionData* deed =
      m_spWorld->GetActionClass()->CommitAction(object, object, nullptr, nullptr, "attack");
  // Ends the fight and the deeds just as Kill does, but sets the unconscious state and leaves the
  // object alive.
  object->Unconscious();
  EXPECT_TRUE(object->GetState(STATE_UNCONSCIOUS));
  EXPECT_FALSE(object->GetState(STATE_DEAD));
  EXPECT_EQ(object->Control()->m_Losses, 1);
  EXPECT_TRUE(deed->m_Stopped);

  // Emptied here so that the single event found below can only come from InternalDie.
  m_Hud->m_Events.clear();
  EXPECT_TRUE(object->InternalDie());
  // The unconscious state must not outlast the death.
  EXPECT_FALSE(object->GetState(STATE_UNCONSCIOUS));
  // Exactly one event, the one that says the object has left, is sent by this inner step.
  ASSERT_EQ(m_Hud->m_Events.size(), 1u);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
  EXPECT_EQ(m_Hud->Last()->m_ObjectID, object->GetID());
}

// ---- owners ----

TEST_F(OrvelObjectBattle, ANewOwnerIsAnnouncedAroundTheChange) {
  cl_Dynasty* first = NewDynasty();
  cl_Dynasty* second = NewDynasty();
  cl_Fighter* object = NewFighter(first);
  // Making the fighter with an owner may already have sent events; the counts below start from
  // here.
  m_Hud->m_Events.clear();
  // Setting the owner it already has is no change and sends nothing.
  object->SetDynasty(first);
  EXPECT_TRUE(m_Hud->m_Events.empty());

  object->SetDynasty(second);
  // The order matters: the HUD first takes the object away under its old owner and then shows it
  // under the new one.
  ASSERT_EQ(m_Hud->m_Events.size(), 2u);
  EXPECT_EQ(m_Hud->m_Events[0]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
  EXPECT_EQ(m_Hud->m_Events[1]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
  EXPECT_EQ(m_Hud->m_Events[1]->m_ObjectID, object->GetID());
  EXPECT_EQ(object->GetDynastyId(), second->GetID());

  // Going to no owner is announced the same way, which brings the count from 2 to 4. Its dynasty
  // ID then reads -1.
  object->SetDynasty(nullptr);
  EXPECT_EQ(object->GetDynastyId(), -1);
  EXPECT_EQ(m_Hud->m_Events.size(), 4u);
}

TEST_F(OrvelObjectBattle, TheLocalPlayersFlagGoesToTheImpactEffects) {
  cl_Dynasty* first = NewDynasty(true);
  cl_Dynasty* second = NewDynasty(true);
  // Different numbers, so each check tells which dynasty's flag was passed on.
  first->SetFlagNumber(3);
  second->SetFlagNumber(6);
  m_spWorld->SetLocalPlayerDynastyId(second->GetID());
  EXPECT_EQ(cl_ImpactEffectMgr::GetLocalPlayerDynastyFlagID(), 6u);
  // The local player moves from the second dynasty to the first, and the flag must follow from 6
  // to 3 without a further call.
  ASSERT_TRUE(m_spWorld->TakeControl(second, first));
  EXPECT_EQ(m_spWorld->GetLocalPlayerDynastyId(), first->GetID());
  EXPECT_EQ(cl_ImpactEffectMgr::GetLocalPlayerDynastyFlagID(), 3u);
  // An ID that names no dynasty leaves the flag.
  m_spWorld->SetLocalPlayerDynastyId(-1);
  EXPECT_EQ(cl_ImpactEffectMgr::GetLocalPlayerDynastyFlagID(), 3u);
  // The flag is static; setting it back to 0 keeps it out of the tests that follow.
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(0);
}

TEST_F(OrvelObjectBattle, AServantTakesItsMastersColourBeyondTheThreshold) {
  cl_Dynasty* master = NewDynasty(false, 10);  // colour 80, 51, 255
  // Copied so that the expected values are fixed before the servants are changed.
  std::array<float, 4> const colour = master->GetColor();
  struct st_Case {
    char const* name;
    bool master;
    services::cl_RGBA stored;
    bool changes;
  } const cases[] = {
      {"far from the colour", true, {0.0f, 0.0f, 0.0f}, true},
      {"within 0.05", true, {colour[0] + 0.04f, colour[1] - 0.04f, colour[2]}, false},
      {"just beyond in blue", true, {colour[0], colour[1], colour[2] - 0.06f}, true},
      {"no master: white", false, {0.5f, 0.5f, 0.5f}, true},
      {"no master, white already", false, {1.0f, 1.0f, 1.0f}, false},
  };
  // Each row makes a fresh servant, gives it the opposite of the master under test and then
  // switches, so the second SetServantDynasty is a real change in each case.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Fighter* servant = NewFighter();
    servant->SetServantDynasty(c.master ? nullptr : master);
    // The model comes after the first call, so that call cannot touch the colour. The stored
    // colour is then set and the changed flag cleared by hand, which leaves any later change to
    // the second call.
    servant->m_spModel = new cl_CharacterModel();
    servant->m_spModel->GetDesc().m_ClothColor = c.stored;
    servant->m_spModel->GetDesc().m_Changed = false;
    servant->SetServantDynasty(c.master ? master : nullptr);
    // No master reads as 0 here, unlike the owner and the home, where none reads as -1.
    EXPECT_EQ(servant->GetServantDynastyId(), c.master ? master->GetID() : 0);
    // The flag stays clear when the stored colour is close enough, so no needless update of the
    // model is asked for.
    EXPECT_EQ(servant->m_spModel->GetDesc().m_Changed, c.changes);
    services::cl_RGBA const& now = servant->m_spModel->GetDesc().m_ClothColor;
    if (c.changes) {
      EXPECT_EQ(now.r, c.master ? colour[0] : 1.0f);
      EXPECT_EQ(now.b, c.master ? colour[2] : 1.0f);
    } else {
      // Within the threshold the colour is left exactly as it was and not nudged to the master's.
      EXPECT_EQ(now, c.stored);
    }
  }
}

TEST_F(OrvelObjectBattle, ANewHomeMovesThePeopleLinkAndTheSettlement) {
  cl_Building* first = House(kResidence, nullptr);
  cl_Building* second = House(kResidence, nullptr);
  cl_Sim* sim = SimOf(nullptr);
  sim->SetHome(first);
  // The home keeps its people as links of a node, so a move has to change both ends: the sim's
  // home and the building's list.
  EXPECT_TRUE(first->GetPeopleNode()->IsLink(*sim));
  sim->SetHome(second);
  // Without this unlinking the sim would be counted in two houses.
  EXPECT_FALSE(first->GetPeopleNode()->IsLink(*sim));
  EXPECT_TRUE(second->GetPeopleNode()->IsLink(*sim));
  EXPECT_EQ(sim->GetHomeId(), second->GetID());
  // The settlement follows the home, and the loss of the home takes it away as well.
  EXPECT_EQ(sim->GetSettlement(), second->GetSettlement());
  sim->SetHome(nullptr);
  EXPECT_FALSE(second->GetPeopleNode()->IsLink(*sim));
  EXPECT_EQ(sim->GetHomeId(), -1);
  EXPECT_EQ(sim->GetSettlement(), nullptr);
}

TEST_F(OrvelObjectBattle, DiplomaticStateBetweenObjects) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Dynasty* c = NewDynasty();
  // The states are forced before the fighters are made, so the rows below only read them.
  ASSERT_TRUE(a->ForceDiplomaticState(b, DIP_FOE));
  ASSERT_TRUE(a->ForceDiplomaticState(c, DIP_NAP));
  cl_Fighter* ofA = NewFighter(a);
  // Two objects without a dynasty count as allied, while one with and one without are neutral in
  // both directions. Only when both have different dynasties does the state between those decide.
  struct st_Case {
    char const* name;
    cl_OrvelObject* self;
    cl_OrvelObject* other;
    en_DiplomaticState expected;
  } const cases[] = {
      {"null", ofA, nullptr, DIP_NEUTRAL},
      {"both of nobody", NewFighter(), NewFighter(), DIP_ALLIANCE},
      {"one of nobody", ofA, NewFighter(), DIP_NEUTRAL},
      {"nobody against one", NewFighter(), ofA, DIP_NEUTRAL},
      {"same dynasty", ofA, NewFighter(a), DIP_ALLIANCE},
      {"foes", ofA, NewFighter(b), DIP_FOE},
      {"pact", ofA, NewFighter(c), DIP_NAP},
  };
  for (auto const& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.self->GetDiplomaticState(row.other), row.expected);
  }
}

// ---- money and plunder ----

TEST_F(OrvelObjectBattle, MoneyIsThePayersUnlessItIsEndless) {
  cl_Dynasty* owner = NewDynasty();
  // The balance is read after this payment, so the checks compare with what the dynasty really has
  // and not with 500.
  owner->ChangeMoney(500.0f, "IncomeOther", true);
  float const money = owner->GetMoney();
  // A ship pays through its dynasty.
  auto* cart = Made<cl_Cart>("cl_Ship");
  ASSERT_NE(cart, nullptr);
  // Without an owner there is nobody to pay: the balance is 0 and a change is refused.
  EXPECT_EQ(cart->GetMoney(), 0.0f);
  EXPECT_FALSE(cart->ChangeMoney(-10.0f, "Misc", false));

  cart->SetDynasty(owner);
  EXPECT_EQ(cart->GetMoney(), money);
  // SpendMoney takes a positive amount and removes it, whereas ChangeMoney takes a signed one.
  EXPECT_TRUE(cart->SpendMoney(10.0f, "Misc", false));
  EXPECT_EQ(owner->GetMoney(), money - 10.0f);

  cart->SetEndlessMoney(true);
  // With endless money the ship reports a fixed 10000 and no longer the owner's balance.
  EXPECT_EQ(cart->GetMoney(), 10000.0f);
  EXPECT_TRUE(cart->SpendMoney(1000.0f, "Misc", false));
  EXPECT_TRUE(cart->CreditMoney(1000.0f, "Misc"));
  // Spending and crediting 1000 both succeed without touching the owner. The balance still lacks
  // only the 10 spent before.
  EXPECT_EQ(owner->GetMoney(), money - 10.0f);
}

TEST_F(OrvelObjectBattle, PlunderWithoutAnInventoryIsLogged) {
  services::cl_LogCapture log;
  cl_Building* shop = NewBuilding(kBakery);
  shop->SetName("Shop");
  auto* thief = Made<cl_Cart>("cl_Cart");
  auto* bare = NewFighter();  // no standard inventory
  bare->SetName("Bare");
  // Has a standard inventory with nothing in it, as opposed to the bare fighter, which has none at
  // all.
  cl_Fighter* poor = NewFighter();
  poor->SetName("Poor");
  poor->AddInventory(new cl_Inventory(), INVENTORY_STD);
  ASSERT_TRUE(shop && thief);

  // Empty inventories give nothing but are no fault.
  EXPECT_EQ(thief->PlunderInventoryOf(*shop, 100), 0);
  // 0 means that nothing was taken; the failures below are told apart from it by -2.
  EXPECT_EQ(thief->PlunderInventoryOf(*poor, 100), 0);

  // The missing inventory may be the thief's or the victim's, and a building as victim gives a
  // slightly different wording, so each row names the object that lacks one.
  struct st_Case {
    cl_OrvelObject* thief;
    cl_OrvelObject* victim;
    char const* text;
  } const cases[] = {
      {bare, shop, "could not get Std Inventory of Bare"},
      {thief, bare, "could not get Standard Inventory of Bare"},
      {bare, poor, "could not get Standard Inventory of Bare"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    // The capture covers the whole test, so it is emptied for each row; otherwise the same text
    // from an earlier row could pass the third.
    log.Clear();
    EXPECT_EQ(c.thief->PlunderInventoryOf(*c.victim, 100), -2);
    EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, c.text));
  }
  shop->AddInventory(nullptr, INVENTORY_SELL);
}

// ---- who may attack whom ----

TEST_F(OrvelObjectBattle, RefusalsOfAnAttackOneRowPerReason) {
  cl_Dynasty* mine = NewDynasty();
  cl_Dynasty* ally = NewDynasty();
  cl_Dynasty* other = NewDynasty();
  ASSERT_TRUE(mine->ForceDiplomaticState(ally, DIP_ALLIANCE));

  cl_Sim* attacker = SimOf(mine);
  // Two ships of the same dynasty that differ in their cannons, so the rows against another ship
  // isolate that condition.
  auto* ship = Made<cl_Ship>("cl_Ship");
  auto* armedShip = Made<cl_Ship>("cl_Ship");
  auto* cart = Made<cl_Cart>("cl_Cart");
  ASSERT_TRUE(ship && armedShip && cart);
  ship->SetDynasty(mine);
  armedShip->SetDynasty(mine);
  auto* drivenCart = Made<cl_Cart>("cl_Cart");
  ASSERT_NE(drivenCart, nullptr);
  // The driver belongs to the other dynasty and gives the cart an operator; the cart without one
  // is refused for that reason.
  drivenCart->EnterAssignedArea(SimOf(other));
  // Impact 380 is the cannon count from the added rows.
  armedShip->GetImpactHolder().AddImpact(cl_GImpact(380, 2.0f, -1.0f));

  cl_Sim* servant = SimOf(nullptr);
  // The servant has no dynasty of its own, so the alliance check lets it pass and the servant
  // check has to catch it.
  servant->SetServantDynasty(mine);
  cl_Sim* marked = SimOf(other);
  marked->SetValueInt("NOT_ATTACKABLE", 1);
  cl_Sim* peaceful = SimOf(other);
  peaceful->GetImpactHolder().AddImpact(cl_GImpact(3, 1.0f, -1.0f));
  cl_Building* closedHouse = House(kBakery, other);
  cl_Sim* indoors = SimOf(other);
  // The house has lost no hit points, so fighting inside it is refused.
  indoors->SetMoveArea(closedHouse, false);
  cl_Sim* child = SimOf(other, 10);
  cl_Sim* immortal = SimOf(other);
  // Despite its name the call sets the property: false makes the sim immortal.
  immortal->GetCharacterSystem()->IsMortal(false);
  cl_Sim* npc = SimOf(other);
  npc->SetValueInt("BUILDING_NPC", 1);
  cl_Building* townHall = House(kTownHall, other);
  cl_Building* stand = House(kMarketStand, other);
  cl_Building* fort = House(kFort, other);
  cl_Building* ruin = House(kFort, other);
  // Takes 375 of the fort's 500 hit points; at the 125 left it counts as already ruined and is no
  // target.
  ruin->ModifyHP(-ruin->GetMaxHP() * 0.75f, false, 0.0f, nullptr);
  cl_Building* tower = House(kTower, other);
  cl_Building* harbour = House(kHarbour, other);
  cl_Building* bakery = House(kBakery, other);
  cl_Sim* nobody = SimOf(nullptr);
  cl_Sim* nobodyElse = SimOf(nullptr);
  cl_Sim* stranger = SimOf(other);

  // A result of 1 allows the attack and -1 refuses it. A ship against a tower or harbour is
  // refused without leaving a reason, so an empty text alone does not mean that the attack is
  // allowed.
  struct st_Case {
    char const* name;
    cl_OrvelObject* attacker;
    cl_OrvelObject* target;
    int expected;
    char const* refusal;  // "" for none
  } const cases[] = {
      {"no target", attacker, nullptr, -1, "@L_FILTER_NO_TARGET_+0@TKein Ziel"},
      {"allied dynasties", attacker, SimOf(ally), -1, "@L_FILTER_ALLIANCE_+0@TAlliert"},
      {"own dynasty", attacker, SimOf(mine), -1, "@L_FILTER_ALLIANCE_+0@TAlliert"},
      {"own servant", attacker, servant, -1, "@L_FILTER_SERVANT_+0@Teigener Stadtbedienstete"},
      {"not attackable", attacker, marked, -1, "@L_FILTER_NOT_ATTACKABLE_+0@Tnicht angreifbar"},
      {"peaceful target", attacker, peaceful, -1, "@L_FILTER_PEACEFUL_+0@TFriedvoll"},
      {"peaceful attacker", peaceful, attacker, -1, "@L_FILTER_PEACEFUL_+0@TFriedvoll"},
      {"inside a whole house", attacker, indoors, -1,
       "@L_FILTER_NO_FIGHTING_INSIDE_+0@Tkein Kampf in Gebäuden"},
      {"ship against a house", ship, bakery, -1,
       "@L_FILTER_NO_MILITARY_UNIT_+0@Tnicht vom Wasser angreifbar"},
      {"ship against a tower", ship, tower, -1, ""},
      {"ship against a harbour", ship, harbour, -1, ""},
      {"town hall", attacker, townHall, -1,
       "@L_FILTER_NO_PUBLIC_BUILDING_+0@Tkeine öffentlichen Gebäude"},
      {"market stand", attacker, stand, -1,
       "@L_FILTER_NO_PUBLIC_BUILDING_+0@Tkeine öffentlichen Gebäude"},
      {"a whole fort", attacker, fort, 1, ""},
      {"a ruined fort", attacker, ruin, -1, "@L_FILTER_NO_DESTROY_+0@TKann nicht zerstört werden"},
      {"ship against a sim", ship, stranger, -1,
       "@L_FILTER_CANT_ATTACK_LANDUNITS_+0@Tkann keine Landeinheiten angreifen"},
      {"a child", attacker, child, -1, "@L_FILTER_TOO_YOUNG_+0@Tkeine Kinder"},
      {"an immortal", attacker, immortal, -1, "@L_FILTER_NOT_MORTAL_+0@TUnsterblich"},
      {"a building's NPC", attacker, npc, -1, "@L_FILTER_NO_BUILDING_NPC_+0@Tnicht angreifbar"},
      {"ship against a cart", ship, cart, -1,
       "@L_FILTER_CANT_ATTACK_LANDUNITS_+0@Tkann keine Landeinheiten angreifen"},
      {"ship without cannons", ship, Made<cl_Ship>("cl_Ship"), -1,
       "@L_FILTER_NO_CANNONS_+0@Tnicht angreifbar"},
      {"ship with cannons", armedShip, Made<cl_Ship>("cl_Ship"), 1, ""},
      {"sim against a ship", attacker, Made<cl_Ship>("cl_Ship"), -1,
       "@L_FILTER_CANT_ATTACK_WATERUNITS_+0@Tkann keine Wassereinheiten angreifen"},
      {"a cart nobody drives", attacker, cart, -1, "@L_FILTER_NO_OPERATOR_+0@Tnicht angreifbar"},
      {"a driven cart", attacker, drivenCart, 1, ""},
      {"two of nobody", nobody, nobodyElse, -1, "@L_FILTER_ALLIANCE_+0@Talliiert"},
      {"a stranger", attacker, stranger, 1, ""},
      {"nobody against a stranger", nobody, stranger, 1, ""},
  };
  // The reasons are checked as whole texts, including case: "Alliert" comes from allied dynasties
  // and "alliiert" from two objects of nobody.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // The message of the row before would otherwise remain for a row that expects none.
    playcore::cl_FilterManager::ClearErrorMessage();
    EXPECT_EQ(c.attacker->BattleIsAttackable(c.target), c.expected);
    EXPECT_EQ(Refusal(), c.refusal);
  }
}

TEST_F(OrvelObjectBattle, RefusalsInsideBattles) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Sim* attacker = SimOf(a);
  cl_Sim* victim = SimOf(b);
  cl_Sim* helper = SimOf(a);
  ASSERT_GT(attacker->BattleJoin(victim, false, true), 0);
  int const battle = attacker->GetBattleID();
  ASSERT_EQ(victim->GetBattleID(), battle);
  // The helper enters the aggressors' side in the battle's records, and its own battle ID is set
  // by hand to match. Both sides of that link are needed for the checks below.
  Battles().JoinBattle(battle, helper, true, victim);
  helper->SetBattleID(battle);

  // A second battle with a higher ID, whose members serve as the strangers to the first one.
  cl_Sim* x = SimOf(nullptr);
  cl_Sim* y = SimOf(b);
  ASSERT_GT(x->BattleJoin(y, false, true), battle);
  cl_Sim* nobodyInBattle = x;
  cl_Sim* outsider = SimOf(b);

  // A positive result agrees with the side the asker fights on: the attacker gets 1 and the victim
  // answering gets 2. A member of another battle is refused, while someone in no battle can be
  // drawn in.
  struct st_Case {
    char const* name;
    cl_OrvelObject* attacker;
    cl_OrvelObject* target;
    int expected;
    char const* refusal;
  } const cases[] = {
      {"the other side of my battle", attacker, victim, 1, ""},
      {"the victims answer", victim, attacker, 2, ""},
      {"my own side", attacker, helper, -1, "@L_FILTER_ALLIANCE_+0@TAlliert"},
      {"another battle", attacker, y, -1, "@L_FILTER_CANT_ATTACK_+0@Tnicht angreifbar"},
      {"someone outside it", attacker, outsider, 1, ""},
      {"nobody at a dynasty's object", nobodyInBattle, outsider, -1,
       "@L_FILTER_NO_DYNASTY_+0@Tkeine arbeitslosen"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    playcore::cl_FilterManager::ClearErrorMessage();
    EXPECT_EQ(c.attacker->BattleIsAttackable(c.target), c.expected);
    EXPECT_EQ(Refusal(), c.refusal);
  }

  // Two members of one battle on one side are no enemies.
  cl_Sim* second = SimOf(b);
  // Joins the victims' side, since the aggressor flag is false and the opponent is the attacker.
  Battles().JoinBattle(battle, second, false, attacker);
  second->SetBattleID(battle);
  playcore::cl_FilterManager::ClearErrorMessage();
  // An outsider of the aggressors' dynasty gets side 1 and may attack, an outsider of no dynasty
  // finds no side to join, and the victim shares the side of the target.
  EXPECT_EQ(SimOf(a)->BattleIsAttackable(second), 1) << "joins where its own dynasty fights";
  EXPECT_EQ(SimOf(nullptr)->BattleIsAttackable(second), -1) << "no side for nobody";
  EXPECT_EQ(Refusal(), "@L_FILTER_CANT_ATTACK_+0@Tnicht angreifbar");
  EXPECT_EQ(victim->BattleIsAttackable(second), -1);
  EXPECT_EQ(Refusal(), "@L_FILTER_ALLIANCE_+0@TAlliert");
}

// ---- joining ----

TEST_F(OrvelObjectBattle, AJoinOpensABattleWithTheAttackerFirst) {
  cl_Dynasty* a = NewDynasty(true);
  cl_Dynasty* b = NewDynasty();
  // The battle music is chosen for the local player, so the attacker's dynasty is made that player
  // before the join.
  m_spWorld->SetLocalPlayerDynastyId(a->GetID());
  // Proves that the two are not foes yet, so the state found after the join is the join's doing.
  ASSERT_TRUE(b->GetDiplomaticState(a->GetID()) != DIP_FOE);
  a->SetFavor(b, 80);
  cl_SmartPointer<playcore::cl_MusicGameModule> music = new playcore::cl_MusicGameModule();
  // The module is found by this name. The test takes it out again at the end.
  m_spGame->AttachModule("MusicCtrl", *music);

  cl_Sim* attacker = SimOf(a);
  attacker->SetPartyMember(true);
  cl_Sim* defender = SimOf(b);
  // A guard of the town: no deed of its own is remembered, the battle's is "attack".
  defender->GetImpactHolder().AddImpact(cl_GImpact(314, 1.0f, -1.0f));
  // The defender answers an attack: the attacker is the battle's first.
  int const battle = defender->BattleJoin(attacker, true, false);
  ASSERT_GT(battle, 0);
  // One call by the defender puts both into the battle, sets both fighting and gives the defender
  // the attacker as its target.
  EXPECT_EQ(attacker->GetBattleID(), battle);
  EXPECT_EQ(defender->GetBattleID(), battle);
  EXPECT_TRUE(attacker->GetState(STATE_FIGHTING));
  EXPECT_TRUE(defender->GetState(STATE_FIGHTING));
  EXPECT_EQ(defender->GetBattleTargetID(), attacker->GetID());
  cl_BattleCtrl::st_BattleStatistic statistic;
  ASSERT_TRUE(Battles().GetBattleStatistic(battle, statistic));
  // The attacker is recorded as the aggressor although the defender made the call; the flag that
  // says it was attacked swaps the roles. The defender stands on side 2.
  EXPECT_EQ(statistic.m_InitialAggressor, attacker->GetID());
  EXPECT_EQ(statistic.GetObjectSide(defender->GetID()), 2);
  // The favour set from one side is read from the other: the attack lowers it by 45, from 80 to
  // 35.
  EXPECT_EQ(b->GetFavor(a), 35);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), DIP_FOE);
  // The text comes from row 20 of the song table added by this fixture.
  EXPECT_STREQ(music->GetNextMusic().GetBuffer(), "battle_land");
  cl_ActionData* deed = Battles().GetAction(battle);
  ASSERT_NE(deed, nullptr);
  EXPECT_EQ(deed->m_Name, "attack");
  // The deed names the attacker as its actor and the caller of BattleJoin as its victim.
  EXPECT_EQ(deed->m_ActorID, attacker->GetID());
  EXPECT_EQ(deed->m_VictimID, defender->GetID());

  // A ship of the local player starts the sea's music; the attacked ship's deed is the battle's.
  auto* ship = Made<cl_Ship>("cl_Ship");
  // Giving the ship to the local player's dynasty is what brings the music in; the target has no
  // owner.
  ship->SetDynasty(a);
  auto* target = Made<cl_Ship>("cl_Ship");
  int const sea = ship->BattleJoin(target, false, true);
  ASSERT_GT(sea, battle);
  EXPECT_STREQ(music->GetNextMusic().GetBuffer(), "battle_sea");
  ASSERT_NE(Battles().GetAction(sea), nullptr);
  // The name of the deed depends on what is attacked: a ship here, a sim above.
  EXPECT_EQ(Battles().GetAction(sea)->m_Name, "attackship");
  // The game must let go of the module before the local pointer does.
  m_spGame->DetachModule("MusicCtrl");
}

TEST_F(OrvelObjectBattle, AJoinIsRefusedToThePeacefulAndInsideClosedHouses) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Sim* peaceful = SimOf(a);
  // Impact 3 is the peaceful one of the added rows; whoever carries it cannot join, whether or not
  // an enemy is given.
  peaceful->GetImpactHolder().AddImpact(cl_GImpact(3, 1.0f, -1.0f));
  cl_Sim* enemy = SimOf(b);
  EXPECT_EQ(peaceful->BattleJoin(enemy, false, false), -1);
  EXPECT_EQ(peaceful->BattleJoin(nullptr, false, false), -1);

  cl_Building* house = House(kBakery, b);
  // The enemy sits in a whole house and the attacker stands outside, so the join is refused.
  enemy->SetMoveArea(house, false);
  cl_Sim* attacker = SimOf(a);
  EXPECT_EQ(attacker->BattleJoin(enemy, false, false), -1);
  // A house down to 0.3 of its hit points lets anyone fight inside.
  house->ModifyHP(-house->GetMaxHP() * 0.7f, false, 0.0f, nullptr);
  // The house has lost 350 of its 500 hit points. The same pair that was refused before may now
  // fight.
  EXPECT_GT(attacker->BattleJoin(enemy, false, false), 0);
  // The battle just opened has the ID 1, so none of the refused joins used up a number.
  EXPECT_EQ(m_spWorld->GetBattleCtrl()->GetLastBattleID(), 1);
}

TEST_F(OrvelObjectBattle, AThirdJoinsTheSideAgainstItsEnemy) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Sim* attacker = SimOf(a);
  cl_Sim* victim = SimOf(b);
  int const battle = attacker->BattleJoin(victim, false, false);
  ASSERT_GT(battle, 0);

  // A sim of nobody with no home takes no side by itself: it joins against the one it attacks.
  cl_Sim* passer = SimOf(nullptr);
  // 0 says that the battle exists but the sim has no reason of its own to choose a side; the enemy
  // it names in the next call makes the choice.
  EXPECT_EQ(passer->BattleGetSideAI(battle), 0);
  // The return is the ID of the running battle: an enemy already in one draws the newcomer into it
  // instead of opening another.
  EXPECT_EQ(passer->BattleJoin(attacker, false, false), battle);
  cl_BattleCtrl::st_BattleStatistic statistic;
  ASSERT_TRUE(Battles().GetBattleStatistic(battle, statistic));
  // The one it attacks is on side 1, so it lands on side 2.
  EXPECT_EQ(statistic.GetObjectSide(passer->GetID()), 2);

  // Attacked by a member, a civilian's deed replaces the battle's.
  cl_Sim* civilian = SimOf(nullptr);
  // The second argument says that the civilian is the one attacked, so it joins the side against
  // the attacker and brings its own deed along.
  EXPECT_EQ(civilian->BattleJoin(attacker, true, false), battle);
  EXPECT_EQ(Battles().GetAction(battle)->m_Name, "attackcivilian");
  // The actor remains the member who attacked, not the civilian that called the join.
  EXPECT_EQ(Battles().GetAction(battle)->m_ActorID, attacker->GetID());
  // A building attacked gives its deed.
  cl_Building* shop = House(kBakery, b);
  EXPECT_EQ(shop->BattleJoin(attacker, true, false), battle);
  EXPECT_EQ(Battles().GetAction(battle)->m_Name, "attackbuilding");
}

TEST_F(OrvelObjectBattle, TheRememberedEnemyComesOnceThenTheMostThreatening) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Sim* attacker = SimOf(a);
  cl_Sim* victim = SimOf(b);
  cl_Sim* strong = SimOf(b);
  ASSERT_GT(attacker->BattleJoin(victim, false, true), 0);
  int const battle = attacker->GetBattleID();
  // Added through the controller and not by BattleJoin, so the attacker goes on remembering the
  // first victim as its target.
  Battles().JoinBattle(battle, strong, false, attacker);
  strong->SetBattleID(battle);
  strong->ModifyHP(-60.0f, false, 0.0f, nullptr);  // the weaker one threatens more

  // -1 names no battle, so there is nobody to choose from.
  EXPECT_EQ(attacker->BattleGetNextEnemy(-1), nullptr);
  // The first call hands out the remembered target and forgets it, which the ID of -1 afterwards
  // shows. The second call therefore has to choose by threat.
  EXPECT_EQ(attacker->BattleGetNextEnemy(0), victim);
  EXPECT_EQ(attacker->GetBattleTargetID(), -1);
  EXPECT_EQ(attacker->BattleGetNextEnemy(0), strong);
  // Buildings pick no enemies.
  cl_Building* shop = House(kBakery, a);
  EXPECT_EQ(shop->BattleGetNextEnemy(battle), nullptr);
}

TEST_F(OrvelObjectBattle, TheThreatOfAnEnemy) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Fighter* me = NewFighter(a);
  // An empty record is enough, as the expected values below follow from the enemy's condition
  // alone.
  cl_BattleCtrl::st_BattleInfo const info;
  // A whole enemy nearby counts 10. Losing half its hit points adds 35 and gives 45, being in
  // another area takes 10 off and gives 35, and a weapon adds twice its damage: 10 + 2 x 7 = 24.
  struct st_Case {
    char const* name;
    float hpLost;
    bool sameArea;
    float weapon;  // < 0: no fight control
    unsigned state;
    float expected;
  } const cases[] = {
      {"whole, near, unarmed", 0.0f, true, -1.0f, 0, 10.0f},
      {"half its hit points", 50.0f, true, -1.0f, 0, 45.0f},
      {"elsewhere", 50.0f, false, -1.0f, 0, 35.0f},
      {"armed", 0.0f, true, 7.0f, 0, 24.0f},
      {"harmless", 0.0f, true, 7.0f, cl_FightCtrl::kStateMovingAway, 0.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Fighter* enemy = NewFighter(b);
    enemy->ModifyHP(-c.hpLost, false, 0.0f, nullptr);
    // Another fighter serves as the area, so the two no longer share one.
    if (!c.sameArea) enemy->SetMoveArea(NewFighter(), false);
    if (c.weapon >= 0.0f) {
      enemy->Arm(c.weapon);
      // Arm leaves the control without an owner, so Init has to bind it first; Update then makes
      // the state set take effect before the threat is read.
      if (c.state != 0) {
        enemy->Control()->Init(enemy);
        enemy->Control()->SetState(c.state);
        enemy->Control()->Update();
      }
    }
    EXPECT_FLOAT_EQ(me->BattleGetThreat(info, enemy), c.expected);
  }
  // Null and the asker itself are no threat, and neither is someone it may not attack.
  EXPECT_EQ(me->BattleGetThreat(info, nullptr), 0.0f);
  EXPECT_EQ(me->BattleGetThreat(info, me), 0.0f);
  EXPECT_EQ(me->BattleGetThreat(info, NewFighter(a)), 0.0f);  // not attackable: allied
}

TEST_F(OrvelObjectBattle, EnemiesInRangeAreThoseThreateningAboveAHundred) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  // A negative damage leaves the fighter unarmed. Of the type flags used here, 1 marks a moving
  // object and 2 a building; 0 is neither and keeps it out of the search.
  auto place = [&](cl_Dynasty* owner, float damage, cl_Vector3 at, int flags) {
    cl_Fighter* fighter = NewFighter(owner);
    fighter->SetTypeFlags(flags);
    fighter->SetPosition(at);
    if (damage >= 0.0f) fighter->Arm(damage);
    return fighter;
  };
  cl_Fighter* me = place(a, -1.0f, {0, 0, 0}, 1);
  // Its threat is 110, just above the limit of 100.
  cl_Fighter* dangerous = place(b, 50.0f, {100, 0, 0}, 1);  // 10 + 2 x 50
  cl_Fighter* tower = place(b, 50.0f, {0, 0, -100}, 2);
  place(b, 40.0f, {0, 0, 100}, 1);  // 90: not enough
  cl_Fighter* far = place(b, 50.0f, {2500, 0, 0}, 1);
  place(a, 50.0f, {10, 0, 0}, 1);  // allied
  place(b, 50.0f, {20, 0, 0}, 0);  // neither a moving object nor a building

  // The list starts with an entry that must not remain: unlike the loading searches further down,
  // this one replaces what it is given.
  std::vector<cl_OrvelObject*> list{me};
  EXPECT_EQ(me->GetEnemiesInRange(1000.0f, list), 2);
  // The order of the result is not part of the check, so both lists are sorted by pointer before
  // they are compared.
  std::sort(list.begin(), list.end());
  std::vector<cl_OrvelObject*> expected{dangerous, tower};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list, expected);
  // A range no int can hold searches as far as an int reaches; none at all finds nothing.
  EXPECT_EQ(me->GetEnemiesInRange(1e30f, list), 3);
  EXPECT_NE(std::find(list.begin(), list.end(), far), list.end());
  // Infinity is cut down to the same reach as any other range that is too large, so the far
  // fighter at 2500 is found again.
  EXPECT_EQ(me->GetEnemiesInRange(std::numeric_limits<float>::infinity(), list), 3);
  // A range that is not a number matches nothing, and the list is emptied rather than left with
  // the entries of the call before.
  EXPECT_EQ(me->GetEnemiesInRange(std::numeric_limits<float>::quiet_NaN(), list), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(OrvelObjectBattle, ArmedWarshipsAndCorsairsAttackedAtSeaAreNoDeed) {
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  // The cart types 7 and 8 are excused only while they carry cannons: type 7 without any gives a
  // deed again, and type 5 gives one even with four.
  struct st_Case {
    int type;
    float cannons;
    char const* deed;  // the battle's action after the ship is attacked; null: the one before
  } const cases[] = {
      {7, 2.0f, nullptr},      {8, 1.0f, nullptr},      {7, 0.0f, "attackship"},
      {5, 4.0f, "attackship"}, {6, 0.0f, "attackship"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.type);
    cl_Sim* attacker = SimOf(a);
    // Each row opens its own battle, so the deed compared belongs to that battle alone.
    int const battle = attacker->BattleJoin(SimOf(b), false, false);
    ASSERT_GT(battle, 0);
    cl_ActionData* before = Battles().GetAction(battle);
    auto* ship = Made<cl_Ship>("cl_Ship");
    ship->SetDynasty(b);
    ship->SetCartType(c.type);
    // The impact is added only for a positive count, so a row with 0 has no cannon impact at all.
    if (c.cannons > 0.0f) ship->GetImpactHolder().AddImpact(cl_GImpact(380, c.cannons, -1.0f));
    EXPECT_EQ(ship->BattleJoin(attacker, true, false), battle);
    ASSERT_NE(Battles().GetAction(battle), nullptr);
    if (c.deed) {
      EXPECT_EQ(Battles().GetAction(battle)->m_Name, c.deed);
    } else {
      // Compares the pointers: the battle must still hold the very deed that opened it, not an
      // equal new one.
      EXPECT_EQ(Battles().GetAction(battle), before);
    }
  }
}

TEST_F(OrvelObjectBattle, AFirstVictimOfTheLocalPlayerSoundsTheHornAndABuildingMakesTheNews) {
  cl_Dynasty* player = NewDynasty(true);
  cl_Dynasty* enemy = NewDynasty();
  cl_Dynasty* other = NewDynasty();
  m_spWorld->SetLocalPlayerDynastyId(player->GetID());
  cl_SmartPointer<cl_HornDouble> sounds = new cl_HornDouble();
  // The horn is played through whatever stands at this path, so the double has to be registered
  // before the first battle.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*sounds, "\\SoundSystem"));
  // Written in the form the double notes: file, volume, loops and channel.
  std::string const horn = "measures/warning_horn+0.wav 1.000000 1 @c2";

  // The horn sounds when the battle's first victim is the local player's, and the news needs that
  // victim to be a building as well. A later victim changes nothing, even if it belongs to the
  // player.
  struct st_Case {
    char const* name;
    cl_OrvelObject* first;   // joins as the battle's first victim
    cl_OrvelObject* second;  // then joins the victims too (null: none)
    int horns;
    bool news;
  } const cases[] = {
      {"the player's building", House(kBakery, player), nullptr, 1, true},
      {"the player's sim", SimOf(player), nullptr, 1, false},
      {"another dynasty's building", House(kBakery, other), nullptr, 0, false},
      {"the player's building after another's sim", SimOf(other), House(kBakery, player), 0, false},
      {"two of the player's", SimOf(player), House(kBakery, player), 1, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    sounds->m_Played.clear();
    m_Hud->m_Events.clear();
    cl_Sim* attacker = SimOf(enemy);
    // Creating the battle enters the attacker; the victim joins by a call of its own, and that
    // join is what sets off the horn and the news.
    int const battle = Battles().CreateBattle(attacker, c.first);
    ASSERT_TRUE(Battles().JoinBattle(battle, c.first, false, attacker));
    if (c.second) {
      ASSERT_TRUE(Battles().JoinBattle(battle, c.second, false, attacker));
    }
    // Builds a list with the horn repeated as often as expected, so a wrong sound and a wrong
    // count both fail.
    EXPECT_EQ(sounds->m_Played, std::vector<std::string>(static_cast<size_t>(c.horns), horn));
    cl_HUDNewsEvent* news = nullptr;
    int newsCount = 0;
    // Other events may arrive during the join, so the list is searched for news events and the
    // last one found is kept for the checks.
    for (auto const& event : m_Hud->m_Events) {
      if (auto* found = DynamicCast<cl_HUDNewsEvent>(event.Get())) {
        news = found;
        ++newsCount;
      }
    }
    ASSERT_EQ(newsCount, c.news ? 1 : 0);
    if (!news) continue;
    EXPECT_STREQ(news->m_String1.GetBuffer(), "military");
    EXPECT_EQ(news->m_fDisplayTime, -1.0f);
    EXPECT_EQ(news->m_spSubject.Get(), static_cast<kernel::cl_CoreNode*>(c.first));
    EXPECT_TRUE(Shows(news->m_spHeaderText, "BATTLE_DYNASTY_SELF_ATTACKED_MSG_HEAD"));
    EXPECT_TRUE(Shows(news->m_spBodyText, "BATTLE_DYNASTY_SELF_ATTACKED_BUILDING_MSG_BODY"));
    ASSERT_GE(news->m_spBodyText->GetParams().size(), 2u);
    int building = 0, aggressors = 0;
    news->m_spBodyText->GetParams()[0].GetInt32(building);
    news->m_spBodyText->GetParams()[1].GetInt32(aggressors);
    // The first parameter of the body is the building's ID and the second the ID of the attacking
    // dynasty, not of the sim that attacked.
    EXPECT_EQ(building, c.first->GetID());
    EXPECT_EQ(aggressors, enemy->GetID());
  }
  // The path must be free before the local pointer releases the double, or later tests would still
  // play through it.
  kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
}

TEST_F(OrvelObjectBattle, JoiningABattleEndsTheFightTask) {
  cl_Fighter* fighter = NewFighter(NewDynasty());
  cl_Fighter* target = NewFighter(NewDynasty());
  // The fight control double accepts the task without a real fight, so the task is still running
  // when the battle begins.
  ASSERT_TRUE(fighter->Fight(nullptr, target, "fight", "Fight", nullptr));
  // The task is found under the name passed as the fourth argument of Fight, which differs in case
  // from the behaviour's name before it.
  auto* task = DynamicCast<cl_FightTask>(fighter->GetTaskManager()->GetTask("Fight"));
  ASSERT_NE(task, nullptr);
  EXPECT_FALSE(task->IsFinalized());
  // Creating the battle already ends the task and sets the first fighter fighting; the target
  // needs its own join before it is fighting too.
  int const battle = Battles().CreateBattle(fighter, target);
  EXPECT_TRUE(task->IsFinalized());
  EXPECT_TRUE(fighter->GetState(STATE_FIGHTING));
  EXPECT_TRUE(Battles().JoinBattle(battle, target, false, fighter));
  EXPECT_TRUE(target->GetState(STATE_FIGHTING));
}

TEST_F(OrvelObjectBattle, WhoMayCryForTheGuards) {
  // A started game: its memory keeps the deed's event, whose evidence flag decides.
  {
    // Stands only for the length of this block, so the game starts without the usual preparation
    // of the world.
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    ASSERT_TRUE(m_spWorld->GameStart());
  }
  cl_Dynasty* a = NewDynasty();
  cl_Dynasty* b = NewDynasty();
  cl_Sim* attacker = SimOf(a);
  // The deed is remembered as the dynasty's: its event carries the evidence flag.
  attacker->MakeDynastySim(true);
  cl_Sim* victim = SimOf(b);
  int const battle = attacker->BattleJoin(victim, false, false);
  ASSERT_GT(battle, 0);
  // Puts a sim on one side of the running battle, against the attacker or the victim according to
  // the flag, and sets its own battle ID to match.
  auto member = [&](cl_Dynasty* dynasty, bool aggressor) {
    cl_Sim* sim = SimOf(dynasty);
    Battles().JoinBattle(battle, sim, aggressor, aggressor ? victim : attacker);
    sim->SetBattleID(battle);
    return sim;
  };
  cl_Sim* helper = member(b, false);
  cl_Sim* ally = member(a, true);
  cl_Sim* resting = member(b, false);
  // Stays in the battle's records but no longer fights, so its side alone must not be enough.
  resting->SetState(STATE_FIGHTING, false);
  cl_Sim* onlooker = SimOf(b);  // fighting in the battle's name, but on no side of it
  onlooker->SetState(STATE_FIGHTING, true);
  // Has the state and the ID but no entry in the battle, the opposite of the resting sim.
  onlooker->SetBattleID(battle);
  cl_Sim* quietAttacker = SimOf(a);
  cl_Sim* quietVictim = SimOf(b);
  // Opens a second battle, one that keeps no deed, so there is nothing that guards could be called
  // for.
  ASSERT_GT(quietAttacker->BattleJoin(quietVictim, false, true), battle);
  // Never given a world; the question must be answered with no instead of reaching for one.
  cl_SmartPointer<cl_Fighter> loose = new cl_Fighter();

  cl_ActionData* deed = Battles().GetAction(battle);
  // The rows change this deed's evidence, so it has to exist.
  ASSERT_NE(deed, nullptr);
  struct st_Case {
    char const* name;
    cl_OrvelObject* object;
    bool evidence;
    bool cries;
  } const cases[] = {
      {"the attacked, seen", victim, true, true},
      {"the attacked's side", helper, true, true},
      {"the attacked, unseen", victim, false, false},
      {"the attacker", attacker, true, false},
      {"the attacker's side", ally, true, false},
      {"no longer fighting", resting, true, false},
      {"on no side", onlooker, true, false},
      {"a battle without a deed", quietVictim, true, false},
      {"outside any world", loose, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share a single deed, so the flag is set anew before each question instead of
    // relying on the row before.
    m_spWorld->GetActionClass()->SetEvidence(deed, c.evidence);
    EXPECT_EQ(c.object->CanCryForGuards(), c.cries);
  }
}

TEST_F(OrvelObjectBattle, SidesTakenByHomeWorkOrDiplomacy) {
  cl_Dynasty* aggressors = NewDynasty();
  cl_Dynasty* victims = NewDynasty();
  cl_Sim* attacker = SimOf(aggressors);
  cl_Sim* victim = SimOf(victims);
  int const battle = attacker->BattleJoin(victim, false, true);
  ASSERT_GT(battle, 0);
  // Makes a shop of the given dynasty and enters it on the chosen side. The owner and the side are
  // separate, which allows a building that stands against its own dynasty.
  auto inBattle = [&](cl_Dynasty* owner, bool aggressor) {
    cl_Building* building = House(kBakery, owner);
    Battles().JoinBattle(battle, building, aggressor, aggressor ? victim : attacker);
    return building;
  };
  cl_Building* victimsHouse = inBattle(victims, false);
  cl_Building* aggressorsShop = inBattle(aggressors, true);
  cl_Building* turncoatHouse =
      inBattle(aggressors, false);  // on the victims' side, its dynasty not
  // Belongs to the victims but is not in the battle, so a home there decides nothing and the
  // working place is asked next.
  cl_Building* quietHouse = House(kBakery, victims);

  // The sims have no dynasty, so only the home and the working place can give them a side.
  auto resident = [&](cl_Building* home, cl_Building* work) {
    cl_Sim* sim = SimOf(nullptr);
    if (home) sim->SetHome(home);
    if (work) sim->SetWorkingPlace(work);
    return sim;
  };
  // A dynasty in the given states towards the aggressors and the victims.
  auto third = [&](en_DiplomaticState towardsAggressors, en_DiplomaticState towardsVictims) {
    cl_Dynasty* dynasty = NewDynasty();
    EXPECT_TRUE(dynasty->ForceDiplomaticState(aggressors, towardsAggressors));
    EXPECT_TRUE(dynasty->ForceDiplomaticState(victims, towardsVictims));
    return dynasty;
  };
  auto rogue = [&](cl_Dynasty* dynasty) {
    cl_Sim* sim = SimOf(dynasty);
    // The profession's class is what keeps home and work out of the decision and leaves it to
    // diplomacy.
    sim->SetProfession(kThief);
    return sim;
  };

  // A home in the battle decides before the working place, unless its dynasty and its side
  // contradict each other. A rogue needs an ally on one side and no peace with the other; being at
  // war with one side is not enough. Rogues and plain objects of nobody side with the victims.
  struct st_Case {
    char const* name;
    cl_OrvelObject* object;
    int side;
  } const cases[] = {
      {"home on the victims' side", resident(victimsHouse, aggressorsShop), 2},
      {"home out of it, work on the aggressors' side", resident(quietHouse, aggressorsShop), 1},
      {"home whose dynasty fights on the other side", resident(turncoatHouse, nullptr), 0},
      {"neither home nor work", resident(nullptr, nullptr), 0},
      {"a rogue allied with the aggressors", rogue(third(DIP_ALLIANCE, DIP_FOE)), 1},
      {"a rogue allied with the victims", rogue(third(DIP_FOE, DIP_ALLIANCE)), 2},
      {"a rogue at peace and at war, allied to none", rogue(third(DIP_NAP, DIP_FOE)), 0},
      {"a rogue allied and at peace", rogue(third(DIP_ALLIANCE, DIP_NAP)), 0},
      {"a rogue of nobody", rogue(nullptr), 2},
      {"an object allied with the victims", NewFighter(third(DIP_NEUTRAL, DIP_ALLIANCE)), 2},
      {"an object of nobody", NewFighter(), 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object->BattleGetSideAI(battle), c.side);
  }
  // -1 means that the battle does not exist, as opposed to 0 for one in which no side is taken.
  EXPECT_EQ(NewFighter()->BattleGetSideAI(battle + 100), -1) << "no such battle";
}

TEST_F(OrvelObjectBattle, ProjectilesOfTwoKindsOnly) {
  cl_Fighter* shooter = NewFighter();
  struct st_Case {
    int type;
    char const* made;  // null: none
  } const cases[] = {
      {2, "cl_Cannonball"}, {4, "cl_ThrownObject"}, {0, nullptr},  {1, nullptr},
      {3, nullptr},         {5, nullptr},           {-1, nullptr},
  };
  // Only the types 2 and 4 make something. The other numbers, including ones outside the range,
  // give null and leave the shooter's list as it was.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.type);
    size_t const before = shooter->GetProjectiles().size();
    i_Projectile* projectile = shooter->SpawnProjectile(static_cast<en_ProjectileType>(c.type));
    ASSERT_EQ(projectile != nullptr, c.made != nullptr);
    // A projectile made is also entered in the shooter's own list, one entry for each call.
    EXPECT_EQ(shooter->GetProjectiles().size(), before + (c.made ? 1 : 0));
    if (c.made) {
      EXPECT_STREQ(projectile->GetCreateStruct()->m_ClassName, c.made);
    }
  }

  // 1800 units from the launch point, which the offset lifts above the shooter.
  cl_Fighter* target = NewFighter();
  // The offset lifts the launch point by 100 units to the target's height, so the way is straight
  // and exactly 1800 long.
  target->SetPosition(cl_Vector3(0, 100, 1800));
  struct st_Throw {
    char const* name;
    char const* made;
    float flight;  // 1800 units at 1800 or 600 a second
  } const throws[] = {
      {"Cannon", "cl_Cannonball", 1.0f},  {"ship_CANNONBALL", "cl_Cannonball", 1.0f},
      {"cannon", "cl_Cannonball", 1.0f},  {"stone", "cl_ThrownObject", 3.0f},
      {"canon", "cl_ThrownObject", 3.0f}, {"", "cl_ThrownObject", 3.0f},
  };
  for (auto const& t : throws) {
    SCOPED_TRACE(t.name);
    // Starts at a value that no flight can have, so a call that does not write it fails the check.
    float flight = -1.0f;
    // The name chooses the kind: one that contains "cannon", in any case and at any place, flies
    // as a cannonball. "canon" with one n and the empty name fall back to a thrown object.
    i_Projectile* projectile =
        shooter->ThrowObject(target, t.name, flight, 0.5f, cl_Vector3(0, 100, 0));
    ASSERT_NE(projectile, nullptr);
    EXPECT_STREQ(projectile->GetCreateStruct()->m_ClassName, t.made);
    // A cannonball covers 1800 units a second and arrives after 1, a thrown object covers 600 and
    // arrives after 3.
    EXPECT_FLOAT_EQ(flight, t.flight);
  }
  cl_SmartPointer<cl_Fighter> loose = new cl_Fighter();
  EXPECT_EQ(loose->SpawnProjectile(EN_PROJECTILE_CANNONBALL), nullptr) << "no world, no projectile";
}

TEST_F(OrvelObjectBattle, ASquadIsLedByItsMakerAndEndsWithIt) {
  // The squads' measures wait in their script until the squad wakes them.
  std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Measures";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "SquadGather.lua")
      << "function Run() WaitForMessage('WaitForSquad') end\n";
  // The old manager is replaced by a fresh one, which then needs its bindings and its place in the
  // node tree before a squad can start a script.
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::GetInstance();
  manager->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
  kernel::cl_Core::GetInstance()->RegisterNode(*manager, "\\ScriptMgr");

  cl_Fighter* leader = NewFighter();
  cl_Fighter* follower = NewFighter();
  // A measure of -1 and one that the database lacks both end without a squad, and the leader must
  // not be left holding a half-made one.
  EXPECT_EQ(leader->SquadCreate(-1, nullptr, "lead", "follow"), nullptr)
      << "a squad that does not run";
  EXPECT_EQ(leader->SquadGet(), nullptr);
  // The squad's measure must start: one the database does not know leaves no squad behind.
  EXPECT_EQ(leader->SquadCreate(7, nullptr, "lead", "follow"), nullptr);
  EXPECT_EQ(leader->SquadGet(), nullptr);
  EXPECT_EQ(follower->SquadGet(), nullptr);

  // Held by a counted pointer, because the squad is still examined after its leader has let it go.
  cl_SmartPointer<cl_AISquad> first = leader->SquadCreate(3800, nullptr, "lead", "follow");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(first->GetCurrentMeasure()->GetEntryId(), 3800) << "the squad runs its measure itself";
  EXPECT_EQ(leader->SquadGet(), first.Get());
  EXPECT_EQ(first->GetLeader(), leader);
  EXPECT_STREQ(first->GetLeaderBehavior().GetBuffer(), "lead");
  EXPECT_STREQ(first->GetMemberBehavior().GetBuffer(), "follow");
  // The place -1 leaves the choice to the squad.
  ASSERT_TRUE(first->AddMember(-1, follower));
  EXPECT_EQ(follower->SquadGet(), first.Get());

  // A member that drops the squad leaves it; the squad goes on.
  follower->SquadDestroy();
  EXPECT_EQ(follower->SquadGet(), nullptr);
  // Only the leader's leaving shuts a squad down, not a member's.
  EXPECT_NE(first->GetState(), SQUAD_SHUTDOWN);
  // Coming back it takes its old place again; joining another squad leaves that place empty.
  ASSERT_TRUE(first->AddMember(-1, follower));
  // Still two places after the return, so coming back did not open a third.
  EXPECT_EQ(first->GetMemberCount(), 2);
  cl_SmartPointer<cl_AISquad> other = NewFighter()->SquadCreate(3801, nullptr, "", "");
  ASSERT_NE(other, nullptr);
  // Only the new squad is named here; the old one has to notice by itself that the follower is
  // gone.
  follower->SquadSet(other);
  // Looks at each place instead of the count, since a place left empty may still be counted.
  for (int place = 0; place < first->GetMemberCount(); ++place)
    EXPECT_NE(first->GetMember(place), follower);

  // A new squad of the leader ends the one it led, and its measure with it.
  cl_SmartPointer<cl_AISquad> second = leader->SquadCreate(3802, nullptr, "lead", "follow");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetState(), SQUAD_SHUTDOWN);
  // Shutting down also ends the measure, so no script goes on waiting for a squad that is over.
  EXPECT_EQ(first->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(leader->SquadGet(), second.Get());
  leader->SquadDestroy();
  EXPECT_EQ(second->GetState(), SQUAD_SHUTDOWN);
  EXPECT_EQ(leader->SquadGet(), nullptr);
}

TEST_F(OrvelObjectBattle, CartsInLoadingRange) {
  cl_Dynasty* mine = NewDynasty();
  cl_Dynasty* theirs = NewDynasty();
  cl_Fighter* loader = NewFighter(mine);
  // The position and the reach are set apart from each other, so a cart can fail either the search
  // or the loader's own distance check.
  auto cart = [&](cl_Dynasty* owner, float x, bool inReach) {
    auto* made = Made<cl_Cart>("cl_Cart");
    made->SetDynasty(owner);
    made->SetTypeFlags(4);
    made->SetPosition(cl_Vector3(x, 0, 0));
    if (inReach) loader->m_Reach.push_back(made);
    return made;
  };
  // This cart and the next lie equally far away on opposite sides; they differ only in their
  // owner.
  cl_Cart* own = cart(mine, 1000.0f, true);
  cl_Cart* foreign = cart(theirs, -1000.0f, true);
  cart(mine, 500.0f, false);  // not within its own loading distance
  cart(mine, 5200.0f, true);  // beyond the search
  struct st_Case {
    char const* name;
    bool sameDynastyOnly;
    std::vector<cl_Cart*> found;
  } const cases[] = {
      {"the dynasty's own", true, {own}},
      {"any in reach", false, {own, foreign}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<cl_Cart*> carts;
    // The list is fresh and empty for each row, so the return equals the number of carts found.
    EXPECT_EQ(loader->FindCartsInLoadingRange(carts, mine->GetID(), c.sameDynastyOnly),
              static_cast<int>(c.found.size()));
    std::sort(carts.begin(), carts.end());
    std::vector<cl_Cart*> expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(carts, expected);
  }
  // The list is appended to.
  std::vector<cl_Cart*> carts{nullptr};
  // The list starts with one null entry and one cart is added: the return is the length of the
  // whole list, not the number newly found.
  EXPECT_EQ(loader->FindCartsInLoadingRange(carts, mine->GetID(), true), 2);
}

TEST_F(OrvelObjectBattle, SimsInLoadingRange) {
  cl_Dynasty* mine = NewDynasty();
  cl_Dynasty* friends = NewDynasty();
  cl_Dynasty* foes = NewDynasty();
  ASSERT_TRUE(mine->ForceDiplomaticState(foes, DIP_FOE));
  cl_Fighter* loader = NewFighter(mine);
  // Three properties are set one by one: the distance, whether the sim belongs to the dynasty's
  // own members, and whether the loader reaches it.
  auto sim = [&](cl_Dynasty* owner, float x, bool dynastySim, bool inReach) {
    cl_Sim* made = SimOf(owner);
    made->MakeDynastySim(dynastySim);
    made->SetPosition(cl_Vector3(x, 0, 0));
    if (inReach) loader->m_Reach.push_back(made);
    return made;
  };
  // A sim of the asking dynasty needs to be within the search and nothing else. One of another
  // dynasty must also be a dynasty sim, lie in reach and not be a foe's; each row breaks one
  // condition.
  struct st_Case {
    char const* name;
    cl_Sim* sim;
    bool found;
  } const cases[] = {
      {"own, out of reach", sim(mine, 600.0f, false, false), true},
      {"own, beyond the search", sim(mine, 1300.0f, true, true), false},
      {"a friend's dynasty sim in reach", sim(friends, -600.0f, true, true), true},
      {"a friend's dynasty sim out of reach", sim(friends, -700.0f, true, false), false},
      {"a friend's worker in reach", sim(friends, 300.0f, false, true), false},
      {"a foe's dynasty sim in reach", sim(foes, 200.0f, true, true), false},
  };
  std::vector<cl_Sim*> sims;
  loader->FindSimsInLoadingRange(sims, mine->GetID(), true);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::find(sims.begin(), sims.end(), c.sim) != sims.end(), c.found);
  }
  // Makes sure that nothing beyond the two expected sims was taken.
  EXPECT_EQ(sims.size(), 2u);

  // A building takes the sims inside it, however far they stand.
  cl_Building* house = House(kBakery, mine);
  cl_Sim* inside = sim(mine, 4000.0f, false, false);
  cl_Sim* guest = sim(friends, 4000.0f, true, false);
  // Entered as links of the house, without moving the sims: they stay at 4000, far beyond what a
  // search by distance would find.
  house->GetSimsNode()->AddLink(*inside);
  house->GetSimsNode()->AddLink(*guest);
  sims.clear();
  // The guest is linked just like the other sim and is still left out, so being inside does not
  // replace the check of the dynasty.
  EXPECT_EQ(house->FindSimsInLoadingRange(sims, mine->GetID(), true), 1);
  EXPECT_EQ(sims, std::vector<cl_Sim*>{inside});
}

// A fight task keeps the style asked for, except against the townsfolk (class 4) of no dynasty,
// who are only ever fought the plain way (1) unless they are beaten; a fighter cannot fight
// itself.
TEST_F(OrvelObjectBattle, AFightTaskForcesThePlainFightOnTownsfolk) {
  cl_Fighter* fighter = NewFighter(NewDynasty());
  // The style is what is asked for and the type what the task makes of it. The first two rows
  // differ only in the style, the first and the last only in the dynasty, so each exception stands
  // alone.
  struct st_Case {
    char const* name;
    int profession;
    bool dynasty;
    en_FightStyle style, type;
  } const cases[] = {
      {"thief", 21, false, EN_FIGHTSTYLE_FIGHT, EN_FIGHTSTYLE_DEFAULT},
      {"thief beaten", 21, false, EN_FIGHTSTYLE_SLUG, EN_FIGHTSTYLE_SLUG},
      {"baker", 4, false, EN_FIGHTSTYLE_FIGHT, EN_FIGHTSTYLE_FIGHT},
      {"a dynasty's member", 21, true, EN_FIGHTSTYLE_FIGHT, EN_FIGHTSTYLE_FIGHT},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Sim* target = SimOf(c.dynasty ? NewDynasty() : nullptr);
    target->SetProfession(static_cast<en_ProfessionType>(c.profession));
    // Having a dynasty is set apart from being one of its members, so both are given for this row.
    if (c.dynasty) target->MakeDynastySim(true);
    cl_SmartPointer<cl_FightTask> task = new cl_FightTask();
    // Init binds the task to its fighter and has to come before Start, which names the target.
    ASSERT_TRUE(task->Init(fighter, nullptr, nullptr, "fight"));
    ASSERT_TRUE(task->Start(target, c.style));
    EXPECT_EQ(task->GetFightType(), c.type);
    EXPECT_EQ(task->GetTarget(), target);
    // The target got a fight controller of its own.
    EXPECT_NE(target->GetFightCtrl(), nullptr);
    // Finalizing takes the task back to state 0, also when the fight was never fought out.
    task->Finalize(false);
    EXPECT_EQ(task->GetState(), 0);
  }
  cl_SmartPointer<cl_FightTask> self = new cl_FightTask();
  ASSERT_TRUE(self->Init(fighter, nullptr, nullptr, "fight"));
  // A refused start does not leave the task waiting: it is finalized at once and cannot be started
  // on another target.
  EXPECT_FALSE(self->Start(fighter, EN_FIGHTSTYLE_FIGHT));
  EXPECT_TRUE(self->IsFinalized());
}

}  // namespace
}  // namespace dynastytest

// Two game worlds of one seed, fed the same commands through the real local relay, fight the same
// fight: fighters of two dynasties made by command, then the input controller's key commands
// (each peer's "GeneralInputCtrl" hears them in the frame the relay put them in) send fighters
// into battle and let them strike their next enemy with damage drawn from the world's generator,
// until some die. Both worlds write the same sync log and end with the same save; a changed
// target shows in the save.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/MemStream.h"

namespace gamelockstep {

using namespace yarvo::orvelgameobjects;

// A fighter of the test: armed with its weapon from "Weapons" whenever it is asked for a fight
// control.
class cl_BattleFighter : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BattleFighter"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  cl_FightCtrl* CreateFightCtrl() override {
    auto* control = new cl_FightCtrl();
    cl_FightCtrl::GetWeaponData(1 + GetID() % 3, *control->GetSelectedWeapon());
    return control;
  }
};
YARVO_IMPLEMENT_CLASS(cl_BattleFighter, cl_OrvelObject, 0)

namespace {

constexpr int kFighters = 12;
constexpr int kTurns = 2 * 60 * 10;  // two game hours of 0.1 s frames

// What a key command asks of the fight: its first value.
enum en_Key : int32_t {
  EN_KEY_ENLIST = 1,  // value 1: the fighter, value 2: the dynasty number
  EN_KEY_ATTACK = 2,  // value 1: the attacker, value 2: its target
  EN_KEY_STRIKE = 3,  // value 1: the fighter, which hits its next enemy
};

// The program's input controller as far as the fight goes: the keys act on the world it serves.
class cl_FightInput : public yarvo::playcore::cl_GameModule {
 public:
  explicit cl_FightInput(cl_OrvelWorld& world) : m_World(world) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key) return yarvo::playcore::COMMAND_NOT_HANDLED;
    cl_OrvelObject* actor = m_World.GetOrvelObjectByID(key->m_aiKeyValues[1]);
    if (!actor) return yarvo::playcore::COMMAND_CONSUMED;
    switch (key->m_aiKeyValues[0]) {
      case EN_KEY_ENLIST:
        actor->SetDynasty(m_World.GetDynastyByNumber(key->m_aiKeyValues[2]));
        break;
      case EN_KEY_ATTACK:
        actor->BattleJoin(m_World.GetOrvelObjectByID(key->m_aiKeyValues[2]), false, false);
        break;
      case EN_KEY_STRIKE:
        if (actor->GetState(STATE_DEAD)) break;
        if (cl_OrvelObject* enemy = actor->BattleGetNextEnemy(0)) {
          st_WeaponValues weapon;
          cl_FightCtrl::GetWeaponData(1 + actor->GetID() % 3, weapon);
          float const damage = weapon.m_fDamage * (2.0f + m_World.WorldRandf(4.0f, "fight", 1));
          enemy->ModifyHP(-damage, true, 0.0f, nullptr);
          if (enemy->GetState(STATE_DEAD)) enemy->BattleLeave();
        }
        break;
      default:
        break;
    }
    return yarvo::playcore::COMMAND_CONSUMED;
  }

 private:
  cl_OrvelWorld& m_World;
};

struct st_FightRun {
  std::vector<unsigned char> m_Log;
  std::vector<unsigned char> m_Save;
  int m_Dead = 0;
  int m_Battles = 0;
};

void SendKey(cl_SimulationController& controller, int kind, int actor, int other) {
  cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
  key->m_aiKeyValues[0] = kind;
  key->m_aiKeyValues[1] = actor;
  key->m_aiKeyValues[2] = other;
  key->m_aiKeyValues[3] = 0;
  controller.ProcessCommand(static_cast<cl_Command&>(*key));
}

class BattleDeterminismTest : public GameLockstepTest {
 protected:
  void SetUp() override {
    GameLockstepTest::SetUp();
    std::string sql;
    for (char const* table : {"State", "Impacts", "DynastyColors", "NobilityTitle", "Weapons"}) {
      std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "db" /
                       (std::string(table) + ".sql"));
      sql += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
    }
    InstallDatabase("battle.sql", sql);
    if (HasFatalFailure()) return;
    cl_OrvelObject::InitState();
  }
  void TearDown() override {
    GameLockstepTest::TearDown();
    RemoveDatabase();
  }

  // Two hours of the fight on a fresh world of the seed; `target` is the first attack's target.
  st_FightRun Fight(unsigned seed, int target) {
    cl_BareGame& game = MakeGame();
    auto controller = StartGame(game, seed);
    cl_OrvelWorld& world = WorldOf(*controller);
    cl_Dynasty* houses[2] = {cl_Dynasty::Create(&world, -1, true, false),
                             cl_Dynasty::Create(&world, -1, false, false)};
    EXPECT_TRUE(houses[0] && houses[1]);
    cl_SmartPointer<cl_FightInput> input = new cl_FightInput(world);
    game.AttachModule("GeneralInputCtrl", *input);
    StartSyncLog();

    std::vector<int> fighters;
    for (int i = 0; i < kFighters; ++i) {
      auto create =
          CreateWalker(("fighter" + std::to_string(i)).c_str(), static_cast<float>(10 * i));
      create->SetValueString("ClassName", "cl_BattleFighter");
      controller->ProcessCommand(*create);
    }
    // The fighters in the order their commands made them, once their frame has run.
    int const kind = static_cast<int>(cl_BattleFighter::m_cs);
    for (int wait = 0; wait < 50 && world.CountOrvelObjectsExact(kind) < kFighters; ++wait)
      game.Turn(*controller, 0.1f);
    if (auto* made = world.GetOrvelObjectsExact(kind)) {
      for (cl_OrvelObject* fighter : *made) fighters.push_back(fighter->GetID());
    }
    EXPECT_EQ(fighters.size(), static_cast<size_t>(kFighters));
    if (fighters.size() != static_cast<size_t>(kFighters)) return {};
    int const first = houses[0]->GetDynastyNumber();
    int const second = houses[1]->GetDynastyNumber();
    for (int i = 0; i < kFighters; ++i)
      SendKey(*controller, EN_KEY_ENLIST, fighters[i], i % 2 ? second : first);

    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == 10) SendKey(*controller, EN_KEY_ATTACK, fighters[0], fighters[target]);
      if (turn == 30) SendKey(*controller, EN_KEY_ATTACK, fighters[2], fighters[5]);
      if (turn > 40 && turn % 7 == 0) {
        // Every fighter in turn; those outside the battles join the nearest battle's side.
        int const actor = (turn / 7) % kFighters;
        if (turn % 5 == 0)
          SendKey(*controller, EN_KEY_ATTACK, fighters[actor], fighters[(actor + 3) % kFighters]);
        SendKey(*controller, EN_KEY_STRIKE, fighters[actor], 0);
      }
      game.Turn(*controller, 0.1f);
    }

    st_FightRun run;
    for (int id : fighters)
      run.m_Dead += world.GetOrvelObjectByID(id)->GetState(STATE_DEAD) ? 1 : 0;
    run.m_Battles = world.GetBattleCtrl()->GetLastBattleID();
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.m_Log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    StopSyncLog();
    run.m_Save = WorldBytes(world);
    game.DetachModule("GeneralInputCtrl");
    controller->Exit();
    return run;
  }
};

TEST_F(BattleDeterminismTest, TwoWorldsFedTheSameFightCommandsEndInTheSameSave) {
  st_FightRun const one = Fight(77, 1);
  st_FightRun const two = Fight(77, 1);
  ASSERT_FALSE(one.m_Save.empty());
  // The fight happened: battles opened and fighters died (each death is in the sync log).
  EXPECT_GE(one.m_Battles, 2);
  EXPECT_GT(one.m_Dead, 0);
  EXPECT_EQ(one.m_Dead, two.m_Dead);
  EXPECT_EQ(one.m_Log, two.m_Log);
  EXPECT_EQ(one.m_Save, two.m_Save);

  st_FightRun const other = Fight(77, 3);
  EXPECT_NE(other.m_Save, one.m_Save);
}

}  // namespace
}  // namespace gamelockstep

// Two game worlds fed the same commands through the local relay for three game hours write the
// same sync log and end with the same save: the clock, its pings and every draw of the worlds'
// generators happen in the same order whatever the objects' addresses.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "GameLockstepFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/SimFrameCommand.h"
#include "services/MemStream.h"

namespace gamelockstep {

// Draws from its world's generator in every ping, so the log shows who was pinged when.
class cl_DrawingObject : public yarvo::orvelgameobjects::cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DrawingObject"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  void PingMinute() override { m_Sum += GetWorld()->WorldRand(1000, "drawing", 1); }
  void Ping5Minutes() override { m_Sum += GetWorld()->WorldRand(1000, "drawing", 2); }
  void PingHour() override { m_Sum += GetWorld()->WorldRand(1000, "drawing", 3); }
  int m_Sum = 0;
};
YARVO_IMPLEMENT_CLASS(cl_DrawingObject, yarvo::orvelgameobjects::cl_OrvelObject, 0)

namespace {

constexpr int kObjects = 40;
constexpr int kTurns = 3 * 60 * 10;  // three game hours of 0.1 s frames

// The commands every game sends in a turn: now and then a key command, now and then a move.
void SendTurnCommands(cl_SimulationController& controller, int turn) {
  if (turn % 97 == 5) {
    cl_SmartPointer<yarvo::orvelgameobjects::cl_RemoteKeyCommand> key =
        new yarvo::orvelgameobjects::cl_RemoteKeyCommand();
    key->m_aiKeyValues[0] = turn;
    controller.ProcessCommand(static_cast<cl_Command&>(*key));
  }
  if (turn % 131 == 7) controller.ProcessCommand(*Move(2 + turn % kObjects, 1.0f, 2.0f));
}

// The whole sync log of a game run on a fresh world: objects made by command, key commands and
// moves on the way.
std::vector<unsigned char> RunGame(GameLockstepTest& test,
                                   std::vector<std::unique_ptr<int[]>>& ballast) {
  cl_BareGame& game = test.MakeGame();
  auto controller = test.StartGame(game, 1234);
  GameLockstepTest::StartSyncLog();
  for (int i = 0; i < kObjects; ++i) {
    auto create = CreateWalker("drawing", static_cast<float>(i));
    create->SetValueString("ClassName", "cl_DrawingObject");
    controller->ProcessCommand(*create);
    // Other allocations between the objects, so that the two worlds' objects lie elsewhere.
    ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 7919) % 613)]);
  }
  for (int turn = 0; turn < kTurns; ++turn) {
    SendTurnCommands(*controller, turn);
    game.Turn(*controller, 0.1f);
  }
  // Three hours, give or take the last tick that the frames' float sums may leave for later.
  EXPECT_NEAR(GameLockstepTest::WorldOf(*controller).GetTime().GetTotal(), 180, 1);
  auto* log = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_MemStream bytes;
  log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
  GameLockstepTest::StopSyncLog();
  controller->Exit();
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

TEST_F(GameLockstepTest, TwoWorldsFedTheSameCommandsForThreeGameHoursWriteEqualSyncLogs) {
  std::vector<std::unique_ptr<int[]>> ballast;
  std::vector<unsigned char> const first = RunGame(*this, ballast);
  std::vector<unsigned char> const second = RunGame(*this, ballast);
  // Every frame logs its length twice; every draw of every ping is in the log too.
  EXPECT_GT(first.size(), static_cast<size_t>(kTurns * 2 + kObjects * 180) * 16);
  EXPECT_EQ(first, second);
}

// ---- saves compared

// The world's save with one player's view put aside (viewmask::WithViewMasked).
std::vector<unsigned char> MaskedSave(cl_OrvelWorld& world) {
  return viewmask::WithViewMasked(world, [&] { return WorldBytes(world); });
}

struct st_SavedRun {
  std::vector<size_t> m_TurnSaves;    // a hash of the masked save after each turn
  std::vector<int> m_TurnFrames;      // the last frame each turn ran
  int m_CommandFrame = -1;            // the frame the relay put the extra object's command in
  std::vector<unsigned char> m_Last;  // the last masked save
  std::vector<unsigned char> m_LastUnmasked;
};

constexpr int kPerturbedTurn = 600;

// A game as RunGame plays it, with one more object made at kPerturbedTurn under `extraName`,
// and this peer's own view (`view`) set on its world; the world saved after every turn.
st_SavedRun RunGameSaves(GameLockstepTest& test, char const* extraName, int view) {
  cl_BareGame& game = test.MakeGame();
  auto controller = test.StartGame(game, 1234);
  cl_OrvelWorld& world = GameLockstepTest::WorldOf(*controller);
  world.GetJumpPosition(view)->m_Position =
      yarvo::services::cl_Vector3(1.0f * static_cast<float>(view), 2.0f, 3.0f);
  world.GetJumpPosition(view)->m_bStored = true;
  yarvo::services::cl_Vector3 camera(static_cast<float>(view), 0.0f, 0.0f);
  world.MemorizeTerrainCamera(camera, 0.5f * static_cast<float>(view), 1.0f);
  for (int i = 0; i < kObjects; ++i) {
    auto create = CreateWalker("drawing", static_cast<float>(i));
    create->SetValueString("ClassName", "cl_DrawingObject");
    controller->ProcessCommand(*create);
  }
  st_SavedRun run;
  for (int turn = 0; turn < kTurns; ++turn) {
    SendTurnCommands(*controller, turn);
    if (turn == kPerturbedTurn) {
      auto extra = CreateWalker(extraName, 0.0f);
      extra->SetValueString("ClassName", "cl_DrawingObject");
      controller->ProcessCommand(*extra);
      if (yarvo::playcore::cl_SimFrameCommand* open = controller->GetDispatcher()->GetOpenFrame()) {
        run.m_CommandFrame = open->GetFrameID();
      }
    }
    game.Turn(*controller, 0.1f);
    run.m_TurnFrames.push_back(controller->GetDispatcher()->GetLastFrameID());
    std::vector<unsigned char> const bytes = MaskedSave(world);
    run.m_TurnSaves.push_back(std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())));
    if (turn + 1 == kTurns) run.m_Last = bytes;
  }
  run.m_LastUnmasked = WorldBytes(world);
  controller->Exit();
  return run;
}

// Two worlds fed the same commands through the local relay for three game hours end with the
// same save, whatever each peer's own view; one command that differs shows in the save of the
// frame that executes it, and not before.
TEST_F(GameLockstepTest,
       TwoWorldsFedTheSameCommandsEndWithTheSameSaveAndADifferentCommandShowsAtItsFrame) {
  st_SavedRun const first = RunGameSaves(*this, "extra", 3);
  st_SavedRun const second = RunGameSaves(*this, "extra", 17);
  EXPECT_EQ(first.m_Last, second.m_Last);
  EXPECT_EQ(first.m_TurnSaves, second.m_TurnSaves);
  EXPECT_NE(first.m_LastUnmasked, second.m_LastUnmasked);  // the views differ, as they may

  st_SavedRun const perturbed = RunGameSaves(*this, "other", 3);
  size_t differs = 0;
  while (differs < first.m_TurnSaves.size() &&
         first.m_TurnSaves[differs] == perturbed.m_TurnSaves[differs])
    ++differs;
  // The local relay puts a command into the frame it has open, and the turn that issued it runs
  // that frame: the saves part exactly after the frame that holds the command, and that frame is
  // the one the command's turn ran (a turn runs one frame of the turn's length).
  ASSERT_LT(differs, perturbed.m_TurnFrames.size());
  EXPECT_EQ(differs, static_cast<size_t>(kPerturbedTurn));
  EXPECT_NE(perturbed.m_CommandFrame, -1);
  EXPECT_EQ(perturbed.m_TurnFrames[differs], perturbed.m_CommandFrame);
  EXPECT_EQ(perturbed.m_TurnFrames[differs - 1], perturbed.m_CommandFrame - 1);
  EXPECT_NE(first.m_Last, perturbed.m_Last);
}

}  // namespace
}  // namespace gamelockstep

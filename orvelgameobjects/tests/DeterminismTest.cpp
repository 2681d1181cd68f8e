// Two game worlds fed the same commands through the local relay for three game hours write the
// same sync log: the clock, its pings and every draw of the worlds' generators happen in the same
// order whatever the objects' addresses.
#include <memory>
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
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

// The whole sync log of a game run on a fresh world: objects made by command, key commands and
// moves on the way.
std::vector<unsigned char> RunGame(GameLockstepTest& test, std::vector<std::unique_ptr<int[]>>& ballast) {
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
    if (turn % 97 == 5) {
      cl_SmartPointer<yarvo::orvelgameobjects::cl_RemoteKeyCommand> key =
          new yarvo::orvelgameobjects::cl_RemoteKeyCommand();
      key->m_aiKeyValues[0] = turn;
      controller->ProcessCommand(static_cast<cl_Command&>(*key));
    }
    if (turn % 131 == 7) controller->ProcessCommand(*Move(2 + turn % kObjects, 1.0f, 2.0f));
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

}  // namespace
}  // namespace gamelockstep

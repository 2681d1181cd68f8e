// The lockstep tests' fixture: controllers on the bare game of BareGame.h, each on a fresh world.
// A walker sim object moves by command and draws from the world's generator every frame, so its
// state shows the order and timing of what it executed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BareGame.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommands.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace lockstep {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
namespace fs = std::filesystem;

// Walks towards the destination of its last move command, a step per frame, with a random
// sway drawn from the world's generator.
class cl_WalkerSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_WalkerSim"; }
  bool Init(cl_SimWorld* world, yarvo::kernel::cl_PropertyHolder const* properties) override {
    if (!cl_SimObject::Init(world, properties)) return false;
    float x = 0.0f;
    if (properties && properties->GetValueFloat("X", x)) SetPosition({x, 0.0f, 0.0f});
    return true;
  }
  bool ProcessCommand(cl_SimCommand& command) override {
    auto* move = yarvo::DynamicCast<cl_SimMoveCommand>(&command);
    if (!move) return cl_SimObject::ProcessCommand(command);
    SetValueFloat("DestX", move->GetX());
    SetValueFloat("DestZ", move->GetZ());
    SetValueInt("Sender", command.GetSenderPeer());
    RegisterForPhysicsEvent();
    return true;
  }
  bool ProcessPhysicsEvent(float, float length) override {
    auto position = GetPosition();
    float const sway = static_cast<float>(GetWorld()->WorldRand(100, "walker", 1)) / 1000.0f;
    position.x += (GetValueFloat("DestX") - position.x) * length + sway;
    position.z += (GetValueFloat("DestZ") - position.z) * length;
    SetPosition(position);
    return true;
  }
};

// A command that makes a walker named `name` at x.
cl_SmartPointer<cl_SimCommand> CreateWalker(char const* name, float x);

// A command that sends the walker `target` towards (x, z).
cl_SmartPointer<cl_SimCommand> Move(int target, float x, float z);

std::vector<unsigned char> WorldBytes(cl_SimWorld& world);

struct LockstepTest : ::testing::Test {
  void SetUp() override;
  void TearDown() override;

  // A controller of the session type on a fresh world, initialised and enabled.
  cl_SmartPointer<cl_SimulationController> Start(cl_BareGame& game,
                                                 char const* sessionType = "LOCALHOST",
                                                 float frameLength = 0.1f);

  fs::path m_User;
  unsigned m_FloatMode = 0;
  std::vector<cl_SmartPointer<cl_SimulationController>> m_Controllers;
};

}  // namespace lockstep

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
inline cl_SmartPointer<cl_SimCommand> CreateWalker(char const* name, float x) {
  cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
  command->SetValueString("Type", "CreateObj");
  command->SetValueString("ClassName", "cl_WalkerSim");
  command->SetValueString("Name", name);
  command->SetValueFloat("X", x);
  return command;
}

// A command that sends the walker `target` towards (x, z).
inline cl_SmartPointer<cl_SimCommand> Move(int target, float x, float z) {
  cl_SmartPointer<cl_SimMoveCommand> command = new cl_SimMoveCommand();
  command->SetTarget(target);
  command->SetDestination(x, 0.0f, z);
  return cl_SmartPointer<cl_SimCommand>(command);
}

inline std::vector<unsigned char> WorldBytes(cl_SimWorld& world) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

struct LockstepTest : ::testing::Test {
  void SetUp() override {
    m_FloatMode = _mm_getcsr();
    ExitLib();
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    m_User = fs::temp_directory_path() /
             ("orvelii-lockstep-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_User);
    fs::create_directories(m_User / "savegames");
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_User.c_str(), m_User.c_str(),
                                                                    m_User.c_str()));
  }
  void TearDown() override {
    for (auto& controller : m_Controllers) controller->Exit();
    m_Controllers.clear();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_User);
    // The physics frames leave the simulation's float mode on; other tests run without it.
    _mm_setcsr(m_FloatMode);
  }

  // A controller of the session type on a fresh world, initialised and enabled.
  cl_SmartPointer<cl_SimulationController> Start(cl_BareGame& game,
                                                 char const* sessionType = "LOCALHOST",
                                                 float frameLength = 0.1f) {
    if (sessionType) game.SetValueString("SessionType", sessionType);
    if (frameLength > 0.0f) game.SetValueFloat("SimulationFrameLength", frameLength);
    cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(&game));
    cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    world->Init();
    controller->AttachWorld(*world);
    controller->Enable(0);
    m_Controllers.push_back(controller);
    return controller;
  }

  fs::path m_User;
  unsigned m_FloatMode = 0;
  std::vector<cl_SmartPointer<cl_SimulationController>> m_Controllers;
};

}  // namespace lockstep

// The bodies of the helpers declared in LockstepFixture.h, compiled once.
#include "LockstepFixture.h"

namespace lockstep {

void LockstepTest::SetUp() {
  // The SSE control word is saved before anything else runs, so TearDown can put back the rounding
  // and denormal bits the test began with.
  m_FloatMode = _mm_getcsr();
  ExitLib();
  InitLib(*yarvo::kernel::cl_Core::GetInstance());
  // Process ID and test name together keep parallel test processes apart. current_test_info() is
  // null outside a running test, so this path can't be built in suite-level setup.
  m_User =
      fs::temp_directory_path() / ("orvelii-lockstep-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(m_User);
  fs::create_directories(m_User / "savegames");
  yarvo::services::cl_FileSystem::DestroyInstance();
  // A fatal failure here skips the test body, but TearDown still runs.
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_User.c_str(), m_User.c_str(),
                                                                  m_User.c_str()));
}

void LockstepTest::TearDown() {
  // m_Controllers holds a reference from each Start, so the controllers outlive the test body's
  // locals. They exit while the file system is still there.
  for (auto& controller : m_Controllers) controller->Exit();
  m_Controllers.clear();
  yarvo::services::cl_FileSystem::DestroyInstance();
  fs::remove_all(m_User);
  // The physics frames leave the simulation's float mode on; other tests run without it.
  _mm_setcsr(m_FloatMode);
}

cl_SmartPointer<cl_SimulationController> LockstepTest::Start(cl_BareGame& game,
                                                             char const* sessionType,
                                                             float frameLength) {
  // A null session type or a frame length of 0 or less leaves that value of the game untouched.
  // Both are written before Init gets the game.
  if (sessionType) game.SetValueString("SessionType", sessionType);
  if (frameLength > 0.0f) game.SetValueFloat("SimulationFrameLength", frameLength);
  cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
  controller->SetName("SimulationController");
  // Only the non-fatal EXPECT fits in a function that returns a value, so a failed Init is
  // reported and the steps below still run.
  EXPECT_TRUE(controller->Init(&game));
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  world->Init();
  controller->AttachWorld(*world);
  controller->Enable(0);
  m_Controllers.push_back(controller);
  return controller;
}

cl_SmartPointer<cl_SimCommand> CreateWalker(char const* name, float x) {
  cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
  command->SetValueString("Type", "CreateObj");
  command->SetValueString("ClassName", "cl_WalkerSim");
  command->SetValueString("Name", name);
  command->SetValueFloat("X", x);
  return command;
}

std::vector<unsigned char> WorldBytes(cl_SimWorld& world) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  // The bytes are copied into the vector because the stream ends with this function. Two worlds
  // can then be compared with ==.
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

cl_SmartPointer<cl_SimCommand> Move(int target, float x, float z) {
  cl_SmartPointer<cl_SimMoveCommand> command = new cl_SimMoveCommand();
  command->SetTarget(target);
  // The height is fixed at 0, as the walker reads just X and Z from the command.
  command->SetDestination(x, 0.0f, z);
  return cl_SmartPointer<cl_SimCommand>(command);
}

}  // namespace lockstep

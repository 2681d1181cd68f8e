// The world inside a running game: the reply to the module that asked for an object and the 3D
// world made through the game's renderer.
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "playcore/SimCommand.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "GameFixture.h"

namespace gametest {

namespace {

using yarvo::kernel::cl_Core;

// Notes each command's "Type" and "CreatedID".
class cl_CallerModule : public cl_GameModule {
 public:
  CommandReturnType ProcessCommand(cl_Command& command) override {
    yarvo::kernel::cl_String type;
    command.GetValueString("Type", type);
    m_Seen.push_back(std::string(type.GetBuffer() ? type.GetBuffer() : "-") + " " +
                     std::to_string(command.GetValueInt("CreatedID")));
    return COMMAND_CONSUMED;
  }
  std::vector<std::string> m_Seen;
};

cl_SmartPointer<cl_SimCommand> CreateCommand(char const* className, char const* caller) {
  cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
  command->SetValueString("Type", "createobj");
  command->SetValueString("ClassName", className);
  if (caller) command->SetValueString("CallerName", caller);
  return command;
}

}  // namespace

TEST_F(GameTest, WorldRepliesToTheCallerAndMakesIts3DWorld) {
  g_Hooks.m_Started = [](cl_TestGame& game) {
    cl_SmartPointer<cl_CallerModule> caller = new cl_CallerModule();
    game.AttachModule("Caller", *caller);
    cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());

    // The module named by "CallerName" learns the new object's identifier.
    EXPECT_TRUE(world->ProcessCommand(*CreateCommand("cl_SimObject", "Caller")));
    EXPECT_TRUE(world->ProcessCommand(*CreateCommand("cl_SimObject", nullptr)));
    EXPECT_TRUE(world->ProcessCommand(*CreateCommand("cl_SimObject", "NoSuchModule")));
    EXPECT_FALSE(
        world->ProcessCommand(*CreateCommand("cl_CoreNode", "Caller")));  // nothing made, no reply
    EXPECT_TRUE(world->ProcessCommand(*CreateCommand("cl_SimObject", "Caller")));
    EXPECT_EQ(caller->m_Seen, (std::vector<std::string>{"ReactOnCreation 1", "ReactOnCreation 4"}));

    // A renderable world makes its 3D world through the renderer on its first frame, once.
    cl_Core* core = cl_Core::GetInstance();
    EXPECT_EQ(core->FindNode("\\World3D"), nullptr);
    world->SetRenderable(true);
    EXPECT_TRUE(world->ProcessUpdate(0.0f, 0.1f));
    auto* world3D = yarvo::DynamicCast<yarvo::drawcore::i_World3D>(core->FindNode("\\World3D"));
    ASSERT_NE(world3D, nullptr);
    EXPECT_STREQ(world3D->GetName(), "World3D");
    EXPECT_FALSE(world->InitRenderData());
    EXPECT_TRUE(world->ProcessUpdate(0.1f, 0.1f));
    EXPECT_EQ(core->FindNode("\\World3D"), world3D);
    EXPECT_TRUE(world->Exit());
    EXPECT_EQ(core->FindNode("\\World3D"), nullptr);
    game.DetachModule("Caller");
  };
  g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
  EXPECT_EQ(Start(), 0);
}

}  // namespace gametest

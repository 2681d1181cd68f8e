// Putting objects into the engine and taking them out: each object hears of it first, then goes
// to the world, the window manager, its parent container or its own particle operations.
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "drawcore/Particle3D.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"

using namespace tooltest;

namespace {

using Lines = std::vector<std::string>;

// Each notes the notification with whether the engine held it at that moment.
class cl_NotedSimObject : public cl_SimObject {
 public:
  int ProcessCustomCommand(unsigned int command, void*) override {
    // The state is read while the notification runs, so the line also records the order of events:
    // "sim 2456 out" means the object heard of the attach before a world held it, and "sim 2457
    // in" that it heard of the detach while it was still inside.
    EditorLog().push_back("sim " + std::to_string(command) + (GetWorld() ? " in" : " out"));
    return 0;
  }
};

class cl_NotedWindow : public yarvo::playcore::cl_Window {
 public:
  int ProcessCustomCommand(unsigned int command, void*) override {
    // A window has no world to ask, so its registration stands for being in the engine.
    EditorLog().push_back("window " + std::to_string(command) + (IsRegistered() ? " in" : " out"));
    return 0;
  }
};

class cl_NotedSprite : public yarvo::playcore::cl_Sprite {
 public:
  int ProcessCustomCommand(unsigned int command, void*) override {
    EditorLog().push_back("sprite " + std::to_string(command) + (IsRegistered() ? " in" : " out"));
    return 0;
  }
};

// The particle interfaces with every operation but attach and detach left empty.
template <class Base>
class tc_NotedParticle : public Base {
 public:
  // The kind becomes the first word of the log lines, which keeps the three particle classes apart
  // in the one shared log.
  explicit tc_NotedParticle(char const* kind) : m_Kind(kind) {}
  int ProcessCustomCommand(unsigned int command, void*) override {
    // No "in" or "out" is needed here: the attach or detach operation writes a line of its own,
    // and its place after this one shows the order.
    EditorLog().push_back(m_Kind + " " + std::to_string(command));
    return 0;
  }
  void Detach() override { EditorLog().push_back(m_Kind + " detach"); }
  void Reserved01() override {}
  void Reserved02() override {}
  void Reserved03() override {}
  void Reserved04() override {}
  void Reserved05() override {}

 protected:
  std::string m_Kind;
};

class cl_NotedFX : public tc_NotedParticle<yarvo::drawcore::i_ParticleFX> {
 public:
  cl_NotedFX() : tc_NotedParticle("fx") {}
  // Attach is overridden here and in cl_NotedSystem, not in the shared template, because the
  // controller's interface has no such method and an override there would not compile for it.
  void Attach() override { EditorLog().push_back(m_Kind + " attach"); }
  void Reserved08() override {}
  void Reserved09() override {}
  void Reserved10() override {}
};

class cl_NotedSystem : public tc_NotedParticle<yarvo::drawcore::i_ParticleSystem> {
 public:
  cl_NotedSystem() : tc_NotedParticle("system") {}
  void Attach() override { EditorLog().push_back(m_Kind + " attach"); }
  void Reserved06() override {}
  void Reserved07() override {}
  void Reserved10() override {}
  void Reserved11() override {}
};

class cl_NotedCtlr : public tc_NotedParticle<yarvo::drawcore::i_ParticleCtlr> {
 public:
  cl_NotedCtlr() : tc_NotedParticle("ctlr") {}
  void Reserved06() override {}
  void Reserved08() override {}
};

}  // namespace

TEST_F(ToolTest, SimObjectsGoToTheWorldAfterTheirNotification) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    // AttachObject receives the object alone, so the world it should end up in has to be in its
    // place in the node tree before the call.
    ASSERT_TRUE(core->RegisterNode(*world, "\\World"));
    cl_SmartPointer<cl_NotedSimObject> object = new cl_NotedSimObject();

    EXPECT_TRUE(tool.AttachObject(*object));
    EXPECT_EQ(object->GetWorld(), world.Get());
    EXPECT_EQ(world->GetObjectCount(), 1);
    EXPECT_TRUE(tool.DetachObject(*object));
    // The count is read after RemoveObjects, so the zero below speaks for DetachObject and this
    // call together.
    world->RemoveObjects();
    EXPECT_EQ(world->GetObjectCount(), 0);
    EXPECT_EQ(TakeEditorLog(), (Lines{"sim 2456 out", "sim 2457 in"}));

    // The smart pointer still holds the world once it has left the node tree, so Exit runs on a
    // live object.
    core->UnregisterNode(*world);
    world->Exit();
  });
}

TEST_F(ToolTest, WindowsAndSpritesGoToTheWindowManagerOrLeaveTheirContainer) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    auto* manager = yarvo::playcore::cl_WindowManager::GetInstance();
    cl_SmartPointer<cl_NotedWindow> window = new cl_NotedWindow();
    cl_SmartPointer<cl_NotedSprite> sprite = new cl_NotedSprite();
    // The manager may already hold windows of its own, so the test compares against this count and
    // not against zero.
    int const windows = manager->GetNumOfWindows();

    tool.AttachObject(*window);
    tool.AttachObject(*sprite);
    // Two objects were attached but the count rises by one: a sprite is registered without being
    // counted as a window.
    EXPECT_EQ(manager->GetNumOfWindows(), windows + 1);
    EXPECT_TRUE(window->IsRegistered());
    EXPECT_TRUE(sprite->IsRegistered());
    tool.DetachObject(*window);
    tool.DetachObject(*sprite);
    EXPECT_EQ(manager->GetNumOfWindows(), windows);
    EXPECT_FALSE(window->IsRegistered());
    EXPECT_FALSE(sprite->IsRegistered());
    EXPECT_EQ(TakeEditorLog(),
              (Lines{"window 2456 out", "sprite 2456 out", "window 2457 in", "sprite 2457 in"}));

    // Inside a container they leave the container, not the manager.
    cl_SmartPointer<yarvo::playcore::cl_WinContainer> container =
        new yarvo::playcore::cl_WinContainer();
    ASSERT_TRUE(container->Register(*window, -1, 1, true));
    ASSERT_TRUE(container->Register(*sprite, 1, true));
    tool.DetachObject(*window);
    tool.DetachObject(*sprite);
    // An empty parent on the objects and a count of zero in the container show that both sides of
    // the link are undone.
    EXPECT_FALSE(window->GetParentWindow());
    EXPECT_FALSE(sprite->GetParentWindow());
    EXPECT_EQ(container->GetNumOfSubwindows(), 0);
  });
}

TEST_F(ToolTest, ParticlesUseTheirOwnOperations) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_SmartPointer<cl_NotedFX> effect = new cl_NotedFX();
    cl_SmartPointer<cl_NotedSystem> system = new cl_NotedSystem();
    cl_SmartPointer<cl_NotedCtlr> controller = new cl_NotedCtlr();
    // The casts give the braced list a single element type; three different pointer types would
    // not compile. Attach and detach follow each other for one object before the next one starts,
    // which is why the expected log comes in groups by kind.
    for (cl_CoreNode* object :
         {static_cast<cl_CoreNode*>(effect.Get()), static_cast<cl_CoreNode*>(system.Get()),
          static_cast<cl_CoreNode*>(controller.Get())}) {
      tool.AttachObject(*object);
      tool.DetachObject(*object);
    }
    // A controller has no attach: it only hears of it.
    EXPECT_EQ(TakeEditorLog(),
              (Lines{"fx 2456", "fx attach", "fx 2457", "fx detach", "system 2456", "system attach",
                     "system 2457", "system detach", "ctlr 2456", "ctlr 2457", "ctlr detach"}));
  });
}

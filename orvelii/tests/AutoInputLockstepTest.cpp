// Automatic input on one peer of a two-peer session in this process: the random user's events
// reach that peer's input controller as the mouse's, and both worlds stay the same frame by frame,
// their shared generator included (the input draws nothing from it).
#include <string>

#include "HeadlessDevices.h"
#include "InputFixture.h"
#include "TwoPeerSession.h"
#include "orvelii/AutoInputController.h"
#include "playcore/WindowManager.h"
#include "services/Random.h"
#include "shellkit/input/InputLibrary.h"

namespace inputtest {
namespace {

using lockstep::cl_LoopHub;
using orvelii::cl_AutoInputController;

// Hands each device event of the mouse to one input controller under the key map's names.
class cl_MouseToController : public shellkit::cl_DeviceInputEvent {
 public:
  void OnMovement(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device, bool, int,
                  int) override {
    char const* name = input->GetInputClass() == C::DEVICEINPUT_XAXIS   ? "CAM_MOVE_X"
                       : input->GetInputClass() == C::DEVICEINPUT_YAXIS ? "CAM_MOVE_Y"
                                                                        : "CAM_ANGLE_AXIS";
    Hand(name, static_cast<float>(input->GetAxisData()), device, shellkit::EN_DEVICE_MOVEMENT);
  }
  void OnButtonPressed(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device, bool, int,
                       int) override {
    Hand(Button(input), 1.0f, device, shellkit::EN_DEVICE_BUTTONPRESSED);
  }
  void OnButtonReleased(shellkit::cl_DeviceInput* input, shellkit::cl_Device* device, bool, int,
                        int) override {
    Hand(Button(input), 0.0f, device, shellkit::EN_DEVICE_BUTTONRELEASED);
  }
  cl_GeneralInputCtrl* m_pController = nullptr;
  int m_Handed = 0;

 private:
  static char const* Button(shellkit::cl_DeviceInput* input) {
    return input->GetInputClass() == C::DEVICEINPUT_LEFT_MOUSEBUTTON ? "MOUSE_LB" : "MOUSE_RB";
  }
  void Hand(char const* name, float value, shellkit::cl_Device* device,
            shellkit::EN_DEVICE_EVENTTYPE type) {
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(nullptr, name, value, type);
    event->m_spDevice = device;
    if (m_pController) m_pController->InputEvent(event);
    ++m_Handed;
  }
};

class AutoInputLockstep : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    // The screen the pointer moves over.
    StartRenderer();
    ASSERT_TRUE(playcore::cl_WindowManager::GetInstance()->Init(1024, 768, m_pRenderer, false));
    ASSERT_TRUE(m_Devices.Start("auto input", 1024, 768));
    JoinTwoPeers(m_Hub, m_GameNode);
    ASSERT_NE(m_Hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
    auto& host = *yarvo::DynamicCast<cl_OrvelWorld>(m_Hub.Controller(0).GetWorld());
    host.InitPhysicsData();
    ASSERT_NE(m_Hub.Start(1, "CLIENT", false), nullptr);
    ASSERT_TRUE(m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, 1)));
    ASSERT_TRUE(m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, 1)));
    m_Hub.Pump();
    ASSERT_TRUE(m_Hub.Client(1)->HasWorldReceived());
    m_Hub.m_HashFrames = true;
    for (int id = 0; id < 2; ++id) {
      m_Hub[id].m_pGame->AddChild(m_Hub.Controller(id));
      m_Hub.Enter(id);
      m_Inputs[id] = new cl_GeneralInputCtrl();
      m_Hub[id].m_pGame->AttachModule(cl_GeneralInputCtrl::kModuleName, *m_Inputs[id]);
    }
    // The client plays with the random user, its world at "\World" when the module is made.
    m_Hub.Enter(1);
    m_spAuto = new cl_AutoInputController();
    m_Hub[1].m_pGame->AttachModule(cl_AutoInputController::kModuleName, *m_spAuto);
    ASSERT_TRUE(m_Hub[1].m_pGame->EnableModule(cl_AutoInputController::kModuleName, 0));
    m_Mouse.m_pController = m_Inputs[1];
    ASSERT_TRUE(m_Devices.Get()->GetMouse()->SetGlobalEvent(&m_Mouse));
  }
  void TearDown() override {
    if (m_Devices.Get()) m_Devices.Get()->GetMouse()->SetGlobalEvent(nullptr);
    for (int id = 0; id < m_Hub.Size(); ++id) {
      m_Hub.Enter(id);
      for (char const* name :
           {cl_AutoInputController::kModuleName, cl_GeneralInputCtrl::kModuleName})
        if (m_Hub[id].m_pGame->GetModuleByName(name)) m_Hub[id].m_pGame->DetachModule(name);
      if (m_Hub[id].m_spController) m_Hub[id].m_pGame->RemoveChild(m_Hub.Controller(id));
      m_Inputs[id] = nullptr;
    }
    m_spAuto = nullptr;
    m_Devices.Stop();
    playcore::cl_WindowManager::ReleaseInstance();
    m_GameNode.Unregister();
    m_Hub.m_OnEnter = nullptr;
    m_Hub.TearDown();
    cl_LoopHub::ReleaseWorldNode();
    OrvelWorldFixture::TearDown();
  }

  cl_LoopHub m_Hub;
  gametest_support::cl_HeadlessDevices m_Devices;
  cl_MouseToController m_Mouse;
  cl_SmartPointer<cl_GeneralInputCtrl> m_Inputs[2];
  cl_SmartPointer<cl_AutoInputController> m_spAuto;
};

TEST_F(AutoInputLockstep, ThePeerWithTheRandomUserStaysInStepWithTheOther) {
  services::cl_LocalRand::SetSeedForTests(27972);
  for (int turn = 0; turn < 200; ++turn) {
    m_Hub.Turn(0.1f);
    // The client's simulation frame reaches its random user, whose events the client's game
    // delivers as the mouse's.
    m_Hub.Enter(1);
    cl_SmartPointer<playcore::cl_PhysicsFrameEvent> frame =
        new playcore::cl_PhysicsFrameEvent(nullptr, 0.1f * static_cast<float>(turn), 0.1f);
    m_spAuto->ProcessEvent(*frame);
    m_Devices.Get()->ForceEvents(shellkit::EN_DEVICE_ALLEVENTS);
    // The generator both peers draw the simulation's chances from stays where the host's is.
    ASSERT_EQ(m_Hub.Controller(1).GetWorld()->GetRandom().GetState(),
              m_Hub.Controller(0).GetWorld()->GetRandom().GetState())
        << "turn " << turn;
  }
  EXPECT_GT(m_Mouse.m_Handed, 100);
  auto const& host = m_Hub[0].m_FrameHashes;
  auto const& client = m_Hub[1].m_FrameHashes;
  int compared = 0;
  for (auto const& [frame, hash] : client) {
    auto const found = host.find(frame);
    if (found == host.end()) continue;
    EXPECT_EQ(hash, found->second) << "frame " << frame;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

}  // namespace
}  // namespace inputtest

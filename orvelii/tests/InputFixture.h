// A running single-player game for the input controller's tests: a world at "\World" under a
// simulation controller on the local relay, the controller attached once the test's settings
// stand, a local player's dynasty, and presses of keys and mapped names.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OrvelWorldFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelii/GameInputEvent.h"
#include "orvelii/GeneralInputController.h"
#include "orvelii/WorldSessionController.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/GameEvent.h"
#include "playcore/SimulationController.h"
#include "shellkit/input/Device.h"

namespace inputtest {

using namespace yarvo;
using orvelgameobjects::cl_Dynasty;
using orvelgameobjects::cl_OrvelWorld;
using orvelgameobjects::cl_RemoteKeyCommand;
using orvelii::cl_GeneralInputCtrl;
using orvelii::st_KeyCommand;
using C = shellkit::cl_DeviceConstants;

constexpr int kShift = cl_GeneralInputCtrl::EN_MOD_SHIFT;
constexpr int kCtrl = cl_GeneralInputCtrl::EN_MOD_CTRL;
constexpr int kAlt = cl_GeneralInputCtrl::EN_MOD_ALT;

// A running single-player game: the world at "\World" under a simulation controller on the
// local relay, the input controller attached and enabled, and a local player's dynasty.
class InputFixture : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    ASSERT_TRUE(
        playcore::cl_CommandDispatcher::RegisterNetEventClass(orvelii::cl_GameInputEvent::m_cs));
    m_spGame->SetValueString("SessionType", "LOCALHOST");
    m_spGame->SetValueFloat("SimulationFrameLength", 0.1f);
    m_spController = new playcore::cl_SimulationController();
    m_spGame->AttachModule("SimulationController", *m_spController);
    ASSERT_TRUE(m_spController->AttachWorld(*m_spWorld));
    m_spGame->EnableModule("SimulationController", 2);
    m_pDynasty = cl_Dynasty::Create(m_spWorld, -1, true, false);
    ASSERT_NE(m_pDynasty, nullptr);
    m_spWorld->SetLocalPlayerDynastyId(m_pDynasty->GetID());
  }
  void TearDown() override {
    m_spInput = nullptr;
    m_spController = nullptr;
    auto* core = kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
    OrvelWorldFixture::TearDown();
  }

  // The input controller, attached once the test's settings stand.
  cl_GeneralInputCtrl& Input() {
    if (!m_spInput) {
      m_spInput = new cl_GeneralInputCtrl();
      m_spGame->AttachModule(cl_GeneralInputCtrl::kModuleName, *m_spInput);
      m_spGame->EnableModule(cl_GeneralInputCtrl::kModuleName, 0);
      m_spGame->Deliver();
    }
    return *m_spInput;
  }
  // A press (or release) of a key with the input mapping's name for it.
  int Key(char const* name, int key, shellkit::EN_DEVICE_EVENTTYPE type) {
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(nullptr, name, 1.0f, type);
    if (key >= 0) {
      event->m_spInputData = new shellkit::cl_DeviceInput();
      event->m_spInputData->SetInputClass(key);
    }
    int const result = Input().InputEvent(event);
    m_spGame->Deliver();
    return result;
  }
  int Press(char const* name, int key = -1) {
    return Key(name, key, shellkit::EN_DEVICE_BUTTONPRESSED);
  }
  int Release(char const* name) { return Key(name, -1, shellkit::EN_DEVICE_BUTTONRELEASED); }
  // A press of `key` with the modifiers of `mask` held, all released afterwards.
  int PressWith(int mask, int key) {
    char const* const names[] = {"TOGGLE_SHIFT", "TOGGLE_CTRL", "TOGGLE_ALT"};
    int const bits[] = {kShift, kCtrl, kAlt};
    for (int i = 0; i < 3; ++i)
      if (mask & bits[i]) Press(names[i]);
    int const result = Press("", key);
    for (int i = 0; i < 3; ++i)
      if (mask & bits[i]) Release(names[i]);
    return result;
  }
  void EnableCheats(bool session) {
    m_spGame->SetSettingInt("DEBUG", "CheatsEnabled", 1);
    if (session) {
      m_spWorld->SetValueInt(playcore::cl_SimulationController::SessionPropertyName(
                                 orvelii::cl_WorldSessionController::kCheatsSection,
                                 orvelii::cl_WorldSessionController::kCheatsKey)
                                 .c_str(),
                             1);
    }
  }
  // The position of an entry in the array of its mask.
  int IndexOf(int mask, char const* description) {
    auto const& entries = Input().GetKeyTable().at(mask);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].m_Description == description) return static_cast<int>(i);
    return -1;
  }

  cl_SmartPointer<playcore::cl_SimulationController> m_spController;
  cl_SmartPointer<cl_GeneralInputCtrl> m_spInput;
  cl_Dynasty* m_pDynasty = nullptr;
};

}  // namespace inputtest

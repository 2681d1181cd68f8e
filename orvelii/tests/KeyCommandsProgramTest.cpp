// The key commands in the running program: the state "Game" attaches the input controller, the
// default key map binds every input name the game uses, a stored camera position comes back,
// the HUD toggle takes the software cursor with it, a speed key reaches the simulation, and two
// quick saves rotate their files, the newest of which starts a game again.
#include <functional>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "ProgramFixture.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelii/GeneralInputController.h"
#include "playcore/GameEvent.h"
#include "playcore/InputGameModule.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/WinList.h"
#include "playcore/WindowManager.h"
#include "shellkit/input/Device.h"

namespace programtest {
namespace {

using yarvo::cl_SmartPointer;
using yarvo::orvelii::cl_GeneralInputCtrl;
using C = yarvo::shellkit::cl_DeviceConstants;

// A press or release as the input module hands it to the game.
void Send(cl_OrvelIIGame& game, char const* name, int key,
          yarvo::shellkit::EN_DEVICE_EVENTTYPE type = yarvo::shellkit::EN_DEVICE_BUTTONPRESSED) {
  cl_SmartPointer<yarvo::playcore::cl_InputEvent> event =
      new yarvo::playcore::cl_InputEvent(nullptr, name, 1.0f, type);
  if (key >= 0) {
    event->m_spInputData = new yarvo::shellkit::cl_DeviceInput();
    event->m_spInputData->SetInputClass(key);
  }
  game.DispatchEvent(*event);
}

// The rows of the help window's lists: the windows the lists hold.
int CountRows(yarvo::playcore::i_2DObject& element) {
  int rows = 0;
  if (auto* list = yarvo::DynamicCast<yarvo::playcore::cl_WinList>(&element))
    return static_cast<int>(list->GetChildList().size());
  if (auto* container = yarvo::DynamicCast<yarvo::playcore::cl_WinContainer>(&element))
    for (auto const& child : container->GetChildList())
      if (child) rows += CountRows(*child);
  return rows;
}

TEST_F(ProgramTest, KeysDriveTheRunningGame) {
  std::vector<std::string> unbound;
  bool attached = false;
  bool stored = false;
  float distanceBack = -1.0f;
  int cursorOff = -1, cursorOn = -1;
  float speed = -1.0f;
  bool firstSave = false, rotated = false;
  std::string firstBytes;
  float savedAfter = -1.0f;  // the world's time before the second quick save
  bool helpOpened = false, closedByEscape = false, closedByButton = false;
  int helpRows = 0;
  int step = 0;
  int wait = 0;
  yarvo::services::cl_Vector3 kept;
  cl_SmartPointer<huddouble::cl_HudDouble> hud;
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> selection;
  Run(
      "Days=100 Seed=5",
      [&](cl_OrvelIIGame& game, int) {
        auto* world = World();
        auto* input =
            yarvo::DynamicCast<cl_GeneralInputCtrl>(game.GetModuleByName("GeneralInputCtrl"));
        auto* camera = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelCameraCtrl>(
            game.GetModuleByName("CameraCtrl"));
        if (!world || !input || !camera) return;
        if (wait > 0) {
          --wait;
          return;
        }
        wait = 2;  // the game delivers what was sent on its next turns
        switch (step++) {
          case 0: {
            attached = input->IsEnabled();
            auto* keys = yarvo::DynamicCast<yarvo::playcore::cl_InputGameModule>(
                game.GetModuleByName("InputCtrl"));
            for (char const* name : {"TOGGLE_PAUSE",
                                     "TOGGLE_PSEUDOPAUSE",
                                     "SPEED_UP",
                                     "SPEED_DOWN",
                                     "SPEED_NORMAL",
                                     "QUICKSAVE",
                                     "QUICKLOAD",
                                     "MAKE_SCREENSHOT",
                                     "TOGGLE_SHIFT",
                                     "TOGGLE_CTRL",
                                     "TOGGLE_ALT",
                                     "TOGGLE_HUD",
                                     "MOUSE_LB",
                                     "MOUSE_RB",
                                     "MENU_TOGGLE",
                                     "CAM_MOVE_X",
                                     "CAM_MOVE_Y",
                                     "MAP_TOGGLE",
                                     "MENU_TOGGLE_POLITICS",
                                     "CAM_TOGGLE_FOLLOW",
                                     "CAPTURE_TOGGLE",
                                     "CAMERA_PATH_1",
                                     "CAMERA_PATH_6",
                                     "FREE_PATH_1",
                                     "FREE_PATH_3"}) {
              int device = 0, number = 0;
              if (!keys || !keys->GetIdentifierMapping(name, device, number))
                unbound.push_back(name);
            }
            // A HUD with its selection, which recalling a camera position goes through.
            hud = huddouble::cl_HudDouble::Attach(game);
            game.EnableModule("Hud", 6);
            selection = new yarvo::kernel::cl_CoreNode();
            selection->SetName("Selection");
            hud->AddChild(*selection);
            camera->SetPos({1200.0f, 0.0f, 800.0f});
            break;
          }
          case 1:
            world->GetCameraPosition(kept);
            Send(game, "TOGGLE_CTRL", -1);
            Send(game, "", C::DEVICEINPUT_KEYBOARD_F1);
            Send(game, "TOGGLE_CTRL", -1, yarvo::shellkit::EN_DEVICE_BUTTONRELEASED);
            break;
          case 2: {
            auto const* jump = world->GetJumpPosition(10);
            stored = jump && jump->m_bStored && jump->m_ObjectIDs.size() <= 1;
            camera->SetPos({-900.0f, 0.0f, -700.0f});
            Send(game, "", C::DEVICEINPUT_KEYBOARD_F1);
            break;
          }
          case 3: {
            yarvo::services::cl_Vector3 now;
            world->GetCameraPosition(now);
            distanceBack = (now - kept).Scalar();
            game.SetSettingInt("GFX", "HardwareMouse", 0);
            Send(game, "TOGGLE_HUD", C::DEVICEINPUT_KEYBOARD_BACK);
            break;
          }
          case 4: {
            auto* cursor = yarvo::playcore::cl_WindowManager::GetInstance()->GetInputCursor();
            cursorOff = cursor ? cursor->GetAlpha() : -1;
            Send(game, "TOGGLE_HUD", C::DEVICEINPUT_KEYBOARD_BACK);
            break;
          }
          case 5: {
            auto* cursor = yarvo::playcore::cl_WindowManager::GetInstance()->GetInputCursor();
            cursorOn = cursor ? cursor->GetAlpha() : -1;
            game.SetSettingInt("GFX", "HardwareMouse", 1);
            game.DisableModule("Hud");
            game.DetachModule("Hud");
            Send(game, "SPEED_UP", C::DEVICEINPUT_KEYBOARD_ADD);
            break;
          }
          case 6:
            speed = game.GetSimulationSpeed();
            Send(game, "SPEED_NORMAL", C::DEVICEINPUT_KEYBOARD_DIVIDE);
            Send(game, "QUICKSAVE", C::DEVICEINPUT_KEYBOARD_F11);
            break;
          case 7:
            firstBytes = ReadUserFile("Savegames/quicksave_0000.wld");
            firstSave = !firstBytes.empty() && !fs::exists(m_User / "Savegames/quicksave_0001.wld");
            savedAfter = world->GetTimeIndex();
            Send(game, "QUICKSAVE", C::DEVICEINPUT_KEYBOARD_F11);
            wait = 12;  // the second save differs: some frames run first
            break;
          case 8:
            rotated = ReadUserFile("Savegames/quicksave_0001.wld") == firstBytes &&
                      !ReadUserFile("Savegames/quicksave_0000.wld").empty();
            Send(game, "TOGGLE_CTRL", -1);
            Send(game, "", C::DEVICEINPUT_KEYBOARD_H);
            Send(game, "TOGGLE_CTRL", -1, yarvo::shellkit::EN_DEVICE_BUTTONRELEASED);
            break;
          case 9:
            helpOpened = input->IsKeyboardHelpShown();
            if (auto* window = input->GetKeyboardHelpWindow()) helpRows = CountRows(*window);
            Send(game, "MENU_TOGGLE", C::DEVICEINPUT_KEYBOARD_ESCAPE);
            break;
          case 10:
            closedByEscape = !input->IsKeyboardHelpShown();
            input->ShowKeyboardHelp();
            // The close button asks; the next frame closes.
            input->AskToCloseKeyboardHelp();
            input->RenderFrame(0.0f, 0.0f);
            closedByButton = !input->IsKeyboardHelpShown();
            break;
          default:
            game.SendCustomMessage("Game", "quit");
        }
      },
      600);
  hud = nullptr;
  selection = nullptr;
  EXPECT_TRUE(attached);
  EXPECT_TRUE(unbound.empty()) << unbound.size() << " unbound, the first " << unbound.front();
  EXPECT_TRUE(stored);
  EXPECT_GE(distanceBack, 0.0f);
  EXPECT_LT(distanceBack, 1.0f);
  EXPECT_EQ(cursorOff, 0);
  EXPECT_EQ(cursorOn, 255);
  EXPECT_EQ(speed, 2.0f);
  EXPECT_TRUE(firstSave);
  EXPECT_TRUE(rotated);
  EXPECT_TRUE(helpOpened);
  EXPECT_GT(helpRows, 80);
  EXPECT_TRUE(closedByEscape);
  EXPECT_TRUE(closedByButton);
  EXPECT_GE(step, 12);
  EXPECT_GT(savedAfter, 0.5f);

  // The newest quick save starts a game again on its own clock (a new game would start at 0).
  // A second start in this process, as the next test's would be: the first one's shut-down took
  // down the file system and emptied the class registry.
  for (yarvo::st_ObjectCreateStruct* cs : m_Registered)
    if (!yarvo::cl_ClassRegistrar::IsRegistered(cs->m_ClassName)) cs->Register();
  yarvo::shellkit::testing::ResetFrame();
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
      ORVELII_DATA_PACK_DIR, m_User.c_str(), ORVELII_DATA_PACK_DIR));
  float loadedAt = -1.0f;
  int turns = 0;
  int const code = Run("Load=quicksave_0000.wld Days=100", [&](cl_OrvelIIGame& game, int) {
    ++turns;
    if (loadedAt < 0.0f && World()) {
      loadedAt = World()->GetTimeIndex();
      game.SendCustomMessage("Game", "quit");
    }
  });
  EXPECT_GE(loadedAt, savedAfter) << "code " << code << " turns " << turns;
}

}  // namespace
}  // namespace programtest

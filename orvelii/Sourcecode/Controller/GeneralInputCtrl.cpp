// The input controller's key-command table, the matching of presses against it, the road of a
// debug command through the lockstep stream, and the player's own commands (the HUD, stored
// selections and camera positions).
#include <cstdio>

#include "drawcore/Camera3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelii/DiplomacyView.h"
#include "orvelii/GameInputEvent.h"
#include "orvelii/GeneralInputController.h"
#include "orvelii/WorldSessionController.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/PathFinder.h"
#include "playcore/SimulationController.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"
#include "shellkit/input/Device.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_GeneralInputCtrl, playcore::cl_GameModule, 0)

namespace {

using orvelgameobjects::cl_OrvelWorld;
using orvelgameobjects::cl_RemoteKeyCommand;
using C = shellkit::cl_DeviceConstants;

// Short names for the modifier masks the key table is grouped by; kNone is the list for presses
// with no modifier held.
constexpr int kNone = 0;
constexpr int kShift = cl_GeneralInputCtrl::EN_MOD_SHIFT;
constexpr int kCtrl = cl_GeneralInputCtrl::EN_MOD_CTRL;
constexpr int kAlt = cl_GeneralInputCtrl::EN_MOD_ALT;
// Marks a row that is reached by its mapped name alone: MatchKeyCommand compares key codes from 0
// up, so -1 matches no key.
constexpr int kNoKey = -1;
// The world's jump slots: selections first, camera positions from slot 10 on.
constexpr int kFirstCameraSlot = 10;
constexpr int kHudPriority = 6;
// Movie capture saves 25 pictures a second of game time.
constexpr float kCaptureFrameRate = 25.0f;
// A database colour byte to the terrain's 0 to 1.
constexpr float kColourScale = 0.003921569f;

services::cl_LogSystem* GeneralInputCtrlLog() { return services::cl_LogSystem::GetInstance(); }

bool IsModifierName(kernel::cl_String const& name, char const* which) { return name == which; }

// ---- handlers

void ToggleHud(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  // Switches the HUD on this machine, and does nothing when the module isn't attached.
  playcore::i_Game* game = controller.GetGame();
  if (!context.m_bLocal || !game) return;
  playcore::cl_GameModule* hud = game->GetModuleByName("Hud");
  if (!hud) return;
  // The state after the switch, not the one before: it also decides below whether the cursor is
  // opaque (255) or invisible (0).
  bool const shown = !hud->IsEnabled();
  if (shown) {
    game->EnableModule("Hud", kHudPriority);
  } else {
    game->DisableModule("Hud");
  }
  // A software cursor goes with the HUD: without it nothing would show where the mouse is.
  if (game->GetSettingInt("GFX", "HardwareMouse", 1) == 0) {
    playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
    if (playcore::cl_Sprite* cursor = windows ? windows->GetInputCursor() : nullptr)
      cursor->SetAlpha(shown ? 255 : 0, true);
  }
}

void OnTogglePause(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  // Needs no sending of its own: TogglePause hands the new speed to SetGameSpeed, which passes it
  // on to the peers.
  controller.TogglePause();
}
void OnTogglePseudoPause(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  controller.TogglePseudoPause();
}
void ChangeSpeed(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  // The row's parameter is the direction, 1 for faster and -1 for slower.
  controller.ChangeGameSpeed(context.m_Parameter);
}
void NormalSpeed(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  // During slow motion or a pause this ends that state and leaves the stored speed step alone;
  // otherwise it goes back to step 0, which is speed 1.
  controller.ResetGameSpeed();
}
void OnQuickSave(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (context.m_bLocal) controller.QuickSave();
}
void OnQuickLoad(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (context.m_bLocal) controller.QuickLoad();
}
// The map, the sheets and the politics overview open through the heads-up display's sheets; until
// the display offers them these keys do nothing.
void ShowSheet(cl_GeneralInputCtrl&, st_KeyContext const&) {}

// One handler serves both kinds of slot: the table passes 0 to 7 for selections and 10 to 20 for
// camera positions.
void RecallJump(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  if (context.m_bLocal && world) world->RecallJumpPosition(context.m_Parameter);
}
void StoreSelection(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  // False stores the selection in the slot; StoreCamera passes true to store the camera position.
  if (context.m_bLocal && world) world->SetJumpPositions(context.m_Parameter, false);
}
void StoreCamera(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  if (context.m_bLocal && world) world->SetJumpPositions(context.m_Parameter, true);
}
void KeyboardHelp(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (context.m_bLocal) controller.ShowKeyboardHelp();
}

// ---- debug commands (cheats)

using orvelgameobjects::cl_OrvelObject;
using orvelgameobjects::cl_Settlement;
using t_Argument = cl_OrvelWorld::t_Argument;

// A system message of the HUD with up to two arguments.
void SystemMessage(char const* text, t_Argument const& first = {}, t_Argument const& second = {}) {
  cl_OrvelWorld::ShowHudSystemMessage(nullptr, text, first, second, {}, {}, {});
}

// The first object of the HUD's selection, or null.
cl_OrvelObject* FirstSelected() {
  // Without a selection node, or with a first link that isn't a cl_OrvelObject, the result is
  // null, so callers have to check it.
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  return selection ? yarvo::DynamicCast<cl_OrvelObject>(selection->GetLinkAt(0)) : nullptr;
}

// Has no test for the local player on purpose of its effect: in a multiplayer game the command
// reaches it on each peer, and the AI must pause or go on in all their worlds alike.
void ToggleAIPause(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  cl_OrvelWorld* world = controller.GetWorld();
  auto* ai = world ? yarvo::DynamicCast<orvelgameobjects::cl_AI>(world->GetAI()) : nullptr;
  if (!ai) return;
  ai->TogglePause();
  SystemMessage("AI Status: %1l", ai->IsPaused() ? "paused" : "normal");
}

// The flag is static, so it belongs to the process and not to one world, and it flips even when no
// world exists; the message needs the world.
void ToggleTotalControl(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  cl_OrvelWorld::s_bPlayerHasTotalControl = !cl_OrvelWorld::s_bPlayerHasTotalControl;
  if (controller.GetWorld())
    SystemMessage("total control: %1l",
                  cl_OrvelWorld::s_bPlayerHasTotalControl ? "@Lenabled" : "@Ldisabled");
}

// Runs on every peer of the session alike: the pressing player's dynasty gets the money.
void MoreGold(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  auto* dynasty = world ? yarvo::DynamicCast<orvelgameobjects::cl_Dynasty>(
                              world->GetObjectByID(context.m_Dynasty))
                        : nullptr;
  // A dynasty ID that is not found in the world credits nothing. The table's row passes 5000.
  if (dynasty) dynasty->CreditMoney(static_cast<float>(context.m_Parameter), "cheating");
}

// The town nearest to where the pressing player's camera stood; every peer finds the same one.
cl_Settlement* NearestTown(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  return world ? world->GetNearestSettlement(context.m_CameraPosition) : nullptr;
}

void ChangeCitizens(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_Settlement* town = NearestTown(controller, context);
  if (!town) return;
  town->ChangeCitizen(context.m_Parameter);
  // Read after the change, so the message shows the new count and not the amount added or taken.
  SystemMessage("changing %1NAME to %2i", town->GetID(), town->GetCitizenCount());
}

// Works like ChangeCitizens, with the row's parameter of -5 or 5 as the change and the new rate in
// the message.
void ModifyCrimeRate(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_Settlement* town = NearestTown(controller, context);
  if (!town) return;
  town->ModifyCrimeRate(context.m_Parameter);
  SystemMessage("changing %1NAME to %2i crimerate", town->GetID(), town->GetCrimeRate());
}

// Moving the player to another dynasty on one peer would split the worlds of a multiplayer game:
// it works in a single-player game only.
void TakeOver(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  if (!context.m_bLocal || !world) return;
  if (controller.IsMultiplayer() || !world->IsSinglePlayer()) {
    SystemMessage("take over: only in a single-player game");
    return;
  }
  // The target is the dynasty that owns the first selected object; with nothing selected, or an
  // object without a dynasty, control stays where it is.
  cl_OrvelObject* selected = FirstSelected();
  orvelgameobjects::cl_Dynasty* to = selected ? selected->GetDynasty() : nullptr;
  if (!to) return;
  world->TakeControl(world->GetDynastyByID(context.m_Dynasty), to);
}

void Follow(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  // With nothing selected, null is passed on as the object to follow.
  if (context.m_bLocal && world) world->SetFollowMe(FirstSelected());
}

// Compares with the local player's dynasty at the time of the call. True also means that a world
// exists, which ShowCellGrid relies on when it uses GetWorld() without a check.
bool IsLocalDynasty(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  return world && context.m_Dynasty == world->GetLocalPlayerDynastyId();
}

void ShowCellGrid(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (IsLocalDynasty(controller, context)) controller.GetWorld()->ShowCellGrid();
}

void ShowLocators(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  if (context.m_bLocal && world) world->DebugToggleShowLocators();
}

void ShowIndoorHeightMap(cl_GeneralInputCtrl&, st_KeyContext const& context) {
  if (context.m_bLocal) cl_OrvelWorld::ShowIndoorHeightMap();
}

void ShowIndoorMaterialMap(cl_GeneralInputCtrl&, st_KeyContext const& context) {
  if (context.m_bLocal) cl_OrvelWorld::ShowIndoorMaterialMap();
}

void ShowFavors(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  playcore::i_Game* game = controller.GetGame();
  if (!context.m_bLocal || !game || !game->GetModuleByName("Hud")) return;
  cl_OrvelObject* selected = FirstSelected();
  // One of the three casts must succeed before the selected object is asked for its dynasty, so an
  // empty selection ends in the log message and not in a null access.
  bool const owned = yarvo::DynamicCast<orvelgameobjects::cl_Sim>(selected) ||
                     yarvo::DynamicCast<orvelgameobjects::cl_Building>(selected) ||
                     yarvo::DynamicCast<orvelgameobjects::cl_Cart>(selected);
  orvelgameobjects::cl_Dynasty* dynasty = owned ? selected->GetDynasty() : nullptr;
  if (dynasty) {
    dynasty->DebugOutputFavors();
  } else {
    GeneralInputCtrlLog()->LogInfo("@FavorSystem Not part of a dynasty !");
  }
}

void MemoryDump(cl_GeneralInputCtrl&, st_KeyContext const&) {}

void OnToggleCapture(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  playcore::i_Game* game = controller.GetGame();
  // The cheat setting alone isn't enough here: capture also needs EnableCapture in the DEBUG
  // section, which is off by default.
  if (context.m_bLocal && game && game->GetSettingInt("DEBUG", "EnableCapture", 0) != 0)
    controller.ToggleCapture();
}

void CameraPath(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  playcore::i_Game* game = controller.GetGame();
  // Paths 1 to 6 need the EnableCameraFlights setting as well; the free paths 7 to 9 go through
  // FreePath, which doesn't ask for it.
  if (context.m_bLocal && game && game->GetSettingInt("DEBUG", "EnableCameraFlights", 0) != 0)
    controller.StartCameraFlight(context.m_Parameter);
}

void FreePath(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (context.m_bLocal) controller.StartCameraFlight(context.m_Parameter);
}

void ShowCollisionMap(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  if (IsLocalDynasty(controller, context)) controller.ToggleCollisionMap();
}

void ShowPathDebug(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  // The parameter is the pattern number the overlay is drawn for, 0 or 4 in the table.
  if (IsLocalDynasty(controller, context)) controller.TogglePathDebug(context.m_Parameter);
}

void Diplomatic(cl_GeneralInputCtrl& controller, st_KeyContext const&) {
  controller.ShowDiplomacy();
}

// "%d" or "%i" in a description takes the row's number.
std::string Numbered(char const* description, int number) {
  // "recall selection %d" with 3 gives "recall selection 3". The format must hold exactly one
  // integer conversion, and a text beyond 127 characters is cut.
  char text[128];
  std::snprintf(text, sizeof(text), description, number);
  return text;
}

}  // namespace

// Asks for the three events the class works with: frames for closing windows, device input for key
// presses, and game input events for the speed.
cl_GeneralInputCtrl::cl_GeneralInputCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(cl_GameInputEvent::m_cs), 0);
}

cl_GeneralInputCtrl::~cl_GeneralInputCtrl() {
  // Exit turns down a second call as well, so an owner may call it before the object goes.
  if (m_bInitialised) Exit();
}

// Prepares the module for a game. A second call without an Exit between changes nothing and
// returns false.
bool cl_GeneralInputCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  // AddKeyCommand appends, so a second Init after an Exit would otherwise list each command twice.
  m_KeyTable.clear();
  BuildKeyTable();
  m_bPaused = m_bPseudoPaused = m_bPausePanelShown = false;
  // A modifier held when the last game ended may have been released unseen, so its state isn't
  // carried over.
  m_bShiftHeld = m_bCtrlHeld = m_bAltHeld = false;
  m_bInitialised = true;
  // This machine's own setting, read here and used to match local presses. A command from the
  // network is judged by SessionAllowsCheats instead.
  m_bCheatsEnabled = game && game->GetSettingInt(cl_WorldSessionController::kCheatsSection,
                                                 cl_WorldSessionController::kCheatsKey, 0) > 0;
  // The stored value is a step and the speed is 2 raised to it, so step 0 belongs to the speed of
  // 1 set next.
  if (game) game->SetSettingFloat("OPTIONS", "GameSpeed", 0.0f);
  // Comes after the base class's Init because SetGameSpeed returns at once without a game. On a
  // multiplayer machine that isn't the host it does nothing, and with show at false it says
  // nothing.
  SetGameSpeed(1.0f, false);
  return true;
}

// Returns false if the module isn't initialised. Both windows are closed before the base class
// lets go.
bool cl_GeneralInputCtrl::Exit() {
  if (!m_bInitialised) return false;
  CloseKeyboardHelp();
  CloseDiplomacy();
  cl_GameModule::Exit();
  m_bInitialised = m_bPaused = m_bPseudoPaused = false;
  return true;
}

playcore::EventReturnType cl_GeneralInputCtrl::ProcessEvent(playcore::i_GameEvent& event) {
  // The speed is applied here, on arrival, and not where the key was pressed, so the peers all
  // take the same road. The event still goes on to the base class.
  if (auto* input = yarvo::DynamicCast<cl_GameInputEvent>(&event)) ApplyGameInputEvent(*input);
  return cl_GameModule::ProcessEvent(event);
}

// A request to close a window is just noted in a flag and carried out here on the next frame.
playcore::EventReturnType cl_GeneralInputCtrl::RenderFrame(float, float) {
  if (m_bHelpCloseAsked) CloseKeyboardHelp();
  if (m_bDiplomacyCloseAsked) CloseDiplomacy();
  return playcore::EVENT_NOT_HANDLED;
}

// ---- the table

void cl_GeneralInputCtrl::AddKeyCommand(int cheat, char const* description, char const* name,
                                        int key, int modifiers, tf_KeyHandler handler,
                                        int parameter) {
  // Appends one row to the list of its modifier mask. The row's position in that list is the index
  // a remote key command carries, so all peers of a session must add the same rows in the same
  // order.
  st_KeyCommand entry;
  // A missing name becomes an empty one, which MatchKeyCommand doesn't match against anything;
  // such a row is reached by its key.
  entry.m_Name = name ? name : "";
  entry.m_Key = key;
  entry.m_Modifiers = modifiers;
  entry.m_Handler = handler;
  entry.m_Parameter = parameter;
  entry.m_Description = description ? description : "";
  entry.m_Cheat = cheat;
  m_KeyTable[modifiers].push_back(std::move(entry));
}

// The first argument marks a cheat. Cheat rows are added whether or not cheats are enabled, since
// leaving them out would shift the indexes that peers exchange. A row put in the middle moves
// those after it in the same mask's list, and where two rows fit a press the earlier one wins.
void cl_GeneralInputCtrl::BuildKeyTable() {
  // The rows with kNoKey wait for a name from the input mapping, so their keys can change without
  // touching this table.
  AddKeyCommand(0, "Show/Hide Hud", "TOGGLE_HUD", kNoKey, kNone, ToggleHud, 0);
  AddKeyCommand(0, "pause/unpause", "TOGGLE_PAUSE", kNoKey, kNone, OnTogglePause, 0);
  AddKeyCommand(0, "pseudopause/unpause", "TOGGLE_PSEUDOPAUSE", kNoKey, kNone, OnTogglePseudoPause,
                0);
  AddKeyCommand(0, "speed-up", "SPEED_UP", kNoKey, kNone, ChangeSpeed, 1);
  AddKeyCommand(0, "speed-down", "SPEED_DOWN", kNoKey, kNone, ChangeSpeed, -1);
  // A second name for the same action, so that two keys can be mapped to it.
  AddKeyCommand(0, "speed-up2", "SPEED_UP2", kNoKey, kNone, ChangeSpeed, 1);
  AddKeyCommand(0, "speed-down2", "SPEED_DOWN2", kNoKey, kNone, ChangeSpeed, -1);
  AddKeyCommand(0, "speed-normal", "SPEED_NORMAL", kNoKey, kNone, NormalSpeed, 0);
  AddKeyCommand(0, "Toggle Map", "MAP_TOGGLE", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "Toggle Character", "MENU_TOGGLE_CHARACTER", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "Toggle Finance", "MENU_TOGGLE_FINANCE", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "Toggle Books", "MENU_TOGGLE_BOOKS", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "Toggle Politics", "MENU_TOGGLE_POLITICS", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "Toggle Buildings", "MENU_TOGGLE_BUILDING", kNoKey, kNone, ShowSheet, 0);
  AddKeyCommand(0, "QuickSave", "QUICKSAVE", kNoKey, kNone, OnQuickSave, 0);
  AddKeyCommand(0, "QuickLoad", "QUICKLOAD", kNoKey, kNone, OnQuickLoad, 0);
  // Each recall entry is followed by its store entry; the keys of a run are consecutive codes.
  for (int n = 1; n <= 8; ++n) {
    // n = 1 gives the 1 key and slot 0, n = 8 the 8 key and slot 7. Recall and store share the key
    // but not the list: one is under no modifier, the other under Ctrl.
    int const key = C::DEVICEINPUT_KEYBOARD_1 + n - 1;
    AddKeyCommand(0, Numbered("recall selection %d", n).c_str(), nullptr, key, kNone, RecallJump,
                  n - 1);
    AddKeyCommand(0, Numbered("store selection %d", n).c_str(), nullptr, key, kCtrl, StoreSelection,
                  n - 1);
  }
  // The eleventh camera position takes the code after F10, which is NUMLOCK's.
  for (int n = 1; n <= 11; ++n) {
    // n = 1 gives F1 and slot 1 + 10 - 1 = 10, n = 11 gives slot 20, so camera slots don't run
    // into selection slots 0 to 7.
    int const key = C::DEVICEINPUT_KEYBOARD_F1 + n - 1;
    AddKeyCommand(0, Numbered("recall camera pos %d", n).c_str(), nullptr, key, kNone, RecallJump,
                  n + kFirstCameraSlot - 1);
    AddKeyCommand(0, Numbered("store camera pos %d", n).c_str(), nullptr, key, kCtrl, StoreCamera,
                  n + kFirstCameraSlot - 1);
  }
  AddKeyCommand(0, "help", nullptr, C::DEVICEINPUT_KEYBOARD_H, kCtrl, KeyboardHelp, 0);
  AddKeyCommand(1, "diplomatic", nullptr, C::DEVICEINPUT_KEYBOARD_D, kCtrl, Diplomatic, 0);
  AddKeyCommand(1, "ai pause/unpause", nullptr, C::DEVICEINPUT_KEYBOARD_K, kAlt, ToggleAIPause, 0);
  AddKeyCommand(1, "show cellgrid", nullptr, C::DEVICEINPUT_KEYBOARD_MULTIPLY, kNone, ShowCellGrid,
                0);
  AddKeyCommand(1, "show collision map", nullptr, C::DEVICEINPUT_KEYBOARD_J, kAlt, ShowCollisionMap,
                0);
  AddKeyCommand(1, "more gold", nullptr, C::DEVICEINPUT_KEYBOARD_G, kAlt, MoreGold, 5000);
  AddKeyCommand(1, "remove 10 citizens", nullptr, C::DEVICEINPUT_KEYBOARD_Y, kAlt, ChangeCitizens,
                -10);
  AddKeyCommand(1, "add 10 citizens", nullptr, C::DEVICEINPUT_KEYBOARD_X, kAlt, ChangeCitizens, 10);
  AddKeyCommand(1, "mod crimerate -5%", nullptr, C::DEVICEINPUT_KEYBOARD_O, kAlt, ModifyCrimeRate,
                -5);
  AddKeyCommand(1, "mod crimerate +5%", nullptr, C::DEVICEINPUT_KEYBOARD_P, kAlt, ModifyCrimeRate,
                5);
  AddKeyCommand(1, "total control", nullptr, C::DEVICEINPUT_KEYBOARD_T, kAlt, ToggleTotalControl,
                0);
  // A cheat without a key of its own: it needs both the mapped name and cheats enabled.
  AddKeyCommand(1, "follow", "CAM_TOGGLE_FOLLOW", kNoKey, kNone, Follow, 0);
  AddKeyCommand(1, "show locators", nullptr, C::DEVICEINPUT_KEYBOARD_L, kCtrl, ShowLocators, 0);
  AddKeyCommand(1, "show favors", nullptr, C::DEVICEINPUT_KEYBOARD_F, kNone, ShowFavors, 0);
  AddKeyCommand(1, "show indoor height map", nullptr, C::DEVICEINPUT_KEYBOARD_H, kShift,
                ShowIndoorHeightMap, 0);
  AddKeyCommand(1, "show indoor material map", nullptr, C::DEVICEINPUT_KEYBOARD_M, kShift,
                ShowIndoorMaterialMap, 0);
  AddKeyCommand(1, "MemoryDump", nullptr, C::DEVICEINPUT_KEYBOARD_M, kCtrl | kAlt, MemoryDump, 0);
  // Has a name and a key, and either of them is enough for a match.
  AddKeyCommand(1, "capture toggle", "CAPTURE_TOGGLE", C::DEVICEINPUT_KEYBOARD_NUMPAD0, kNone,
                OnToggleCapture, 1);
  for (int n = 1; n <= 6; ++n) {
    // n = 1 to 6 gives the number pad's 1 to 6 and the names CAMERA_PATH_1 to CAMERA_PATH_6.
    AddKeyCommand(1, Numbered("camera path %d", n).c_str(), Numbered("CAMERA_PATH_%d", n).c_str(),
                  C::DEVICEINPUT_KEYBOARD_NUMPAD1 + n - 1, kNone, CameraPath, n);
  }
  // The free paths go on counting at 7, because both kinds end in StartCameraFlight and share its
  // numbers.
  AddKeyCommand(1, "free path 1", "FREE_PATH_1", C::DEVICEINPUT_KEYBOARD_NUMPAD7, kNone, FreePath,
                7);
  AddKeyCommand(1, "free path 2", "FREE_PATH_2", C::DEVICEINPUT_KEYBOARD_NUMPAD8, kNone, FreePath,
                8);
  AddKeyCommand(1, "free path 3", "FREE_PATH_3", C::DEVICEINPUT_KEYBOARD_NUMPAD9, kNone, FreePath,
                9);
  // The 1 key also recalls and stores selection 1; the three rows don't clash because each sits
  // under another mask.
  AddKeyCommand(1, "take over", nullptr, C::DEVICEINPUT_KEYBOARD_1, kCtrl | kAlt, TakeOver, -1);
  char const* const pathDebug = "show path debug for pattern %i (probably simoutdoor)";
  // The pattern number appears twice, in the description and as the parameter handed to
  // ShowPathDebug, and the two have to agree.
  AddKeyCommand(1, Numbered(pathDebug, 0).c_str(), nullptr, C::DEVICEINPUT_KEYBOARD_B, kAlt,
                ShowPathDebug, 0);
  AddKeyCommand(1, Numbered(pathDebug, 4).c_str(), nullptr, C::DEVICEINPUT_KEYBOARD_B, kShift,
                ShowPathDebug, 4);
}

// ---- matching

int cl_GeneralInputCtrl::GetHeldModifiers() const {
  // Adds up to the same value as the masks joined with | in the table, as long as each modifier
  // has a bit of its own: Ctrl and Alt held together find the list of kCtrl | kAlt.
  return (m_bAltHeld ? kAlt : 0) + (m_bShiftHeld ? kShift : 0) + (m_bCtrlHeld ? kCtrl : 0);
}

// Finds the first row that fits the press by name or key. The mask must match exactly: with Shift
// held, a row listed under no modifier isn't found. The index is written on a hit and left alone
// otherwise.
st_KeyCommand const* cl_GeneralInputCtrl::MatchKeyCommand(int modifiers, char const* name, int key,
                                                          int& index) const {
  auto const found = m_KeyTable.find(modifiers);
  if (found == m_KeyTable.end()) return nullptr;
  std::string const mapped = name ? name : "";
  std::vector<st_KeyCommand> const& entries = found->second;
  for (size_t i = 0; i < entries.size(); ++i) {
    st_KeyCommand const& entry = entries[i];
    // Both sides must have a name, or a press without one would match each row that has none.
    bool const byName = !mapped.empty() && !entry.m_Name.empty() && mapped == entry.m_Name;
    bool const byKey = key >= 0 && key == entry.m_Key;
    if (!byName && !byKey) continue;
    // Goes on and doesn't give up: a row further down may fit the same press without being a
    // cheat.
    if (entry.m_Cheat == 1 && !m_bCheatsEnabled) continue;
    index = static_cast<int>(i);
    // Points into the table itself, so it holds until rows are added or the table is cleared.
    return &entry;
  }
  return nullptr;
}

// Follows the modifiers' state, then looks a press up in the table and either runs its handler
// here or sends it to the peers. An event counts as consumed when it closed the help window or
// matched a row.
playcore::EventReturnType cl_GeneralInputCtrl::InputEvent(playcore::cl_InputEvent* event) {
  if (!event) return playcore::EVENT_NOT_HANDLED;
  kernel::cl_String const& name = event->m_Identifier;
  // Modifiers are known by their mapped names. The pointer picks the flag that belongs to this
  // event, or stays null for other keys, so press and release below share one lookup.
  bool* const held = IsModifierName(name, "TOGGLE_SHIFT")  ? &m_bShiftHeld
                     : IsModifierName(name, "TOGGLE_CTRL") ? &m_bCtrlHeld
                     : IsModifierName(name, "TOGGLE_ALT")  ? &m_bAltHeld
                                                           : nullptr;
  if (event->m_EventType == shellkit::EN_DEVICE_BUTTONRELEASED) {
    if (held) *held = false;
    // Releases are left open to other modules, those of a modifier included.
    return playcore::EVENT_NOT_HANDLED;
  }
  if (event->m_EventType != shellkit::EN_DEVICE_BUTTONPRESSED) return playcore::EVENT_NOT_HANDLED;
  if (held) {
    *held = true;
    return playcore::EVENT_NOT_HANDLED;
  }
  // Without device data the code is -1, which leaves the name as the one way to match.
  int const key = event->m_spInputData ? event->m_spInputData->GetInputClass() : -1;
  // Escape closes the help window shown over the game.
  if (m_spHelp && (name == "MENU_TOGGLE" || key == C::DEVICEINPUT_KEYBOARD_ESCAPE)) {
    // Done before the world is asked for, so the help window can be closed even when no world
    // exists.
    CloseKeyboardHelp();
    return playcore::EVENT_CONSUMED;
  }
  cl_OrvelWorld* world = GetWorld();
  if (!world) return playcore::EVENT_NOT_HANDLED;
  // Read once, so the lookup and the context sent to the peers use the same mask.
  int const modifiers = GetHeldModifiers();
  int index = -1;
  st_KeyCommand const* entry = MatchKeyCommand(modifiers, name.GetBuffer(), key, index);
  if (!entry) return playcore::EVENT_NOT_HANDLED;

  st_KeyContext context;
  // The handlers get what they need from this context and not from the local machine, so the same
  // handler works when a peer fills it from a received command.
  context.m_Dynasty = world->GetLocalPlayerDynastyId();
  context.m_Modifiers = modifiers;
  context.m_Index = index;
  context.m_Parameter = entry->m_Parameter;
  context.m_bLocal = true;
  if (drawcore::i_Camera3D* camera = world->GetMainCamera())
    camera->GetPosition(context.m_CameraPosition);

  playcore::i_Game* game = GetGame();
  // Run here directly, a cheat would change this machine's world alone and the peers' worlds would
  // drift apart. It goes out as a command, and RunRemoteKeyCommand does the work when it comes in.
  if (entry->m_Cheat == 1 && IsMultiplayer() && game) {
    cl_SmartPointer<cl_RemoteKeyCommand> command = new cl_RemoteKeyCommand();
    // The order is fixed by the reader: RunRemoteKeyCommand takes the dynasty from 0, the mask
    // from 1, the index from 2 and the parameter from 3.
    command->m_aiKeyValues[0] = context.m_Dynasty;
    command->m_aiKeyValues[1] = context.m_Modifiers;
    command->m_aiKeyValues[2] = context.m_Index;
    command->m_aiKeyValues[3] = context.m_Parameter;
    command->m_KeyVector = context.m_CameraPosition;
    game->DispatchCommand(*command);
  } else if (entry->m_Handler) {
    entry->m_Handler(*this, context);
  }
  // A matched press is used up even if its handler found nothing to do, such as a HUD key without
  // a HUD.
  return playcore::EVENT_CONSUMED;
}

// ---- commands

playcore::CommandReturnType cl_GeneralInputCtrl::ProcessCommand(playcore::cl_Command& command) {
  // A command that carries a "Type" value is settled by that value alone: 1 is consumed, any other
  // number is left to others, and neither reaches the key table.
  int type = 0;
  if (command.GetValueInt("Type", type))
    return type == 1 ? playcore::COMMAND_CONSUMED : playcore::COMMAND_NOT_HANDLED;
  // Compares the exact class, so a derived one isn't taken either; this is what makes the
  // static_cast below valid.
  if (command.GetCreateStruct() != &cl_RemoteKeyCommand::m_cs) return playcore::COMMAND_NOT_HANDLED;
  RunRemoteKeyCommand(static_cast<cl_RemoteKeyCommand&>(command));
  return playcore::COMMAND_CONSUMED;
}

// The receiving end of InputEvent: checks mask, index and cheat permission in turn, then rebuilds
// the context and calls the same handler a local press would.
void cl_GeneralInputCtrl::RunRemoteKeyCommand(cl_RemoteKeyCommand& command) {
  int const modifiers = command.m_aiKeyValues[1];
  int const index = command.m_aiKeyValues[2];
  // Every peer holds the same table: a mask or position outside it comes from no honest peer.
  if (modifiers < 0 || modifiers >= kModifierMasks) {
    GeneralInputCtrlLog()->LogWarning(
        "@Input #W cl_GeneralInputCtrl: a remote key command with mask %d dropped", modifiers);
    return;
  }
  auto const found = m_KeyTable.find(modifiers);
  // A mask within range that has no rows is dropped without a log line.
  if (found == m_KeyTable.end()) return;
  // The index must be checked against this mask's own list, since the lists differ in length and
  // operator[] doesn't check.
  if (index < 0 || index >= static_cast<int>(found->second.size())) {
    GeneralInputCtrlLog()->LogWarning(
        "@Input #W cl_GeneralInputCtrl: a remote key command with index %d of mask %d dropped",
        index, modifiers);
    return;
  }
  st_KeyCommand const& entry = found->second[static_cast<size_t>(index)];
  // The session's value, the same on every peer, decides; the sender's own setting only let it
  // send.
  if (entry.m_Cheat == 1 && !SessionAllowsCheats()) {
    GeneralInputCtrlLog()->LogWarning(
        "@Input #W cl_GeneralInputCtrl: \"%s\" dropped: the session has no cheats enabled",
        entry.m_Description.c_str());
    return;
  }
  cl_OrvelWorld* world = GetWorld();
  st_KeyContext context;
  context.m_Dynasty = command.m_aiKeyValues[0];
  context.m_Modifiers = modifiers;
  context.m_Index = index;
  context.m_Parameter = command.m_aiKeyValues[3];
  // Worked out anew on each peer: true on the machine whose player has the command's dynasty.
  // Handlers that test it act there, those that don't act on all peers.
  context.m_bLocal = world && world->GetLocalPlayerDynastyId() == context.m_Dynasty;
  // The camera position of the pressing player, not of this machine, so NearestTown gets the same
  // input everywhere.
  context.m_CameraPosition = command.m_KeyVector;
  if (entry.m_Handler) entry.m_Handler(*this, context);
}

bool cl_GeneralInputCtrl::SessionAllowsCheats() const {
  // The default of 0 means that a session without this value has cheats off.
  return playcore::cl_SimulationController::GetSessionValue(
             GetWorld(), cl_WorldSessionController::kCheatsSection,
             cl_WorldSessionController::kCheatsKey, 0) > 0;
}

// ---- debug tools

void cl_GeneralInputCtrl::ToggleCapture() {
  // Capture works at normal speed, so the speed is put back to 1 both when it starts and when it
  // stops.
  SetGameSpeed(1.0f, false);
  m_bCapturing = !m_bCapturing;
  playcore::i_Game* game = GetGame();
  if (!game) return;
  float const rate = m_bCapturing ? kCaptureFrameRate : 0.0f;
  // Both modules get the same rate, so drawing and simulation go in equal steps: at 25 a second,
  // one picture covers 0.04 seconds of game time. Stopping writes 0 to both.
  for (char const* name : {"RenderCtrl", "SimulationController"}) {
    if (playcore::cl_GameModule* module = game->GetModuleByName(name))
      module->SetValueFloat("FixedFrameRate", rate);
  }
  if (playcore::cl_GameModule* saver = game->GetModuleByName("ScreenShotSaver"))
    saver->SetValueInt("SaveMovie", m_bCapturing ? 1 : 0);
}

void cl_GeneralInputCtrl::StartCameraFlight(int number) {
  playcore::i_Game* game = GetGame();
  if (!game) return;
  // The drive module is attached on first use and kept for later flights. It is looked up again
  // afterwards because attaching may not have given one.
  if (!game->GetModuleByName("CameraDrive"))
    game->AttachModule("CameraDrive", "cl_CamDriveController");
  playcore::cl_GameModule* drive = game->GetModuleByName("CameraDrive");
  if (!drive) return;
  // Set before the module is enabled, so that it starts with the path asked for.
  drive->SetValueInt("CameraPathID", number);
  game->EnableModule("CameraDrive", 0);
}

void cl_GeneralInputCtrl::ToggleCollisionMap() {
  cl_OrvelWorld* world = GetWorld();
  drawcore::i_Terrain3D* terrain = world ? world->GetTerrain3D() : nullptr;
  if (!terrain) return;
  m_bCollisionMapShown = !m_bCollisionMapShown;
  if (m_bCollisionMapShown) {
    // The colours are read from the database each time the map is switched on; switching it off
    // skips this.
    services::cl_Database* database = services::cl_Database::GetInstance();
    services::cl_Table* materials = database ? database->GetTable("PathMaterials") : nullptr;
    if (!materials) return;
    // The table's count bounds the walk, its last index included; gaps are passed over.
    int const count = materials->GetRecordCount();
    for (int index = 0; index <= count; ++index) {
      services::cl_Record* row = materials->GetRecord(index);
      if (!row) continue;
      // Brings a byte of 0 to 255 into the range 0 to 1: 255 gives 1.0 and 128 about 0.5.
      services::cl_Vector3 const colour(static_cast<float>(row->GetInt("colorr")) * kColourScale,
                                        static_cast<float>(row->GetInt("colorg")) * kColourScale,
                                        static_cast<float>(row->GetInt("colorb")) * kColourScale);
      terrain->SetPathMaterialColour(index, colour);
    }
  }
  terrain->ShowCollisionMap(m_bCollisionMapShown);
}

void cl_GeneralInputCtrl::TogglePathDebug(int pattern) {
  // When the overlay goes on while the collision map is already shown, the map is left as it is; a
  // toggle would hide it.
  m_bPathDebugShown = !m_bPathDebugShown;
  // The collision map goes on and off with the overlay.
  if (!m_bPathDebugShown || !m_bCollisionMapShown) ToggleCollisionMap();
  cl_OrvelWorld* world = GetWorld();
  if (auto* finder =
          world ? yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder()) : nullptr)
    finder->DrawDebugInfo(m_bPathDebugShown, pattern);
}

// ---- where the module stands

playcore::cl_SimulationController* cl_GeneralInputCtrl::GetSimulationController() const {
  // Found as the game's child, as the framework finds it to set the speed.
  playcore::i_Game* game = GetGame();
  // Null without a game or when the child has another class, so callers check it before use.
  return game ? yarvo::DynamicCast<playcore::cl_SimulationController>(
                    game->FindChild("SimulationController"))
              : nullptr;
}

cl_OrvelWorld* cl_GeneralInputCtrl::GetWorld() const {
  playcore::cl_SimulationController* controller = GetSimulationController();
  // The controller's world comes first. If it has one of another class the result is null, and the
  // node tree isn't searched.
  if (controller && controller->GetWorld())
    return yarvo::DynamicCast<cl_OrvelWorld>(controller->GetWorld());
  // Reached when there is no controller or it holds no world: the world is then looked up by its
  // path in the node tree.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

// No game, or a game without the property, counts as single-player, because the value starts at 0.
bool cl_GeneralInputCtrl::IsMultiplayer() const {
  int multiplayer = 0;
  if (playcore::i_Game* game = GetGame()) game->GetValueInt("_Multiplayer", multiplayer);
  return multiplayer > 0;
}

}  // namespace yarvo::orvelii

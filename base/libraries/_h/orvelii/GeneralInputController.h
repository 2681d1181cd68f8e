// The game module "GeneralInputCtrl" of a running world: it turns key presses and mapped input
// names into the game's general commands (the HUD, pause and game speed, quick saves, stored
// selections and camera positions, the keyboard help) and the debug commands that work only with
// cheats on. Debug commands of a multiplayer game travel as remote key commands so that every peer
// runs them in one frame; speed changes travel from the host as `cl_GameInputEvent`. Made by class
// name "cl_GeneralInputCtrl" and attached by the state "Game"; the game owns it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_SimulationController;
class cl_WinContainer;
}  // namespace yarvo::playcore
namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
class cl_RemoteKeyCommand;
}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelii {

class cl_DiplomacyWindow;
class cl_GameInputEvent;
class cl_GeneralInputCtrl;

// What a key command's handler is given: the pressing player's dynasty, where the command stands
// in the table, its parameter, whether this peer's player pressed it, and that peer's camera.
struct st_KeyContext {
  int m_Dynasty = -1;
  int m_Modifiers = 0;
  int m_Index = -1;
  int m_Parameter = 0;
  bool m_bLocal = true;
  services::cl_Vector3 m_CameraPosition;
};

using tf_KeyHandler = void (*)(cl_GeneralInputCtrl& controller, st_KeyContext const& context);

// One entry of the key-command table.
struct st_KeyCommand {
  std::string m_Name;  // the mapped input name that triggers it, or empty
  int m_Key = -1;      // the key code that triggers it, or -1
  int m_Modifiers = 0;
  tf_KeyHandler m_Handler = nullptr;
  int m_Parameter = 0;
  std::string m_Description;  // shown in the keyboard help
  int m_Cheat = 0;            // 1: cheats only, and sent to every peer in a multiplayer game
};

// One row of the keyboard help: the keys and what they do.
struct st_HelpRow {
  std::string m_Keys;
  std::string m_Description;
};

// Where the keyboard help takes the names of keys from: the keyboard layout's name of a modifier
// key (1 Shift, 2 Ctrl, 4 Alt), the character of a key code, and the key code the input mapping
// binds to an input name (-1 when none).
struct st_KeyNames {
  std::function<std::string(int modifier)> m_Modifier;
  std::function<std::string(int key)> m_Character;
  std::function<int(std::string const& name)> m_MappedKey;
};

class cl_GeneralInputCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "GeneralInputCtrl";
  // The modifier mask: the sum of the held keys.
  enum en_Modifier : int { EN_MOD_SHIFT = 1, EN_MOD_CTRL = 2, EN_MOD_ALT = 4 };
  static constexpr int kModifierMasks = 8;
  // Ordered by modifier mask; each array in the order of adding.
  using t_KeyTable = std::map<int, std::vector<st_KeyCommand>>;

  // Speed steps run from -2 to 3: speeds 0.25 to 8.
  static constexpr int kSlowestStep = -2;
  static constexpr int kFastestStep = 3;
  static constexpr float kPseudoPauseSpeed = 0.05f;
  static constexpr char const* kQuickSaveBase = "Savegames/quicksave";

  cl_GeneralInputCtrl();
  ~cl_GeneralInputCtrl() override;
  char const* NameOfClass() const override { return "cl_GeneralInputCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // False when already initialised; builds the table and starts at step 0, speed 1.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Applies a `cl_GameInputEvent` first, then lets the framework route the event.
  playcore::EventReturnType ProcessEvent(playcore::i_GameEvent& event) override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  // 1 when a key command ran or was sent, else 2.
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;
  // A command with an integer "Type": 1 when it is 1, else 2. A remote key command runs its
  // entry (1). Anything else: 2.
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override;

  void AddKeyCommand(int cheat, char const* description, char const* name, int key, int modifiers,
                     tf_KeyHandler handler, int parameter);
  t_KeyTable const& GetKeyTable() const { return m_KeyTable; }
  // The entry a press matches under `modifiers` (by name, else by key), passing over cheat
  // entries while cheats are off; its position in `index`. Null when none matches.
  st_KeyCommand const* MatchKeyCommand(int modifiers, char const* name, int key, int& index) const;

  // ---- game speed, pause and quick save
  // Requests a speed for every peer; a client's request only shows the host-time message.
  void SetGameSpeed(float speed, bool show);
  // Applied on every peer when the event comes due; only the session's host may change speed.
  void ApplyGameInputEvent(cl_GameInputEvent& event);
  void ChangeGameSpeed(int step);
  void TogglePause();
  void TogglePseudoPause();
  // Ends a pseudo-pause or a pause; else normal speed without a message.
  void ResetGameSpeed();
  void QuickSave();
  void QuickLoad();
  // The variant of the speed message's sub-label: 25 → 1 … 800 → 6 (speed × 100), else 0.
  static int SpeedMessageVariant(float speed, bool pseudoPaused);

  // ---- the keyboard help
  static constexpr char const* kHelpLayout = "gui/hud/KeyboardHelp.gui";
  // Opens the help window over the running game; it closes by its button or Escape.
  void ShowKeyboardHelp();
  void CloseKeyboardHelp();
  // The window closes at the next frame: its button asks from inside its own call.
  void AskToCloseKeyboardHelp() { m_bHelpCloseAsked = true; }
  bool IsKeyboardHelpShown() const { return m_spHelp != nullptr; }
  playcore::cl_WinContainer* GetKeyboardHelpWindow() const { return m_spHelp; }
  // The help's rows: masks in increasing order, entries in table order; the key text is the held
  // modifiers' names joined by "+", a blank after them, then the key's character (for a named
  // entry the character of its mapped key, else the name).
  static std::vector<st_HelpRow> KeyboardHelpRows(t_KeyTable const& table,
                                                  st_KeyNames const& names);
  // The names the input library and the input mapping of this game give.
  st_KeyNames GameKeyNames() const;

  // ---- debug tools (cheats)
  // Movie capture on or off at normal speed: 25 pictures a second for the render and simulation
  // controllers and one saved picture per frame ("SaveMovie" of "ScreenShotSaver"); missing
  // modules are passed over.
  void ToggleCapture();
  bool IsCapturing() const { return m_bCapturing; }
  // A flight along camera path `number` (1 to 6 prepared, 7 to 9 free) by the module
  // "CameraDrive", attached when missing.
  void StartCameraFlight(int number);
  // The terrain's collision map on or off, its path materials coloured from "PathMaterials".
  void ToggleCollisionMap();
  // The path finder's overlay of a pattern on or off; the collision map goes with it.
  void TogglePathDebug(int pattern);
  bool IsCollisionMapShown() const { return m_bCollisionMapShown; }
  bool IsPathDebugShown() const { return m_bPathDebugShown; }
  // The diplomacy window between two dynasties, in a single-player game only (it changes the
  // dynasties on this peer alone).
  void ShowDiplomacy();
  cl_DiplomacyWindow* GetDiplomacyWindow() const { return m_pDiplomacy.get(); }
  void CloseDiplomacy();

  bool IsPaused() const { return m_bPaused; }
  bool IsPseudoPaused() const { return m_bPseudoPaused; }
  bool IsPausePanelShown() const { return m_bPausePanelShown; }
  bool AreCheatsEnabled() const { return m_bCheatsEnabled; }
  // The held modifier keys as a mask.
  int GetHeldModifiers() const;

  // The game's simulation controller ("SimulationController"), or null.
  playcore::cl_SimulationController* GetSimulationController() const;
  // The world this module serves: its simulation controller's, else "\World"; null without one.
  orvelgameobjects::cl_OrvelWorld* GetWorld() const;
  bool IsMultiplayer() const;

 private:
  void BuildKeyTable();
  // Runs a remote key command's entry on this peer, after the safe-form checks.
  void RunRemoteKeyCommand(orvelgameobjects::cl_RemoteKeyCommand& command);
  // Whether the session lets cheat entries run on receipt (the value the host fixed).
  bool SessionAllowsCheats() const;
  // Whether the event's stamp is this session's host (or the local relay in a single game).
  bool IsFromSessionHost(playcore::i_GameEvent const& event) const;
  void ShowPausePanel(bool shown);

  // The open help window.
  cl_SmartPointer<playcore::cl_WinContainer> m_spHelp;
  bool m_bHelpCloseAsked = false;

  bool m_bInitialised = false;
  bool m_bPaused = false;
  bool m_bPseudoPaused = false;
  bool m_bPausePanelShown = false;
  bool m_bShiftHeld = false;
  bool m_bCtrlHeld = false;
  bool m_bAltHeld = false;
  bool m_bCheatsEnabled = false;
  bool m_bCapturing = false;
  bool m_bCollisionMapShown = false;
  bool m_bPathDebugShown = false;
  std::unique_ptr<cl_DiplomacyWindow> m_pDiplomacy;
  // The window's own button asks; it closes at the next frame.
  bool m_bDiplomacyCloseAsked = false;
  t_KeyTable m_KeyTable;
};

}  // namespace yarvo::orvelii

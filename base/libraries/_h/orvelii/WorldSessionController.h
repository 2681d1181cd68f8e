// The world session: the game module that turns a request ("LoadGame" or "Campaign", with the
// players and the seed) into a running world with a simulation controller and a game camera, and
// that saves the world once a game round while the player asks for autosaves. Made by class name
// "cl_WorldSessionController" and attached as "WorldSessionCtrl" by whoever starts a game; the game
// owns it.
#pragma once

#include <string>

#include "playcore/GameModule.h"

namespace yarvo::kernel {
class cl_PropertyHolder;
}
namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}

namespace yarvo::orvelii {

class cl_WorldSessionController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "WorldSessionCtrl";
  static constexpr char const* kSaveFolder = "Savegames/";
  static constexpr char const* kDefaultPlayerName = "Hovrak";
  static constexpr float kAutosaveInterval = 30.0f;  // seconds of simulation time
  // Sync log entry types of a session's start: the loaded world's time, a new game's players.
  static constexpr int kSyncLoadedTime = 123;
  static constexpr int kSyncPlayerCount = 234;
  // The host's setting that lets debug key commands run; fixed for the session when its world
  // starts and carried with the world, so that every peer decides alike.
  static constexpr char const* kCheatsSection = "DEBUG";
  static constexpr char const* kCheatsKey = "CheatsEnabled";

  cl_WorldSessionController();
  ~cl_WorldSessionController() override;
  char const* NameOfClass() const override { return "cl_WorldSessionController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Starts the session; false only when a new game cannot be made.
  bool Enable(int priority) override;
  bool Disable() override;
  // The autosave check; always not handled, so that the other modules see the frame too.
  playcore::EventReturnType PhysicsFrame(float time, float length) override;

  // ---- the rules of a session start, each on its own
  // The seed: the clock's (or `runSeed` when the run names one) in a single-player game, else the
  // module's "WorldSeed" (0 when missing).
  static unsigned ChooseSeed(bool multiplayer, int worldSeed, bool hasRunSeed, int runSeed,
                             long long now);
  // `name` with ".wld" added unless it ends in it (any case).
  static std::string SavegameFileName(std::string const& name);
  // The file under "Savegames/" that a savegame name means; false for a name that is no plain
  // file name (a folder, "..", a drive, an absolute path), which never leaves that folder.
  static bool SavegamePath(std::string const& name, std::string& path);
  // Copies "PlayerCnt" to the world and names each player from the module, else "Hovrak".
  static int NamePlayers(kernel::cl_PropertyHolder const& module, kernel::cl_PropertyHolder& world);
  // The newest of a pair of savegames ("<base><suffix>_0000.wld", the suffix "_MP" in a
  // multiplayer game) becomes the older one ("..._0001.wld") by an atomic rename that replaces
  // it; nothing happens without a newest one. The name the next savegame of the pair takes.
  static std::string RotateSavegames(std::string const& base, bool multiplayer);
  // The pair "Savegames/autosave".
  static std::string RotateAutosaves(bool multiplayer);
  // Has this peer's simulation controller save its world as the newest of the pair `base`
  // (rotated first), the header naming it by the text of `nameLabel` (else `fallbackName`).
  static void SaveRotated(playcore::i_Game& game, std::string const& base, bool multiplayer,
                          char const* nameLabel, char const* fallbackName);

  // The seed the last session started with; the last round the autosave check saw.
  unsigned GetSeed() const { return m_Seed; }
  int GetLastRound() const { return m_LastRound; }
  float GetAutosaveCountdown() const { return m_AutosaveCountdown; }

 private:
  bool IsMultiplayer();
  bool StartLoadedGame(std::string const& name);
  bool StartNewGame();
  void AttachCamera();
  void FixSessionCheats(orvelgameobjects::cl_OrvelWorld& world);
  void Autosave();

  bool m_Initialised = false;
  float m_AutosaveCountdown = 0.0f;
  int m_LastRound = 0;
  unsigned m_Seed = 0;
};

}  // namespace yarvo::orvelii

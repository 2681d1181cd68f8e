// The world preparer: finds a campaign and loads its world (static), runs the campaign script's
// named functions and performs the first set-up of a new game: settlements, markets and courts,
// the player, computer and shadow dynasties and the bard. An instance lives on its caller's stack
// (or in a unique_ptr) for one set-up or one call and is bound to one world by `Init`.
#pragma once

#include <vector>

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "services/Variant.h"

namespace yarvo::kernel {
class cl_CoreNode;
}
namespace yarvo::playcore {
class cl_AliasDataHolder;
class cl_ScriptRunContext;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelWorld;
class cl_Settlement;
class cl_Sim;

class cl_WorldPrepare : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_WorldPrepare();
  ~cl_WorldPrepare() override;
  cl_WorldPrepare(cl_WorldPrepare const&) = delete;
  cl_WorldPrepare& operator=(cl_WorldPrepare const&) = delete;
  char const* NameOfClass() const override { return "cl_WorldPrepare"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  static constexpr char const* kDefaultScript = "Campaign/DefaultCampaign.lua";
  // Player descriptions "PlayerDesc0" .. "PlayerDesc63" on the game node.
  static constexpr int kMaxPlayerDescs = 64;
  // The index of the player whose dynasty the campaign script is creating.
  static unsigned ms_PlayerDynastyID;

  // ---- the set-up in progress ----
  // Whether a new world's set-up runs now (its campaign's functions and the game start): the
  // peer making the world changes it from scripts outside the simulation step then.
  static bool IsSettingUp() { return ms_iSetUpDepth > 0; }
  // Marks the set-up for its lifetime; nests.
  class cl_SetUpScope {
   public:
    cl_SetUpScope() { ++ms_iSetUpDepth; }
    ~cl_SetUpScope() { --ms_iSetUpDepth; }
    cl_SetUpScope(cl_SetUpScope const&) = delete;
    cl_SetUpScope& operator=(cl_SetUpScope const&) = delete;
  };

  // ---- finding a campaign and its world (static) ----
  // A campaign name that names one folder under "Campaign/": ASCII letters, digits and "_".
  static bool IsPlainCampaignName(char const* name);
  // A world name that stays a plain file under "Worlds/" (no folder, no "..", no drive).
  static bool IsPlainWorldName(char const* name);
  // The campaign's world loaded and bound to it; null with a framed error.
  static cl_OrvelWorld* InitCampaign(kernel::cl_String const& name);
  // Replaces the simulation's world by the one in the file; null on failure (`error` tells why
  // when the file does not load).
  static cl_OrvelWorld* LoadWorld(char const* path, kernel::cl_String& error);
  // The current player's character at `location`, from its description or the user's settings.
  static cl_Sim* CreatePlayerCharacter(cl_OrvelWorld* world, kernel::cl_CoreNode* location);

  // ---- one set-up ----
  // Binds the preparer to the world and its campaign. True.
  virtual bool Init(cl_OrvelWorld* world);
  // The first set-up of a new game; false when the game cannot start.
  virtual bool Prepare(cl_OrvelWorld* world);
  // Runs one function of the campaign (`file` null: the campaign's script, then the default
  // script). A missing function is a success; a non-empty text returned is a failure.
  virtual bool RunScript(char const* function, std::vector<services::cl_Variant> const& arguments,
                         char const* file);
  // A computer dynasty at a market of the first settlement.
  bool CreateComputerDynasty(int index);
  // A dynasty the campaign makes for the building (its new owner); true when one was made.
  virtual bool CreateShadowDynasty(cl_Settlement* settlement, cl_Building* building);
  // The settlement's office tree (made when missing) and a shadow dynasty per office.
  bool PrepareShadowDynasty(cl_Settlement* settlement);
  // Makes sure `wanted` workshops of the type are owned, by shadow dynasties where needed.
  bool AICheckWorkingPlace(cl_Settlement* settlement, int type, int wanted);
  void InitCameraPosition();
  // Fills the settlement's market stock when it has a market.
  void InitSettlement(cl_Settlement* settlement);

  cl_OrvelWorld* GetWorld() const { return m_pWorld; }
  kernel::cl_String const& GetDefaultScript() const { return m_DefaultScript; }
  kernel::cl_String const& GetCampaignScript() const { return m_CampaignScript; }
  playcore::cl_AliasDataHolder* GetAliasHolder() const { return m_spAliases; }
  int GetPeerID() const { return m_iPeerID; }

 protected:
  bool PrepareSettlement(cl_Settlement* settlement);
  bool PrepareBuilding(cl_Settlement* settlement, cl_Building* building);
  void PrepareCitizen(cl_Settlement* settlement);

 private:
  // Each human player's dynasty: the campaign's "CreatePlayerDynasty" for every player.
  bool CreatePlayerDynasties(int players, cl_Building* spawn);
  void ChooseLocalPlayer();
  void CreateBard();
  // RunScript's work; `simulation`: the function runs inside the simulation, so that its
  // draws come from the world's generator (the set-up), else outside it (the camera).
  bool RunCampaignFunction(char const* function, std::vector<services::cl_Variant> const& arguments,
                           char const* file, bool simulation);

  static inline int ms_iSetUpDepth = 0;  // main thread only
  cl_OrvelWorld* m_pWorld = nullptr;     // not owned
  kernel::cl_String m_DefaultScript;
  kernel::cl_String m_CampaignScript;
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spContext;
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spAliases;
  int m_iPeerID = -1;
};

}  // namespace yarvo::orvelgameobjects

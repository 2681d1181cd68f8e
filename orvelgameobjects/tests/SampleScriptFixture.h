// The sample campaign's world with the game's script binding, for tests that drive the script
// functions from Lua: the world made as a new game is made (the campaign's set-up ran), a run
// context for the player's character whose alias holder names sample objects, and the case
// tables of "Test/Game/" run for it inside the simulation step. A case script includes
// "Test/Binding/Cases.lua" and sets the global "failures" to the rows that failed, one per line.
//
// Aliases: "Sim" the player's character, "Dynasty" its dynasty, "Other" the computer dynasty's
// head, "OtherDynasty" that dynasty, "Building" the first building, "Settlement" the first
// town; AddGone adds "Gone", a sim that is leaving the world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimulationController.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace samplescript {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

// Marks the calls made in its lifetime as made inside the simulation step, as a frame does.
class cl_InStep {
 public:
  cl_InStep();
  ~cl_InStep();
  cl_InStep(cl_InStep const&) = delete;
  cl_InStep& operator=(cl_InStep const&) = delete;
};

struct SampleScriptTest : datapackday::DataPackDayTest {
  void SetUp() override;
  void TearDown() override;

  // Scripts with the framework's binding and the game's, as the program registers them.
  static void GameScripts();

  // The sample campaign's world in a local game of this machine, started as a new game.
  cl_OrvelWorld* StartSample(unsigned seed = 94);
  void EndSample();
  // One turn of the game: a simulation frame, then the physics-frame scripts.
  void Turn();

  template <class T>
  std::vector<T*> Objects() {
    std::vector<T*> found;
    if (auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(T::m_cs))) {
      for (cl_OrvelObject* object : *list)
        if (auto* typed = yarvo::DynamicCast<T>(object)) found.push_back(typed);
    }
    return found;
  }

  // The player's character and the sample objects, named in a holder of its own.
  void MakeContext();
  // "Gone": a sim that is leaving the world (its removal pending at the next frame), as one
  // that died and is taken away.
  void AddGone();
  void Name(char const* alias, yarvo::kernel::cl_Serializeable* object);
  // A new sim of nobody's family, named in the holder.
  cl_Sim* NewSim(char const* alias, cl_Building* home = nullptr);

  // Lua code run at once for the context; `inStep` runs it inside the simulation step.
  void RunLua(std::string const& code, bool inStep = true);
  // A Lua global's number (NaN when it is no number).
  static double LuaNumber(char const* name);
  // A Lua expression's value as text ("" for nil).
  static std::string LuaText(char const* expression);
  // The value of a Lua expression evaluated inside the step, as text.
  std::string Eval(std::string const& expression);

  // Runs "Run" of the case file for the context inside the simulation step; the failed rows.
  std::string RunCases(char const* file);

  // The warnings logged since the last call, one per line.
  std::string TakeWarnings();
  // Script errors logged since the last Clear: Lua errors of scripts (their position names a
  // script file) and scripts that could not run.
  std::string ScriptErrors() const;

  // The calls the binding refused since the last Clear (run outside the step, wrong or missing
  // arguments, objects that left the world, and any `more` text), one per line.
  std::string Refusals(std::initializer_list<char const*> more = {}) const;
  // The world's savegame, uncompressed, with each player's view masked: what two peers compare.
  std::vector<unsigned char> MaskedSave();
  // The local player's remote key `key`, through the simulation controller as a player presses it.
  void PressRemoteKey(int key);

  yarvo::services::cl_LogCapture m_Log;
  lockstep::cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<yarvo::playcore::cl_SimulationController> m_spController;
  cl_OrvelWorld* m_pWorld = nullptr;
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> m_spHolder;
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> m_spContext;
  cl_Sim* m_pSim = nullptr;
  cl_Sim* m_pOther = nullptr;
  cl_Building* m_pBuilding = nullptr;
};

}  // namespace samplescript

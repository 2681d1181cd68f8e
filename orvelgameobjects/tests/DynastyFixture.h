// A world root with the game tables the dynasties read (states, impacts, building types and
// prototypes, dynasty colours, nobility titles, the title measure) and helpers that make
// dynasties, sims and buildings through the world, as the game does.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "playcore/TextSystem.h"
#include "orvelgameobjects/Sim.h"
#include "shellkit/LuaScriptMgr.h"

namespace dynastytest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

// Prototypes of the tables below.
constexpr int kResidence = 1;      // living room, residence, level 1
constexpr int kWorkerHousing = 2;  // living room, worker housing
constexpr int kBakery = 3;         // workshop (patron), level 1
constexpr int kBakery2 = 4;        // workshop (patron), level 2
constexpr int kTownHall = 5;       // public building
constexpr int kMarketStand = 6;    // market
constexpr int kQuarry = 7;         // resource, buildable resource
constexpr int kFarmResource = 8;   // resource of another type
constexpr int kTower = 9;          // military, tower
constexpr int kUnbuildable = 10;   // workshop nobody may build
constexpr int kFarm = 11;          // workshop, farm
constexpr int kSmithy = 12;        // workshop (artisan)

std::string DynastyTablesSql();

// Every title script notes its runs in one trail that Titles/Trail.lua hands back.
constexpr char kRank3Script[] = R"(
function TakeTitle() trail = (trail or "") .. "take3 " end
function LooseTitle() trail = (trail or "") .. "loose3 " end
)";
constexpr char kRank4Script[] = R"(
function TakeTitle() trail = (trail or "") .. "take4 " end
function LooseTitle() trail = (trail or "") .. "loose4 " end
)";
constexpr char kXpScript[] = R"(
function BuyNobilityTitle(owner, xp, title) trail = (trail or "") .. "xp" .. xp .. ":" .. title .. " " end
)";
constexpr char kTrailScript[] = R"(
function Get() return trail or "" end
function Clear() trail = "" end
)";

class DynastyFixture : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Tables a test adds to the database.
  virtual std::string MoreSql() const;

  // The title scripts, "library/xp.lua" and the trail, under the data root's scripts.
  void UseTitleScripts();
  // What the title scripts ran since the last call.
  std::string Trail(cl_OrvelObject& runner);

  // Whether a message's text shows the label's key.
  static bool Shows(playcore::i_TextObject const* text, char const* key);

  cl_Dynasty* NewDynasty(bool player = false, int color = -1, bool shadow = false);
  // A sim of `age` years with a character system.
  cl_Sim* NewSim(int age = 30);
  cl_Building* NewBuilding(int proto, cl_Dynasty* owner = nullptr);

  cl_SmartPointer<huddouble::cl_HudDouble> m_Hud;
};

}  // namespace dynastytest

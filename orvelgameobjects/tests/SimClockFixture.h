// A world for the sims' clock and death: the dynasties' tables plus the states, impacts,
// professions, needs, offices and memory tables a sim's life reads, a town with its office tree,
// and helpers that make sims of an age, couples and families.
#pragma once

#include <string>

#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/WorldPrepare.h"

namespace simclocktest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

// A profession of the fighters' class, which the data pack does not hold.
constexpr int kGuard = 90;
constexpr int kFighterClass = 4;
// Rows of the office table below, for a town of the default level.
constexpr unsigned kHereditaryOffice = 36;
constexpr unsigned kKingLevel = 7;
constexpr uint32_t kMourning = 365;

class SimClockFixture : public dynastytest::DynastyFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string MoreSql() const override;
  // The data pack's needs; a test may replace it.
  virtual std::string NeedsSql() const;

  // A sim of the age and gender (1 male) that dies only when a test lets it.
  cl_Sim* Person(int age, int gender, bool mortal = false);
  static void Marry(cl_Sim& a, cl_Sim& b);
  cl_Settlement* Town();
  // The office of the row in the town's tree.
  static cl_Office* OfficeOfType(cl_Settlement& town, unsigned type);
  // The world's own memory, which a new game's start makes.
  cl_SimMemory* StartGame();
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;

  // How many news entries the HUD has been given whose header shows the key.
  int NewsCount(char const* key) const;
};

}  // namespace simclocktest

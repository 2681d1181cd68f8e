// A world with the data pack's character tables (needs, properties, templates, patterns, levels,
// skill costs, skills, classes, abilities, professions, impacts, states and the name texts),
// the probe game for the user settings, and helpers that make sims as the game does.
#pragma once

#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "OrvelWorldFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"
#include "services/Random.h"
#include "SyncLogSwitch.h"
#include "services/SyncLogger.h"

namespace simfixture {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

// The data pack's tables a sim reads, then `extra` (later statements replace rows).
std::string CharacterTablesSql(std::string const& extra = "");

class SimFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  // The tables of `sql` replace the data pack's; the shared tables load again from them.
  void Open(std::string const& sql);

  cl_Sim* NewSim(int templateID = -1, int gender = -1, int profession = 0, int cls = 0);
  static cl_Sim* NewSimIn(cl_OrvelWorld& world, int templateID = -1, int gender = -1,
                          int profession = 0, int cls = 0);
  // A fresh world of the seed, ready for objects.
  static cl_SmartPointer<cl_OrvelWorld> NewWorld(unsigned seed);

  static std::string Utf8(kernel::cl_UnicodeString const& text);

  // The values of the sync log since it started, each with the tag's file.
  struct st_Draw {
    int m_Value;
    std::string m_File;
  };
  static void StartSyncLog() { synclogtest::Start(); }
  static void StopSyncLog() { synclogtest::Stop(); }
  static std::vector<st_Draw> Draws();
};

}  // namespace simfixture

// The data pack's sample world as a world attached to the game sets it up: the built database and
// files beneath the data root, the world read from "Worlds/Sample.wld" as the game reads a world
// file, and its terrain's ground and outdoor path map (object and map 4) made from the pack's
// images, shown through the stand-in's "\World3D" or, once the test drops it, without a display.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "AreaFixture.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace samplepack {

using namespace areatest;

constexpr int kOutdoorMap = 4;

class SamplePackFixture : public AreaFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Without "\World3D" from here on: the worlds loaded next are set up as on a peer without a
  // display.
  void DropDisplay();

  // The sample world read from the data pack as the game reads a world file; null, with the
  // test's failure, when it cannot be read.
  cl_SmartPointer<cl_OrvelWorld> ReadSample();

  // The sample world in place of the fixture's, set up as a world attached to the game is.
  void LoadSample();

  cl_Terrain* m_pTerrain = nullptr;
  playcore::cl_PathFinder* m_pFinder = nullptr;
  playcore::cl_PathTerrainTypeMap* m_pMap = nullptr;
};

}  // namespace samplepack

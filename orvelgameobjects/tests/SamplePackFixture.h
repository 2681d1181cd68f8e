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
  void SetUp() override {
    AreaFixture::SetUp();
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(), ORVELII_DATA_PACK_DIR));
    services::cl_Database::DestroyInstance();
    ASSERT_TRUE(services::cl_Database::Create()->Import("db/tables.dbt"));
    cl_AreaCityWalls::ClearCatalogue();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
  }
  void TearDown() override {
    cl_AreaCityWalls::ClearCatalogue();
    AreaFixture::TearDown();
  }

  // Without "\World3D" from here on: the worlds loaded next are set up as on a peer without a
  // display.
  void DropDisplay() { m_World3D.reset(); }

  // The sample world read from the data pack as the game reads a world file; null, with the
  // test's failure, when it cannot be read.
  cl_SmartPointer<cl_OrvelWorld> ReadSample() {
    std::vector<unsigned char> bytes;
    if (!services::cl_FileSystem::GetInstance()->ReadFile("Worlds/Sample.wld", bytes)) {
      ADD_FAILURE() << "no Worlds/Sample.wld in the data pack";
      return nullptr;
    }
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    EXPECT_NE(loaded, nullptr) << "Worlds/Sample.wld does not load";
    return loaded;
  }

  // The sample world in place of the fixture's, set up as a world attached to the game is.
  void LoadSample() {
    cl_SmartPointer<cl_OrvelWorld> loaded = ReadSample();
    ASSERT_TRUE(loaded);
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = loaded;
    m_spWorld->InitPhysicsData();
    m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->GetTerrain());
    ASSERT_NE(m_pTerrain, nullptr);
    ASSERT_TRUE(m_pTerrain->IsPhysicsDataInit());
    m_pFinder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pMap = m_pFinder->GetMap(kOutdoorMap);
    ASSERT_NE(m_pMap, nullptr);
  }

  cl_Terrain* m_pTerrain = nullptr;
  playcore::cl_PathFinder* m_pFinder = nullptr;
  playcore::cl_PathTerrainTypeMap* m_pMap = nullptr;
};

}  // namespace samplepack

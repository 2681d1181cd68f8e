// The bodies of the helpers declared in SamplePackFixture.h, compiled once.
#include "SamplePackFixture.h"

namespace samplepack {

// Prepares the services for each test and puts the sample world in place of the base fixture's.
// The file system has to point at the data pack before the tables are imported, since they are
// read through it. LoadSample then takes its terrain, finder and map pointers from the world it
// installed, so each new load replaces them.
void SamplePackFixture::SetUp() {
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

void SamplePackFixture::TearDown() {
  cl_AreaCityWalls::ClearCatalogue();
  AreaFixture::TearDown();
}

void SamplePackFixture::DropDisplay() { m_World3D.reset(); }

cl_SmartPointer<cl_OrvelWorld> SamplePackFixture::ReadSample() {
  std::vector<unsigned char> bytes;
  if (!services::cl_FileSystem::GetInstance()->ReadFile("Worlds/Sample.wld", bytes)) {
    // The ASSERT macros cannot be used in a function that returns a value, so the failure is added
    // by hand; the null then stops LoadSample before it touches the old world.
    ADD_FAILURE() << "no Worlds/Sample.wld in the data pack";
    return nullptr;
  }
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  EXPECT_NE(loaded, nullptr) << "Worlds/Sample.wld does not load";
  return loaded;
}

void SamplePackFixture::LoadSample() {
  cl_SmartPointer<cl_OrvelWorld> loaded = ReadSample();
  ASSERT_TRUE(loaded);
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_spWorld = loaded;
  // Has to run before the checks below, which expect the terrain's physics data to be there.
  m_spWorld->InitPhysicsData();
  m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->GetTerrain());
  ASSERT_NE(m_pTerrain, nullptr);
  ASSERT_TRUE(m_pTerrain->IsPhysicsDataInit());
  m_pFinder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(m_pFinder, nullptr);
  m_pMap = m_pFinder->GetMap(kOutdoorMap);
  ASSERT_NE(m_pMap, nullptr);
}

}  // namespace samplepack

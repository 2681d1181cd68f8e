// The bodies of the helpers declared in AreaFixture.h, compiled once.
#include "AreaFixture.h"

namespace areatest {

// The base fixture runs first because the root folder and world used below are its members. The 3D
// world must exist before FlatScene can add a scene to it.
void AreaFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  WriteData("Editor/edgemarker.model.json",
            R"({"bounds": {"min": [-10, 0, -10], "max": [10, 80, 10]}})");
  WriteData("particles/Sideblocks.model.json",
            R"({"bounds": {"min": [-1, 0, -1], "max": [1, 1, 1]}})");
  m_World3D = std::make_unique<world3dtest::cl_World3D>();
  m_spScene = FlatScene(*m_World3D, m_Root / "data", 4);
  // A failed assertion leaves SetUp here, so the world gets no terrain scene.
  ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
  m_spWorld->SetTerrain3D(m_spScene);
  // Drops the calls recorded while the scene was built, so a test sees just its own.
  record::ClearCalls();
}

// References go before what they refer to: areas, then world, then scene, and the 3D world last.
// The null check covers a SetUp that stopped early.
void AreaFixture::TearDown() {
  m_Areas.clear();
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_spWorld = nullptr;
  m_spScene = nullptr;
  m_World3D.reset();
  OrvelWorldFixture::TearDown();
}

void AreaFixture::WriteData(std::string const& relative, std::string const& text) {
  std::filesystem::path const file = m_Root / "data" / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

void AreaFixture::WriteLocators(std::string const& model, std::vector<st_Locator> const& locators) {
  locatorfile::WriteLocatorFile(m_Root / "data", model, locators);
}

cl_SmartPointer<drawcore::i_Scene3D> FlatScene(world3dtest::cl_World3D& world3D,
                                               std::filesystem::path const& dataRoot, int grid,
                                               float quadSize) {
  // One zero byte per grid point, so grid 4 encodes 16 equal heights.
  std::vector<unsigned char> const flat = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
      grid, grid, std::vector<unsigned char>(static_cast<size_t>(grid * grid), 0));
  // The temporary stream closes at the end of this statement, so the bitmap is complete on disk
  // before AddScene is given its name.
  std::ofstream(dataRoot / "flat.bmp", std::ios::binary)
      .write(reinterpret_cast<char const*>(flat.data()), static_cast<std::streamsize>(flat.size()));
  kernel::cl_PropertyHolder description;
  description.SetValueString("HeightMap", "flat.bmp");
  description.SetValueFloat("QuadSize", quadSize);
  return world3D.AddScene("Terrain", description);
}

// Corners run round the rectangle, centred on the origin: Footprint(200, 100) gives (-100, 0,
// -50), (100, 0, -50), (100, 0, 50) and (-100, 0, 50).
std::vector<st_Locator> Footprint(float front, float depth) {
  return {{"walledge1", {-front / 2, 0, -depth / 2}},
          {"walledge2", {front / 2, 0, -depth / 2}},
          {"walledge3", {front / 2, 0, depth / 2}},
          {"walledge4", {-front / 2, 0, depth / 2}}};
}

}  // namespace areatest

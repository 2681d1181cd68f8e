// The bodies of the helpers declared in PathFixture.h, compiled once.
#include "PathFixture.h"

namespace pathtest {

// The folder name joins the process id and the test name, so test processes running side by side
// do not share files.
void PathFolder::SetUp() {
  m_Root =
      fs::temp_directory_path() / ("orvelii-path-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears what an earlier run with the same process id and test name may have left.
  fs::remove_all(m_Root);
  fs::create_directories(m_Root);
  // The file system is a singleton, so the previous instance goes before Init binds all three
  // paths to this test's folder.
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                  m_Root.c_str()));
}

// Takes down in the reverse order of SetUp: the file system goes before the folder it was bound
// to.
void PathFolder::TearDown() {
  yarvo::services::cl_FileSystem::DestroyInstance();
  fs::remove_all(m_Root);
}

void PathFolder::WriteBitmap(char const* name, int width, int height,
                             std::vector<unsigned char> const& types) {
  WriteBytes(m_Root / name, cl_PathTerrainTypeMap::EncodeTypeBitmap(width, height, types));
}

void st_TerrainScene::Make(fs::path const& root) {
  // Four heights a side bound three quads, so 16 heights go with 9 type cells and the terrain
  // measures 3 x 100 units a side.
  std::vector<unsigned char> flat(16, 0), types(9, 1);
  WriteBytes(root / "textures/high.bmp", cl_PathTerrainTypeMap::EncodeTypeBitmap(4, 4, flat));
  WriteBytes(root / "textures/types.bmp", cl_PathTerrainTypeMap::EncodeTypeBitmap(3, 3, types));
  yarvo::platform::renderer::InitLib(*yarvo::kernel::cl_Core::GetInstance());
  m_spRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
  ASSERT_TRUE(m_spRenderer);
  m_spWorld3D = m_spRenderer->CreateWorld(nullptr);
  yarvo::kernel::cl_PropertyHolder description;
  description.SetValueString("HeightMap", "textures/high.bmp");
  description.SetValueFloat("QuadSize", 100.0f);
  description.SetValueString("TypeMap", "textures/types.bmp");
  m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
  ASSERT_TRUE(m_spScene);
}

// Releases scene, world and renderer in the reverse order of their creation, before the renderer
// library's own teardown call.
void st_TerrainScene::Drop() {
  m_spScene = nullptr;
  m_spWorld3D = nullptr;
  m_spRenderer = nullptr;
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
}

// The base comes first because Make writes its images under m_Root, and CreateScene names them
// relative to it.
void PathWorld::SetUp() {
  PathFolder::SetUp();
  m_Terrain.Make(m_Root);
  m_spScene = m_Terrain.m_spScene;
  m_spWorld->SetRenderable(false);
  ASSERT_TRUE(m_spWorld->Init());
  m_pFinder = yarvo::DynamicCast<cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(m_pFinder, nullptr);
  m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
}

void PathWorld::TearDown() {
  m_spWorld->Exit();
  // This is a second reference to the scene, so it is cleared before Drop releases the terrain's
  // own.
  m_spScene = nullptr;
  m_Terrain.Drop();
  PathFolder::TearDown();
}

void WriteText(fs::path const& path, std::string const& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(fs::path const& path, std::vector<unsigned char> const& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> EmptyRunLengthBitmap(uint32_t width, uint32_t height) {
  std::vector<unsigned char> bmp = {'B', 'M'};
  auto put = [&bmp](uint32_t value, int size) { yarvo::platform::os::AppendLE(bmp, value, size); };
  // File header, info header and palette: 14 + 40 + 1024 = 1078, and two code bytes make the file
  // 1080 bytes.
  uint32_t const pixels = 14 + 40 + 256 * 4;
  for (uint32_t value : {pixels + 2, 0u, pixels, 40u, width, height}) put(value, 4);
  put(1, 2);                                                              // planes
  put(8, 2);                                                              // bits
  for (uint32_t value : {1u, 2u, 2835u, 2835u, 256u, 0u}) put(value, 4);  // run-length coded
  // Repeats i in blue, green and red with a zero fourth byte: entry 2 is 02 02 02 00.
  for (uint32_t i = 0; i < 256; ++i) put(i * 0x010101u, 4);
  bmp.push_back(0);
  bmp.push_back(1);  // end of the image
  return bmp;
}

// Cells are appended row by row, so ".~2" gives 1, 6, 2. Other characters are not rejected: 'A'
// becomes 65 - 48 = 17.
std::vector<unsigned char> Raster(std::vector<std::string> const& rows) {
  std::vector<unsigned char> types;
  for (auto const& row : rows) {
    for (char c : row) {
      types.push_back(c == '#'   ? 12
                      : c == '~' ? 6
                      : c == '.' ? 1
                                 : static_cast<unsigned char>(c - '0'));
    }
  }
  return types;
}

}  // namespace pathtest

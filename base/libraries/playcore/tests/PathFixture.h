// Builders for the path-finding tests: a fresh data folder that the file system reads and
// writes, type bitmaps and raw files in it, a path finder bound to a world, and the stand-in
// renderer's terrain scene for maps made from the world terrain.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimWorld.h"
#include "renderer/Renderer.h"
#include "os/ByteOrder.h"
#include "services/FileSystem.h"

namespace pathtest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;
using Cell = yarvo::services::tc_Vector2<int>;
namespace fs = std::filesystem;

inline void WriteBytes(fs::path const& path, std::vector<unsigned char> const& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(fs::path const& path, std::string const& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A type raster from rows of characters through a legend ('.' 1, '#' 12, '~' 6, digits as
// themselves); rows from the top.
inline std::vector<unsigned char> Raster(std::vector<std::string> const& rows) {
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

// An 8-bit run-length bitmap of that size whose codes end the image at once: every cell is
// type 0, in a file of about 1 KB however large the map.
inline std::vector<unsigned char> EmptyRunLengthBitmap(uint32_t width, uint32_t height) {
  std::vector<unsigned char> bmp = {'B', 'M'};
  auto put = [&bmp](uint32_t value, int size) { yarvo::platform::os::AppendLE(bmp, value, size); };
  uint32_t const pixels = 14 + 40 + 256 * 4;
  for (uint32_t value : {pixels + 2, 0u, pixels, 40u, width, height}) put(value, 4);
  put(1, 2);                                                              // planes
  put(8, 2);                                                              // bits
  for (uint32_t value : {1u, 2u, 2835u, 2835u, 256u, 0u}) put(value, 4);  // run-length coded
  for (uint32_t i = 0; i < 256; ++i) put(i * 0x010101u, 4);
  bmp.push_back(0);
  bmp.push_back(1);  // end of the image
  return bmp;
}

// A folder of its own for each test, both roots of the file system.
class PathFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() /
             ("orvelii-path-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Root);
    fs::create_directories(m_Root);
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                    m_Root.c_str()));
  }
  void TearDown() override {
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Root);
  }
  void WriteBitmap(char const* name, int width, int height,
                   std::vector<unsigned char> const& types) {
    WriteBytes(m_Root / name, cl_PathTerrainTypeMap::EncodeTypeBitmap(width, height, types));
  }
  fs::path m_Root;
};

// The stand-in renderer's terrain scene (3 x 3 type cells of 100 units, centred on the origin)
// from height and type images written under `root`, as path finders are told about it.
struct st_TerrainScene {
  void Make(fs::path const& root) {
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
  void Drop() {
    m_spScene = nullptr;
    m_spWorld3D = nullptr;
    m_spRenderer = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
  }

  cl_SmartPointer<yarvo::drawcore::i_Renderer3D> m_spRenderer;
  cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
};

// A world with its path finder and the terrain scene it is told about.
class PathWorld : public PathFolder {
 protected:
  void SetUp() override {
    PathFolder::SetUp();
    m_Terrain.Make(m_Root);
    m_spScene = m_Terrain.m_spScene;
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_pFinder = yarvo::DynamicCast<cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
  }
  void TearDown() override {
    m_spWorld->Exit();
    m_spScene = nullptr;
    m_Terrain.Drop();
    PathFolder::TearDown();
  }

  st_TerrainScene m_Terrain;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_PathFinder* m_pFinder = nullptr;
};

// A collision-map file: the file header, then records given as (type, payload).
struct st_Cmf {
  std::vector<unsigned char> bytes;
  int records = 0;
  std::vector<unsigned char> body;
  void Int(std::vector<unsigned char>& out, int32_t v) {
    yarvo::platform::os::AppendLE(out, static_cast<uint32_t>(v), 4);
  }
  void Float(std::vector<unsigned char>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    yarvo::platform::os::AppendLE(out, bits, 4);
  }
  void Record(int32_t type, std::vector<unsigned char> const& payload, int32_t declared = -1) {
    Int(body, 12);    // record header size
    Int(body, type);  // record type
    Int(body, declared >= 0 ? declared : static_cast<int32_t>(payload.size()));  // payload bytes
    body.insert(body.end(), payload.begin(), payload.end());
    ++records;
  }
  std::vector<unsigned char> Locator(std::string const& name, cl_Vector3 p) {
    std::vector<unsigned char> out;
    Int(out, static_cast<int32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    for (float v : {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 1.0f})
      Float(out, v);  // position, identity quaternion
    return out;
  }
  std::vector<unsigned char> Raster(int w, int h, cl_Vector3 at, std::vector<float> const& before,
                                    bool trailing, float scale = 0.0f, unsigned char cell = 1) {
    std::vector<unsigned char> out;
    Int(out, w);
    Int(out, h);
    for (float v : {at.x, at.y, at.z}) Float(out, v);
    for (float v : before) Float(out, v);
    out.insert(out.end(), static_cast<size_t>(w * h), cell);
    if (trailing) Float(out, scale);
    return out;
  }
  std::vector<unsigned char> Bytes(int count = -1) {
    std::vector<unsigned char> out;
    Int(out, 12);                            // file header size
    Int(out, 1);                             // version
    Int(out, count >= 0 ? count : records);  // record count
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

}  // namespace pathtest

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

void WriteBytes(fs::path const& path, std::vector<unsigned char> const& bytes);

void WriteText(fs::path const& path, std::string const& text);

// A type raster from rows of characters through a legend ('.' 1, '#' 12, '~' 6, digits as
// themselves); rows from the top.
std::vector<unsigned char> Raster(std::vector<std::string> const& rows);

// An 8-bit run-length bitmap of that size whose codes end the image at once: every cell is
// type 0, in a file of about 1 KB however large the map.
std::vector<unsigned char> EmptyRunLengthBitmap(uint32_t width, uint32_t height);

// A folder of its own for each test, both roots of the file system.
class PathFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void WriteBitmap(char const* name, int width, int height,
                   std::vector<unsigned char> const& types);
  fs::path m_Root;
};

// The stand-in renderer's terrain scene (3 x 3 type cells of 100 units, centred on the origin)
// from height and type images written under `root`, as path finders are told about it.
struct st_TerrainScene {
  void Make(fs::path const& root);
  void Drop();

  cl_SmartPointer<yarvo::drawcore::i_Renderer3D> m_spRenderer;
  cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
};

// A world with its path finder and the terrain scene it is told about.
class PathWorld : public PathFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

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

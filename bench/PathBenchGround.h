// The ground of the benchmarks that move on the obstacle map: the map's bitmap ("map.bmp", see
// PathBenchMap.h) and a flat height image ("high.bmp") written through the file system, the
// stand-in renderer's scene on the flat heights, a world initialised beside it and its path
// finder told about the scene, one preference pattern for which floor is walkable and walls are
// not, and the obstacle map made from the bitmap under the ID of the object it belongs to. The
// owner ends its world first; the destructor then lets the renderer go.
#pragma once

#include <vector>

#include "PathBenchMap.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "renderer/Renderer.h"
#include "services/FileSystem.h"

namespace yarvo::bench {

struct st_PathBenchGround {
  st_PathBenchGround() = default;
  st_PathBenchGround(st_PathBenchGround const&) = delete;
  st_PathBenchGround& operator=(st_PathBenchGround const&) = delete;
  ~st_PathBenchGround() {
    scene = nullptr;
    world3D = nullptr;
    renderer = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
  }

  // The bitmaps of a map of `mapSize` cells a side, the scene, `world` initialised (not drawn)
  // and the pattern `patternID`; false when a step fails.
  bool Init(orvelgameobjects::cl_OrvelWorld& world, int mapSize, int patternID) {
    std::vector<unsigned char> const types = MakeMap(mapSize);
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(mapSize, mapSize, types);
    services::cl_FileSystem::GetInstance()->WriteFile("map.bmp", bytes.data(), bytes.size());
    std::vector<unsigned char> const flat =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(2, 2, std::vector<unsigned char>(4, 0));
    services::cl_FileSystem::GetInstance()->WriteFile("high.bmp", flat.data(), flat.size());
    // The finder searches for the world it is told about with a terrain scene.
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    renderer = drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    world3D = renderer ? renderer->CreateWorld(nullptr) : nullptr;
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "high.bmp");
    scene = world3D ? world3D->CreateScene(description, 0, 0) : nullptr;
    world.SetRenderable(false);
    if (!scene || !world.Init()) return false;
    finder = DynamicCast<playcore::cl_PathFinder>(world.GetPathFinder());
    if (!finder) return false;
    finder->InformAboutTerrain(scene, &world);
    pattern = finder->GetPrefPattern(patternID);
    if (!pattern) return false;
    pattern->SetFactor(kFloor, 1.0f);
    pattern->SetFactor(kWall, 0.0f);
    return true;
  }

  // The obstacle map of the object `id`; null when it cannot be made.
  playcore::cl_PathTerrainTypeInfo* AddMap(int id) {
    info = finder ? finder->CreateTerrainTypeInfo("BITMAPmap.bmp", id) : nullptr;
    map = info ? info->GetMap() : nullptr;
    return map ? info : nullptr;
  }

  cl_SmartPointer<drawcore::i_Renderer3D> renderer;
  cl_SmartPointer<drawcore::i_World3D> world3D;
  cl_SmartPointer<drawcore::i_Scene3D> scene;
  playcore::cl_PathFinder* finder = nullptr;  // the world's
  playcore::cl_PathTerrainTypePreferencePattern* pattern = nullptr;
  playcore::cl_PathTerrainTypeInfo* info = nullptr;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
};

}  // namespace yarvo::bench

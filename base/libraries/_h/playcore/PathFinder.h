// The path-finding service of the simulated world. The world makes it by class name, and it
// owns every path map of the world (terrain-type infos and maps), the movement preference
// patterns and the search grids it makes. Path results depend only on the maps, the requests
// and the order of calls within the simulation frames: all peers compute the same paths.
// This is the part the grid search needs; sessions and the navigation mesh come later.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "playcore/SimWorld.h"

namespace yarvo::drawcore {
class i_Scene3D;
class i_Terrain3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_PathGrid;
class cl_PathSegmentCaretaker;
class cl_PathTerrainTypeInfo;
class cl_PathTerrainTypeMap;
class cl_PathTerrainTypePreferencePattern;
struct st_PathGridTesting;

class cl_PathFinder : public i_SimPathFinder {
  YARVO_DECLARE_CLASS()

 public:
  cl_PathFinder();
  ~cl_PathFinder() override;
  char const* NameOfClass() const override { return "cl_PathFinder"; }
  char const* NameOfBaseClass() const override { return "i_SimPathFinder"; }

  bool Init() override;
  bool CleanUp() override;
  // Advances the running sessions; none exist yet. Always false.
  bool Update() override;
  bool IsInitialized() const { return m_bInitialized; }

  // Stores the scene, its terrain and the world; each missing one is logged and stops there.
  void InformAboutTerrain(drawcore::i_Scene3D* scene, cl_SimWorld* world);
  drawcore::i_Scene3D* GetTerrainScene() const { return m_pScene; }
  drawcore::i_Terrain3D* GetTerrain() const { return m_pTerrain; }
  cl_SimWorld* GetWorld() const { return m_pWorld; }

  // Replaces any info of that identifier; null (and a line) when the map cannot be made.
  cl_PathTerrainTypeInfo* CreateTerrainTypeInfo(kernel::cl_String const& file, int mapID);
  cl_PathTerrainTypeInfo* GetTerrainTypeInfo(int mapID) override;
  cl_PathTerrainTypeMap* GetMap(int mapID);
  // Made on first request: "TERRAIN", "BITMAP<file>" or a collision-map file.
  cl_PathTerrainTypeMap* GetMap(kernel::cl_String const& name);
  // Made empty on first request.
  cl_PathTerrainTypePreferencePattern* GetPrefPattern(int patternID);
  // The navigation mesh comes later: no caretaker exists yet.
  cl_PathSegmentCaretaker* GetCaretaker(kernel::cl_String const& mapName, int patternID, bool lookupOnly);
  // Called for every cell a search opens; a hook for debug views.
  void DebugSetPixel(int x, int y, unsigned int colour) {
    (void)x, (void)y, (void)colour;
  }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 protected:
  friend struct st_PathGridTesting;
  bool RemoveTerrainTypeInfo(int mapID);
  // The caller owns the result.
  cl_PathGrid* CreateGrid(int mapID, int patternID);

 private:
  bool m_bInitialized = false;
  std::map<int, std::unique_ptr<cl_PathTerrainTypeInfo>> m_Infos;
  std::map<std::string, std::unique_ptr<cl_PathTerrainTypeMap>> m_Maps;
  std::map<int, std::unique_ptr<cl_PathTerrainTypePreferencePattern>> m_Patterns;
  uint32_t m_SessionCounter = 0;
  drawcore::i_Scene3D* m_pScene = nullptr;
  drawcore::i_Terrain3D* m_pTerrain = nullptr;
  cl_SimWorld* m_pWorld = nullptr;
};

}  // namespace yarvo::playcore

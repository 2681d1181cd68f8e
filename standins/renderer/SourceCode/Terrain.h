// The terrain: a height grid read from an image, with material, type, grass, wood and water
// layers per cell and the decorators placed on it. Every read answers the last write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drawcore/Terrain3D.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

// Keeps the ground as flat vectors on two lattices: a float height per grid point, and material,
// type, grass, wood and water values per quad between the points. Init lays out the grid and has
// to run before SetLayer, which measures its bytes against the cells. After that, single values
// are read and written by coordinates, with the WorldTo and ToWorld methods translating between
// world units and map indices. Decorators, decoration instances and blob shadows sit in containers
// of their own beside the grid. The class has no lock, so threads that share a terrain must take
// turns.
class cl_StandInTerrain : public drawcore::i_Terrain3D {
  YARVO_DECLARE_CLASS()

 public:
  // A height grid of width x height points, heights row by row; quads of `quadSize` world
  // units, centred on the origin. The coarser layers have one cell per quad.
  bool Init(int width, int height, std::vector<float> heights, float quadSize);
  // Fills layer 0 (materials), 1 (terrain types) or 2 (water) from one byte per cell; false
  // and a log line when the size is not the cell grid's.
  bool SetLayer(int layer, int width, int height, std::vector<unsigned char> const& values);
  // Where the ray (origin, unit direction) meets the ground within `maxDistance`.
  bool IntersectRay(services::cl_Vector3 const& origin, services::cl_Vector3 const& direction,
                    float maxDistance, float& distance);
  float GetQuadSize() const { return m_QuadSize; }
  // The colour image the scene names ("ColorMap"), which only the drawing reads; "" for none.
  void SetColourMap(std::string name) { m_ColourMap = std::move(name); }
  // Hands out a reference to the member, so a later SetColourMap changes what the caller sees;
  // copy the string to keep the old name.
  std::string const& GetColourMap() const { return m_ColourMap; }
  // Grows with every change of heights, materials or water, so a drawing back end rebuilds.
  unsigned GetGeneration() const { return m_Generation; }

  float GridToWorldX(float gridX) override;
  float GridToWorldY(float gridY) override;
  float WorldToGridX(float worldX) override;
  float WorldToGridY(float worldY) override;
  float GetHeightAt(float x, float y) override;
  float GetGridHeight(int x, int y) override;
  void SetGridHeight(int x, int y, float height) override;
  void UpdateHeights(int x0, int y0, int x1, int y1) override;
  // The number in a Reserved name is its place in the list of overrides: this is the ninth, and
  // Reserved017 is the seventeenth. The empty bodies accept the call and change nothing.
  void Reserved009() override {}
  void Reserved010() override {}
  void Reserved011() override {}
  void Reserved012() override {}
  void Reserved013() override {}
  void Reserved014() override {}
  int GetHeightMapWidth() override;
  int GetHeightMapHeight() override;
  void Reserved017() override {}
  void Reserved018() override {}
  void Reserved019() override {}
  void Reserved020() override {}
  float MaterialMapToWorldX(int x) override;
  float MaterialMapToWorldY(int y) override;
  int WorldToMaterialMapX(float x) override;
  int WorldToMaterialMapY(float y) override;
  int GetMaterialMapWidth() override;
  int GetMaterialMapHeight() override;
  void Reserved027() override {}
  void Reserved028() override {}
  int GetMaterialAt(int x, int y) override;
  void SetMaterialAt(int x, int y, int material) override;
  void UpdateMaterials(int x0, int y0, int x1, int y1) override;
  void SelectSeasonMaterials(int season, int, int) override;
  void Reserved033() override {}
  void SetDrawMode(int mode) override;
  void SetDrawValue(int value) override;
  void SetSeasonValue(int value) override;
  void SetOceanShader(bool on) override;
  void AddMaterial(int index, int material, char const* name, int blendPriority) override;
  void Reserved039() override {}
  void SetMaterialCollection(int count, char const* fileName) override;
  void Reserved041() override {}
  void SetTextureStats(int, int, int, int) override;
  void SetAlphaCollection(char const* fileName) override;
  void SetMaterialAlphas(int index, int material, unsigned char const* values, int count) override;
  void SetPathMaterialColour(int index, services::cl_Vector3 const& colour) override;
  void ShowCollisionMap(bool show) override;
  void Reserved047() override {}
  void Reserved048() override {}
  unsigned char GetTerrainType(int x, int y) override;
  void SetTerrainType(int x, int y, unsigned char type) override;
  void UpdateTerrainTypes(int x0, int y0, int x1, int y1) override;
  void Reserved052() override {}
  void Reserved053() override {}
  void Reserved054() override {}
  void Reserved055() override {}
  int WorldToGrassMapX(float x) override;
  int WorldToGrassMapY(float y) override;
  void ShowGrass(bool show) override;
  void ReplaceTexture(char const* oldFileName, char const* newFileName) override;
  void SetGrassAt(int x, int y, unsigned short value) override;
  unsigned short GetGrassAt(int x, int y) override;
  void UpdateGrass(int x0, int y0, int x1, int y1) override;
  int GetGrassMapWidth() override;
  int GetGrassMapHeight() override;
  void SetGrassSeason(int season) override;
  void SetWaterLevel(float level, float, float) override;
  float GetWaterHeight(float x, float y) override;
  float GetWaterBedHeight(float x, float y) override;
  int GetWaterMapWidth() override;
  int GetWaterMapHeight() override;
  // Water is addressed with float coordinates, where materials, terrain types, grass and wood take
  // int indices; do not pass the result of a WorldTo method here.
  void SetWaterAt(float x, float y, bool water) override;
  bool GetWaterAt(float x, float y) override;
  void SetWaterShader(int mode) override;
  void SetParticleType(int type) override;
  void SetParticleIntensity(float intensity) override;
  void SetWind(services::cl_Vector3 const& direction, float strength) override;
  void Reserved077() override {}
  int WorldToWoodMapX(float x) override;
  int WorldToWoodMapY(float y) override;
  void SetWoodAt(int x, int y, unsigned char value) override;
  unsigned char GetWoodAt(int x, int y) override;
  void UpdateWood(int x0, int y0, int x1, int y1) override;
  void AddTreeType(char const* fileName) override;
  int GetWoodMapWidth() override;
  int GetWoodMapHeight() override;
  void SetWoodVisible(int visible) override;
  void Reserved087() override {}
  void Reserved088() override {}
  void AddDecoratorType(int id, char const* modelFile, float minDistance, float maxDistance,
                        int flags) override;
  // Returns no handle, unlike AddDecorator, so instances can later be removed only by place,
  // radius and decorator ID through RemoveDecorationInstances.
  void AddDecorationInstance(float x, float y, float z, float rotationX, float rotationY,
                             int decoratorID, float scale, float slope) override;
  void RemoveDecorationInstances(float x, float z, float radius, int decoratorID, int,
                                 int) override;
  void SetDecoratorSeason(int season, int) override;
  void SetTreeSeason(int season) override;
  int AddDecorator(int type, float rotation, services::cl_Vector3 const& position,
                   float scale) override;
  bool MoveDecorator(int decorator, services::cl_Vector3 const& position) override;
  bool RemoveDecorator(int decorator) override;
  void SetShadowTexture(char const* fileName) override;
  void SetLightDirection(services::cl_Vector3 const& direction) override;
  void SetupLighting(int, int) override;
  void Reserved100() override {}
  void Reserved101() override {}
  void Reserved102() override {}
  int AddBlobShadow(services::cl_Vector3 const& position, float width, float height,
                    int kind) override;
  bool MoveBlobShadow(int shadow, services::cl_Vector3 const& position) override;
  bool RemoveBlobShadow(int shadow) override;

 protected:
  // Compare it with a remembered value for inequality, not for greater: an unsigned counter wraps
  // to 0 after its largest value.
  unsigned m_Generation = 0;
  std::string m_ColourMap;
  // The test to make before CellIndex, which checks nothing itself: with m_CellsX at 4, the
  // invalid cell (4, 0) would give element 4, which belongs to cell (0, 1).
  bool CellValid(int x, int y) const { return x >= 0 && y >= 0 && x < m_CellsX && y < m_CellsY; }
  // Cells lie row by row: with m_CellsX at 4, cell (1, 2) is element 2 * 4 + 1 = 9.
  int CellIndex(int x, int y) const { return y * m_CellsX + x; }
  // The cell count is an argument, so one conversion can serve both axes.
  int ToCell(float world, int cells) const;
  // Width and height count points, the other two count quads: 5 points in a row bound 4 quads.
  // Indexing with the wrong pair shifts every row after the first.
  int m_Width = 0, m_Height = 0, m_CellsX = 0, m_CellsY = 0;
  // With 5 points in a row and quads of 32 units the ground spans 4 * 32 = 128 units, from -64 to
  // 64 once centred.
  float m_QuadSize = 1.0f;
  std::vector<float> m_Heights;
  // Wider than the one-byte layers below because SetMaterialAt takes an int, while SetLayer can
  // bring in only 0 to 255.
  std::vector<int> m_Materials;
  std::vector<unsigned char> m_Types, m_Wood, m_Water;
  std::vector<unsigned short> m_Grass;
  // Starts a million units below zero, far beneath ground of ordinary height, until a level is
  // set.
  float m_WaterLevel = -1000000.0f;
  services::cl_Vector3 m_LightDirection;
  std::vector<std::string> m_MaterialNames, m_TreeTypes;
  std::map<int, std::string> m_DecoratorTypes;
  struct st_Decorator {
    int type;
    services::cl_Vector3 position;
  };
  // Keyed by number rather than by position, so erasing one decorator leaves the numbers of the
  // others valid.
  std::map<int, st_Decorator> m_Decorators;
  int m_NextDecorator = 1;
  // MoveBlobShadow brings only a position, so the size and kind given to AddBlobShadow have to be
  // remembered here.
  struct st_BlobShadow {
    services::cl_Vector3 position;
    float width, height;
    int kind;
  };
  std::map<int, st_BlobShadow> m_BlobShadows;
  struct st_DecorationInstance {
    services::cl_Vector3 position;
    int decoratorID;
  };
  std::vector<st_DecorationInstance> m_DecorationInstances;
  int m_NextBlobShadow = 1;
};

}  // namespace yarvo::platform::renderer

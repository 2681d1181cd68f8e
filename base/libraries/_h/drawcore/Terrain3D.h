// The height field and ground layers of an outdoor scene: a height grid and coarser grids for
// ground material, terrain type (read by the path finder), grass, water and wood. The
// simulation reads heights and grids through it, so every answer comes from data alone; a read
// returns the last write. Reference counted, but no core node and no property holder.
#pragma once

#include "kernel/RootRef.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

class i_Terrain3D : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Terrain3D() = default;
  i_Terrain3D(i_Terrain3D const&) = default;
  i_Terrain3D& operator=(i_Terrain3D const&) = default;
  ~i_Terrain3D() override = default;

  // 1. Height-grid coordinates to world units and back.
  virtual float GridToWorldX(float gridX) = 0;
  virtual float GridToWorldY(float gridY) = 0;
  virtual float WorldToGridX(float worldX) = 0;
  virtual float WorldToGridY(float worldY) = 0;
  // 5. The ground height at a world position (x and the second ground coordinate).
  virtual float GetHeightAt(float x, float y) = 0;
  virtual float GetGridHeight(int x, int y) = 0;
  virtual void SetGridHeight(int x, int y, float height) = 0;
  // 8. Rebuilds the drawn terrain of a rectangle of the height grid.
  virtual void UpdateHeights(int x0, int y0, int x1, int y1) = 0;
  virtual void Reserved009() = 0;
  virtual void Reserved010() = 0;
  virtual void Reserved011() = 0;
  virtual void Reserved012() = 0;
  virtual void Reserved013() = 0;
  virtual void Reserved014() = 0;
  virtual int GetHeightMapWidth() = 0;
  virtual int GetHeightMapHeight() = 0;
  virtual void Reserved017() = 0;
  virtual void Reserved018() = 0;
  virtual void Reserved019() = 0;
  virtual void Reserved020() = 0;
  // 21. The world coordinates of a material-grid cell's centre and the cell of a coordinate.
  virtual float MaterialMapToWorldX(int x) = 0;
  virtual float MaterialMapToWorldY(int y) = 0;
  virtual int WorldToMaterialMapX(float x) = 0;
  virtual int WorldToMaterialMapY(float y) = 0;
  virtual int GetMaterialMapWidth() = 0;
  virtual int GetMaterialMapHeight() = 0;
  virtual void Reserved027() = 0;
  virtual void Reserved028() = 0;
  virtual int GetMaterialAt(int x, int y) = 0;
  virtual void SetMaterialAt(int x, int y, int material) = 0;
  virtual void UpdateMaterials(int x0, int y0, int x1, int y1) = 0;
  // 32. Called when the terrain materials are set up and when the season changes.
  virtual void SelectSeasonMaterials(int season, int, int) = 0;
  virtual void Reserved033() = 0;
  // 34. Called when the render data are set up.
  virtual void SetDrawMode(int mode) = 0;
  virtual void SetDrawValue(int value) = 0;
  // 36. The season value of the ground shader (2 for winter's snow, else 0).
  virtual void SetSeasonValue(int value) = 0;
  // 37. The ocean shader of the water surfaces on or off.
  virtual void SetOceanShader(bool on) = 0;
  // 38. Declares a ground material.
  virtual void AddMaterial(int index, int material, char const* name, int blendPriority) = 0;
  virtual void Reserved039() = 0;
  virtual void SetMaterialCollection(int count, char const* fileName) = 0;
  virtual void Reserved041() = 0;
  // 42. Texture atlas sizes.
  virtual void SetTextureStats(int, int, int, int) = 0;
  virtual void SetAlphaCollection(char const* fileName) = 0;
  virtual void SetMaterialAlphas(int index, int material, unsigned char const* values,
                                 int count) = 0;
  // 45. The colour (red, green, blue, each 0 to 1) in which the collision map shows the path
  // material of that index.
  virtual void SetPathMaterialColour(int index, services::cl_Vector3 const& colour) = 0;
  // 46. The collision map (the path materials in their colours) drawn over the ground or not.
  virtual void ShowCollisionMap(bool show) = 0;
  virtual void Reserved047() = 0;
  virtual void Reserved048() = 0;
  // 49. The terrain type (path finder's class) of a material-grid cell.
  virtual unsigned char GetTerrainType(int x, int y) = 0;
  virtual void SetTerrainType(int x, int y, unsigned char type) = 0;
  virtual void UpdateTerrainTypes(int x0, int y0, int x1, int y1) = 0;
  virtual void Reserved052() = 0;
  virtual void Reserved053() = 0;
  virtual void Reserved054() = 0;
  virtual void Reserved055() = 0;
  virtual int WorldToGrassMapX(float x) = 0;
  virtual int WorldToGrassMapY(float y) = 0;
  // 58. Grass drawn or not.
  virtual void ShowGrass(bool show) = 0;
  // 59. Every use of one plant texture switches to another (the season's plants).
  virtual void ReplaceTexture(char const* oldFileName, char const* newFileName) = 0;
  virtual void SetGrassAt(int x, int y, unsigned short value) = 0;
  virtual unsigned short GetGrassAt(int x, int y) = 0;
  virtual void UpdateGrass(int x0, int y0, int x1, int y1) = 0;
  virtual int GetGrassMapWidth() = 0;
  virtual int GetGrassMapHeight() = 0;
  virtual void SetGrassSeason(int season) = 0;
  // 66. The global water level.
  virtual void SetWaterLevel(float level, float, float) = 0;
  // 67. Water heights at a world position; below -999999 where there is no water.
  virtual float GetWaterHeight(float x, float y) = 0;
  virtual float GetWaterBedHeight(float x, float y) = 0;
  virtual int GetWaterMapWidth() = 0;
  virtual int GetWaterMapHeight() = 0;
  virtual void SetWaterAt(float x, float y, bool water) = 0;
  virtual bool GetWaterAt(float x, float y) = 0;
  virtual void SetWaterShader(int mode) = 0;
  // 74. The weather's particles over the terrain: 0 none, 1 rain, 2 snow; their intensity.
  virtual void SetParticleType(int type) = 0;
  virtual void SetParticleIntensity(float intensity) = 0;
  // 76. The wind that bends grass and trees.
  virtual void SetWind(services::cl_Vector3 const& direction, float strength) = 0;
  virtual void Reserved077() = 0;
  virtual int WorldToWoodMapX(float x) = 0;
  virtual int WorldToWoodMapY(float y) = 0;
  virtual void SetWoodAt(int x, int y, unsigned char value) = 0;
  virtual unsigned char GetWoodAt(int x, int y) = 0;
  virtual void UpdateWood(int x0, int y0, int x1, int y1) = 0;
  virtual void AddTreeType(char const* fileName) = 0;
  virtual int GetWoodMapWidth() = 0;
  virtual int GetWoodMapHeight() = 0;
  virtual void SetWoodVisible(int visible) = 0;
  virtual void Reserved087() = 0;
  virtual void Reserved088() = 0;
  virtual void AddDecoratorType(int id, char const* modelFile, float minDistance, float maxDistance,
                                int flags) = 0;
  // 90. Adds an instance of a terrain decoration (rotations about x and y in degrees; the slope
  // tilts it along the ground). It stays until removed by its position and decorator ID.
  virtual void AddDecorationInstance(float x, float y, float z, float rotationX, float rotationY,
                                     int decoratorID, float scale, float slope) = 0;
  // 91. Removes the ground marks of a key (decorator ID) near (x, z); the key 0xFFFF: every kind.
  virtual void RemoveDecorationInstances(float x, float z, float radius, int decoratorID, int,
                                         int) = 0;
  virtual void SetDecoratorSeason(int season, int) = 0;
  virtual void SetTreeSeason(int season) = 0;
  // 94. A placed decoration: an id above 0, or 0 when the type is unknown.
  virtual int AddDecorator(int type, float rotation, services::cl_Vector3 const& position,
                           float scale) = 0;
  virtual bool MoveDecorator(int decorator, services::cl_Vector3 const& position) = 0;
  virtual bool RemoveDecorator(int decorator) = 0;
  virtual void SetShadowTexture(char const* fileName) = 0;
  virtual void SetLightDirection(services::cl_Vector3 const& direction) = 0;
  virtual void SetupLighting(int, int) = 0;
  virtual void Reserved100() = 0;
  virtual void Reserved101() = 0;
  virtual void Reserved102() = 0;
  // 103. A blob shadow of a kind on the ground under an object: an id above 0, 0 when none is
  // made; moved and removed by that id (false for an id that is not there).
  virtual int AddBlobShadow(services::cl_Vector3 const& position, float width, float height,
                            int kind) = 0;
  virtual bool MoveBlobShadow(int shadow, services::cl_Vector3 const& position) = 0;
  virtual bool RemoveBlobShadow(int shadow) = 0;
};

}  // namespace yarvo::drawcore

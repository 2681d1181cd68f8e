// The tool's terrain brushes ("\Tool\TerrainTool") and the store rects that keep one stroke's
// old and new values of a terrain layer for undo and redo. A brush walks the height-grid cells
// under it, weighs each, saves the cell into the stroke's store rect and hands it to a brush
// function that changes the layer. The terrain is the one of the scene "\World3D\Terrain".
#pragma once

#include <vector>

#include "kernel/Array.h"
#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Terrain3D;
}

namespace yarvo::editkit {

// The terrain of "\World3D\Terrain", or null when that scene is missing or has none.
drawcore::i_Terrain3D* FindEditedTerrain();

// One layer's values over a rectangle of height-grid cells (inclusive bounds; empty while
// min > max), before a stroke and after it. The rectangle grows as the stroke reaches new
// cells, by at least kGrowth cells on a side, and never past the layer's extent.
class i_TerrainStoreRect : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  static constexpr int kGrowth = 8;

  i_TerrainStoreRect() = default;

  // Nothing to prepare: true.
  virtual bool StartStoring() { return true; }
  // Makes sure cell (x, y) lies inside, saving the before-values of every cell added; false
  // when the grown rectangle would be empty.
  virtual bool StoreValue(drawcore::i_Terrain3D& terrain, int x, int y);
  // Reads the after-values of the whole rectangle; false without a terrain.
  virtual bool FinishStoring();
  // Writes the before-values back (undo); false without a terrain or before-values.
  virtual bool Restore();
  // Writes the after-values back (redo); false without a terrain or after-values.
  virtual bool Store();

  // The layer's value of height-grid cell (x, y), and its write (which refreshes the cell).
  virtual float GetData(drawcore::i_Terrain3D& terrain, int x, int y) = 0;
  virtual void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) = 0;
  // The layer's extent in height-grid cells; 0 keeps the rectangle from ever growing.
  virtual int GetMaxWidth(drawcore::i_Terrain3D&) { return 0; }
  virtual int GetMaxHeight(drawcore::i_Terrain3D&) { return 0; }

  int GetMinX() const { return m_MinX; }
  int GetMaxX() const { return m_MaxX; }
  int GetMinY() const { return m_MinY; }
  int GetMaxY() const { return m_MaxY; }

 private:
  bool WriteBack(std::vector<float> const& values);

  std::vector<float> m_Before;
  std::vector<float> m_After;
  int m_MinX = 99999;
  int m_MaxX = 0;
  int m_MinY = 99999;
  int m_MaxY = 0;
  int m_RowWidth = 0;
};

// Heights of the height grid.
class cl_TerrainHeightStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D& terrain) override;
  int GetMaxHeight(drawcore::i_Terrain3D& terrain) override;
};

// Texture materials of the material map.
class cl_TerrainMaterialStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D& terrain) override;
  int GetMaxHeight(drawcore::i_Terrain3D& terrain) override;
};

// The path finder's collision materials (terrain types of the material map's cells).
class cl_TerrainCollisionMaterialStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D&) override { return 1024; }
  int GetMaxHeight(drawcore::i_Terrain3D&) override { return 1024; }
};

// Colour painting keeps no values: it reads 0 and a write only refreshes the material cell.
class cl_TerrainColorStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D&, int, int) override { return 0.0f; }
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D&) override { return 1024; }
  int GetMaxHeight(drawcore::i_Terrain3D&) override { return 1024; }
};

class cl_TerrainGrassStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D& terrain) override;
  int GetMaxHeight(drawcore::i_Terrain3D& terrain) override;
};

class cl_TerrainWoodStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D& terrain) override;
  int GetMaxHeight(drawcore::i_Terrain3D& terrain) override;
};

// Water at the cell's world position: the level, plus kWaterOn where there is water.
class cl_TerrainWaterStoreRect : public i_TerrainStoreRect {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kWaterOn = 100000.0f;

  float GetData(drawcore::i_Terrain3D& terrain, int x, int y) override;
  void SetData(drawcore::i_Terrain3D& terrain, int x, int y, float value) override;
  int GetMaxWidth(drawcore::i_Terrain3D& terrain) override;
  int GetMaxHeight(drawcore::i_Terrain3D& terrain) override;
};

// A brush cell: a height-grid cell.
struct st_TerrainPoint {
  int x = 0;
  int y = 0;
};

// Changes one cell of a layer; `weight` is the brush's weight there, `noise` the tool's
// "Noise", `data` the brush's own argument (see each function).
using TerrainBrushFunction = void (*)(drawcore::i_Terrain3D& terrain, int x, int y, float weight,
                                      float noise, void* data);

// The brush shapes of "BrushType".
enum en_TerrainBrushType : int {
  EN_TERRAINBRUSH_SOFT = 0,    // a weight falling off from the centre
  EN_TERRAINBRUSH_CIRCLE = 1,  // every cell closer than the radius, weight 1
  EN_TERRAINBRUSH_SQUARE = 2,  // every cell of the square, weight 1
};

class cl_TerrainTool : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Sets the brush settings to their defaults. True.
  virtual bool Init();
  // Applies `brush` to the cells under the brush around `position` (x and z; the height is not
  // used), saving each cell into `rect` first. False without a brush, a terrain or a radius.
  virtual bool ProcessBrushFunction(i_TerrainStoreRect& rect, TerrainBrushFunction brush,
                                    services::cl_Vector3 const& position, float strength,
                                    void* data);
  // Appends the cells the brush covers, for display; every second row and column of a large
  // brush. False without a terrain or a radius.
  virtual bool GetActivePoints(services::cl_Vector3 const& position, float,
                               kernel::cl_Array<st_TerrainPoint>& points, void*);
  // Derives the whole collision-material layer from the texture materials through the table
  // "Materials"; false without that table.
  virtual bool ConvertCollisionMap();

  // The grid radius of the brush: how many cells "Radius" world units span.
  int GetGridRadius(drawcore::i_Terrain3D& terrain) const;
};

// The data of TerrainAutoTexCallback: `m_Count` entries of material and weight.
struct st_AutoTextureTable {
  int m_Count = 0;
  int m_Materials[16] = {};
  int m_Weights[16] = {};
};

// The smooth noise of the auto-texture and noise brushes, in [0, 1].
float TerrainNoise(float u, float v);

// Brush functions. Height brushes take a float (amount, target or amplitude); the layer setters
// take the value they set (material int, grass unsigned short, wood and collision unsigned char,
// water an int code: bit 0 water on, the rest twice the level). Missing data changes nothing.
void TerrainRaiseCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                          void* data);
void TerrainLowerCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                          void* data);
void TerrainLevelCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                          void* data);
void TerrainBoxFilterCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight,
                              float noise, void* data);
void TerrainNoiseCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                          void* data);
void TerrainAutoTexCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                            void* data);
void TerrainSetMaterialCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight,
                                float noise, void* data);
void TerrainWaterLevelCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight,
                               float noise, void* data);
void TerrainSetGrassCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight,
                             float noise, void* data);
void TerrainSetWoodCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                            void* data);
void TerrainCollMatCallback(drawcore::i_Terrain3D& terrain, int x, int y, float weight, float noise,
                            void* data);

}  // namespace yarvo::editkit

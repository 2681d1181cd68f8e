// The terrain of a map drawn into its images: the height image (8 bits a point, the brightest
// value the height scale) and one byte a quad of ground material, terrain type and water. Heights
// are read back from the drawn bytes as the game reads them, so objects stand where the game's
// ground is.
#pragma once

#include <string>
#include <vector>

#include "MapSource.h"

namespace worlddata {

class cl_Ground {
 public:
  explicit cl_Ground(st_Terrain const& terrain);

  int Points() const { return m_Points; }
  int Cells() const { return m_Points - 1; }
  // The drawn height of a grid point, and at a world point (bilinear, clamped to the grid).
  float PointHeight(int i, int j) const;
  float HeightAt(float x, float z) const;
  unsigned char HeightByte(int i, int j) const { return m_Heights[Index(i, j, m_Points)]; }
  unsigned char Material(int i, int j) const { return m_Materials[Index(i, j, Cells())]; }
  unsigned char Type(int i, int j) const { return m_Types[Index(i, j, Cells())]; }
  unsigned char Water(int i, int j) const { return m_Water[Index(i, j, Cells())]; }

  // An uncompressed 24-bit grey TGA (rows from the top) of the height points or of a layer
  // (0 material, 1 type, 2 water).
  std::vector<unsigned char> HeightImage() const;
  std::vector<unsigned char> LayerImage(int layer) const;

 private:
  static std::size_t Index(int i, int j, int side) {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(side) +
           static_cast<std::size_t>(i);
  }
  float PointX(float i) const { return (i - 0.5f * static_cast<float>(m_Points - 1)) * m_Spacing; }
  void DrawHeights(st_Terrain const& terrain);
  void PaintLayers(st_Terrain const& terrain);

  int m_Points = 0;
  float m_Spacing = 1.0f;
  float m_Scale = 1.0f;
  std::vector<unsigned char> m_Heights;
  std::vector<unsigned char> m_Materials, m_Types, m_Water;
};

}  // namespace worlddata

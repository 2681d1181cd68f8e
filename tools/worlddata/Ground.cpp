// Drawing a map's terrain. Grid point (i, j) lies at world ((i - (n - 1) / 2) q, (j - (n - 1) / 2)
// q), x and z, as the game's terrain puts it; a layer has one cell a quad, read at the quad's
// centre.
#include "Ground.h"

#include <algorithm>
#include <cmath>

namespace worlddata {

namespace {

float Distance(float x, float z, st_Point const& p) { return std::hypot(x - p.x, z - p.z); }

// The distance of (x, z) from the segment a-b.
float SegmentDistance(float x, float z, st_Point const& a, st_Point const& b) {
  // t is the position of the nearest point along a-b, clamped so that points beyond an end measure
  // to that end. With a = (0, 0), b = (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and
  // the distance is 5. A segment of no length measures to a.
  float const dx = b.x - a.x, dz = b.z - a.z;
  float const length2 = dx * dx + dz * dz;
  float t = length2 > 0.0f ? ((x - a.x) * dx + (z - a.z) * dz) / length2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
}

// A hill's reach at (x, z): 0 at its top, 1 at its foot; each quarter has its own runs.
float HillReach(st_Shape const& hill, float x, float z) {
  // The runs are ordered +x, -x, -z, +z, and each must be nonzero because it divides. With runs[0]
  // = 20, a point 10 to the +x side of the top has reach 0.5. DrawHeights and PaintLayers both use
  // this, so slope and paint share one outline.
  float const dx = x - hill.at.x, dz = z - hill.at.z;
  float const u = dx / (dx >= 0.0f ? hill.runs[0] : hill.runs[1]);
  float const v = dz / (dz >= 0.0f ? hill.runs[3] : hill.runs[2]);
  return std::sqrt(u * u + v * v);
}

// Expects width * height values, top row first. The sides go into the header as 16-bit words, low
// byte first, and each value is repeated for the three colour channels.
std::vector<unsigned char> GreyTga(int width, int height,
                                   std::vector<unsigned char> const& values) {
  std::vector<unsigned char> out = {0,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<unsigned char>(width),
                                    static_cast<unsigned char>(width >> 8),
                                    static_cast<unsigned char>(height),
                                    static_cast<unsigned char>(height >> 8),
                                    24,
                                    0x20};  // 24 bits, rows from the top
  out.reserve(out.size() + values.size() * 3);
  for (unsigned char v : values) out.insert(out.end(), {v, v, v});
  return out;
}

}  // namespace

// The heights must be drawn first: PaintLayers reads the finished height bytes through HeightAt to
// find what lies under water.
cl_Ground::cl_Ground(st_Terrain const& terrain)
    : m_Points(terrain.points), m_Spacing(terrain.spacing), m_Scale(terrain.heightScale) {
  DrawHeights(terrain);
  PaintLayers(terrain);
}

// Applies the shapes in list order on floats, each working on what the earlier ones left, and
// rounds to bytes only at the end so that rounding errors do not add up.
void cl_Ground::DrawHeights(st_Terrain const& terrain) {
  std::vector<float> h(static_cast<std::size_t>(m_Points) * static_cast<std::size_t>(m_Points),
                       terrain.groundHeight);
  for (st_Shape const& shape : terrain.shapes) {
    for (int j = 0; j < m_Points; ++j) {
      for (int i = 0; i < m_Points; ++i) {
        float const x = PointX(static_cast<float>(i)), z = PointX(static_cast<float>(j));
        float& height = h[Index(i, j, m_Points)];
        switch (shape.kind) {
          // A straight slope from the top down to the base ground. With ground 10, top 30 and
          // reach 0.25 it gives 25. Taking the maximum means a hill never lowers a point, and
          // where hills overlap the higher one wins.
          case en_Shape::Hill: {
            float const reach = HillReach(shape, x, z);
            if (reach < 1.0f)
              height = std::max(height, terrain.groundHeight +
                                            (shape.height - terrain.groundHeight) * (1.0f - reach));
            break;
          }
          // The bed is level out to the radius, then the shore blends linearly into the height
          // already there: bed 2, old height 10, radius 20, shore 8 and distance 22 give 4. With a
          // shore of 0 the blend is not reached, so nothing is divided by zero.
          case en_Shape::Lake: {
            float const d = Distance(x, z, shape.at);
            if (d <= shape.radius) {
              height = shape.height;
            } else if (d < shape.radius + shape.shore) {
              height = shape.height + (height - shape.height) * ((d - shape.radius) / shape.shore);
            }
            break;
          }
          case en_Shape::Flat:
            if (Distance(x, z, shape.at) <= shape.radius) height = shape.height;
            break;
          // A path leaves the heights alone; it shows only in the layers.
          case en_Shape::Path:
            break;
        }
      }
    }
  }
  // The scale maps to 255 and must not be zero: height 10 at scale 50 becomes 51. Heights below 0
  // or above the scale are cut to the nearest end.
  m_Heights.resize(h.size());
  for (std::size_t k = 0; k < h.size(); ++k)
    m_Heights[k] =
        static_cast<unsigned char>(std::clamp(std::lround(h[k] / m_Scale * 255.0f), 0L, 255L));
}

// Fills each layer with the ground's values, then lets the shapes paint over them in list order,
// so the last shape covering a quad's centre wins.
void cl_Ground::PaintLayers(st_Terrain const& terrain) {
  std::size_t const cells = static_cast<std::size_t>(Cells()) * static_cast<std::size_t>(Cells());
  m_Materials.assign(cells, static_cast<unsigned char>(terrain.groundMaterial));
  m_Types.assign(cells, static_cast<unsigned char>(terrain.groundType));
  m_Water.assign(cells, 0);
  // A negative level means the map has no water; 0 is a real level.
  bool const water = terrain.waterLevel >= 0.0f;
  for (int j = 0; j < Cells(); ++j) {
    for (int i = 0; i < Cells(); ++i) {
      float const x = PointX(static_cast<float>(i) + 0.5f),
                  z = PointX(static_cast<float>(j) + 0.5f);
      float const ground = HeightAt(x, z);
      std::size_t const k = Index(i, j, Cells());
      // A negative material or type leaves that layer as it was, so a shape can change one without
      // the other.
      auto paint = [&](int material, int type) {
        if (material >= 0) m_Materials[k] = static_cast<unsigned char>(material);
        if (type >= 0) m_Types[k] = static_cast<unsigned char>(type);
      };
      for (st_Shape const& shape : terrain.shapes) {
        switch (shape.kind) {
          case en_Shape::Hill:
            if (HillReach(shape, x, z) < 1.0f) paint(shape.material, shape.type);
            break;
          // The bed is painted whether or not there is water. The shore gets its shallow paint
          // only where the drawn ground is below the water level; a dry shore keeps what earlier
          // shapes painted.
          case en_Shape::Lake: {
            float const d = Distance(x, z, shape.at);
            if (d <= shape.radius) {
              paint(shape.material, shape.type);
            } else if (d < shape.radius + shape.shore && water && ground < terrain.waterLevel) {
              paint(shape.shallowMaterial, shape.shallowType);
            }
            break;
          }
          case en_Shape::Flat:
            if (Distance(x, z, shape.at) <= shape.radius) paint(shape.material, shape.type);
            break;
          case en_Shape::Path:
            // The width is the full width, so a path 6 wide covers centres up to 3 from its line,
            // with rounded ends.
            if (SegmentDistance(x, z, shape.at, shape.to) <= 0.5f * shape.width)
              paint(shape.material, shape.type);
            break;
        }
      }
      // Water follows height alone, not the lake shapes: any quad whose centre is below the level
      // is marked, and one exactly at the level stays dry.
      if (water && ground < terrain.waterLevel) m_Water[k] = 1;
    }
  }
}

// Reverses the scaling in DrawHeights: byte 51 at scale 50 gives 10 again.
float cl_Ground::PointHeight(int i, int j) const {
  return m_Heights[Index(i, j, m_Points)] / 255.0f * m_Scale;
}

// As the game's terrain reads it, in the same order of evaluation.
float cl_Ground::HeightAt(float x, float z) const {
  float const half = 0.5f * static_cast<float>(m_Points - 1);
  float gx = x / m_Spacing + half, gz = z / m_Spacing + half;
  float const top = static_cast<float>(m_Points - 1);
  gx = std::clamp(gx, 0.0f, top);
  gz = std::clamp(gz, 0.0f, top);
  // Stopping at m_Points - 2 keeps the neighbour at + 1 inside the grid, which therefore needs at
  // least two points a side. With 5 points and spacing 2, x = 3 gives gx 3.5, so x0 = 3 and fx =
  // 0.5; the edge x = 4 gives x0 = 3 and fx = 1.
  int const x0 = std::min(static_cast<int>(gx), m_Points - 2),
            z0 = std::min(static_cast<int>(gz), m_Points - 2);
  float const fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
  float const h00 = PointHeight(x0, z0), h10 = PointHeight(x0 + 1, z0);
  float const h01 = PointHeight(x0, z0 + 1), h11 = PointHeight(x0 + 1, z0 + 1);
  // Blends along x on both z rows, then between the rows; regrouping the terms could change the
  // float rounding.
  float const near = h00 + (h10 - h00) * fx;
  float const far = h01 + (h11 - h01) * fx;
  return near + (far - near) * fz;
}

std::vector<unsigned char> cl_Ground::HeightImage() const {
  return GreyTga(m_Points, m_Points, m_Heights);
}

// Layers are one smaller a side than the height image, having a byte a quad. Any number other than
// 0 or 1 selects water.
std::vector<unsigned char> cl_Ground::LayerImage(int layer) const {
  std::vector<unsigned char> const& values =
      layer == 0 ? m_Materials : (layer == 1 ? m_Types : m_Water);
  return GreyTga(Cells(), Cells(), values);
}

}  // namespace worlddata

// The optional "mesh" of a model descriptor, which only the drawing reads: positions, normals,
// texture coordinates and triangle indices as flat arrays.
#pragma once

#include <vector>

#include "Model.h"

namespace yarvo::platform::glrenderer {

struct st_MeshData {
  std::vector<float> m_Positions;  // x, y, z
  std::vector<float> m_Normals;    // as many as positions, or none
  std::vector<float> m_UVs;        // u, v per vertex, or none
  std::vector<unsigned> m_Indices;
};

// Reads the "mesh" of the model's descriptor. False when it has none; false and a log line when
// it is malformed: arrays of the wrong length, a number that is not finite, or an index that
// leaves the vertices (the whole mesh is refused, and the model draws as its bounds).
bool ReadMesh(renderer::st_ModelData const& model, st_MeshData& mesh);
// The same from the descriptor's bytes; `name` only names the model in the log line.
bool ParseMesh(char const* name, std::vector<unsigned char> const& bytes, st_MeshData& mesh);

}  // namespace yarvo::platform::glrenderer

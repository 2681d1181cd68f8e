// Model meshes from the descriptor's "mesh" object, within the descriptor's own limits.
#include "Mesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "Data.h"
#include "drawcore/RenderLog.h"

namespace yarvo::platform::glrenderer {

using drawcore::EN_RENDER_WARNING;
using drawcore::RenderLog;

namespace {

// 1,048,576 bytes. ParseMesh tests it again because it can be called with bytes that did not come
// through ReadMesh.
constexpr std::size_t kMaxDescriptorBytes = 1 << 20;

// A flat array of finite numbers whose length is a multiple of `group`.
bool ReadFloats(nlohmann::json const& mesh, char const* key, std::size_t group,
                std::vector<float>& out) {
  // A missing key succeeds and leaves the output empty, so normals and texture coordinates are
  // optional, while the caller must test positions for emptiness itself.
  if (!mesh.contains(key)) return true;
  nlohmann::json const& values = mesh[key];
  if (!values.is_array() || values.size() % group != 0) return false;
  out.reserve(values.size());
  for (nlohmann::json const& value : values) {
    if (!value.is_number()) return false;
    double const number = value.get<double>();
    float const narrow = static_cast<float>(number);
    // Both are tested because a finite double such as 1e300 is too large for a float.
    if (!std::isfinite(number) || !std::isfinite(narrow)) return false;
    out.push_back(narrow);
  }
  return true;
}

}  // namespace

bool ReadMesh(renderer::st_ModelData const& model, st_MeshData& mesh) {
  std::vector<unsigned char> bytes;
  std::string const descriptor = renderer::ReplaceExtension(model.fileName.c_str(), ".model.json");
  // On this path the mesh keeps its old contents, since only ParseMesh resets it.
  if (!renderer::ReadDataFile(descriptor.c_str(), bytes, kMaxDescriptorBytes)) return false;
  return ParseMesh(model.fileName.c_str(), bytes, mesh);
}

bool ParseMesh(char const* name, std::vector<unsigned char> const& bytes, st_MeshData& mesh) {
  mesh = st_MeshData{};
  if (bytes.size() > kMaxDescriptorBytes) return false;
  // The last argument turns exceptions off, so malformed text yields a discarded value, tested
  // next.
  nlohmann::json const root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  // A descriptor without a mesh returns false with no warning; only a mesh that is present but bad
  // is logged.
  if (root.is_discarded() || !root.is_object() || !root.contains("mesh")) return false;
  nlohmann::json const& data = root["mesh"];
  // Empties the mesh as well as logging, so a failure halfway never leaves partial arrays with the
  // caller.
  auto refuse = [&](char const* what) {
    RenderLog(EN_RENDER_WARNING, "model \"%s\": the mesh is refused: %s", name, what);
    mesh = st_MeshData{};
    return false;
  };
  if (!data.is_object()) return refuse("it is no object");
  if (!ReadFloats(data, "positions", 3, mesh.m_Positions) || mesh.m_Positions.empty())
    return refuse("bad or missing positions");
  // Sets the size the other arrays must match: 9 position values make 3 vertices, which need 9
  // normal values and 6 texture coordinates, or none.
  std::size_t const vertices = mesh.m_Positions.size() / 3;
  if (!ReadFloats(data, "normals", 3, mesh.m_Normals) ||
      (!mesh.m_Normals.empty() && mesh.m_Normals.size() != vertices * 3))
    return refuse("the normals do not match the positions");
  if (!ReadFloats(data, "uvs", 2, mesh.m_UVs) ||
      (!mesh.m_UVs.empty() && mesh.m_UVs.size() != vertices * 2))
    return refuse("the texture coordinates do not match the positions");
  if (!data.contains("indices") || !data["indices"].is_array() || data["indices"].empty() ||
      data["indices"].size() % 3 != 0)
    return refuse("the indices are no list of triangles");
  mesh.m_Indices.reserve(data["indices"].size());
  for (nlohmann::json const& index : data["indices"]) {
    // Negative and fractional values fail the type test. The range is compared in 64 bits before
    // narrowing, as 4294967296 would otherwise become index 0 where unsigned has 32 bits.
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= vertices)
      return refuse("an index leaves the vertices");
    mesh.m_Indices.push_back(static_cast<unsigned>(index.get<std::uint64_t>()));
  }
  return true;
}

}  // namespace yarvo::platform::glrenderer

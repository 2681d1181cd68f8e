// A model's "mesh": read only by the drawing, within the descriptor's limits; a mesh whose
// indices leave its vertices, or whose arrays do not fit together, is refused whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Mesh.h"
#include "services/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using yarvo::platform::glrenderer::ReadMesh;
using yarvo::platform::glrenderer::st_MeshData;

// One scratch directory serves as all the roots of the file system, so a descriptor written by
// Read is the one that ReadMesh finds. The process id in its name keeps test processes running at
// the same time apart.
class MeshRead : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("orvelii-mesh-" + std::to_string(::getpid()));
    fs::create_directories(m_Root);
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                    m_Root.c_str()));
  }
  void TearDown() override {
    // The file system goes before the directory it was set up on, and the next test's Init starts
    // from a new instance.
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Root);
  }
  // Wraps the mesh text in a descriptor whose bounds are in order, so that a refusal comes from
  // the mesh alone. The model is named m.nif and its descriptor m.model.json; each call overwrites
  // the last one.
  bool Read(std::string const& mesh, st_MeshData& out) {
    std::string const text =
        R"({"bounds": {"min": [0, 0, 0], "max": [1, 1, 1]}, "mesh": )" + mesh + "}";
    yarvo::services::cl_FileSystem::GetInstance()->WriteFile("m.model.json", text.data(),
                                                             text.size());
    yarvo::platform::renderer::st_ModelData model;
    model.fileName = "m.nif";
    return ReadMesh(model, out);
  }
  fs::path m_Root;
};

TEST_F(MeshRead, AWholeMeshIsRead) {
  st_MeshData mesh;
  ASSERT_TRUE(
      Read(R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "normals": [0, 0, 1, 0, 0, 1, 0, 0, 1],
                      "uvs": [0, 0, 1, 0, 0, 1], "indices": [0, 1, 2]})",
           mesh));
  // Three vertices: 3 x 3 positions, 3 x 3 normals and 3 x 2 texture coordinates.
  EXPECT_EQ(mesh.m_Positions.size(), 9u);
  EXPECT_EQ(mesh.m_Normals.size(), 9u);
  EXPECT_EQ(mesh.m_UVs.size(), 6u);
  EXPECT_EQ(mesh.m_Indices, (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(MeshRead, ABrokenMeshIsRefusedWhole) {
  struct st_Case {
    char const* m_What;
    char const* m_Mesh;
  };
  // With three vertices the valid indices are 0 to 2, so 3 is the first one outside. 1e300 is a
  // valid double but far above the largest float, about 3.4e38, and eight texture coordinates
  // would fit four vertices, not three.
  st_Case const cases[] = {
      {"an index past the vertices",
       R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, 1, 3]})"},
      {"a negative index", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, -1, 2]})"},
      {"a fractional index", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, 1.5, 2]})"},
      {"no whole triangles", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, 1]})"},
      {"no indices", R"({"positions": [0,0,0, 1,0,0, 0,1,0]})"},
      {"positions not in threes", R"({"positions": [0,0,0, 1,0], "indices": [0, 0, 0]})"},
      {"too few normals",
       R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1], "indices": [0,1,2]})"},
      {"too many texture coordinates",
       R"({"positions": [0,0,0, 1,0,0, 0,1,0], "uvs": [0,0,1,0,0,1,1,1], "indices": [0,1,2]})"},
      {"a number beyond float", R"({"positions": [0,0,0, 1e300,0,0, 0,1,0], "indices": [0,1,2]})"},
      {"a text for a number", R"({"positions": [0,0,0, "1",0,0, 0,1,0], "indices": [0,1,2]})"},
      {"no object", R"([0, 1, 2])"},
  };
  for (st_Case const& c : cases) {
    // A new mesh for each case, so that anything found in it afterwards was left by this refusal.
    st_MeshData mesh;
    EXPECT_FALSE(Read(c.m_Mesh, mesh)) << c.m_What;
    EXPECT_TRUE(mesh.m_Positions.empty() && mesh.m_Indices.empty())
        << c.m_What << ": nothing half read";
  }
}

}  // namespace

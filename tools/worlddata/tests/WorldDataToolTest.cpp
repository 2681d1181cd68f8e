// The world tool as the build runs it: a map builds its world file and terrain images into a data
// pack holding the built database; a map naming a prototype the database lacks writes nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class WorldDataTool : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = fs::temp_directory_path() / ("orvelii-worlddata-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "pack" / "db");
    fs::copy_file(fs::path(ORVELII_DATA_PACK_DIR) / "db" / "tables.dbt",
                  m_Folder / "pack" / "db" / "tables.dbt");
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  int Build(std::string const& map) {
    fs::path const source = m_Folder / "Small.json";
    std::ofstream(source) << map;
    std::string const command = std::string("'") + ORVELII_WORLDDATA + "' build '" +
                                source.string() + "' '" + (m_Folder / "pack").string() +
                                "' >/dev/null 2>&1";
    int const status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Made(char const* file) const { return fs::exists(m_Folder / "pack" / file); }

  fs::path m_Folder;
};

std::string SmallMap(int proto) {
  return R"({"terrain": {"points": 3, "spacing": 32, "heightScale": 10000, "ground": {"height": 0, "material": 1, "type": 1}},
             "settlements": [{"name": "A", "at": [0, 0], "buildings": [{"proto": )" +
         std::to_string(proto) + R"(, "at": [0, 0]}]}]})";
}

TEST_F(WorldDataTool, AMapBuildsItsWorldAndImages) {
  ASSERT_EQ(Build(SmallMap(22)), 0);
  for (char const* file :
       {"Worlds/Small.wld", "textures/High_Ab.tga", "textures/Small_Materials.tga",
        "textures/Small_Types.tga", "textures/Small_Water.tga"})
    EXPECT_TRUE(Made(file)) << file;
}

// A fence lays itself on a height image of the build's own, which is gone afterwards.
TEST_F(WorldDataTool, AFenceIsLaidAndItsGroundImageRemoved) {
  std::string map = SmallMap(22);
  map.insert(map.size() - 1,
             R"(, "fences": [{"from": [-30, 0], "to": [30, 0], "length": 30, "models": [1450]}])");
  ASSERT_EQ(Build(map), 0);
  EXPECT_TRUE(Made("Worlds/Small.wld"));
  EXPECT_FALSE(Made("Worlds/Small.heights.tga"));
  // A model whose name a fence cannot go on from is refused.
  map.replace(map.find("[1450]"), 6, "[30]");
  EXPECT_EQ(Build(map), 1);
}

TEST_F(WorldDataTool, AnUnknownPrototypeWritesNothing) {
  EXPECT_EQ(Build(SmallMap(999999)), 1);
  EXPECT_FALSE(Made("Worlds"));
  EXPECT_FALSE(Made("textures"));
  EXPECT_EQ(Build("{\"terrain\": 1}"), 1);
  EXPECT_FALSE(Made("Worlds"));
}

// Presets are written only when every one reads and names rows the database has; the game finds
// them case-blind under "Objects/Presets/".
TEST_F(WorldDataTool, PresetsAreWrittenOnlyWhenEveryOneNamesKnownRows) {
  fs::path const folder = m_Folder / "presets";
  fs::create_directories(folder);
  auto run = [&]() {
    std::string const command = std::string("'") + ORVELII_WORLDDATA + "' presets '" +
                                folder.string() + "' '" + (m_Folder / "pack").string() +
                                "' >/dev/null 2>&1";
    int const status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::ofstream(folder / "Hut_preset1.json")
      << R"({"min": [-100, 0, -100], "max": [100, 0, 100], "objects": [{"model": 4250, "pos": [90, 0, 0]}]})";
  std::ofstream(folder / "Hut_preset2.json")
      << R"({"min": [-100, 0, -100], "max": [100, 0, 100], "objects": [{"model": 99999, "pos": [90, 0, 0]}]})";
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(Made("objects/Presets/Hut_preset1"));
  std::ofstream(folder / "Hut_preset2.json", std::ios::trunc)
      << R"({"min": [-50, 0, -50], "max": [50, 0, 50], "objects": [{"model": 4251, "pos": [0, 0, 90], "decoid": 4250}]})";
  std::ofstream(folder / "Hut_extra.json")
      << R"({"min": [0, 0, 0], "max": [0, 0, 0], "objects": []})";
  EXPECT_EQ(run(), 1) << "a file not named <model>_preset";
  fs::remove(folder / "Hut_extra.json");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(Made("objects/Presets/Hut_preset1"));
  EXPECT_TRUE(Made("objects/Presets/Hut_preset2"));
}

}  // namespace

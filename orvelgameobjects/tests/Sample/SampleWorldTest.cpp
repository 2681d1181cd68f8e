// The data pack's sample world: its world file and terrain images, built by our world tool from
// the map's JSON source, load through the game's savegame reader. The towns, the trading post and
// every placed object are there as the map lists them; the terrain the game makes from the images
// has the map's flat towns, hill slopes, lake, road and ground layers; the plots and the wall are
// built from the data pack's tables and the pieces' locator files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SamplePackFixture.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Fence.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "kernel/SerializeStream.h"

namespace areatest {
namespace {

constexpr int kResidence =
    2;  // "Residence1" of the data pack, the house model with its four wall edges
constexpr float kGround =
    3 / 255.0f * 10000.0f;  // the map's ground: three steps of the height image
constexpr float kWaterLevel = 80.0f;

class SampleWorldFile : public samplepack::SamplePackFixture {
 protected:
  // The sample world in place of the fixture's, standing on the fixture's flat scene.
  void LoadSample() {
    cl_SmartPointer<cl_OrvelWorld> loaded = ReadSample();
    ASSERT_TRUE(loaded);
    m_spWorld->Exit();
    m_spWorld = loaded;
    m_spWorld->SetTerrain3D(m_spScene);
  }
  // The sample world on the ground the game makes for it: its terrain's scene from the data
  // pack's images.
  void LoadSampleOnItsGround() {
    LoadSample();
    auto* terrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->GetTerrain());
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->InitPhysicsData(0.0f));
    m_pGround = m_spWorld->GetTerrain3D();
    ASSERT_NE(m_pGround, nullptr);
    ASSERT_NE(m_pGround, m_spScene->GetTerrain());
  }

  std::vector<cl_Settlement*> Towns() {
    std::vector<cl_Settlement*> towns;
    if (kernel::cl_CoreNode* terrain = m_spWorld->GetTerrain()) {
      for (int i = 0; i < terrain->GetChildCnt(); ++i) {
        if (auto* town = yarvo::DynamicCast<cl_Settlement>(terrain->GetChildAt(i)))
          towns.push_back(town);
      }
    }
    return towns;
  }
  // Every node of class T beneath the world, in tree order.
  template <class T>
  std::vector<T*> AllOf() {
    std::vector<T*> found;
    std::vector<kernel::cl_CoreNode*> open = {m_spWorld.Get()};
    while (!open.empty()) {
      kernel::cl_CoreNode* node = open.back();
      open.pop_back();
      if (auto* hit = yarvo::DynamicCast<T>(node)) found.push_back(hit);
      for (int i = node->GetChildCnt() - 1; i >= 0; --i) {
        if (kernel::cl_CoreNode* child = node->GetChildAt(i))
          open.push_back(child);  // slots may be empty
      }
    }
    return found;
  }
  // The slope in degrees between two ground points.
  float Slope(float x0, float z0, float x1, float z1) {
    float const rise = std::fabs(m_pGround->GetHeightAt(x1, z1) - m_pGround->GetHeightAt(x0, z0));
    return std::atan2(rise, std::hypot(x1 - x0, z1 - z0)) * 57.29578f;
  }
  int MaterialAt(float x, float z) {
    return m_pGround->GetMaterialAt(m_pGround->WorldToMaterialMapX(x),
                                    m_pGround->WorldToMaterialMapY(z));
  }
  int TypeAt(float x, float z) {
    return m_pGround->GetTerrainType(m_pGround->WorldToMaterialMapX(x),
                                     m_pGround->WorldToMaterialMapY(z));
  }
  bool WaterAt(float x, float z) {
    return m_pGround->GetWaterHeight(x, z) > m_pGround->GetHeightAt(x, z);
  }

  drawcore::i_Terrain3D* m_pGround = nullptr;
};

// Every object the map lists, with the properties asked of it.
TEST_F(SampleWorldFile, EveryListedObjectIsThere) {
  LoadSample();
  EXPECT_TRUE(m_spWorld->IsLoadedFromEditor());
  EXPECT_EQ(m_spWorld->GetValueInt("PlayerCnt"), 1);

  struct st_Town {
    char const* name;
    float x, z;
    std::vector<int> protos;  // in the order of its "Buildings"
    int plotAreas;            // -1: no node of plot areas
    bool walled;
  };
  std::vector<st_Town> const expected = {
      {"Ashford", -2200, 0, {22, 21, 1, 1, 2, 5, 9, 7, 1200, 1451, 2}, 1, true},
      {"Brookby", 2200, 0, {22, 21, 1, 1, 2, 17, 13, 19, 1450, 1200}, 1, false},
      {"Eastport", -800, -2900, {25}, -1, false},
  };
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_EQ(towns.size(), expected.size());
  for (std::size_t t = 0; t < expected.size(); ++t) {
    SCOPED_TRACE(expected[t].name);
    cl_Settlement* town = towns[t];
    EXPECT_STREQ(town->GetName(), expected[t].name);
    EXPECT_EQ(town->GetPosition(), cl_Vector3(expected[t].x, kGround, expected[t].z));
    EXPECT_EQ(town->GetAreaBuildingsCount(), expected[t].plotAreas);
    EXPECT_EQ(town->FindChild("CityWall") != nullptr, expected[t].walled);
    std::vector<int> protos;
    kernel::cl_CoreNode* buildings = town->GetBuildings();
    ASSERT_NE(buildings, nullptr);
    for (int i = 0; i < buildings->GetChildCnt(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
      ASSERT_NE(building, nullptr);
      protos.push_back(building->GetProto());
      EXPECT_EQ(building->GetSettlement(), town);
      EXPECT_EQ(building->GetAssignedArea(), town);
      // The town hall names the language of the town's names.
      char const* language = building->GetValueString("NameLanguage");
      EXPECT_EQ(language != nullptr, building->GetProto() == 22);
      if (language) {
        EXPECT_STREQ(language, "english");
      }
    }
    EXPECT_EQ(protos, expected[t].protos);
  }

  // Three resources, each standing for its prototype's building (herbs, forest, pasture).
  std::vector<int> grounds;
  for (cl_OrvelResource* resource : AllOf<cl_OrvelResource>())
    grounds.push_back(resource->GetProto());
  EXPECT_EQ(grounds, (std::vector<int>{24, 1453, 1454}));

  // Twelve decorations of four models, and a fence of four elements, its models in turn, with its
  // two handles at its ends.
  std::map<int, int> models;
  for (cl_SimDecorator* decoration : AllOf<cl_SimDecorator>()) {
    bool const element = std::string(decoration->GetName(true)) == "FenceElement";
    if (!element && !yarvo::DynamicCast<cl_FenceHandle>(decoration))
      ++models[decoration->GetValueInt("Model")];
  }
  EXPECT_EQ(models, (std::map<int, int>{{30, 3}, {31, 3}, {32, 3}, {33, 3}}));
  std::vector<cl_Fence*> const fences = AllOf<cl_Fence>();
  ASSERT_EQ(fences.size(), 1u);
  cl_Fence& fence = *fences[0];
  ASSERT_EQ(fence.GetElementCount(), 4);
  EXPECT_STREQ(fence.GetElementModelName().GetBuffer(), "WoodFence00");
  EXPECT_EQ(fence.GetElementLength(), 275.0f);
  for (int i = 0; i < 4; ++i) {
    auto* element = yarvo::DynamicCast<cl_SimDecorator>(fence.GetElement(i));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetParent(), &fence);
    EXPECT_EQ(element->GetValueInt("Model"), 1450 + i);
    // Centred on its share of the 1,100 units: 137.5 from the start, then 275 apart, on the
    // ground (the farm's flat ground along the fence).
    EXPECT_FLOAT_EQ(element->GetPosition().x, -3450.0f + 137.5f + 275.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(element->GetPosition().z, 1700.0f);
    EXPECT_FLOAT_EQ(element->GetPosition().y, fence.GetStart().y);
  }
  EXPECT_EQ(fence.GetStart(), cl_Vector3(-3450.0f, kGround, 1700.0f));
  EXPECT_EQ(fence.GetEnd(), cl_Vector3(-2350.0f, kGround, 1700.0f));
  EXPECT_TRUE(fence.HandlesExist());
  struct st_Handle {
    cl_FenceHandle* handle;
    char const* name;
    char const* role;
    cl_Vector3 at;
  } const handles[] = {{fence.GetStartHandle(), "FenceStartHandle", "Start", fence.GetStart()},
                       {fence.GetEndHandle(), "FenceEndHandle", "End", fence.GetEnd()}};
  for (st_Handle const& h : handles) {
    SCOPED_TRACE(h.name);
    ASSERT_NE(h.handle, nullptr);
    EXPECT_STREQ(h.handle->GetName(), h.name);
    EXPECT_STREQ(h.handle->GetRole().GetBuffer(), h.role);
    EXPECT_EQ(h.handle->GetFence(), &fence);
    EXPECT_EQ(h.handle->GetParent(), &fence);
    EXPECT_EQ(h.handle->GetValueInt("Model"), cl_FenceHandle::kModel);
    EXPECT_EQ(h.handle->GetPosition(), h.at);
    EXPECT_EQ(m_spWorld->GetObjectByID(h.handle->GetID()), h.handle);
  }

  // Two sound sources beneath the terrain: looped at the lake, every 30 minutes in Brookby.
  kernel::cl_CoreNode* sounds = m_spWorld->GetTerrain()->FindChild("SoundSources");
  ASSERT_NE(sounds, nullptr);
  ASSERT_EQ(sounds->GetChildCnt(), 2);
  struct st_Sound {
    char const* sample;
    int interval;
    float radius;
  };
  std::vector<st_Sound> const sources = {{"ambient/Lake_Waves.ogg", 0, 400.0f * 2.5f},
                                         {"ambient/Bell_Church.ogg", 30, 150.0f * 2.5f}};
  for (int i = 0; i < 2; ++i) {
    auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->InitByDB());
    EXPECT_STREQ(source->GetSampleName().GetBuffer(), sources[static_cast<size_t>(i)].sample);
    EXPECT_EQ(source->GetInterval(), sources[static_cast<size_t>(i)].interval);
    EXPECT_FLOAT_EQ(source->GetRadius(), sources[static_cast<size_t>(i)].radius);
  }

  // Three outdoor locators.
  std::vector<playcore::cl_Position*> found;
  for (char const* name : {"FARM", "mine", "Resource"}) {
    m_spWorld->GetOutdoorLocator(name, &found);
    EXPECT_EQ(found.size(), 1u) << name;
  }
  m_spWorld->GetOutdoorLocator("mine", &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->GetPosition(), cl_Vector3(1600, kGround, 2600));
}

// The ground the game makes from the images: flat towns, a hill steep on one side and gentle on
// the other, a lake with a shore and open water, the road's types, the strip, the materials.
TEST_F(SampleWorldFile, TheTerrainHasTheMapsShapes) {
  LoadSampleOnItsGround();
  EXPECT_EQ(m_pGround->GetHeightMapWidth(), 257);
  EXPECT_EQ(m_pGround->GetMaterialMapWidth(), 256);
  EXPECT_FLOAT_EQ(m_pGround->GridToWorldX(256) - m_pGround->GridToWorldX(0), 8192.0f);

  // The towns' grounds are flat.
  for (cl_Settlement* town : Towns()) {
    cl_Vector3 const at = town->GetPosition();
    for (float dx : {-300.0f, 0.0f, 300.0f})
      for (float dz : {-300.0f, 0.0f, 300.0f})
        EXPECT_FLOAT_EQ(m_pGround->GetHeightAt(at.x + dx, at.z + dz), kGround);
  }

  struct st_Case {
    char const* what;
    float x0, z0, x1, z1;
    float low, high;  // degrees
  };
  std::vector<st_Case> const slopes = {
      {"the hill's east side, above 16 degrees", 250, 2700, 650, 2700, 16.0f, 40.0f},
      {"the hill's west side, below 16 degrees", -1500, 2700, -700, 2700, 3.0f, 16.0f},
      {"the town ground", -2600, -300, -1800, 300, 0.0f, 0.0f},
  };
  for (st_Case const& c : slopes) {
    float const slope = Slope(c.x0, c.z0, c.x1, c.z1);
    EXPECT_GE(slope, c.low) << c.what;
    EXPECT_LE(slope, c.high) << c.what;
  }

  // The lake: open water of more than 600 units across at least 70 deep, dry land on the shore
  // where the fishing hut goes, and no standing water in the towns.
  float const lakeX = -2200, lakeZ = -2900;
  for (float r : {0.0f, 150.0f, 300.0f}) {
    for (auto [dx, dz] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}}) {
      float const x = lakeX + r * dx, z = lakeZ + r * dz;
      EXPECT_TRUE(WaterAt(x, z)) << x << ", " << z;
      EXPECT_GE(m_pGround->GetWaterHeight(x, z) - m_pGround->GetHeightAt(x, z), 70.0f);
    }
  }
  EXPECT_FLOAT_EQ(m_pGround->GetWaterHeight(lakeX, lakeZ), kWaterLevel);
  // The shore rises at 11 degrees and leaves the water between 760 and 900 from the middle (the
  // height image's steps); the fishing hut stands above it with its water side to the lake.
  EXPECT_TRUE(WaterAt(lakeX, lakeZ + 700));
  EXPECT_FALSE(WaterAt(lakeX, lakeZ + 920));
  EXPECT_GT(m_pGround->GetHeightAt(lakeX, lakeZ + 920), kWaterLevel);
  float const shore = Slope(lakeX, lakeZ + 500, lakeX, lakeZ + 900);
  EXPECT_GT(shore, 5.0f);
  EXPECT_LT(shore, 16.0f);
  EXPECT_FALSE(WaterAt(-2200, 0));
  EXPECT_FALSE(WaterAt(2200, 0));

  struct st_Cell {
    char const* what;
    float x, z;
    int material, type;
  };
  std::vector<st_Cell> const cells = {
      {"open ground", 3500, 3500, 1, 9},
      {"town ground", -2200, 500, 2, 1},
      {"the road's core, type 2", -400, 0, 2, 2},
      {"the road's border, type 3", -400, 60, 2, 3},
      {"the road's core further on", 900, -10, 2, 2},
      {"the road's other border", 900, -70, 2, 3},
      {"strip of type 17", 0, -3000, 1, 17},
      {"the hill's wood", 0, 2700, 3, 9},
      {"the lake's deep water", lakeX, lakeZ, 5, 7},
      {"the lake's shallows", lakeX, lakeZ + 450, 4, 6},
  };
  for (st_Cell const& c : cells) {
    EXPECT_EQ(MaterialAt(c.x, c.z), c.material) << c.what;
    EXPECT_EQ(TypeAt(c.x, c.z), c.type) << c.what;
  }
  // Every cell holds a material of the data pack: the drawn ones 1 to 5, and round the buildings
  // the basements' trodden ground 31.
  int unknown = 0, trodden = 0;
  for (int j = 0; j < m_pGround->GetMaterialMapHeight(); ++j) {
    for (int i = 0; i < m_pGround->GetMaterialMapWidth(); ++i) {
      int const material = m_pGround->GetMaterialAt(i, j);
      if (material == 31)
        ++trodden;
      else if (material < 1 || material > 5)
        ++unknown;
    }
  }
  EXPECT_EQ(unknown, 0);
  EXPECT_GT(trodden, 0);
}

// The world's records, the fence's and the sound sources' among them, save as they loaded: a
// loaded world saved, loaded and saved again gives the same bytes.
TEST_F(SampleWorldFile, ALoadedSampleSavesAsItLoads) {
  auto save = [](cl_OrvelWorld& world) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(world);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  LoadSample();
  std::vector<unsigned char> first = save(*m_spWorld);
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  cl_SmartPointer<cl_OrvelWorld> again = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(again);
  std::vector<unsigned char> const second = save(*again);
  again->Exit();
  EXPECT_EQ(first, second);
}

// The countryside's free decorations come with the world in its terrain decorator: entered into
// the grid by the terrain's set-up, shown with their shadows, found near a point, kept by a
// savegame with their world, and cleared where a house goes up (the wayside cross stays).
TEST_F(SampleWorldFile, TheCountrysideStandsInTheTerrainDecorator) {
  // The decorations' model descriptions, which the stand-in renderer reads, found first in the
  // write root.
  std::filesystem::create_directories(m_Root / "user" / "objects");
  std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "objects" / "decorations",
                        m_Root / "user" / "objects" / "decorations",
                        std::filesystem::copy_options::recursive);
  LoadSampleOnItsGround();
  auto* decorator =
      yarvo::DynamicCast<cl_TerrainDecorator>(m_spWorld->FindChild("TerrainDecorators"));
  ASSERT_NE(decorator, nullptr);
  EXPECT_TRUE(decorator->IsInserted());
  EXPECT_EQ(decorator->GetWorld(), m_spWorld.Get());
  std::map<int, int> models;
  for (int i = 0; i < decorator->GetElementCount(); ++i) {
    st_TerrainDecorator const& element = decorator->GetElement(i);
    ++models[element.m_ModelID];
    EXPECT_TRUE(element.m_bExported);
    EXPECT_NEAR(element.m_Position.y,
                m_pGround->GetHeightAt(element.m_Position.x, element.m_Position.z), 1.0f)
        << i;
  }
  EXPECT_EQ(models, (std::map<int, int>{{4300, 14}, {4301, 12}, {4302, 5}, {4303, 3}}));

  cl_Terrain::ms_ShowShadows = true;
  decorator->ShowElements(m_spWorld);
  cl_Terrain::ms_ShowShadows = false;
  int shown = 0, shaded = 0;
  for (int i = 0; i < decorator->GetElementCount(); ++i) {
    shown += decorator->GetElement(i).m_spModel != nullptr;
    shaded += decorator->GetElement(i).m_Shadow > 0;
  }
  EXPECT_EQ(shown, 34);
  EXPECT_EQ(shaded, 31);  // all but the crosses
  // The wood on the hill, round its middle tree.
  drawcore::i_Object3D* near[16] = {};
  EXPECT_EQ(decorator->GetNearElements(m_spWorld, {0, 0, 2600}, 350, near, 16), 9u);

  // A savegame keeps the elements and the decorator's world.
  kernel::cl_SerializeStream out;
  out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(*m_spWorld);
  services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  services::cl_MemStream source(memory.GetData(), memory.GetSize(), false);
  cl_SmartPointer<cl_OrvelWorld> again = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(again);
  auto* kept = yarvo::DynamicCast<cl_TerrainDecorator>(again->FindChild("TerrainDecorators"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetWorld(), again.Get());
  EXPECT_EQ(kept->GetElementCount(), 34);
  again->Exit();

  // A house by the road clears the cross's neighbours but not the cross: the world's set-up
  // takes the decorator as its decoration manager.
  m_spWorld->InitPhysicsData();
  ASSERT_EQ(m_spWorld->GetDecoratorManager(), decorator);
  t_BuildingInfo const* house = cl_OrvelWorld::GetBuildingInfo(kResidence);
  ASSERT_NE(house, nullptr);
  std::vector<cl_Vector3> points;
  cl_Vector3 const site(-300, m_pGround->GetHeightAt(-300, 2600), 2600);
  m_spWorld->RemoveNearObjects(*house, cl_Vector3(), site, points);
  EXPECT_LT(decorator->GetElementCount(), 34);
  EXPECT_EQ(decorator->GetNearElements(m_spWorld, site, 100, near, 16), 0u);
  cl_Vector3 const road(-600, m_pGround->GetHeightAt(-600, 200), 200);
  m_spWorld->RemoveNearObjects(*house, cl_Vector3(), road, points);
  ASSERT_EQ(decorator->GetNearElements(m_spWorld, road, 100, near, 16), 1u);
  EXPECT_EQ(near[0]->GetValueInt("Model"), 4303);
}

// A worker house in the open, tested as a player's placement is on the terrain's types: the hill's
// gentle side and the open ground take it, the steep side and the forbidden strip refuse it.
TEST_F(SampleWorldFile, TheOpenGroundTakesABuildingWhereTheMapSays) {
  LoadSampleOnItsGround();
  struct st_Case {
    char const* what;
    float x, z;
    bool valid;
    char const* reason;
  };
  std::vector<st_Case> const cases = {
      {"the hill's gentle side", -1200, 2700, true, ""},
      {"open ground", 3500, 3500, true, ""},
      {"the hill's steep side", 500, 2700, false, "@LBUILDING_TOO_STEEP@TZu steil zum Bauen"},
      {"the forbidden strip", 0, -3000, false,
       "@LBUILDING_OVER_UNPASSABLE@TBaugrund ist nicht erreichbar"},
  };
  int const hut = 1;
  for (st_Case const& c : cases) {
    cl_Vector3 rotation(0, 0, 0);
    kernel::cl_String reason;
    bool align = false;
    bool const valid = m_spWorld->IsBuildingPlaceValid(
        nullptr, hut, cl_Vector3(c.x, m_pGround->GetHeightAt(c.x, c.z), c.z), rotation, reason,
        align);
    EXPECT_EQ(valid, c.valid) << c.what;
    EXPECT_STREQ(reason.GetBuffer() ? reason.GetBuffer() : "", c.reason) << c.what;
  }
}

// A second fishing hut by the lake: the terrain is the outdoor map 4 under which the water search
// reads the ground's types, so the shore away from the first hut and the trading post takes it,
// its water side turned to the lake; near them, or away from water, it is refused.
TEST_F(SampleWorldFile, TheLakeTakesASecondWaterSideBuilding) {
  LoadSampleOnItsGround();
  EXPECT_EQ(m_spWorld->GetTerrainID(), 4);
  playcore::cl_SimWorld::t_SearchPoint water;
  water.m_Center = cl_Vector3(-3300, 0, -2900);
  water.m_fRadius = 2000.0f;
  water.m_PosType = 2;
  water.m_fClearance = 100.0f;
  EXPECT_TRUE(m_spWorld->FindPosition(&water, nullptr));
  int const fishingHut = 1451;
  struct st_Case {
    char const* what;
    float x, z;
    bool valid;
    float lowYaw, highYaw;  // the yaw found for a valid place
    char const* reason;
  };
  std::vector<st_Case> const cases = {
      {"the western shore", -3300, -2900, true, 260, 280, ""},
      {"the southern shore", -2200, -4000, true, 170, 190, ""},
      {"beside the first hut", -2200, -2000, false, 0, 0,
       "@LBUILDING_NEAR_BUILDING@TKann nicht in der Nähe von anderen Gebäuden bauen"},
      {"far from water", 3500, 3500, false, 0, 0,
       "@LBUILDING_ONLY_AT_WATERSIDE@TMuss am Wasserrand stehen"},
  };
  for (st_Case const& c : cases) {
    cl_Vector3 rotation(0, 0, 0);
    kernel::cl_String reason;
    bool align = true;
    bool const valid = m_spWorld->IsBuildingPlaceValid(
        nullptr, fishingHut, cl_Vector3(c.x, m_pGround->GetHeightAt(c.x, c.z), c.z), rotation,
        reason, align);
    EXPECT_EQ(valid, c.valid) << c.what;
    EXPECT_STREQ(reason.GetBuffer() ? reason.GetBuffer() : "", c.reason) << c.what;
    EXPECT_FALSE(align) << c.what;
    if (valid) {
      EXPECT_GE(rotation.y, c.lowYaw) << c.what;
      EXPECT_LE(rotation.y, c.highYaw) << c.what;
    }
  }
}

// The small merchantman lies on the lake's water by the trading post's kontor, a harbour: at
// anchor, its hull's hit points and guns set, sailing on its type's behaviour.
TEST_F(SampleWorldFile, AShipLiesAtAnchorOnTheLake) {
  LoadSampleOnItsGround();
  std::vector<cl_Ship*> ships;
  for (auto const& [id, object] : m_spWorld->GetObjects()) {
    if (auto* ship = yarvo::DynamicCast<cl_Ship>(static_cast<cl_Root*>(object.Get())))
      ships.push_back(ship);
  }
  ASSERT_EQ(ships.size(), 1u);
  cl_Ship& ship = *ships[0];
  EXPECT_EQ(ship.GetType(), EN_CT_MERCHANTMAN_SMALL);
  EXPECT_EQ(ship.GetPosition(), cl_Vector3(-2000.0f, kWaterLevel, -2900.0f));
  EXPECT_TRUE(WaterAt(ship.GetPosition().x, ship.GetPosition().z));
  EXPECT_EQ(ship.GetMaxHP(), 400.0f);
  EXPECT_EQ(ship.GetCannonCount(), 8);
  EXPECT_EQ(ship.GetMoveAreaID(), m_spWorld->GetTerrainID());
  EXPECT_TRUE(ship.IsAnchored());
}

TEST_F(SampleWorldFile, TheFirstTownsPlotsAndWallAreBuiltFromTheDataPack) {
  LoadSample();
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_GE(towns.size(), 2u);

  // The plots: a square of 10 blocks a side, and a rectangle of 8 by 6.
  std::vector<size_t> blocks;
  for (cl_Settlement* town : {towns[0], towns[1]}) {
    ASSERT_EQ(town->GetAreaBuildingsCount(), 1);
    auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(town->GetAreaBuildings(0));
    ASSERT_NE(plots, nullptr);
    plots->Update();
    blocks.push_back(plots->GetSideBlocks().size());
  }
  EXPECT_EQ(blocks, (std::vector<size_t>{40, 28}));

  // The wall of 27 blocks a side is built at its first update from the data pack's pieces: on
  // each side six walls of 4 blocks (objects of the world) and one of 3 (a terrain decoration),
  // and an edge post at each corner.
  auto* wall = yarvo::DynamicCast<cl_AreaCityWalls>(towns[0]->FindChild("CityWall"));
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->IsClosed());
  EXPECT_TRUE(wall->Update());
  EXPECT_EQ(wall->GetSideBlocks().size(), 4u * 27u);
  int walls = 0, posts = 0;
  for (auto const& piece : wall->GetWalls()) {
    std::string const model = piece->GetFilename().GetBuffer();
    if (model.find("Wall4") != std::string::npos) ++walls;
    if (model.find("Edge") != std::string::npos) ++posts;
  }
  EXPECT_EQ(walls, 4 * 6);
  EXPECT_EQ(posts, 4);
  EXPECT_EQ(wall->GetWallPoints().size(), 4u);
  for (auto const& point : wall->GetWallPoints()) EXPECT_EQ(point->value, 570);
}

// A house of the data pack finds its place on the loaded plots, front on the blocks, inside the
// area.
TEST_F(SampleWorldFile, AHouseOfTheDataPackStandsOnTheLoadedPlots) {
  LoadSample();
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_GE(towns.size(), 2u);
  auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(towns[1]->GetAreaBuildings(0));
  ASSERT_NE(plots, nullptr);
  plots->Update();
  cl_Building* house =
      cl_Building::Create({2200, 0, -600}, {0, 0, 0}, m_spWorld, towns[1], kResidence);
  ASSERT_NE(house, nullptr);
  house->SetupPathData();
  ASSERT_NE(house->GetLocator("walledge4"), nullptr);
  ASSERT_TRUE(plots->AttachBuilding(house, {}));
  EXPECT_TRUE(plots->PointInArea(house->GetPosition()));
  int taken = 0;
  for (st_SideBlock const& block : plots->GetSideBlocks())
    taken += block.occupant.Get() == house ? 1 : 0;
  EXPECT_GT(taken, 0);
}

// The town hall of the data pack carries the aim points of projectiles, "Fire1" to "Fire5", up on
// its walls and roof.
TEST_F(SampleWorldFile, TheTownHallCarriesFiveAimPoints) {
  LoadSample();
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_GE(towns.size(), 2u);
  constexpr int kTownHall = 22;
  cl_Building* hall =
      cl_Building::Create({2200, 0, -600}, {0, 0, 0}, m_spWorld, towns[1], kTownHall);
  ASSERT_NE(hall, nullptr);
  hall->SetupPathData();
  for (int n = 1; n <= 5; ++n) {
    playcore::cl_Position* aim = hall->GetLocator(("Fire" + std::to_string(n)).c_str());
    ASSERT_NE(aim, nullptr) << n;
    EXPECT_GE(aim->GetPosition().y, hall->GetPosition().y + 400.0f) << n;
  }
  EXPECT_EQ(hall->GetLocator("Fire6"), nullptr);
}

// A worker house of the data pack finds a place on a town's plots.
TEST_F(SampleWorldFile, AHutFindsAPlot) {
  LoadSample();
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_FALSE(towns.empty());
  auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(towns[0]->GetAreaBuildings(0));
  ASSERT_NE(plots, nullptr);
  plots->Update();
  int const hut =
      cl_OrvelWorld::FindBuildingProto(en_BuildingClass(0), EN_BUILDINGTYPE_WORKER_HOUSING, 1, -1);
  ASSERT_EQ(hut, 1);
  t_BuildBuilding order;
  ASSERT_TRUE(towns[0]->FindBuildingPosition(nullptr, hut, nullptr, order));
  EXPECT_EQ(order.area, plots);
  EXPECT_TRUE(plots->PointInArea(order.position));
}

}  // namespace
}  // namespace areatest

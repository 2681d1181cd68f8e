// The terrain's record: its scene (made again from the description it carries), its light
// manager and its weathers; the older layouts; damaged records. And the world's sun, which
// follows the clock's season.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TerrainFixture.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/LightManager.h"
#include "services/MemStream.h"

namespace terraintest {
namespace {

using t_Bytes = std::vector<unsigned char>;
constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;

t_Bytes SaveOf(kernel::cl_Serializeable& root) {
  kernel::cl_SerializeStream out;
  out.SetSerializeFlags(kPlain);
  out.AddSerializeable(root);
  services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// The terrain of the bytes, read as a savegame reads it; null when the load fails.
cl_SmartPointer<cl_Terrain> LoadTerrain(t_Bytes const& bytes) {
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  kernel::cl_SerializeStream in;
  in.LimitClasses(cl_OrvelWorld::SavegameClasses());
  if (!in.Load(source)) return nullptr;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(in.GetSerializeable(i))) return terrain;
  }
  return nullptr;
}

// A terrain that writes its record as an older version wrote it.
class cl_OldTerrain : public cl_Terrain {
 public:
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (m_Write) return m_Write(*this, stream);
    if (m_Version >= 6) return cl_Terrain::Save(stream);
    if (!cl_ScriptSimObject::Save(stream)) return false;
    stream.WriteLinkID(GetScene());
    if (m_Version >= 1) stream.WriteLinkID(GetLightManager());
    if (m_Version == 2 || m_Version == 3) {
      stream.WriteLinkID(nullptr);
      stream << 7u << 1.5f << kernel::cl_String("dropped") << true;
      if (m_Version == 3) {
        stream << 2.5f;
      } else {
        stream << false;
      }
    }
    if (m_Version >= 5) {
      stream._LocalMapSaveSize(static_cast<unsigned>(GetWeathers().size()));
      for (auto const& weather : GetWeathers()) stream.WriteLinkID(weather);
    }
    return true;
  }
  unsigned m_Version = 5;
  std::function<bool(cl_OldTerrain&, kernel::cl_SerializeStream&)> m_Write;
};

class TerrainSaveTest : public TerrainFixture {
 protected:
  // A terrain of its own beside the world's, set up with a scene, a light of its own and weathers.
  cl_SmartPointer<cl_OldTerrain> MakeOld(unsigned version) {
    cl_SmartPointer<cl_OldTerrain> terrain = new cl_OldTerrain();
    terrain->m_Version = version;
    EXPECT_TRUE(terrain->Init(m_spWorld, nullptr));
    EXPECT_TRUE(terrain->InitPhysicsData(0.0f));
    terrain->GetLightManager()->SetRangeOfSight(33);
    WriteWeather("Fine", {0.0f, 0.2f, 0.0f, 0.2f});
    terrain->SetWeather("Fine", 2.0f);
    terrain->ProcessPhysicsEvent(0.0f, 0.5f);
    return terrain;
  }
  // The bytes of an old layout, written with its class version.
  t_Bytes SaveAsVersion(cl_OldTerrain& terrain, unsigned version) {
    unsigned const current = cl_Terrain::m_cs.m_ClassVersion;
    cl_Terrain::m_cs.m_ClassVersion = version;
    t_Bytes bytes = SaveOf(terrain);
    cl_Terrain::m_cs.m_ClassVersion = current;
    return bytes;
  }
};

// Save, load into a fresh terrain, save: the same bytes; the loaded scene stands on the same
// heights and the weathers go on where they were.
TEST_F(TerrainSaveTest, ARecordRoundTripsAndTheSceneHasTheSameHeights) {
  SetUpTerrain();
  WriteWeather("Fine", {0.0f, 0.2f, 0.0f, 0.2f});
  WriteWeather("Rain", {0.8f, 1.0f, 0.6f, 0.6f});
  m_pTerrain->SetWeather("Fine", 10.0f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 2.5f);
  m_pTerrain->SetWeather("Rain", 4.0f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 1.0f);
  m_pTerrain->GetLightManager()->SetRangeOfSight(31);
  t_Bytes const first = SaveOf(*m_pTerrain);

  cl_SmartPointer<cl_Terrain> loaded = LoadTerrain(first);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SaveOf(*loaded), first);
  ASSERT_NE(loaded->GetScene(), nullptr);
  drawcore::i_Terrain3D* ground = loaded->GetScene()->GetTerrain();
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->GetGridHeight(3, 2), m_pTerrain->GetScene()->GetTerrain()->GetGridHeight(3, 2));
  ASSERT_NE(loaded->GetLightManager(), nullptr);
  EXPECT_EQ(loaded->GetLightManager()->GetRangeOfSight(), 31);
  ASSERT_EQ(loaded->GetWeathers().size(), 2u);
  for (int index = 0; index < cl_Weather::EN_VALUE_COUNT; ++index) {
    EXPECT_EQ(loaded->GetWeatherValue(index), m_pTerrain->GetWeatherValue(index));
  }
  EXPECT_EQ(loaded->GetWeathers()[1]->GetOwner(), loaded.Get());
}

// Every older layout loads: before version 1 without the light manager's link (a new one is
// made), versions 2 and 3 with items that are read and dropped, before 5 without weathers.
TEST_F(TerrainSaveTest, OlderLayoutsLoad) {
  struct st_Case {
    unsigned version;
    int rangeOfSight;
    std::size_t weathers;
  } const cases[] = {{0, 20, 0}, {1, 33, 0}, {2, 33, 0}, {3, 33, 0}, {4, 33, 0}, {5, 33, 1}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    cl_SmartPointer<cl_OldTerrain> old = MakeOld(c.version);
    cl_SmartPointer<cl_Terrain> loaded = LoadTerrain(SaveAsVersion(*old, c.version));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetScene(), nullptr);
    EXPECT_NE(loaded->GetScene()->GetTerrain(), nullptr);
    ASSERT_NE(loaded->GetLightManager(), nullptr);
    EXPECT_EQ(loaded->GetLightManager()->GetRangeOfSight(), c.rangeOfSight);
    EXPECT_EQ(loaded->GetWeathers().size(), c.weathers);
    old->CleanUp();
  }
}

// A damaged record fails the load whole: a weather count the bytes cannot hold, a link that is
// no weather, a weather whose name leaves the weather folder.
TEST_F(TerrainSaveTest, DamagedRecordsFail) {
  struct st_Case {
    char const* name;
    std::function<bool(cl_OldTerrain&, kernel::cl_SerializeStream&)> write;
  } const cases[] = {
      {"weather count beyond the bytes",
       [](cl_OldTerrain& t, kernel::cl_SerializeStream& s) {
         if (!t.cl_ScriptSimObject::Save(s)) return false;
         s.WriteLinkID(t.GetScene());
         s.WriteLinkID(t.GetLightManager());
         s._LocalMapSaveSize(100000);
         return true;
       }},
      {"a weather link that is the scene",
       [](cl_OldTerrain& t, kernel::cl_SerializeStream& s) {
         if (!t.cl_ScriptSimObject::Save(s)) return false;
         s.WriteLinkID(t.GetScene());
         s.WriteLinkID(t.GetLightManager());
         s._LocalMapSaveSize(1);
         s.WriteLinkID(t.GetScene());
         return true;
       }},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_SmartPointer<cl_OldTerrain> old = MakeOld(5);
    old->m_Write = c.write;
    EXPECT_EQ(LoadTerrain(SaveOf(*old)), nullptr);
    old->CleanUp();
  }
  cl_SmartPointer<cl_OldTerrain> evil = MakeOld(5);
  evil->GetWeathers()[0]->SetWeatherName("../Evil");
  EXPECT_EQ(LoadTerrain(SaveOf(*evil)), nullptr);
  evil->CleanUp();
}

// The weathers' advance is inside the saves that peers and reloads are checked by: a terrain
// saved and loaded runs on as the one never saved (equal saves after the same frames), and the
// frames' fading shows in those saves.
TEST_F(TerrainSaveTest, TheWeathersAdvanceIsInTheSave) {
  cl_SmartPointer<cl_OldTerrain> straight = MakeOld(cl_Terrain::kRecordVersion);
  WriteWeather("Rain", {0.8f, 1.0f, 0.6f, 0.6f});
  straight->SetWeather("Rain", 3.0f);
  t_Bytes const atSave = SaveOf(*straight);
  cl_SmartPointer<cl_Terrain> reloaded = LoadTerrain(atSave);
  ASSERT_NE(reloaded, nullptr);
  reloaded->SetWorld(m_spWorld);
  for (int frame = 0; frame < 7; ++frame) {
    straight->ProcessPhysicsEvent(0.0f, 0.1f);
    reloaded->ProcessPhysicsEvent(0.0f, 0.1f);
  }
  t_Bytes const after = SaveOf(*straight);
  EXPECT_NE(after, atSave);
  EXPECT_EQ(SaveOf(*reloaded), after);
  for (int index = 0; index < cl_Weather::EN_VALUE_COUNT; ++index) {
    EXPECT_EQ(reloaded->GetWeatherValue(index), straight->GetWeatherValue(index));
  }
  straight->CleanUp();
}

// The sun rises and sets by the hours of the clock's season, whatever season the last drawn
// frame showed (or none, headless); without a terrain's light it is day from 6 to 22.
TEST_F(TerrainSaveTest, TheWorldsSunFollowsTheClocksSeason) {
  cl_LightManager& lights = *m_pTerrain->GetLightManager();
  lights.SetHours(EN_SEASON_WINTER, 8, 17);
  lights.SetHours(EN_SEASON_SUMMER, 5, 22);
  st_ResultLight drawn;
  lights.GetLightSetForThisTime(EN_SEASON_SUMMER, 12, 0, 0.0f, drawn);  // a frame of summer
  m_spWorld->SetTime(EN_SEASON_WINTER, 1400, 7, 0);
  EXPECT_EQ(m_spWorld->GetSunrise(), 8);
  EXPECT_EQ(m_spWorld->GetSunset(), 17);
  EXPECT_TRUE(m_spWorld->IsNight());
  m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 7, 0);
  EXPECT_FALSE(m_spWorld->IsNight());
  EXPECT_EQ(m_spWorld->GetSunrise(), 5);

  cl_SmartPointer<cl_OrvelWorld> bare = new cl_OrvelWorld();
  bare->SetRenderable(false);
  ASSERT_TRUE(bare->Init());
  EXPECT_EQ(bare->GetSunrise(), 6);
  EXPECT_EQ(bare->GetSunset(), 22);
  EXPECT_FALSE(bare->IsNight());
  bare->Exit();
}

}  // namespace
}  // namespace terraintest

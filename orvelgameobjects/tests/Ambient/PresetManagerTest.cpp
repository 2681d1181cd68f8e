// Decoration presets on the placement world: the files per building model, the choice of a
// preset that fits between the neighbours, guarded placement on allowed ground only, removal
// with the ground given back, the editor's cycling and deletion, the debug list and the record
// (with its older layout) through save and load.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlacementFixture.h"
#include "PresetFile.h"
#include "PuncherDouble.h"
#include "RecordStream.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/PresetManager.h"
#include "renderer/Testing.h"
#include "services/Log.h"

namespace placementtest {
namespace {

namespace record = yarvo::platform::renderer::testing;
using presetfile::st_Piece;
using presetfile::WritePreset;

// The preset objects' models and ground. Material m lies on the ground with the path material of
// its row; a decorator draws model 53.
constexpr int kBarrel = 51, kTree = 52, kStone = 53, kNoFile = 54;
constexpr int kRoad = 1, kMeadow = 2, kShallow = 3, kDeep = 4, kMarsh = 5, kRock = 6, kTrodden = 7;
constexpr int kStoneDecorator = 9;

char const* const kPresetSql = R"(
INSERT INTO Models VALUES (51, 'objects/', 'Barrel');
INSERT INTO Models VALUES (52, 'objects/', 'Oak.spt');
INSERT INTO Models VALUES (53, 'objects/', 'Stone');
INSERT INTO Models VALUES (54, 'objects/', '');
CREATE TABLE Materials (id INTEGER PRIMARY KEY, name TEXT, stdpathmaterial INTEGER);
INSERT INTO Materials VALUES (1, 'Road', 2);
INSERT INTO Materials VALUES (2, 'Meadow', 3);
INSERT INTO Materials VALUES (3, 'Shallow', 6);
INSERT INTO Materials VALUES (4, 'Deep', 7);
INSERT INTO Materials VALUES (5, 'Marsh', 8);
INSERT INTO Materials VALUES (6, 'Rock', 17);
INSERT INTO Materials VALUES (7, 'Trodden', 4);
CREATE TABLE Decorators (id INTEGER PRIMARY KEY, modelid INTEGER);
INSERT INTO Decorators VALUES (9, 53);
INSERT INTO Decorators VALUES (12, 53);
)";

constexpr st_PunchParams kPlaced{-1, -1, 15, 16, 128, 4, true};
constexpr st_PunchParams kGivenBack{-1, -1, 4, 5, 128, 4, false};

class PresetTest : public PlacementFixture {
 protected:
  std::string MoreSql() const override { return PlacementFixture::MoreSql() + kPresetSql; }

  void SetUp() override {
    PlacementFixture::SetUp();
    for (char const* model : {"objects/Barrel", "objects/Stone"}) {
      std::filesystem::create_directories(m_Root / "data" / "objects");
      std::ofstream(m_Root / "data" / (std::string(model) + ".model.json"))
          << R"({"bounds": {"min": [-10, 0, -10], "max": [10, 20, 10]}})";
    }
    Materials(kMeadow);
  }

  std::filesystem::path Presets() const { return m_Root / "data" / "Objects" / "Presets"; }
  void Preset(std::string const& name, cl_Vector3 const& min, cl_Vector3 const& max,
              std::vector<st_Piece> const& pieces) {
    WritePreset(m_Root / "data", name, min, max, pieces);
    m_pPresets->ConstructPresetPairs();
  }
  void Materials(int material) {
    for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y)
      for (int x = 0; x < Cells(); ++x) m_pGround->SetMaterialAt(x, y, material);
  }
  void MaterialAt(cl_Vector3 const& at, int material) {
    m_pGround->SetMaterialAt(m_pGround->WorldToMaterialMapX(at.x),
                             m_pGround->WorldToMaterialMapY(at.z), material);
  }
  // A box building without owner where it is put; its own preset choice (if any) undone.
  cl_Building* Box(cl_Vector3 const& at, cl_Vector3 const& rotation = {}) {
    cl_Building* building =
        m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, nullptr, at, rotation, false);
    EXPECT_NE(building, nullptr);
    return building;
  }
  static std::vector<puncherdouble::st_Punch> Punches(st_PunchParams const& params) {
    std::vector<puncherdouble::st_Punch> out;
    for (auto const& punch : puncherdouble::cl_TerrainCollisionPuncher::Calls())
      if (punch.m_Params == params) out.push_back(punch);
    return out;
  }
  static std::vector<record::st_Call> CallsOf(record::en_Call kind) {
    std::vector<record::st_Call> out;
    for (record::st_Call const& call : record::Calls())
      if (call.m_Kind == kind) out.push_back(call);
    return out;
  }
  static void ClearRecords() {
    puncherdouble::cl_TerrainCollisionPuncher::Calls().clear();
    record::ClearCalls();
    record::ClearModelLoads();
  }
};

TEST_F(PresetTest, ThePresetsOfAModelAreTheFilesNamedAfterItsLastPathPart) {
  int const box = static_cast<int>(kernel::cl_String::CalcHashCodeLowerCase("Box"));
  EXPECT_EQ(cl_PresetManager::GetHashKeyFromModelPath("buildings/Box"), box);
  EXPECT_EQ(cl_PresetManager::GetHashKeyFromModelPath("deep/buildings/box"), box);
  EXPECT_EQ(cl_PresetManager::GetHashKeyFromModelPath("Box"), 0) << "no folder, no key";
  for (char const* name :
       {"Box_preset2", "Box_preset1", "box_presetWide", "Box.txt", "Long_preset", "Boxer_preset"})
    WritePreset(m_Root / "data", name, {}, {}, {});
  std::filesystem::create_directories(Presets() / "Box_presetFolder");
  ASSERT_TRUE(m_pPresets->ConstructPresetPairs());
  std::vector<std::string> boxes;
  auto [first, last] = m_pPresets->GetPresetPairs().equal_range(box);
  for (auto it = first; it != last; ++it) boxes.push_back(it->second.GetBuffer());
  // In the listing's order, the same on every machine; no folders, no names without the marker.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Box_preset1", "Box_preset2", "box_presetWide"}));
  EXPECT_EQ(m_pPresets->GetPresetPairs().size(), 5u);

  // A building whose model has no presets gets none.
  cl_Building* row =
      m_spWorld->BuildNewBuilding(kRow, nullptr, nullptr, nullptr, {0, 0, 2000}, {}, false);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(m_pPresets->AddBestFittingPreset(row->GetID(), m_spWorld));
  EXPECT_STREQ(m_pPresets->SwitchPreset(true, row->GetID()), "No preset for this building found");
  EXPECT_FALSE(m_pPresets->AddBestFittingPreset(row->GetID(), nullptr));
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(row->GetID()), 0);
}

// The square of preset 1 reaches the neighbour's square, that of preset 3 touches its walls;
// only preset 2 fits, whatever the world's generator draws.
TEST_F(PresetTest, OnlyThePresetThatFitsBetweenTheNeighboursIsChosenOnEveryPeer) {
  Preset("Box_preset1", {-300, 0, -300}, {300, 0, 300}, {});
  Preset("Box_preset2", {-100, 0, -100}, {100, 0, 100}, {});
  Preset("Box_preset3", {200, 0, -50}, {500, 0, 50}, {});
  float z = -2000.0f;
  for (unsigned seed : {1u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    m_spWorld->SetRandomSeed(seed);
    cl_Building* neighbour = Box({600, 0, z});
    cl_Building* building = Box({0, 0, z});
    z += 2000.0f;
    ASSERT_TRUE(neighbour && building);
    EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(building->GetID()), 2);
    // From the neighbour's side, the offset box of preset 3 points away: it may take either.
    EXPECT_NE(m_pPresets->GetCurrentPresetNumber(neighbour->GetID()), 1);
    // Turned by 90°, the offset box of preset 3 points away from the neighbour; the square of
    // preset 1 still reaches it.
    m_pPresets->CreatePreset(building->GetID(), 0, false);
    building->SetRotation({0, 90, 0});
    std::set<int> chosen;
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(m_pPresets->AddBestFittingPreset(building->GetID(), m_spWorld));
      chosen.insert(m_pPresets->GetCurrentPresetNumber(building->GetID()));
      m_pPresets->CreatePreset(building->GetID(), 0, false);
    }
    EXPECT_EQ(chosen, (std::set<int>{2, 3}));
  }
}

// The choice reads the files each time: a preset rewritten, or one that no longer reads, counts
// as it is now.
TEST_F(PresetTest, APresetFileChangedIsReadAnew) {
  Preset("Box_preset1", {-300, 0, -300}, {300, 0, 300}, {});
  Preset("Box_preset2", {-100, 0, -100}, {100, 0, 100}, {});
  cl_Building* neighbour = Box({600, 0, 0});
  cl_Building* building = Box({0, 0, 0});
  ASSERT_TRUE(neighbour && building);
  int const id = building->GetID();
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(id), 2);

  WritePreset(m_Root / "data", "Box_preset1", {-100, 0, -100}, {100, 0, 100}, {});
  WritePreset(m_Root / "data", "Box_preset2", {-300, 0, -300}, {300, 0, 300}, {});
  m_pPresets->CreatePreset(id, 0, false);
  ASSERT_TRUE(m_pPresets->AddBestFittingPreset(id, m_spWorld));
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(id), 1) << "the boxes swapped";

  std::ofstream(Presets() / "Box_preset1", std::ios::binary | std::ios::trunc) << "no preset";
  m_pPresets->CreatePreset(id, 0, false);
  EXPECT_FALSE(m_pPresets->AddBestFittingPreset(id, m_spWorld)) << "one unreadable, one too big";
  WritePreset(m_Root / "data", "Box_preset1", {-100, 0, -100}, {100, 0, 100}, {});
  EXPECT_TRUE(m_pPresets->AddBestFittingPreset(id, m_spWorld));
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(id), 1);
}

// Pieces at seven places, each on ground of another path material: only meadow (3) and trodden
// ground (4) take them. A decorator piece becomes a terrain decorator instance, a tree a circle.
TEST_F(PresetTest, GuardedPlacementCutsAndPlacesOnlyOnAllowedGround) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  struct st_Case {
    cl_Vector3 at;
    int material;
    bool allowed;
  } const cases[] = {{{400, 0, 0}, kRoad, false},     {{-400, 0, 0}, kMeadow, true},
                     {{0, 0, 400}, kShallow, false},  {{0, 0, -400}, kDeep, false},
                     {{400, 0, 400}, kMarsh, false},  {{-400, 0, -400}, kRock, false},
                     {{400, 0, -400}, kTrodden, true}};
  std::vector<st_Piece> pieces;
  for (st_Case const& c : cases) {
    MaterialAt(c.at, c.material);
    pieces.emplace_back(c.at, kBarrel);
  }
  pieces.emplace_back(cl_Vector3(-400, 0, 400), kTree);
  pieces.emplace_back(cl_Vector3(-500, 0, 0), kStone);
  pieces.emplace_back(cl_Vector3(-600, 0, 0), kNoFile);
  MaterialAt({-400, 0, 400}, kMeadow);
  Preset("Box_preset1", {-50, 0, -50}, {50, 0, 50}, pieces);
  ClearRecords();

  EXPECT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  std::vector<cl_Vector3> cut;
  for (auto const& punch : Punches(kPlaced)) cut.push_back(punch.m_Position);
  std::vector<cl_Vector3> const expected = {
      {-400, 0, 0}, {400, 0, -400}, {-400, 0, 400}, {-500, 0, 0}};
  EXPECT_EQ(cut, expected);
  EXPECT_EQ(puncherdouble::cl_TerrainCollisionPuncher::Calls().size(), expected.size());
  ASSERT_EQ(Punches(kPlaced).size(), 4u);
  EXPECT_EQ(Punches(kPlaced)[0].m_Model, "objects/Barrel");
  EXPECT_TRUE(Punches(kPlaced)[2].m_bCircle);
  EXPECT_FLOAT_EQ(Punches(kPlaced)[2].m_fRadius, 2.0f);
  EXPECT_EQ(Punches(kPlaced)[3].m_Model, "objects/Stone");

  // The stone is the first decorator of its model.
  std::vector<record::st_Call> const added = CallsOf(record::EN_CALL_ADD_DECORATION_INSTANCE);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].m_Args[0], -500.0);
  EXPECT_EQ(added[0].m_Args[5], double(kStoneDecorator));
  EXPECT_EQ(record::ModelLoads(),
            (std::vector<std::string>{"objects/Barrel.nif", "objects/Barrel.nif"}));
  ASSERT_EQ(m_pPresets->GetPresetObjects().size(), 4u)
      << "the tree's model is missing: it is recorded all the same";
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(building->GetID()), 1);
  int decorators = 0;
  for (auto const& [id, placed] : m_pPresets->GetPresetObjects()) {
    EXPECT_EQ(id, building->GetID());
    decorators += placed.m_bDecorator;
    if (placed.m_bDecorator || placed.m_ModelID == kTree) {
      EXPECT_EQ(placed.m_ModelID, placed.m_bDecorator ? -1 : kTree);
      EXPECT_EQ(placed.m_spModel, nullptr);
    } else {
      EXPECT_EQ(placed.m_ModelID, kBarrel);
      EXPECT_NE(placed.m_spModel->GetScene(), nullptr);
    }
  }
  EXPECT_EQ(decorators, 1);

  // The same preset again is placed anew without checks or cuts, in place of the old objects.
  ClearRecords();
  EXPECT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  EXPECT_TRUE(puncherdouble::cl_TerrainCollisionPuncher::Calls().empty());
  EXPECT_EQ(m_pPresets->GetPresetObjects().size(), 9u) << "every barrel, the tree and the stone";
  EXPECT_EQ(record::ModelLoads().size(), 7u);
}

// The building's models leave the scene, the ground under them comes back as 4/5, its decorator
// instances within 50 go (not another ID's, not one farther away), and its records with them.
TEST_F(PresetTest, RemovalGivesTheGroundBackAndTakesTheDecoratorInstancesNear) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  Preset("Box_preset1", {-50, 0, -50}, {50, 0, 50},
         {{{-400, 0, 0}, kBarrel}, {{0, 0, -400}, kStone}});
  ASSERT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> models;
  for (auto const& entry : m_pPresets->GetPresetObjects())
    if (entry.second.m_spModel) models.push_back(entry.second.m_spModel);
  ASSERT_EQ(models.size(), 1u);
  m_pGround->AddDecorationInstance(0, 0, -440, 0, 0, kStoneDecorator, 1.0f, 0.0f);  // near: goes
  m_pGround->AddDecorationInstance(0, 0, -460, 0, 0, kStoneDecorator, 1.0f,
                                   0.0f);                              // 60 away: stays
  m_pGround->AddDecorationInstance(0, 0, -400, 0, 0, 12, 1.0f, 0.0f);  // another ID: stays
  ClearRecords();

  EXPECT_TRUE(m_pPresets->RemovePresetObjects(building->GetID(), false));
  std::vector<puncherdouble::st_Punch> const back = Punches(kGivenBack);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].m_Model, "objects/Barrel");
  EXPECT_EQ(back[0].m_Position, cl_Vector3(-400, 0, 0));
  std::vector<record::st_Call> const removed = CallsOf(record::EN_CALL_REMOVE_DECORATION_INSTANCES);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].m_Args[2], 50.0);
  EXPECT_EQ(removed[0].m_Args[6], 2.0) << "the preset's own and the near one";
  EXPECT_EQ(models[0]->GetScene(), nullptr);
  EXPECT_TRUE(m_pPresets->GetPresetObjects().empty());
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(building->GetID()), 0);
  // Nothing is given back twice.
  ClearRecords();
  m_pPresets->RemovePresetObjects(building->GetID(), false);
  EXPECT_TRUE(Punches(kGivenBack).empty());

  // A building that dies takes its preset with it.
  ASSERT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  ClearRecords();
  building->InternalDie();
  EXPECT_EQ(Punches(kGivenBack).size(), 1u);
  EXPECT_TRUE(m_pPresets->GetPresetObjects().empty());
}

// In the editor a decorator entry stands as a model and nothing is cut; the editor's export cuts
// every piece and adds no decorator instance.
TEST_F(PresetTest, TheEditorShowsDecoratorEntriesAsModelsAndItsExportCuts) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  Preset("Box_preset1", {-50, 0, -50}, {50, 0, 50},
         {{{-400, 0, 0}, kBarrel}, {{0, 0, -400}, kStone}});
  ClearRecords();
  playcore::cl_SimWorld::SetEditor(true);
  EXPECT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  EXPECT_EQ(record::ModelLoads(),
            (std::vector<std::string>{"objects/Barrel.nif", "objects/Stone.nif"}));
  EXPECT_TRUE(CallsOf(record::EN_CALL_ADD_DECORATION_INSTANCE).empty());
  EXPECT_TRUE(puncherdouble::cl_TerrainCollisionPuncher::Calls().empty());
  ClearRecords();
  EXPECT_TRUE(m_pPresets->PrepareForExport(m_spWorld));
  playcore::cl_SimWorld::SetEditor(false);
  EXPECT_EQ(Punches(kPlaced).size(), 2u);
  EXPECT_TRUE(CallsOf(record::EN_CALL_ADD_DECORATION_INSTANCE).empty());
  EXPECT_FALSE(m_pPresets->PrepareForExport(nullptr));
}

TEST_F(PresetTest, TheEditorCyclesThroughThePresetsAndNoneBetween) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  Preset("Box_preset1", {}, {}, {});
  Preset("Box_preset2", {}, {}, {});
  int const id = building->GetID();
  std::vector<int> forward;
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(m_pPresets->SwitchPreset(true, id), "");
    forward.push_back(m_pPresets->GetCurrentPresetNumber(id));
  }
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 0, 1}));
  m_pPresets->CreatePreset(id, 0, false);
  m_pPresets->SwitchPreset(false, id);
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(id), 2);
  m_pPresets->SwitchPreset(false, id);
  m_pPresets->SwitchPreset(false, id);
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(id), 0);
  EXPECT_STREQ(m_pPresets->CreatePreset(id, 3, false), "Could not get the filename for the preset");
  std::ofstream(Presets() / "Box_preset2", std::ios::trunc) << "not a stream";
  EXPECT_STREQ(m_pPresets->CreatePreset(id, 2, false), "Error while loading the preset");
}

// The data root is read-only to the game: deleting a preset there fails and leaves the list; a
// preset in the write root goes, and the buildings showing it lose it.
TEST_F(PresetTest, DeletingAPresetRemovesOnlyAListedFileOfTheWriteRoot) {
  cl_Building* building = Box({0, 0, 0});
  cl_Building* twin = Box({0, 0, 1500});
  ASSERT_TRUE(building && twin);
  Preset("Box_preset1", {}, {}, {});
  m_pPresets->CreatePreset(building->GetID(), 1, false);
  m_pPresets->CreatePreset(twin->GetID(), 1, false);
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string const write = files->GetWriteRootPath();
  bool const shared = write == files->GetRootPath();
  services::cl_LogCapture log;
  if (!shared) {
    EXPECT_FALSE(m_pPresets->RemoveCurrentPreset(building->GetID()));
    EXPECT_TRUE(std::filesystem::exists(Presets() / "Box_preset1"));
    EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR,
                             "Could not delete the preset Objects/Presets/Box_preset1"));
    EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(twin->GetID()), 1);
    std::filesystem::create_directories(std::filesystem::path(write) / "Objects" / "Presets");
    std::filesystem::copy_file(Presets() / "Box_preset1",
                               std::filesystem::path(write) / "Objects/Presets/Box_preset1");
    std::filesystem::remove(Presets() / "Box_preset1");
    m_pPresets->ConstructPresetPairs();
  }
  EXPECT_FALSE(m_pPresets->RemoveCurrentPreset(building->GetID()));
  EXPECT_TRUE(m_pPresets->GetPresetPairs().empty());
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(building->GetID()), 0);
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(twin->GetID()), 0);
  EXPECT_FALSE(m_pPresets->RemoveCurrentPreset(building->GetID())) << "nothing current";
}

TEST_F(PresetTest, TheDebugListNamesEveryEntry) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  Preset("Box_preset1", {}, {}, {{{-400, 0, 0}, kBarrel}});
  m_pPresets->CreatePreset(building->GetID(), 1, false);
  services::cl_LogCapture log;
  m_pPresets->OutputDebugList();
  std::vector<std::string> lines;
  for (services::st_LogRecord const& line : log.GetRecords()) {
    EXPECT_EQ(line.m_Level, services::EN_LOG_LEVEL_INFO);
    lines.push_back(line.m_Text);
  }
  std::string const frame = "@PRESETS ------------- ---------------- -------------";
  std::string const id = std::to_string(building->GetID());
  std::string const key =
      std::to_string(static_cast<int>(kernel::cl_String::CalcHashCodeLowerCase("Box")));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       frame, "@PRESETS ------------- Current  Presets -------------", frame,
                       "@PRESETS Building " + id + " uses preset 1", frame,
                       "@PRESETS ------------- Preset Filenames -------------", frame,
                       "@PRESETS For Building " + key + " found preset Box_preset1", frame,
                       "@PRESETS ------------- Building Presets -------------", frame,
                       "@PRESETS Building " + id + " uses a preset object"}));
}

// Saved and loaded, the same presets come back where they were, placed without cuts; the record
// is the same after the round trip and after the objects are placed again.
TEST_F(PresetTest, AfterSaveAndLoadTheSamePresetsShowUncut) {
  cl_Building* building = Box({0, 0, 0});
  ASSERT_NE(building, nullptr);
  m_pPresets->CreatePreset(building->GetID(), 0, false);
  Preset("Box_preset1", {}, {}, {{{-400, 0, 0}, kBarrel, 0, {0, 30, 0}}, {{0, 0, -400}, kStone}});
  ASSERT_STREQ(m_pPresets->CreatePreset(building->GetID(), 1, false), "");
  recordtest::t_Bytes const saved = recordtest::Savegame(*m_pPresets);
  ASSERT_FALSE(saved.empty());
  cl_SmartPointer<cl_PresetManager> loaded = recordtest::LoadedFrom<cl_PresetManager>(saved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCurrentPresets(), m_pPresets->GetCurrentPresets());
  EXPECT_EQ(loaded->GetPresetPairs().size(), 1u);
  EXPECT_EQ(recordtest::Savegame(*loaded), saved);

  ClearRecords();
  ASSERT_TRUE(loaded->LoadDecosAfterLoading(m_spWorld));
  EXPECT_TRUE(puncherdouble::cl_TerrainCollisionPuncher::Calls().empty());
  EXPECT_EQ(record::ModelLoads(), (std::vector<std::string>{"objects/Barrel.nif"}));
  EXPECT_EQ(CallsOf(record::EN_CALL_ADD_DECORATION_INSTANCE).size(), 1u);
  EXPECT_EQ(recordtest::Savegame(*loaded), saved);
  EXPECT_FALSE(loaded->LoadDecosAfterLoading(nullptr));
}

// The first layout ends each object with its decorator ID; the saved file list is never used,
// and a count beyond the bytes fails the load whole.
TEST_F(PresetTest, TheRecordReadsItsFirstLayoutAndRefusesShortCounts) {
  Preset("Box_preset1", {}, {}, {});
  cl_SmartPointer<cl_PresetManager> blank = new cl_PresetManager();
  // The node's part: an empty manager's record without its three empty lists.
  recordtest::t_Bytes base = recordtest::Written([&](kernel::cl_SerializeStream& s) {
    s.SetSerializeFlags(0);  // a bare record: no member tables
    blank->Save(s);
  });
  base.resize(base.size() - 12);
  auto body = [&](int objects) {
    return recordtest::Written([&](kernel::cl_SerializeStream& s) {
      s._LocalMapSaveSize(1);
      s << 7 << 2;                                               // building 7 shows preset 2
      s << 1 << 99 << kernel::cl_String("../Elsewhere_preset");  // one saved pair, not used
      s << objects;                                              // placed objects
      s << 7 << true << 1.0f << 2.0f << 3.0f << static_cast<unsigned short>(9);
    });
  };
  auto read = [&](recordtest::t_Bytes bytes, cl_PresetManager& into) {
    unsigned const kept = cl_PresetManager::m_cs.m_ClassVersion;
    cl_PresetManager::m_cs.m_ClassVersion = 1;
    bool const ok =
        recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& s) { return into.Load(s); });
    cl_PresetManager::m_cs.m_ClassVersion = kept;
    return ok;
  };
  recordtest::t_Bytes good = base, bad = base;
  for (unsigned char b : body(1)) good.push_back(b);
  for (unsigned char b : body(2)) bad.push_back(b);
  cl_SmartPointer<cl_PresetManager> manager = new cl_PresetManager();
  EXPECT_FALSE(read(bad, *manager));
  EXPECT_TRUE(manager->GetCurrentPresets().empty());
  ASSERT_TRUE(read(good, *manager));
  EXPECT_EQ(manager->GetCurrentPresets(), (std::map<int, int>{{7, 2}}));
  ASSERT_EQ(manager->GetPresetObjects().size(), 1u);
  cl_PresetManager::st_PresetObject const& placed = manager->GetPresetObjects().begin()->second;
  EXPECT_TRUE(placed.m_bDecorator);
  EXPECT_EQ(placed.m_Position, cl_Vector3(1, 2, 3));
  EXPECT_EQ(placed.m_DecoratorID, 9);
  EXPECT_EQ(placed.m_Rotation, cl_Vector3());
  EXPECT_EQ(placed.m_ModelID, -1);
  ASSERT_EQ(manager->GetPresetPairs().size(), 1u);
  EXPECT_STREQ(manager->GetPresetPairs().begin()->second.GetBuffer(), "Box_preset1");
}

}  // namespace
}  // namespace placementtest

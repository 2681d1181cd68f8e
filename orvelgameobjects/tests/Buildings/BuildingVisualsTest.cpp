// A building seen: its model through the stand-in renderer, the tilt of its placement, flags,
// night lights, smoke, the HUD's model, and a move that keeps the model it loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "BuildingFixture.h"
#include "TerrainFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "renderer/Testing.h"
#include "services/Log.h"

namespace buildingtest {
namespace {

// The terrain's tables and the building tables, their models among the terrain's.
std::string const kVisualSql = std::string(terraintest::kTerrainTables) + R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (16, 'building', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
INSERT INTO Models VALUES (11, 'buildings/', 'House');
INSERT INTO Models VALUES (12, 'buildings/', 'Bakery');
ALTER TABLE Models ADD COLUMN flags INTEGER DEFAULT 0;
UPDATE Models SET flags = 1 WHERE id = 12;
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, price INTEGER, basehp INTEGER, buildmode INTEGER, isbuildable INTEGER);
INSERT INTO Buildings VALUES (1, 'House', 1, 2, 1, 11, 2000, 300, 1, 1);
INSERT INTO Buildings VALUES (3, 'Bakery', 2, 6, 1, 12, 1000, 400, 1, 1);
INSERT INTO Buildings VALUES (9, 'Harbour', 3, 13, 1, 11, 3000, 500, 4, 1);
INSERT INTO Buildings VALUES (636, 'EmptyField', 6, 33, 1, 12, 300, 100, 2, 1);
INSERT INTO Buildings VALUES (7, 'FlagShop', 2, 6, 1, 12, 1000, 400, 1, 1);
INSERT INTO Buildings VALUES (8, 'OtherFlagShop', 2, 6, 1, 12, 1000, 400, 1, 1);
INSERT INTO Buildings VALUES (30, 'Tower', 3, 30, 1, 11, 800, 100, 2, 1);
INSERT INTO Buildings VALUES (31, 'Lookout', 3, 29, 1, 11, 800, 100, 2, 1);
CREATE TABLE DynastyColors (id INTEGER PRIMARY KEY, r INTEGER, g INTEGER, b INTEGER);
INSERT INTO DynastyColors VALUES (0, 255, 0, 0);
)";

// Fixture for buildings that need a real world, terrain, database and model files. SetUp writes
// small model and locator files under the test's own data folder and loads a database whose
// prototypes point at them; Shown then creates a building from a prototype number. A new prototype
// must use a model with both files in place: model 11 is the House, model 12 the Bakery.
class BuildingVisualsTest : public terraintest::TerrainFixture {
 protected:
  // The order matters. The base SetUp comes first because the paths below build on m_Root, and the
  // files and tables are in place before SetUpTerrain and before a test creates a building.
  void SetUp() override {
    TerrainFixture::SetUp();
    std::filesystem::path const data = m_Root / "data";
    std::filesystem::create_directories(data / "buildings" / "resources");
    std::filesystem::create_directories(data / "particles");
    std::ofstream(data / "buildings" / "House.model.json") << R"({"nodes": [{"name": "House"}]})";
    std::ofstream(data / "buildings" / "Bakery.model.json") << R"({"nodes": [{"name": "Bakery"}]})";
    // The material name "flagge1" is what the colour test looks for in the recorded renderer
    // calls, so renaming it here breaks that test.
    std::ofstream(data / "buildings" / "flag.model.json")
        << R"({"nodes": [{"name": "Flag"}, {"name": "stoff", "parent": "Flag"}], "materials": [{"name": "flagge1"}]})";
    std::ofstream(data / "particles" / "Schornsteinrauch.model.json")
        << R"({"nodes": [{"name": "Smoke"}]})";
    std::ofstream(data / "buildings" / "resources" / "field_all_empty.model.json")
        << R"({"nodes": [{"name": "Field"}]})";
    // Four wall edges form a 2 x 2 square around the origin. The slope test relies on them, and
    // prototypes 1, 9, 30 and 31 share them through model 11.
    Locators("buildings/House", {{"walledge1", {-1, 0, -1}},
                                 {"walledge2", {1, 0, -1}},
                                 {"walledge3", {1, 0, 1}},
                                 {"walledge4", {-1, 0, 1}},
                                 {"Entry1", {0, 0, 1}}});
    // Flag2 is left out on purpose: the numbering has a gap after Flag1, which the flag tests
    // depend on.
    Locators("buildings/Bakery", {{"Entry1", {0, 0, 5}},
                                  {"Flag1", {1, 20, 1}},
                                  {"Flag3", {-1, 20, 1}},
                                  {"Light1", {2, 10, 0}},
                                  {"Light2", {2, 10, 0}},
                                  {"Light3", {0, 15, 0}},
                                  {"Smoke1", {0, 30, 0}}});
    // The database is replaced by one built from kVisualSql, and the impact lookup is reset
    // afterwards so that it does not keep entries from an earlier database.
    DropDatabase();
    MakeDatabase(kVisualSql);
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    SetUpTerrain();
    // The light probability is a static shared by all buildings, so its value is kept here and put
    // back in TearDown; otherwise a test that sets 0 or 100 would change the ones after it.
    m_Prob = cl_Building::ms_OutdoorLightProb;
  }
  void TearDown() override {
    cl_Building::ms_OutdoorLightProb = m_Prob;
    i_GLImpactHolder::ResetDefaultLookup();
    TerrainFixture::TearDown();
  }
  // Writes the locators as a .cmf file under data/Objects, so "buildings/House" becomes
  // data/Objects/buildings/House.cmf. The models themselves lie in data/buildings, a different
  // folder. Binary mode keeps the bytes from being changed by newline translation.
  void Locators(std::string const& model, std::vector<st_Locator> const& locators) {
    std::filesystem::path const file = m_Root / "data" / "Objects" / (model + ".cmf");
    std::filesystem::create_directories(file.parent_path());
    std::vector<unsigned char> const bytes = LocatorFile(locators);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A ready building with its locators read and its render data set up once.
  cl_Building* Shown(int proto, cl_Dynasty* owner = nullptr,
                     cl_Vector3 const& position = {1, 0, 1}) {
    // The check below is an EXPECT with an explicit return because gtest's ASSERT macros work only
    // in functions returning void. Callers therefore test the result for null themselves.
    cl_Building* building = cl_Building::Create(position, {0, 0, 0}, m_spWorld, nullptr, proto);
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    // The owner is set before the render data so that the building already belongs to its dynasty
    // when flags are raised and coloured.
    if (owner) owner->AddBuilding(*building);
    building->SetupPathData();
    // One call is not enough for flags: a test that wants them calls SetupRenderData again on the
    // result.
    building->SetupRenderData(0.0f, 0.0f);
    return building;
  }
  drawcore::i_Scene3D* Scene() { return m_spWorld->GetScene3D(); }

  int m_Prob = 30;
};

// Building and model refer to each other by ID: the model holds the building's ID in "GameObj",
// the building holds the model's in "Object3D". Both directions are checked, then a move and a
// clean-up.
TEST_F(BuildingVisualsTest, TheModelCarriesTheBuildingAndAMoveKeepsIt) {
  cl_Building* house = Shown(1);
  ASSERT_NE(house, nullptr);
  drawcore::i_Object3D* model = house->GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetValueInt("GameObj"), house->GetID());
  EXPECT_EQ(house->GetValueInt("Object3D"), model->GetUniqueID());
  EXPECT_EQ(model->GetScene(), Scene());
  EXPECT_FALSE(house->IsModelPending());
  // Moved: the same model, taken out of the scene and put back at the new place.
  house->SetPosition({2, 0, 2});
  // The pointers are compared, so a reload of the same model file at the new place would fail
  // here.
  EXPECT_EQ(house->GetModel(), model);
  EXPECT_EQ(model->GetScene(), Scene());
  cl_Vector3 at;
  model->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(2, 0, 2));
  house->CleanUpRenderData();
  EXPECT_EQ(house->GetModel(), nullptr);
  EXPECT_EQ(house->GetValueInt("Object3D"), 0);
}

// The model's node ID is this process's own: a save holds 0 for it, so the world saves the same
// bytes whichever model the building shows (and with none, as a process without a display).
TEST_F(BuildingVisualsTest, TheSaveDoesNotCarryTheModelsNodeID) {
  // Saves once, swaps the model for a newly loaded one with another node ID, and saves again.
  // Equal bytes then show that the ID does not reach the save.
  cl_Building* house = Shown(1);
  ASSERT_NE(house, nullptr);
  int const first = house->GetValueInt("Object3D");
  ASSERT_NE(first, 0);
  std::vector<unsigned char> const shown = worldsave::SaveWorld(*m_spWorld);
  house->CleanUpRenderData();
  EXPECT_TRUE(house->InitRenderData());
  ASSERT_NE(house->GetModel(), nullptr);
  // Without a changed ID the comparison of the two saves would prove nothing.
  EXPECT_NE(house->GetValueInt("Object3D"), first);
  EXPECT_EQ(worldsave::SaveWorld(*m_spWorld), shown);
  EXPECT_NE(house->GetValueInt("Object3D"), 0) << "the live value stays";
}

TEST_F(BuildingVisualsTest, WallEdgesOnASlopeTiltThePlacementUnlessBuiltUpright) {
  // House and harbour share model 11 and so the same wall edges. Any difference in the tilt comes
  // from their prototype rows, where the build mode is 1 for the house and 4 for the harbour.
  cl_Building* house = Shown(1);
  cl_Building* harbour = Shown(9);
  ASSERT_TRUE(house && harbour);
  services::cl_Matrix3x4 upright;
  upright.Unit();
  // The matrix turns the opposite way to the object's rotation: a rotation of 30 about y
  // corresponds to RotateY(-30). The model's own angle, read at the end, is +30 again.
  upright.RotateY(-30.0f);
  house->SetRotation(cl_Vector3(0, 30, 0));
  harbour->SetRotation(cl_Vector3(0, 30, 0));
  EXPECT_TRUE(house->IsPlacementMatrixValid());
  EXPECT_FALSE(house->GetPlacementMatrix() == upright);
  EXPECT_FALSE(harbour->IsPlacementMatrixValid());
  EXPECT_TRUE(harbour->GetPlacementMatrix() == upright);
  cl_Vector3 angles;
  harbour->GetModel()->GetRotation(angles);
  EXPECT_NEAR(angles.y, 30.0f, 1e-3f);
}

TEST_F(BuildingVisualsTest, FlagsStandAtTheNumberedLocatorsUpToTheFirstGap) {
  cl_Dynasty* owner = cl_Dynasty::Create(m_spWorld, 0, false, false);
  cl_Building* bakery = Shown(3, owner);
  ASSERT_NE(bakery, nullptr);
  // The first set-up puts the model into the scene; the next one raises the flags.
  EXPECT_EQ(bakery->GetFlagObject(1), nullptr);
  bakery->SetupRenderData(0.0f, 0.0f);
  ASSERT_NE(bakery->GetFlagObject(1), nullptr);
  // Slots carry the locator's number, so slot 0 stays empty and slot 2 is empty because the model
  // has no Flag2.
  EXPECT_EQ(bakery->GetFlagObject(0), nullptr);
  EXPECT_EQ(bakery->GetFlagObject(2), nullptr);
  EXPECT_NE(bakery->GetFlagModel(1), nullptr);
  cl_Vector3 at;
  bakery->GetFlagObject(1)->GetPosition(at);
  EXPECT_EQ(at, bakery->GetLocator("Flag1")->GetPosition());
  EXPECT_TRUE(bakery->SetFlagColor({0.0f, 1.0f, 0.0f, 1.0f}, 1));
  // Colouring a slot without a flag reports false instead of failing harder.
  EXPECT_FALSE(bakery->SetFlagColor({0.0f, 1.0f, 0.0f, 1.0f}, 2));
  EXPECT_TRUE(bakery->RemoveFlags());
  EXPECT_EQ(bakery->GetFlagObject(1), nullptr);
}

TEST_F(BuildingVisualsTest, ABuildingWhoseModelFadesFadesWithItsFlagsBeforeTheOutdoorCamera) {
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  cl_Dynasty* owner = cl_Dynasty::Create(m_spWorld, 0, false, false);
  // Model 12 has flags = 1 in the Models table, while model 11 keeps the default 0; that column
  // decides which of the two fades.
  cl_Building* bakery = Shown(3, owner);  // its model's row lets it fade
  cl_Building* house = Shown(1, owner, {200, 0, 1});
  ASSERT_TRUE(bakery && house);
  bakery->SetupRenderData(0.0f, 0.0f);
  ASSERT_NE(bakery->GetFlagObject(1), nullptr);
  cl_SmartPointer<cl_OrvelCameraCtrl> camera = new cl_OrvelCameraCtrl();
  cl_SmartPointer<cl_OrvelViewportCameraMode> outdoor = new cl_OrvelViewportCameraMode(camera);
  // The point lies about midway between the buildings along x, 99 from the bakery and 100 from the
  // house, so distance alone does not explain why one fades and the other does not.
  outdoor->ProcessObjectFade(Scene(), {100, 100, 1}, 0.1f);
  cl_ObjectFadeMgr* fade = outdoor->GetFadeMgr();
  EXPECT_NE(fade->FindEntry(bakery->GetModel()), nullptr);
  EXPECT_NE(fade->FindEntry(bakery->GetFlagObject(1)), nullptr);
  EXPECT_EQ(fade->FindEntry(house->GetModel()), nullptr);
  // Two entries are the bakery's model and its one flag. A further flag or the house would raise
  // the count.
  EXPECT_EQ(fade->GetEntryCount(), 2);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
}

TEST_F(BuildingVisualsTest, AFlagWearsItsDynastysColour) {
  namespace standin = yarvo::platform::renderer::testing;
  cl_Dynasty* owner = cl_Dynasty::Create(m_spWorld, 0, false, false);
  ASSERT_NE(owner, nullptr);
  std::array<float, 4> const colour = owner->GetColor();
  cl_Building* bakery = Shown(3, owner);
  ASSERT_NE(bakery, nullptr);
  // Calls recorded while the building was created are dropped, leaving those of the second set-up,
  // which raises the flag.
  standin::ClearCalls();
  bakery->SetupRenderData(0.0f, 0.0f);
  ASSERT_NE(bakery->GetFlagObject(1), nullptr);
  std::vector<standin::st_Call> coloured;
  for (standin::st_Call const& call : standin::Calls())
    if (call.m_Kind == standin::EN_CALL_SET_DIFFUSE_COLOUR) coloured.push_back(call);
  // One flag means one colour call. The expected colour was read from the dynasty above, so the
  // test does not depend on how the table's 0 to 255 values are converted.
  ASSERT_EQ(coloured.size(), 1u);
  EXPECT_EQ(coloured[0].m_Name, "flagge1");
  ASSERT_EQ(coloured[0].m_Args.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(static_cast<float>(coloured[0].m_Args[i]), colour[i]) << i;
}

TEST_F(BuildingVisualsTest, AFlagThatFailsToLoadIsLoggedOncePerPrototype) {
  // With the model file gone, creating a flag fails. Prototypes 7 and 8 match the bakery apart
  // from ID and name and are used by no other test here, so an earlier failure cannot already have
  // used up their one log entry.
  std::filesystem::remove(m_Root / "data" / "buildings" / "flag.model.json");
  cl_Dynasty* owner = cl_Dynasty::Create(m_spWorld, 0, false, false);
  services::cl_LogCapture log;
  // Counts the matching records since the capture began, so the total grows over the test: 1 after
  // both shops of prototype 7, 2 once prototype 8 fails as well.
  auto failures = [&log] {
    int count = 0;
    for (services::st_LogRecord const& record : log.GetRecords())
      if (record.m_Text.find("Could not create flag object") != std::string::npos) ++count;
    return count;
  };
  // Two buildings of one prototype, each raising its flags twice; then one of another.
  for (int proto : {7, 7}) {
    cl_Building* shop = Shown(proto, owner);
    ASSERT_NE(shop, nullptr);
    shop->SetupRenderData(0.0f, 0.0f);
    EXPECT_EQ(shop->GetFlagObject(1), nullptr);
    shop->CleanUpRenderData();
    shop->SetupRenderData(0.0f, 0.0f);
  }
  EXPECT_EQ(failures(), 1);
  cl_Building* other = Shown(8, owner);
  ASSERT_NE(other, nullptr);
  other->SetupRenderData(0.0f, 0.0f);
  EXPECT_EQ(failures(), 2);
}

TEST_F(BuildingVisualsTest, TheMinimapShowsTypesBelow30) {
  struct st_Case {
    int proto;
    bool shown;
  };
  // The types behind these prototypes are 2, 6, 29, 30 and 33. Prototype 31 has type 29 and
  // prototype 30 has type 30, so a rule that looked at the prototype's ID instead of its type
  // would fail.
  st_Case const cases[] = {{1, true}, {3, true}, {31, true}, {30, false}, {636, false}};
  for (st_Case const& c : cases) {
    cl_Building* building = cl_Building::Create({1, 0, 1}, {0, 0, 0}, m_spWorld, nullptr, c.proto);
    ASSERT_NE(building, nullptr) << c.proto;
    EXPECT_EQ(building->ShowInMinimap(), c.shown) << c.proto;
  }
  // Without a prototype it shows.
  cl_SmartPointer<cl_Building> bare = new cl_Building();
  EXPECT_TRUE(bare->ShowInMinimap());
}

TEST(BuildingStreets, AStreetIsPaintedByClassAndType) {
  struct st_Case {
    int cls;
    int type;
    bool street;
  };
  // The excluded types belong to their class: type 24 is painted for a workshop but not for a
  // public building, and type 3 the other way round.
  st_Case const cases[] = {
      // Living rooms always.
      {1, 0, true},
      {1, 2, true},
      {1, 31, true},
      // Workshops but for types 0, 3, 12, 15, 18 and 22.
      {2, 0, false},
      {2, 3, false},
      {2, 12, false},
      {2, 15, false},
      {2, 18, false},
      {2, 22, false},
      {2, 6, true},
      {2, 4, true},
      {2, 24, true},
      // Public buildings but for types 24, 28, 29, 31 and 32.
      {3, 24, false},
      {3, 28, false},
      {3, 29, false},
      {3, 31, false},
      {3, 32, false},
      {3, 23, true},
      {3, 19, true},
      {3, 3, true},
      // Every other class never.
      {0, 2, false},
      {4, 2, false},
      {5, 14, false},
      {6, 33, false},
      {7, 2, false},
      {9, 2, false},
      {-1, 2, false},
  };
  for (st_Case const& c : cases)
    EXPECT_EQ(cl_Building::DoBuildStreet(c.cls, c.type), c.street) << c.cls << "/" << c.type;
}

TEST_F(BuildingVisualsTest, NightLightsFollowTheirProbability) {
  // The probability is set before the building is shown because lights are made during its set-up.
  // 0 and 100 take chance out of the outcome.
  cl_Building::ms_OutdoorLightProb = 0;
  cl_Building* dark = Shown(3);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->GetLight(1), nullptr);
  EXPECT_EQ(dark->GetLight(2), nullptr);

  cl_Building::ms_OutdoorLightProb = 100;
  cl_Building* lit = Shown(3);
  ASSERT_NE(lit, nullptr);
  ASSERT_NE(lit->GetLight(1), nullptr);
  ASSERT_NE(lit->GetLight(2), nullptr);
  EXPECT_EQ(lit->GetLight(1)->GetValueFloat("Range"), 2500.0f);
  EXPECT_EQ(lit->GetLight(2)->GetValueFloat("Range"), 2000.0f);
  services::cl_RGBA const colour = lit->GetLight(1)->GetDiffuseColor();
  EXPECT_FLOAT_EQ(colour.g, 128.0f / 255.0f);
  EXPECT_TRUE(lit->AreLightsLit());
  // The offset lies in [0, 0.1), shifting each building's switching times a little. Tests of the
  // light level must add it to the sun factor.
  EXPECT_GE(lit->GetLightOffset(), 0.0f);
  EXPECT_LT(lit->GetLightOffset(), 0.1f);
  // A house has no third light locator.
  cl_Building* house = Shown(1);
  EXPECT_EQ(house->GetLight(2), nullptr);
}

// The five-minute light update: level = the sun factor of the clock + the building's offset.
TEST_F(BuildingVisualsTest, NightLightsSwitchByTheBandOfTheSunFactor) {
  // At 100 both lights are certain to exist, so the steps below can read their intensity.
  cl_Building::ms_OutdoorLightProb = 100;
  cl_Building* lit = Shown(3);
  ASSERT_NE(lit, nullptr);
  ASSERT_TRUE(lit->GetLight(1) && lit->GetLight(2));
  cl_LightManager* sun = m_pTerrain->GetLightManager();
  ASSERT_NE(sun, nullptr);
  float const offset = lit->GetLightOffset();
  // Sets the clock to the minute whose level comes closest to `wanted`; the level there.
  auto at = [&](float wanted) {
    en_Season const season = m_spWorld->Season();
    int best = 0;
    // Tries every minute of the day, with minute 0 as the starting best; on a tie the earlier
    // minute stays. Minute 605, for example, is 10:05.
    for (int minute = 1; minute < 24 * 60; ++minute) {
      auto level = [&](int m) { return sun->GetSunFactor(season, m / 60, m % 60) + offset; };
      if (std::abs(level(minute) - wanted) < std::abs(level(best) - wanted)) best = minute;
    }
    m_spWorld->SetTime(season, m_spWorld->Year(), best / 60, best % 60);
    // The clock moves in whole minutes, so the level reached may miss the wanted one slightly.
    // Returning the real level lets the expected intensity be computed exactly.
    return sun->GetSunFactor(season, best / 60, best % 60) + offset;
  };
  auto intensity = [&](int n) { return lit->GetLight(n)->GetValueFloat("Intensity"); };
  // The steps form a chain, each starting from the lit flag and intensity the previous one left,
  // so reordering them changes the expected results. In the dusk and dawn bands the intensity
  // changes but the lit flag does not: at level 0.95 it is (0.95 - 0.9) x 10 = 0.5 while still
  // counted as off, and at 0.05 it is (0.1 - 0.05) x 10 = 0.5 while still lit.
  struct st_Step {
    char const* what;
    float wanted;
    bool building;
    int rule;  // 0 unchanged, 1 full, 2 off, 3 dusk (level - 0.9) x 10, 4 dawn (0.1 - level) x 10
    bool lit;
  } const steps[] = {
      {"dawn while lit", 0.05f, false, 4, true},
      {"day while lit", 0.5f, false, 2, false},
      {"day while off", 0.5f, false, 0, false},
      {"dusk while off", 0.95f, false, 3, false},
      {"after sunset while off", 1.05f, false, 1, true},
      {"after sunset while lit", 1.05f, false, 0, true},
      {"before sunrise while lit", -0.2f, false, 0, true},
      {"under construction while lit", -0.2f, true, 2, false},
      {"under construction while off", -0.2f, true, 0, false},
      {"before sunrise while off", -0.2f, false, 1, true},
  };
  float before = intensity(1);
  for (auto const& step : steps) {
    lit->SetState(STATE_BUILDING, step.building);
    // The clock must be set before the ping, which reads the level from it.
    float const level = at(step.wanted);
    lit->Ping5Minutes();
    // Indexed by the step's rule. Entry 0 is the intensity after the previous step, so "unchanged"
    // is checked against a real earlier value.
    float const expected[] = {before, 1.0f, 0.0f, (level - 0.9f) * 10.0f, (0.1f - level) * 10.0f};
    EXPECT_NEAR(intensity(1), expected[step.rule], 1e-4f) << step.what;
    EXPECT_EQ(intensity(2), intensity(1)) << step.what;
    EXPECT_EQ(lit->AreLightsLit(), step.lit) << step.what;
    before = intensity(1);
  }
}

TEST_F(BuildingVisualsTest, SmokeFollowsTheProducedFlagThroughACleanUp) {
  cl_Building* bakery = Shown(3);
  ASSERT_NE(bakery, nullptr);
  // The Smoke1 locator alone gives no smoke; the building must also have produced.
  EXPECT_FALSE(bakery->IsFunnelShown());
  bakery->SetProduced(true);
  bakery->SetupRenderData(0.0f, 0.0f);
  ASSERT_TRUE(bakery->IsFunnelShown());
  EXPECT_EQ(bakery->GetFunnel()->GetValueFloat("Alpha"), 0.5f);
  // The clean-up removes the smoke object but not the produced flag, so the next set-up brings the
  // smoke back without another SetProduced.
  bakery->CleanUpRenderData();
  EXPECT_FALSE(bakery->IsFunnelShown());
  bakery->SetupRenderData(0.0f, 0.0f);
  EXPECT_TRUE(bakery->IsFunnelShown());
  bakery->SetProduced(false);
  bakery->SetupRenderData(0.0f, 0.0f);
  EXPECT_FALSE(bakery->IsFunnelShown());
}

TEST_F(BuildingVisualsTest, TheHudShowsAnEmptyFieldAtTheOrigin) {
  // The field's row names model 12, the Bakery, and the field stands at (5, 0, 5). The HUD must
  // take neither: it shows the empty field's own model, placed at the origin.
  cl_Building* field = Shown(636, nullptr, {5, 0, 5});
  ASSERT_NE(field, nullptr);
  cl_SmartPointer<drawcore::i_Object3D> hud = field->GetHUDModel(false);
  ASSERT_NE(hud, nullptr);
  // The name keeps its .nif ending although the file SetUp wrote for it is
  // field_all_empty.model.json.
  EXPECT_STREQ(hud->GetModelName(), "buildings/resources/field_all_empty.nif");
  cl_Vector3 at;
  hud->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(0, 0, 0));
}

}  // namespace
}  // namespace buildingtest

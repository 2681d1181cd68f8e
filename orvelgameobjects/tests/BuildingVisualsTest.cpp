// A building seen: its model through the stand-in renderer, the tilt of its placement, flags,
// night lights, smoke, the HUD's model, and a move that keeps the model it loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BuildingFixture.h"
#include "TerrainFixture.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"

namespace buildingtest {
namespace {

// The terrain's tables and the building tables, their models among the terrain's.
std::string const kVisualSql = std::string(terraintest::kTerrainTables) + R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
INSERT INTO Models VALUES (11, 'buildings/', 'House');
INSERT INTO Models VALUES (12, 'buildings/', 'Bakery');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, price INTEGER, basehp INTEGER, buildmode INTEGER, isbuildable INTEGER);
INSERT INTO Buildings VALUES (1, 'House', 1, 2, 1, 11, 2000, 300, 1, 1);
INSERT INTO Buildings VALUES (3, 'Bakery', 2, 6, 1, 12, 1000, 400, 1, 1);
INSERT INTO Buildings VALUES (9, 'Harbour', 3, 13, 1, 11, 3000, 500, 4, 1);
INSERT INTO Buildings VALUES (636, 'EmptyField', 6, 33, 1, 12, 300, 100, 2, 1);
CREATE TABLE DynastyColors (id INTEGER PRIMARY KEY, r INTEGER, g INTEGER, b INTEGER);
INSERT INTO DynastyColors VALUES (0, 255, 0, 0);
)";

// Gives each test its own data folder and database. SetUp writes the smallest models, locators and
// tables the tests need, and Shown then makes a building from one of the Buildings rows by its id:
// 1 House, 3 Bakery, 9 Harbour, 636 EmptyField.
class BuildingVisualsTest : public terraintest::TerrainFixture {
 protected:
  // The base set-up comes first because the paths below start from m_Root. The files and tables
  // are then all in place before the world is set up from them.
  void SetUp() override {
    TerrainFixture::SetUp();
    std::filesystem::path const data = m_Root / "data";
    std::filesystem::create_directories(data / "buildings" / "resources");
    std::filesystem::create_directories(data / "particles");
    std::ofstream(data / "buildings" / "House.model.json") << R"({"nodes": [{"name": "House"}]})";
    std::ofstream(data / "buildings" / "Bakery.model.json") << R"({"nodes": [{"name": "Bakery"}]})";
    std::ofstream(data / "buildings" / "flag.model.json")
        << R"({"nodes": [{"name": "Flag"}, {"name": "stoff", "parent": "Flag"}], "materials": [{"name": "flagge1"}]})";
    std::ofstream(data / "particles" / "Schornsteinrauch.model.json") << R"({"nodes": [{"name": "Smoke"}]})";
    std::ofstream(data / "buildings" / "resources" / "field_all_empty.model.json") << R"({"nodes": [{"name": "Field"}]})";
    // Four wall edges at the corners of a 2 by 2 square, which the slope test needs. There is no
    // flag, light or smoke locator, so the house is also the case without those extras.
    Locators("buildings/House", {{"walledge1", {-1, 0, -1}},
                                 {"walledge2", {1, 0, -1}},
                                 {"walledge3", {1, 0, 1}},
                                 {"walledge4", {-1, 0, 1}},
                                 {"Entry1", {0, 0, 1}}});
    // Flag2 is left out on purpose: Flag1 and Flag3 around it make the gap that the flag test
    // relies on.
    Locators("buildings/Bakery", {{"Entry1", {0, 0, 5}},
                                  {"Flag1", {1, 20, 1}},
                                  {"Flag3", {-1, 20, 1}},
                                  {"Light1", {2, 10, 0}},
                                  {"Light2", {2, 10, 0}},
                                  {"Light3", {0, 15, 0}},
                                  {"Smoke1", {0, 30, 0}}});
    // Replaces the base fixture's database. kVisualSql begins with the terrain's own tables, so
    // SetUpTerrain still finds what it needs in the new one.
    DropDatabase();
    MakeDatabase(kVisualSql);
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    SetUpTerrain();
    // The probability is a static shared by all buildings. It is saved here and put back in
    // TearDown, so a test that sets it to 0 or 100 does not change the ones that run after it.
    m_Prob = cl_Building::ms_OutdoorLightProb;
  }
  void TearDown() override {
    cl_Building::ms_OutdoorLightProb = m_Prob;
    i_GLImpactHolder::ResetDefaultLookup();
    TerrainFixture::TearDown();
  }
  // Writes a locator file under data/Objects, apart from the model files: "buildings/House"
  // becomes data/Objects/buildings/House.cmf.
  void Locators(std::string const& model, std::vector<st_Locator> const& locators) {
    std::filesystem::path const file = m_Root / "data" / "Objects" / (model + ".cmf");
    std::filesystem::create_directories(file.parent_path());
    std::vector<unsigned char> const bytes = LocatorFile(locators);
    // Binary mode keeps the bytes as they are; text mode on Windows would put a carriage return
    // before each byte of value 10.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A ready building with its locators read and its render data set up once.
  cl_Building* Shown(int proto, cl_Dynasty* owner = nullptr, cl_Vector3 const& position = {1, 0, 1}) {
    cl_Building* building = cl_Building::Create(position, {0, 0, 0}, m_spWorld, nullptr, proto);
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded here and null goes back for the caller's own ASSERT to stop the test.
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    if (owner) owner->AddBuilding(*building);
    // Must come before the render data, which places lights and smoke at the locators read here.
    // The owner is set earlier still, so the first render set-up already sees it.
    building->SetupPathData();
    building->SetupRenderData(0.0f, 0.0f);
    return building;
  }
  drawcore::i_Scene3D* Scene() { return m_spWorld->GetScene3D(); }

  int m_Prob = 30;
};

// The link runs both ways by number: the model's "GameObj" holds the building's ID and the
// building's "Object3D" holds the model's. After the clean-up the building's side must read 0
// again.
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
  EXPECT_EQ(house->GetModel(), model);
  EXPECT_EQ(model->GetScene(), Scene());
  cl_Vector3 at;
  model->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(2, 0, 2));
  house->CleanUpRenderData();
  EXPECT_EQ(house->GetModel(), nullptr);
  EXPECT_EQ(house->GetValueInt("Object3D"), 0);
}

// Both rows use model 11 and both buildings stand at the same spot with the same turn, so the wall
// edges and the ground are equal. The different result can only come from their Buildings rows,
// such as build mode 1 against 4.
TEST_F(BuildingVisualsTest, WallEdgesOnASlopeTiltThePlacementUnlessBuiltUpright) {
  cl_Building* house = Shown(1);
  cl_Building* harbour = Shown(9);
  ASSERT_TRUE(house && harbour);
  services::cl_Matrix3x4 upright;
  upright.Unit();
  // A turn of 30 degrees given as angles matches RotateY(-30) on the matrix: the sign is reversed.
  // The model's angle read back below is +30 again.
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
  // Flag numbers start at 1 like the locators, so 0 has no flag; 2 has none because the bakery
  // lacks Flag2.
  EXPECT_EQ(bakery->GetFlagObject(0), nullptr);
  EXPECT_EQ(bakery->GetFlagObject(2), nullptr);
  EXPECT_NE(bakery->GetFlagModel(1), nullptr);
  cl_Vector3 at;
  bakery->GetFlagObject(1)->GetPosition(at);
  // Compared with the locator as the building reports it, not with the raw {1, 20, 1} from the
  // file, so the test holds in whichever frame the two share.
  EXPECT_EQ(at, bakery->GetLocator("Flag1")->GetPosition());
  EXPECT_TRUE(bakery->SetFlagColor({0.0f, 1.0f, 0.0f, 1.0f}, 1));
  // Colouring a number without a flag is refused with false.
  EXPECT_FALSE(bakery->SetFlagColor({0.0f, 1.0f, 0.0f, 1.0f}, 2));
  EXPECT_TRUE(bakery->RemoveFlags());
  EXPECT_EQ(bakery->GetFlagObject(1), nullptr);

}

// The values 0 and 100 take chance out of the result. Each is set before its building is made,
// because Shown runs the render set-up that decides on the lights.
TEST_F(BuildingVisualsTest, NightLightsFollowTheirProbability) {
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
  // Only the bounds of the offset are checked: 0 is allowed, 0.1 is not.
  EXPECT_GE(lit->GetLightOffset(), 0.0f);
  EXPECT_LT(lit->GetLightOffset(), 0.1f);
  // A house has no third light locator.
  cl_Building* house = Shown(1);
  // The probability is still 100 here, so the missing light comes from the house's locators and
  // not from chance.
  EXPECT_EQ(house->GetLight(2), nullptr);
}

// Smoke is brought up to date by SetupRenderData, so each change of the produced flag is followed
// by a set-up before the check.
TEST_F(BuildingVisualsTest, SmokeFollowsTheProducedFlagThroughACleanUp) {
  cl_Building* bakery = Shown(3);
  ASSERT_NE(bakery, nullptr);
  EXPECT_FALSE(bakery->IsFunnelShown());
  bakery->SetProduced(true);
  bakery->SetupRenderData(0.0f, 0.0f);
  ASSERT_TRUE(bakery->IsFunnelShown());
  EXPECT_EQ(bakery->GetFunnel()->GetValueFloat("Alpha"), 0.5f);
  // The clean-up takes the smoke away but leaves the produced flag set, which is why the next
  // set-up shows smoke again without another SetProduced.
  bakery->CleanUpRenderData();
  EXPECT_FALSE(bakery->IsFunnelShown());
  bakery->SetupRenderData(0.0f, 0.0f);
  EXPECT_TRUE(bakery->IsFunnelShown());
  bakery->SetProduced(false);
  bakery->SetupRenderData(0.0f, 0.0f);
  EXPECT_FALSE(bakery->IsFunnelShown());
}

// The field stands at (5, 0, 5), so a HUD model at the origin cannot have taken over the
// building's position.
TEST_F(BuildingVisualsTest, TheHudShowsAnEmptyFieldAtTheOrigin) {
  cl_Building* field = Shown(636, nullptr, {5, 0, 5});
  ASSERT_NE(field, nullptr);
  cl_SmartPointer<drawcore::i_Object3D> hud = field->GetHUDModel(false);
  ASSERT_NE(hud, nullptr);
  // The row for 636 names model 12, the bakery, so this model is not the one from its record. The
  // name ends in .nif although the fixture wrote the file as .model.json.
  EXPECT_STREQ(hud->GetModelName(), "buildings/resources/field_all_empty.nif");
  cl_Vector3 at;
  hud->GetPosition(at);
  EXPECT_EQ(at, cl_Vector3(0, 0, 0));
}

}  // namespace
}  // namespace buildingtest

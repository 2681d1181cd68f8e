// An outdoor world for vehicles: the stand-in renderer's 3D world, the terrain set up with its
// patterns, the character tables a driver needs, the dynasty colours, small model descriptions
// of a hand cart, a cart, an ox wagon (animated) and the trailer, and helpers that make carts,
// drivers and dynasties as the game does.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "SimsFixture.h"
#include "TerrainFixture.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Lookup.h"
#include "playcore/TextSystem.h"

namespace vehicletest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
namespace record = yarvo::platform::renderer::testing;

// The measures a cart is seen to run.
inline char const kMeasuresSql[] = R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER,
  basexp INTEGER, notargetattach INTEGER);
INSERT INTO Measures VALUES (2700, 'RepairCart', 'Vehicles/RepairCart.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (2701, 'Unload', 'Vehicles/Unload.lua', NULL, 1, 0, 10, NULL, NULL, NULL, 2, 0, 0);
)";

class VehicleFixture : public terraintest::TerrainFixture {
 protected:
  void SetUp() override {
    TerrainFixture::SetUp();
    std::filesystem::path const transport = m_Root / "data" / "Transport";
    std::filesystem::create_directories(transport);
    std::filesystem::create_directories(m_Root / "data" / "characters");
    // The colour part carries a paint material of its own; the wagon animates its animals.
    std::ofstream(transport / "TransportSmall.model.json") << R"({
      "nodes": [{"name": "Schubkarre"}, {"name": "SchubkarreShape:2", "parent": "Schubkarre", "materials": ["paint"]},
                {"name": "achse", "parent": "Schubkarre"}],
      "materials": [{"name": "wood"}, {"name": "paint"}]})";
    std::ofstream(transport / "TransportMedium.model.json") << R"({
      "nodes": [{"name": "Wagen"}, {"name": "WagenShape:2", "parent": "Wagen", "materials": ["paint"]},
                {"name": "achse", "parent": "Wagen"}],
      "materials": [{"name": "wood"}, {"name": "paint"}]})";
    for (char const* wagon : {"Drafter", "Drafter_Horse"}) {
      std::ofstream(transport / (std::string(wagon) + ".model.json")) << R"({
        "nodes": [{"name": "Zug"}, {"name": "Wagen_LODShape0:1", "parent": "Zug", "materials": ["paint"]}],
        "materials": [{"name": "wood"}, {"name": "paint"}],
        "animations": [{"name": "Bull_Idle", "length": 2.0}, {"name": "Bull_Walk", "length": 1.0}]})";
    }
    std::ofstream(transport / "Trailer.model.json") << R"({
      "nodes": [{"name": "Trailer"}, {"name": "AchseVorn_LOD0", "parent": "Trailer"}]})";
    std::ofstream(m_Root / "data" / "characters" / "CartAnimation.model.json")
        << R"({"animations": [{"name": "Bull_Idle", "length": 2.0}]})";
    // The terrain's tables, then what drivers and dynasties read.
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_Sim::SetNameLanguage("english");
    cl_CharacterSystem::ClearLookupTables();
    DropDatabase();
    MakeDatabase(std::string(terraintest::kTerrainTables) + simfixture::CharacterTablesSql() +
                 objtest::ReadData("db/DynastyColors.sql") + kMeasuresSql);
    playcore::lookup::measure::Clear();
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
    SetUpTerrain();
    m_bTotalControl = cl_OrvelWorld::s_bPlayerHasTotalControl;
  }
  void TearDown() override {
    playcore::lookup::measure::Clear();
    cl_OrvelWorld::s_bPlayerHasTotalControl = m_bTotalControl;
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_CharacterSystem::ClearLookupTables();
    TerrainFixture::TearDown();
  }

  // A cart of the type, initialised and set up, standing on the terrain.
  cl_Cart* NewCart(en_CartType type, cl_Vector3 const& position = {1000.0f, 0.0f, 1000.0f},
                   char const* cls = "cl_Cart") {
    auto* cart =
        DynamicCast<cl_Cart>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(cls, nullptr)));
    EXPECT_NE(cart, nullptr);
    if (!cart) return nullptr;
    EXPECT_TRUE(cart->InitByType(type));
    cart->SetMoveArea(m_pTerrain, true);
    cart->SetAssignedArea(m_pTerrain);
    cart->SetPosition(position);
    return cart;
  }
  // A character on the terrain, made as the game makes one.
  cl_Sim* NewSim(cl_Vector3 const& position = {900.0f, 0.0f, 900.0f}) {
    cl_Sim* sim = cl_Sim::Create(m_spWorld, nullptr, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->SetMoveArea(m_pTerrain, true);
    sim->SetAssignedArea(m_pTerrain);
    sim->SetPosition(position);
    return sim;
  }
  cl_Dynasty* NewDynasty(int colour) {
    auto* dynasty = DynamicCast<cl_Dynasty>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
    EXPECT_NE(dynasty, nullptr);
    if (dynasty) dynasty->SetColor(colour);
    return dynasty;
  }

  bool m_bTotalControl = false;
};

}  // namespace vehicletest

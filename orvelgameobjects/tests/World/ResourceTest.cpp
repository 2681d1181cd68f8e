// Resources: the types a prototype offers, growth every five game minutes by season, the stock's
// level shown as model pieces, who knows a resource, its flock, how resources are made (by the
// world, by a building order for a buildable resource), and its record in every layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "PlacementFixture.h"
#include "RecordStream.h"
#include "SimFixture.h"
#include "SyncLogSwitch.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelResource.h"
#include "playcore/Position.h"

namespace placementtest {
namespace {

constexpr int kGrain = 1;
constexpr int kFieldBuilding = kCropField;  // a buildable resource of a model with four pieces

// Resource prototypes, rows of "OrvelResource"; rates per game hour, the same in every season
// unless told.
constexpr int kField = 1;      // grain, capacity 20, 6.0 an hour
constexpr int kPair = 2;       // two types: none selected; the second has a flock (animal 3)
constexpr int kShrinking = 3;  // -12.0 an hour
constexpr int kHerd = 4;       // one type with a flock of animal prototype 2
constexpr int kQuarryRes = 5;  // the buildable quarry's resource, put up for sale without owner
constexpr int kHidden = 6;     // hidden from dynasties that do not know it
constexpr int kShort = 7;      // "entries" of ten values: two types
constexpr int kSeasons = 8;    // 1, 2, 3 and 4 an hour by season
constexpr int kSwitches = 9;   // every switch set: owner needed, "can_change" 3, hidden; two types

std::string Type(int item, int capacity, char const* rate, int proto, int animal = 0) {
  std::string const r = rate;
  return std::to_string(item) + ", " + std::to_string(capacity) + ", " + r + ", " + r + ", " + r +
         ", " + r + ", " + std::to_string(proto) + ", \"Gather\", " + std::to_string(animal);
}

std::string Row(int id, char const* name, int defaultProto, int ownership, int canChange,
                int hidden, std::string const& entries) {
  return "INSERT INTO OrvelResource VALUES (" + std::to_string(id) + ", '" + name + "', " +
         std::to_string(defaultProto) + ", 1, " + std::to_string(ownership) + ", " +
         std::to_string(canChange) + ", " + std::to_string(hidden) + ", '[" + entries + "]');\n";
}

std::string ResourceSql() {
  int const f = kFieldBuilding;
  return "INSERT INTO State VALUES (12, 'burning', NULL);\n"
         "CREATE TABLE OrvelResource (id INTEGER PRIMARY KEY, name TEXT, default_proto INTEGER, "
         "resetonwinter "
         "INTEGER, needownership INTEGER, can_change INTEGER, hidden INTEGER, entries LIST);\n" +
         Row(kField, "Field", f, 0, 0, 0, Type(kGrain, 20, "6.0", f)) +
         Row(kPair, "Pair", f, 0, 1, 0,
             Type(kGrain, 20, "1.0", f) + ", " + Type(kGrain, 10, "1.0", kFeedlot, 3)) +
         Row(kShrinking, "Shrinking", f, 0, 0, 0, Type(kGrain, 20, "-12.0", f)) +
         Row(kHerd, "Herd", kFeedlot, 0, 0, 0, Type(kGrain, 8, "1.0", kFeedlot, 2)) +
         Row(kQuarryRes, "QuarryGround", kQuarry, 1, 0, 0, Type(kGrain, 10, "1.0", kQuarry)) +
         Row(kHidden, "Hidden", f, 0, 0, 1, Type(kGrain, 20, "1.0", f)) +
         Row(kShort, "Short", f, 0, 0, 0, Type(kGrain, 20, "1.0", f) + ", 7") +
         Row(kSeasons, "Seasons", f, 0, 0, 0,
             "1, 40, 1.0, 2.0, 3.0, 4.0, " + std::to_string(f) + ", \"\", 0") +
         Row(kSwitches, "Switches", f, 1, 3, 1,
             Type(kGrain, 20, "1.0", f) + ", " + Type(kGrain, 10, "6.0", kFeedlot, 3));
}

class ResourceTest : public PlacementFixture {
 protected:
  std::string MoreSql() const override {
    // The field's model has its four pieces.
    std::filesystem::create_directories(m_Root / "data" / "buildings");
    for (char const* model : {"field_corn", "feedlot_small"}) {
      std::ofstream(m_Root / "data" / "buildings" / (std::string(model) + ".model.json"))
          << R"({"nodes": [{"name": "piece1"}, {"name": "piece2"}, {"name": "piece3"}, {"name": "piece4"}]})";
    }
    return PlacementFixture::MoreSql() + ResourceSql();
  }

  cl_OrvelResource* NewResource(int proto, cl_Vector3 const& at = {0, 0, 0}) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
    auto* resource = yarvo::DynamicCast<cl_OrvelResource>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelResource", &properties)));
    EXPECT_NE(resource, nullptr) << proto;
    return resource;
  }
  static cl_Inventory& Stock(cl_OrvelResource& resource) {
    return *resource.GetInventory(INVENTORY_STD);
  }
  static void Fill(cl_OrvelResource& resource, int count) {
    EXPECT_EQ(Stock(resource).AddItems(resource.GetItemID(), count, 0.0f), count);
  }
  static void Empty(cl_OrvelResource& resource) {
    float quality = 0.0f;
    Stock(resource).RemoveItems(resource.GetItemID(), resource.GetItemCount(), quality);
  }
  // "Hidden" of the model's pieces 1 to 4.
  static std::vector<int> Pieces(cl_OrvelResource& resource) {
    std::vector<int> hidden;
    drawcore::i_Object3D* model = resource.GetModel();
    for (int n = 1; n <= 4 && model; ++n) {
      drawcore::i_Object3D* piece = model->FindChild(("piece" + std::to_string(n)).c_str());
      hidden.push_back(piece ? piece->GetValueInt("Hidden") : -1);
    }
    return hidden;
  }
  cl_GroundAnimalFlock* FlockChild(cl_OrvelResource& resource) {
    for (int i = 0; i < resource.GetChildCnt(); ++i)
      if (auto* flock = yarvo::DynamicCast<cl_GroundAnimalFlock>(resource.GetChildAt(i)))
        return flock;
    return nullptr;
  }
};

TEST_F(ResourceTest, APrototypeOfOneTypeSelectsItAndOneOfMoreWaitsForSetType) {
  struct st_Case {
    int proto;
    int types, selected, item, buildingProto;
  } const cases[] = {
      {kField, 1, 0, kGrain, kFieldBuilding},
      {kPair, 2, -1, -1, kFieldBuilding},  // none: the prototype's default building
      {99, 0, -1, -1, -1},                 // no row: no types
  };
  for (st_Case const& c : cases) {
    cl_OrvelResource* resource = NewResource(c.proto);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetTypeCount(), c.types) << c.proto;
    EXPECT_EQ(resource->GetSelectedType(), c.selected) << c.proto;
    EXPECT_EQ(resource->GetItemID(), c.item) << c.proto;
    EXPECT_EQ(resource->GetProto(), c.buildingProto) << c.proto;
    EXPECT_EQ(resource->GetScriptFunction() != nullptr, c.selected >= 0) << c.proto;
    EXPECT_EQ(resource->GetLevel(), c.selected >= 0 ? 0 : 1)
        << "without a type the level is 1: " << c.proto;
  }

  // The second type: its building, its capacity, the item kept by the empty slot, its name.
  cl_OrvelResource* pair = NewResource(kPair);
  EXPECT_TRUE(pair->SetType(1));
  EXPECT_EQ(pair->GetProto(), kFeedlot);
  EXPECT_EQ(Stock(*pair).GetSlotCapacity(), 10);
  EXPECT_EQ(Stock(*pair).MaxAddItem(kGrain), 10);
  EXPECT_STREQ(pair->GetScriptFunction(), "Gather");
  // The item's label (the text system reads its "+1" as the form to show).
  EXPECT_STREQ(pair->GetObjectName().ToUtf8().GetBuffer(), "_ITEM_Grain_NAME");
  // The same type again changes nothing, not even the stock.
  Fill(*pair, 4);
  EXPECT_FALSE(pair->SetType(1));
  EXPECT_EQ(pair->GetItemCount(), 4);
  // Outside the types means none.
  EXPECT_TRUE(pair->SetType(7));
  EXPECT_EQ(pair->GetSelectedType(), -1);
  EXPECT_FALSE(pair->SetType(-1));
  EXPECT_EQ(pair->GetItemCount(), 0);
  EXPECT_EQ(pair->FindType(kGrain), 0);
  EXPECT_EQ(pair->FindType(5), -1);
  EXPECT_EQ(pair->GetTypeItem(2), -1);

  // Ten values make two types; the second holds the tenth value as its item and, past the
  // list's end, what a new entry holds.
  cl_OrvelResource* partial = NewResource(kShort);
  ASSERT_EQ(partial->GetTypeCount(), 2);
  t_ResourceEntry const& second = (*partial->GetTypes())[1];
  EXPECT_EQ(second.m_iItemID, 7);
  EXPECT_EQ(second.m_iCapacity, 0);
  EXPECT_EQ(second.m_iProto, 0);
  EXPECT_EQ(second.m_afGrowRate, (std::array<float, 4>{}));
  EXPECT_STREQ(second.m_ScriptFunction.GetBuffer() ? second.m_ScriptFunction.GetBuffer() : "", "");
  EXPECT_EQ(second.m_iAnimalProto, 0);

  // Taking from a resource is free, putting into it refused; everybody sees its stock.
  EXPECT_EQ(pair->GetAccessPriceTake(kGrain, 1, nullptr, INVENTORY_STD), 0);
  EXPECT_EQ(pair->GetAccessPriceGive(kGrain, 1, nullptr, INVENTORY_STD), -1);
  EXPECT_TRUE(pair->IsInventoryVisible(12345));
}

TEST_F(ResourceTest, TheStockGrowsOrShrinksEveryFiveMinutesByTheSeasonsRate) {
  // 6.0 an hour is half a piece per ping: a piece every ten minutes.
  cl_OrvelResource* field = NewResource(kField);
  std::vector<int> counts;
  for (int ping = 0; ping < 5; ++ping) {
    field->Ping5Minutes();
    counts.push_back(field->GetItemCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 2}));
  EXPECT_FLOAT_EQ(field->GetGrowRate(), 6.0f);

  // -12.0 an hour takes a piece a ping down to empty; the growth is back at 0.0 each time.
  cl_OrvelResource* shrinking = NewResource(kShrinking);
  Fill(*shrinking, 3);
  counts.clear();
  for (int ping = 0; ping < 5; ++ping) {
    shrinking->Ping5Minutes();
    counts.push_back(shrinking->GetItemCount());
    EXPECT_EQ(shrinking->GetGrowth(), 0.0f) << ping;
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 0, 0}));

  // A full stock takes no piece, and the growth is used up all the same.
  cl_OrvelResource* full = NewResource(kField);
  Fill(*full, 20);
  full->Ping5Minutes();
  full->Ping5Minutes();
  EXPECT_EQ(full->GetItemCount(), 20);
  EXPECT_EQ(full->GetGrowth(), 0.0f);

  // A burning resource does not grow.
  cl_OrvelResource* burning = NewResource(kField);
  ASSERT_NE(STATE_BURNING, 0u);
  burning->SetState(STATE_BURNING, true);
  for (int ping = 0; ping < 4; ++ping) burning->Ping5Minutes();
  EXPECT_EQ(burning->GetItemCount(), 0);
  EXPECT_EQ(burning->GetGrowth(), 0.0f);

  // The rate is the current season's.
  cl_OrvelResource* seasons = NewResource(kSeasons);
  int const season = static_cast<int>(m_spWorld->Season());
  EXPECT_FLOAT_EQ(seasons->GetGrowRate(), 1.0f + static_cast<float>(season));
}

TEST_F(ResourceTest, TheModelShowsAPiecePerQuarterOfTheStock) {
  cl_OrvelResource* field = NewResource(kField);
  ASSERT_TRUE(field->SetupRenderData(0.0f, 0.1f));
  ASSERT_NE(field->GetModel(), nullptr);
  EXPECT_EQ(Pieces(*field), (std::vector<int>{1, 1, 1, 1}));
  struct st_Case {
    int stock;  // of 20
    int level;
    std::vector<int> hidden;
  } const cases[] = {
      {12, 2, {0, 0, 1, 1}},  // 0.6
      {20, 4, {0, 0, 0, 0}},  // 1.0
      {5, 1, {0, 1, 1, 1}},   // 0.25
      {4, 0, {1, 1, 1, 1}},   // 0.2
  };
  for (st_Case const& c : cases) {
    Empty(*field);
    Fill(*field, c.stock);
    EXPECT_EQ(field->GetLevel(), c.level) << c.stock;
    field->SetupRenderData(0.0f, 0.1f);
    EXPECT_EQ(field->GetShownLevel(), c.level) << c.stock;
    EXPECT_EQ(Pieces(*field), c.hidden) << c.stock;
    EXPECT_FALSE(field->HasChanged());
  }
}

// A prototype without a model (model 0: the quarry) is shown by nothing, frame after frame,
// without an error line each frame.
TEST_F(ResourceTest, APrototypeWithoutAModelIsShownByNothingAndLogsNothing) {
  cl_OrvelResource* quarry = NewResource(kQuarryRes);
  ASSERT_NE(quarry, nullptr);
  services::cl_LogCapture log;
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(quarry->SetupRenderData(0.0f, 0.1f));
  EXPECT_EQ(quarry->GetModel(), nullptr);
  EXPECT_EQ(log.Count(services::EN_LOG_LEVEL_ERROR), 0);
}

TEST_F(ResourceTest, WhoKnowsAResourceSeesItOnTheMinimapAndAHiddenOneOnlyThen) {
  cl_OrvelResource* hidden = NewResource(kHidden);
  EXPECT_TRUE(hidden->IsKnownBy(nullptr));
  EXPECT_FALSE(hidden->ShowInMinimap()) << "no local player's dynasty";
  cl_Dynasty* local = Builder(0.0f)->GetDynasty();
  cl_Dynasty* other = NewDynasty();
  EXPECT_FALSE(hidden->ShowInMinimap());
  EXPECT_FALSE(hidden->IsKnownBy(local));
  hidden->SetupRenderData(0.0f, 0.1f);
  ASSERT_NE(hidden->GetModel(), nullptr);
  EXPECT_EQ(hidden->GetModel()->GetValueInt("Hidden"), 1);
  EXPECT_TRUE(hidden->IsModelHidden());

  hidden->SetKnownBy(local);
  EXPECT_TRUE(hidden->IsKnownBy(local));
  EXPECT_FALSE(hidden->IsKnownBy(other));
  EXPECT_TRUE(hidden->ShowInMinimap());
  hidden->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(hidden->GetModel()->GetValueInt("Hidden"), 0);
  EXPECT_FALSE(hidden->IsModelHidden());

  // A resource that is not hidden keeps its model shown to strangers.
  cl_OrvelResource* open = NewResource(kField);
  open->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(open->GetModel()->GetValueInt("Hidden"), 0);
  EXPECT_FALSE(open->IsModelHidden());
}

TEST_F(ResourceTest, AFlockIsMadeKeptOrRemovedWithTheTypeAndFollowsTheLevel) {
  cl_OrvelResource* herd = NewResource(kHerd, {300, 0, 400});
  cl_GroundAnimalFlock* flock = herd->GetFlock();
  ASSERT_NE(flock, nullptr);
  EXPECT_EQ(FlockChild(*herd), flock);
  EXPECT_EQ(flock->GetProto(), 2u);
  EXPECT_EQ(flock->GetRange(), 300.0f);
  EXPECT_EQ(flock->GetAnimalCount(), 0u);
  EXPECT_TRUE(flock->GetOverrideShowAnimals());
  EXPECT_EQ(flock->GetPosition(), cl_Vector3(300, 0, 400));
  // The flock follows the stock's level.
  Fill(*herd, 6);  // of 8: level 3
  herd->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(flock->GetAnimalCount(), 3u);
  Empty(*herd);
  herd->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(flock->GetAnimalCount(), 0u);

  // A type without animals removes it from the children and the world.
  cl_OrvelResource* pair = NewResource(kPair);
  EXPECT_EQ(pair->GetFlock(), nullptr);
  ASSERT_TRUE(pair->SetType(1));
  cl_SmartPointer<cl_GroundAnimalFlock> sheep = pair->GetFlock();
  ASSERT_NE(sheep, nullptr);
  EXPECT_EQ(sheep->GetProto(), 3u);
  int const id = sheep->GetID();
  ASSERT_TRUE(pair->SetType(0));
  EXPECT_EQ(pair->GetFlockID(), 0);
  EXPECT_EQ(FlockChild(*pair), nullptr);
  m_spWorld->RemoveObjects();
  EXPECT_EQ(m_spWorld->GetObjectByID(id), nullptr);
  // Back to the flock's type: a new one; a resource cleaned up takes its flock along.
  ASSERT_TRUE(pair->SetType(1));
  int const again = pair->GetFlockID();
  EXPECT_NE(again, 0);
  EXPECT_NE(again, id);
  EXPECT_TRUE(pair->CleanUp());
  EXPECT_EQ(pair->GetFlockID(), 0);
  m_spWorld->RemoveObjects();
  EXPECT_EQ(m_spWorld->GetObjectByID(again), nullptr);
}

// A resource's flock is shown even while the animals are switched off, as the level asks.
TEST_F(ResourceTest, AResourcesFlockStaysInSightWhileTheAnimalsAreSwitchedOff) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // With no renderer registered, the camera's path makes a plain "\Renderer" node: it goes with
  // the camera, or a renderer registered by a later test would hang under it, out of sight.
  bool const pathMade = core->FindNode("\\Renderer") == nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> camera =
      drawcore::i_Renderer3D::GetInstance()->CreateCamera();
  ASSERT_TRUE(core->RegisterNode(*camera, "\\Renderer\\MainCam"));
  cl_OrvelResource* herd = NewResource(kHerd, {300, 0, 400});
  cl_GroundAnimalFlock* flock = herd->GetFlock();
  ASSERT_NE(flock, nullptr);
  Fill(*herd, 6);  // of 8: level 3
  cl_GroundAnimalFlock::ms_ShowAnimals = false;
  for (int frame = 0; frame < 2; ++frame) {
    herd->SetupRenderData(0.0f, 0.1f);
    flock->SetupRenderData(0.0f, 0.1f);
  }
  cl_GroundAnimalFlock::ms_ShowAnimals = true;
  core->UnregisterNode(*camera);
  if (pathMade) core->UnregisterNode("\\Renderer");
  ASSERT_EQ(flock->GetAnimals().size(), 3u);
  for (auto const& animal : flock->GetAnimals()) EXPECT_TRUE(animal.m_bVisible);
}

TEST_F(ResourceTest, ResourcesAreFoundByTheirItemAndMadeWhereANodeStands) {
  EXPECT_EQ(cl_OrvelResource::FindResourceProtoByItemID(kGrain),
            kFieldBuilding);  // the first row offering it
  EXPECT_EQ(cl_OrvelResource::FindResourceProtoByItemID(7),
            kFieldBuilding);  // in the short row's second type
  EXPECT_EQ(cl_OrvelResource::FindResourceProtoByItemID(0), -1);
  EXPECT_EQ(cl_OrvelResource::FindResourceProtoByItemID(20),
            -1);  // an animal prototype, not an item position

  cl_SmartPointer<playcore::cl_Position> locator = new playcore::cl_Position("Spot");
  locator->SetPosition(cl_Vector3(100, 0, 200));
  cl_OrvelResource* at = m_spWorld->CreateResource(locator, kField);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->GetPosition(), cl_Vector3(100, 0, 200));
  EXPECT_EQ(at->GetResourceProto(), kField);
  cl_OrvelResource* beside = m_spWorld->CreateResource(at, kHerd);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->GetPosition(), cl_Vector3(100, 0, 200));
  cl_SmartPointer<kernel::cl_CoreNode> plain = new kernel::cl_CoreNode("Plain");
  EXPECT_EQ(m_spWorld->CreateResource(plain, kField), nullptr);
  EXPECT_EQ(m_spWorld->CreateResource(nullptr, kField), nullptr);
}

// A buildable resource is made by its own construction: it stands where it was put, nobody is
// sent away, it joins no plot, gets no road and is not under construction; the presets around
// are renewed and the builder owns it.
TEST_F(ResourceTest, BuildingABuildableResourceMakesTheResourceWithoutConstruction) {
  cl_Sim* builder = Builder(1000.0f);
  cl_Settlement* town = NewSettlement({0, 0, 0});
  // A box beside it shows a preset, which the new resource's clearing takes and gives back.
  PlainPreset("Box");
  cl_Building* box =
      m_spWorld->BuildNewBuilding(kBox, nullptr, nullptr, nullptr, {1500, 0, 500}, {}, false);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(m_pPresets->GetCurrentPresetNumber(box->GetID()), 1);
  m_pPresets->CreatePreset(box->GetID(), 0, false);
  cl_Building* built =
      m_spWorld->BuildNewBuilding(kQuarry, town, nullptr, builder, {500, 7, 500}, {}, true);
  auto* resource = yarvo::DynamicCast<cl_OrvelResource>(built);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->GetResourceProto(), kQuarryRes);
  EXPECT_EQ(resource->GetProto(), kQuarry);
  EXPECT_EQ(resource->GetPosition(), cl_Vector3(500, 7, 500)) << "no height fix";
  EXPECT_FALSE(resource->GetState(STATE_BUILDING));
  EXPECT_EQ(resource->GetProperty("NoStreet"), nullptr);
  EXPECT_EQ(resource->GetSettlement(), town);
  EXPECT_EQ(resource->GetParent(), town->GetBuildings());
  EXPECT_EQ(resource->GetDynasty(), builder->GetDynasty());
  EXPECT_FLOAT_EQ(builder->GetDynasty()->GetMoney(), 700.0f);
  EXPECT_FALSE(resource->GetForSale()) << "owned";
  EXPECT_EQ(m_pPresets->GetCurrentPresetNumber(box->GetID()), 1);

  // Without a builder it waits for a buyer; a building prototype no resource stands for is none.
  cl_Building* unowned =
      m_spWorld->BuildNewBuilding(kQuarry, nullptr, nullptr, nullptr, {-500, 0, 500}, {}, false);
  ASSERT_NE(unowned, nullptr);
  EXPECT_TRUE(unowned->GetForSale());
  EXPECT_EQ(cl_OrvelResource::Create({0, 0, 0}, {}, m_spWorld, nullptr, kHouse), nullptr);
}

class ResourceRecord : public ResourceTest {
 protected:
  static unsigned constexpr kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  template <class T = cl_OrvelResource>
  static T* Find(playcore::cl_SimWorld& world, int id) {
    return yarvo::DynamicCast<T>(static_cast<cl_Root*>(world.GetObjectByID(id)));
  }
};

TEST_F(ResourceRecord, TheRecordRoundTripsAndKeepsThePrototypeAndTheFlock) {
  cl_OrvelResource* pair = NewResource(kPair, {50, 0, 60});
  ASSERT_TRUE(pair->SetType(1));
  Fill(*pair, 3);
  pair->Ping5Minutes();  // growth 1/12
  pair->SetKnownBy(Builder(0.0f)->GetDynasty());
  int const id = pair->GetID();
  int const flock = pair->GetFlockID();

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, kPlain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  std::vector<unsigned char> const resaved = worldsave::SaveWorld(*again, kPlain);
  ASSERT_EQ(resaved.size(), first.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), resaved.begin()));

  cl_OrvelResource* copy = Find(*again, id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetResourceProto(), kPair);
  EXPECT_EQ(copy->GetTypeCount(), 2);
  EXPECT_EQ(copy->GetSelectedType(), 1);
  EXPECT_EQ(copy->GetProto(), kFeedlot);
  EXPECT_EQ(copy->GetItemID(), kGrain);
  EXPECT_EQ(copy->GetItemCount(), 3);
  EXPECT_FLOAT_EQ(copy->GetGrowth(), pair->GetGrowth());
  EXPECT_EQ(copy->GetKnownByMask(), pair->GetKnownByMask());
  EXPECT_EQ(copy->GetCanChange(), 1);
  EXPECT_EQ(copy->GetFlockID(), flock);
  ASSERT_NE(copy->GetFlock(), nullptr);
  EXPECT_EQ(copy->GetFlock()->GetParent(), copy);
  EXPECT_TRUE(copy->GetFlock()->GetOverrideShowAnimals());
  EXPECT_EQ(copy->GetFlock()->GetProto(), 3u);
  // It goes on growing.
  for (int ping = 0; ping < 12; ++ping) copy->Ping5Minutes();
  EXPECT_EQ(copy->GetItemCount(), 4);
}

// Older layouts as their versions wrote them, each read alone (no world reads the prototype's row
// again, so the record's own switches show).
TEST_F(ResourceRecord, OlderLayoutsLoadAsTheyWereWritten) {
  cl_OrvelResource* source = NewResource(kSwitches);
  ASSERT_TRUE(source->SetType(1));
  source->Ping5Minutes();  // growth 0.5
  source->SetKnownBy(Builder(0.0f)->GetDynasty());
  ASSERT_NE(source->GetFlockID(), 0);
  struct st_Case {
    unsigned version;
    int canChange;  // a true bool stood for "can_change" before version 5
    bool ownership, hidden;
  } const cases[] = {
      {1, 160, false, false}, {2, 160, false, false}, {4, 160, false, true},
      {5, 3, false, true},    {6, 3, true, true},     {7, 3, true, true},
  };
  for (st_Case const& c : cases) {
    recordtest::t_Bytes bytes;
    simtest::WithVersion(cl_OrvelResource::m_cs, c.version,
                         [&] { bytes = recordtest::Savegame(*source); });
    cl_SmartPointer<cl_OrvelResource> read = recordtest::LoadedFrom<cl_OrvelResource>(bytes);
    ASSERT_NE(read, nullptr) << c.version;
    EXPECT_EQ(read->GetResourceProto(), kSwitches) << c.version;
    EXPECT_EQ(read->GetGrowth(), 0.5f) << c.version;
    EXPECT_EQ(read->GetKnownByMask(), source->GetKnownByMask()) << c.version;
    EXPECT_EQ(read->GetSelectedType(), 1) << c.version;
    EXPECT_EQ(read->GetDefaultProto(), kFieldBuilding) << c.version;
    EXPECT_TRUE(read->IsResetOnWinter()) << c.version;
    EXPECT_EQ(read->GetCanChange(), c.canChange) << c.version;
    EXPECT_EQ(read->NeedOwnership(), c.ownership) << c.version;
    EXPECT_EQ(read->IsHidden(), c.hidden) << c.version;
    // Before version 7 the flock is the first flock among the children.
    EXPECT_EQ(read->GetFlockID(), source->GetFlockID()) << c.version;
  }
  // A record of a newer layout is refused.
  recordtest::t_Bytes newer;
  simtest::WithVersion(cl_OrvelResource::m_cs, 8, [&] { newer = recordtest::Savegame(*source); });
  cl_SmartPointer<cl_OrvelResource> refused = recordtest::LoadedFrom<cl_OrvelResource>(newer);
  EXPECT_TRUE(!refused || refused->GetResourceProto() != kSwitches);
}

// A world the editor wrote holds only the prototype; a game loading it reads the types and draws
// a stock below the capacity from the world's generator, one draw logged for the peers' sync
// check with the stock unit's line 297.
TEST_F(ResourceRecord, AnEditorWrittenResourceGetsItsTypesAndARandomStock) {
  cl_OrvelResource* field = NewResource(kField);
  int const id = field->GetID();
  playcore::cl_SimWorld::SetEditor(true);
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld, kPlain);
  playcore::cl_SimWorld::SetEditor(false);
  std::vector<int> stocks;
  for (int load = 0; load < 2; ++load) {
    synclogtest::Start();
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> game = worldsave::LoadWorld(bytes, &loaded);
    // The draws of the stock unit: (line, value) of every random entry it logged.
    std::vector<std::pair<int, int>> draws;
    services::cl_SyncLogger const* sync = services::cl_SyncLogger::GetInstance();
    for (int entry = sync->GetFirstHeldID(); entry <= sync->GetLastID(); ++entry) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (sync->GetLog(entry, type, value, file, line) && type == 1 &&
          std::string(file ? file : "") == "OrvelResource.cpp")
        draws.emplace_back(line, value);
    }
    synclogtest::Stop();
    ASSERT_TRUE(loaded);
    cl_OrvelResource* copy = Find(*game, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetItemID(), kGrain);
    EXPECT_LT(copy->GetItemCount(), 20);
    EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{297, copy->GetItemCount()}}));
    stocks.push_back(copy->GetItemCount());
  }
  EXPECT_EQ(stocks[0], stocks[1]) << "the same world's generator draws the same stock";
}

}  // namespace
}  // namespace placementtest

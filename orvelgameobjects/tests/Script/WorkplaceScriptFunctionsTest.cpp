// The script functions for buildings, workers, homes and production on the sample campaign's
// world: type data and AI settings, owner and sale, level-up, rooms, the building's sims, carts,
// guards and water positions, a dynasty's buildings, hiring reasons, producers and homes; and the
// data pack's building, production and hiring scripts, played alike on two worlds of one seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Recipe.h"
#include "orvelgameobjects/Room.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "services/Random.h"

namespace workplacescripttest {
namespace {

using namespace samplescript;
using yarvo::kernel::cl_String;
namespace kernel = yarvo::kernel;

// ---- shared helpers

class WorkplaceScript : public SampleScriptTest {
 protected:
  // The value of a Lua expression evaluated for the context (inside the simulation step unless
  // told otherwise), as text: "" for nil.
  std::string Eval(std::string const& expression, bool inStep = true) {
    RunLua("probe_value = " + expression, inStep);
    return LuaText("probe_value");
  }
  template <class T>
  T* Aliased(char const* name) {
    return yarvo::DynamicCast<T>(m_spHolder->GetAlias(name));
  }
  // The first building the test accepts; null when the sample has none.
  template <class Test>
  cl_Building* FindBuilding(Test test) {
    for (cl_Building* building : Objects<cl_Building>())
      if (test(*building)) return building;
    return nullptr;
  }
  // The sample's bakery, named "Shop", making the first item that has a recipe (m_Product; the
  // first of its materials is m_Material).
  cl_Building* Shop() {
    cl_Building* shop = FindBuilding([](cl_Building& b) {
      return b.GetClass() == EN_BUILDINGCLASS_WORKSHOP && b.GetType() == EN_BUILDINGTYPE_BAKERY;
    });
    if (!shop) return nullptr;
    Name("Shop", shop);
    for (int item = 1; item < 1000 && !m_Product; ++item) {
      cl_Recipe const* recipe = cl_OrvelWorld::GetComponents(item);
      if (!recipe || recipe->GetRecipeList().empty() || !cl_OrvelWorld::GetItemInfo(item)) continue;
      m_Product = item;
      m_Material = recipe->GetRecipeList().begin()->first;
    }
    // The upgrade impact that adds a product.
    if (m_Product) shop->ProcessImpactEffect(6, static_cast<float>(m_Product));
    return shop;
  }
  // The dynasty's residence.
  cl_Building* Residence(cl_Sim* head) {
    return FindBuilding([&](cl_Building& b) {
      return b.GetDynasty() == head->GetDynasty() && b.GetType() == EN_BUILDINGTYPE_RESIDENCE;
    });
  }
  // A grown-up citizen of the town without work or dynasty, of the gender (-1: any), not yet
  // named `except`.
  cl_Sim* Citizen(int gender = -1, cl_Sim* except = nullptr) {
    for (cl_Sim* sim : Objects<cl_Sim>()) {
      if (sim == except || sim->GetDynasty() || !sim->GetSettlement() ||
          sim->GetWorkingPlaceId() > 0 || sim->GetState(STATE_CHILD) || !sim->GetCharacterSystem())
        continue;
      if (gender != -1 && static_cast<int>(sim->GetCharacterSystem()->GetGender()) != gender)
        continue;
      return sim;
    }
    return nullptr;
  }
  int m_Product = 0;
  int m_Material = 0;

  static void SetAISetting(cl_Building& building, int byte, int value) {
    cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->m_Code = cl_BuildingCommand::EN_CODE_AI_SETTING;
    order->m_Param = (static_cast<uint32_t>(byte) << 8) + static_cast<uint32_t>(value);
    building.ProcessCommand(*order);
  }
};

// ---- the rows' failure values, from a script

TEST_F(WorkplaceScript, FailureValuesAndEdgeCasesOfTheRows) {
  ASSERT_TRUE(StartSample());
  AddGone();
  auto* gone = Make<cl_Building>(*m_pWorld, "cl_Building");
  ASSERT_NE(gone, nullptr);
  Name("GoneBuilding", gone);
  gone->InternalRemove();
  TakeWarnings();
  EXPECT_EQ(RunCases("Test/Game/Workplace.lua"), "");
  std::string const warnings = TakeWarnings();
  for (char const* line :
       {"BuildingGetLevel: the object of the alias GoneBuilding has left the world",
        "BuildingCanProduce: invalid item found (NoSuchThing).",
        "SimCanBeHired: no alias object with the name Nobody found",
        "GetHomeBuildingId: no alias object with the name Nobody found"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  EXPECT_EQ(ScriptErrors(), "");
  // World changes keep to the simulation step; readers and the rooms' presentation run anywhere.
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  bool const forSale = shop->GetForSale();
  EXPECT_EQ(
      Eval(std::string("BuildingSetForSale('Shop', ") + (forSale ? "false" : "true") + ")", false),
      "false");
  EXPECT_EQ(shop->GetForSale(), forSale);
  EXPECT_NE(
      TakeWarnings().find("BuildingSetForSale: changes the world outside the simulation step"),
      std::string::npos);
  EXPECT_EQ(Eval("BuildingGetLevel('Shop')", false), "1");
  EXPECT_EQ(Eval("SimHire('Sim', 'Shop')", false), "WrongParams");
}

// ---- type data, prices and AI settings

TEST_F(WorkplaceScript, TypeDataReadsTheRecordAndItsDefaults) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  // A building without a type record: level 1, class and type 0.
  auto* bare = Make<cl_Building>(*m_pWorld, "cl_Building");
  ASSERT_NE(bare, nullptr);
  Name("Bare", bare);
  cl_Building* fishers =
      FindBuilding([](cl_Building& b) { return b.GetType() == EN_BUILDINGTYPE_FISHINGHUT; });
  ASSERT_NE(fishers, nullptr);
  Name("Fishers", fishers);
  t_BuildingInfo const* info = shop->GetInfo();
  ASSERT_NE(info, nullptr);
  int const proto = shop->GetProto();
  ASSERT_NE(m_Product, 0);
  int const item = m_Product;
  char const* itemName = yarvo::playcore::lookup::item::ID2Name(item);
  ASSERT_TRUE(itemName && *itemName);
  char const* typeName = cl_OrvelWorld::en_BuildingType2String(en_BuildingType(shop->GetType()));
  ASSERT_TRUE(typeName && *typeName);
  struct st_Case {
    std::string m_Expression;
    std::string m_Expected;
  } const cases[] = {
      {"BuildingGetLevel('Bare')", "1"},
      {"BuildingGetClass('Bare')", "0"},
      {"BuildingGetType('Bare')", "0"},
      {"BuildingGetLevel('Sim')", "-1"},  // no building
      {"GetBuildingBasePrice(" + std::to_string(proto) + ")", std::to_string(info->price)},
      {"BuildingGetPriceProto(" + std::to_string(proto) + ")", std::to_string(info->price)},
      {"BuildingGetBaseHP(" + std::to_string(proto) + ")", std::to_string(info->basehp)},
      {"GetBuildingBasePrice(0)", "-1"},
      {"BuildingGetBaseHP(-3)", "-1"},
      {"GetBuildingBasePrice(99999)", "-1"},
      {"BuildingGetPriceProto(99999)", "-1"},
      {"BuildingCanProduce('Shop', " + std::to_string(item) + ")", "true"},
      {std::string("BuildingCanProduce('Shop', '") + itemName + "')", "true"},
      {"BuildingCanProduce('Bare', " + std::to_string(item) + ")", "false"},
      {"BuildingCanProduce('Shop', " + std::to_string(m_Material) + ")", "false"},  // a material
      // The fishing hut's catches are its material and its product: state 3.
      {"BuildingCanProduce('Fishers', 310)", "true"},
      {"BuildingCanProduce('Shop', 'NoSuchThing')", "false"},
      {std::string("Name2BuildingType('") + typeName + "')", std::to_string(shop->GetType())},
      {"BuildingGetProto('Shop')", std::to_string(proto)},
  };
  for (st_Case const& c : cases) EXPECT_EQ(Eval(c.m_Expression), c.m_Expected) << c.m_Expression;
  EXPECT_NE(TakeWarnings().find("BuildingCanProduce: invalid item found (NoSuchThing)."),
            std::string::npos);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, AISettingsByNameInTheirByteOrderAndDependencies) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  // Name, its byte in the building, and a value that tells the bytes apart.
  struct st_Setting {
    char const* m_Name;
    int m_Byte;
  } const settings[] = {
      {"Enable", 0},
      {"Produce", 1},
      {"Produce_Selection", 2},
      {"Produce_Stock", 3},
      {"BuySell", 4},
      {"BuySell_Radius", 5},
      {"BuySell_PriceLevel", 6},
      {"BuySell_SellStock", 7},
      {"BuySell_Carts", 8},
      {"Workers", 9},
      {"Workers_Quality", 10},
      {"Workers_Favor", 11},
      {"Budget", 12},
      {"Budget_Repair", 13},
      {"Budget_Upgrades", 14},
  };
  for (st_Setting const& s : settings) SetAISetting(*shop, s.m_Byte, 20 + s.m_Byte);
  for (st_Setting const& s : settings) {
    EXPECT_EQ(Eval(std::string("BuildingGetAISetting('Shop', '") + s.m_Name + "')"),
              std::to_string(20 + s.m_Byte))
        << s.m_Name;
  }
  struct st_Case {
    char const* m_What;
    int m_Byte;  // set first (-1: nothing)
    int m_Value;
    char const* m_Setting;
    char const* m_Expected;
  } const cases[] = {
      {"names without case", -1, 0, "workers_QUALITY", "30"},
      {"an unknown name", -1, 0, "Juggling", "-1"},
      {"255 is not set", 13, 255, "Budget_Repair", "-1"},
      {"the radius without buying and selling", 4, 0, "BuySell_Radius", "-1"},
      {"buying and selling itself at 0", -1, 0, "BuySell", "0"},
      {"a setting on its own under Enable", 9, 0, "Workers", "0"},
      {"Enable at 0 is read without a dependency", 0, 0, "Enable", "0"},
      {"and closes every other", -1, 0, "Produce", "-1"},
  };
  for (st_Case const& c : cases) {
    if (c.m_Byte >= 0) SetAISetting(*shop, c.m_Byte, c.m_Value);
    EXPECT_EQ(Eval(std::string("BuildingGetAISetting('Shop', '") + c.m_Setting + "')"),
              c.m_Expected)
        << c.m_What;
  }
}

// ---- owner, sale and level-up

TEST_F(WorkplaceScript, OwnerAndSaleKeepToClassDynastyAndBuyMode) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  int const cls = shop->GetCharacterClassType();
  ASSERT_GT(cls, 0);
  // The present owner is of the workshop's class, the other sim is not.
  m_pSim->SetCharacterClass(cls);
  m_pOther->SetCharacterClass(cls == 1 ? 2 : 1);
  ASSERT_TRUE(shop->SetOwnerSim(m_pSim));
  EXPECT_EQ(Eval("BuildingSetOwner('Shop', 'Other')"), "false");
  EXPECT_EQ(shop->GetOwnerSim(), m_pSim);
  EXPECT_EQ(Eval("BuildingSetOwner('Shop', 'Other', true)"), "true");
  EXPECT_EQ(shop->GetOwnerSim(), m_pOther);
  // Back to a sim of the class: allowed without Force.
  EXPECT_EQ(Eval("BuildingSetOwner('Shop', 'Sim')"), "true");
  EXPECT_EQ(Eval("BuildingGetOwner('Shop', 'Owner')"), "true");
  EXPECT_EQ(Aliased<cl_Sim>("Owner"), m_pSim);

  // Buying: only a dynasty's sim; BM_NORMAL pays the buy price, BM_STARTUP nothing.
  cl_Sim* citizen = Citizen();
  ASSERT_NE(citizen, nullptr);
  Name("Citizen", citizen);
  std::vector<cl_Building*> buyable;
  for (cl_Building* b : Objects<cl_Building>())
    if (b->IsBuyable() && b->GetDynasty() != m_pSim->GetDynasty() && b != shop)
      buyable.push_back(b);
  ASSERT_GE(buyable.size(), 2u);
  Name("First", buyable[0]);
  Name("Second", buyable[1]);
  cl_Dynasty* dynasty = m_pSim->GetDynasty();
  dynasty->ChangeMoney(100000.0f, "IncomeOther", true);
  EXPECT_EQ(Eval("BuildingBuy('First', 'Citizen')"), "false");
  EXPECT_NE(buyable[0]->GetDynasty(), dynasty);
  int const price = std::stoi(Eval("BuildingGetBuyPrice('First')"));
  EXPECT_GT(price, 0);
  float money = dynasty->GetMoney();
  EXPECT_EQ(Eval("BuildingBuy('First', 'Sim')"), "true");
  EXPECT_EQ(buyable[0]->GetDynasty(), dynasty);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), money - static_cast<float>(price));
  money = dynasty->GetMoney();
  EXPECT_EQ(Eval("BuildingBuy('Second', 'Sim', BM_STARTUP)"), "true");
  EXPECT_EQ(buyable[1]->GetDynasty(), dynasty);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), money);
  // For sale and back.
  EXPECT_EQ(Eval("BuildingSetForSale('First', true)"), "true");
  EXPECT_EQ(Eval("BuildingGetForSale('First')"), "true");
  EXPECT_EQ(Eval("BuildingSetForSale('First', false)"), "true");
  EXPECT_EQ(Eval("BuildingGetForSale('First')"), "false");
  EXPECT_EQ(Eval("BuildingGetCity('First', 'Town')"), "true");
  EXPECT_EQ(Aliased<cl_Settlement>("Town"), buyable[0]->GetSettlement());
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, LevelMeUpAsksForTheNextPrototypeInternalLevelUpActsAtOnce) {
  ASSERT_TRUE(StartSample());
  uint64_t const levelingUp = cl_OrvelObject::FindState("levelingup");
  ASSERT_NE(cl_OrvelObject::GetStateInfo(levelingUp), nullptr);
  // Two worker houses: one rises a level, the other is raised to the top of its line at once.
  std::vector<cl_Building*> huts;
  for (cl_Building* b : Objects<cl_Building>())
    if (b->GetType() == EN_BUILDINGTYPE_WORKER_HOUSING && b->GetLevelUpBuilding() != -1)
      huts.push_back(b);
  ASSERT_GE(huts.size(), 2u);
  Name("Hut", huts[0]);
  Name("Top", huts[1]);
  int const next = huts[0]->GetLevelUpBuilding();
  std::string const hutNext = std::to_string(next);
  EXPECT_EQ(Eval("BuildingCanLevelUp('Hut', " + hutNext + ")"), "true");
  EXPECT_EQ(Eval("BuildingCanLevelUp('Hut', 4)"), "false");  // a residence is no hut's next level
  EXPECT_EQ(Eval("BuildingLevelMeUp('Hut', 4)"), "false");
  EXPECT_EQ(Eval("BuildingLevelMeUp('Hut', " + hutNext + ")"), "true");
  int proto = 0;
  EXPECT_TRUE(huts[0]->GetValueInt("LevelUpProto", proto));
  EXPECT_EQ(proto, next);
  EXPECT_TRUE(huts[0]->GetState(levelingUp));
  EXPECT_EQ(huts[0]->GetProto(), huts[1]->GetProto());  // the state rebuilds it later

  // At once, along the line to its end.
  int steps = 0;
  for (int target = huts[1]->GetLevelUpBuilding(); target != -1 && steps < 5;
       target = huts[1]->GetLevelUpBuilding(), ++steps) {
    EXPECT_EQ(Eval("BuildingInternalLevelUp('Top', " + std::to_string(target) + ")"), "true");
    EXPECT_EQ(huts[1]->GetProto(), target);
  }
  EXPECT_GE(steps, 1);
  // At the top: no prototype to ask for, nothing set.
  EXPECT_EQ(Eval("BuildingLevelMeUp('Top')"), "false");
  EXPECT_FALSE(huts[1]->GetValueInt("LevelUpProto", proto));
  EXPECT_FALSE(huts[1]->GetState(levelingUp));
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- rooms, positions and the building's objects

TEST_F(WorkplaceScript, RoomAnimationsChooseTheRoomByUpgrade) {
  ASSERT_TRUE(StartSample());
  cl_Building* roomy =
      FindBuilding([](cl_Building& b) { return b.GetRoomCnt() > 0 && b.GetRoom(0); });
  ASSERT_NE(roomy, nullptr);
  Name("Roomy", roomy);
  cl_Room* main = roomy->GetRoom(0);
  // An upgrade that exists, but none of the building's rooms is of it.
  std::string absent;
  for (int id = 1; id < 400 && absent.empty(); ++id) {
    bool present = false;
    for (int i = 0; i < roomy->GetRoomCnt(); ++i)
      present = present || (roomy->GetRoom(i) && roomy->GetRoom(i)->GetRoomTypeID() == id);
    cl_Building::st_UpgradeInfo* upgrade =
        cl_Building::GetBuildingUpgradeByType(roomy->GetType(), id);
    if (!present && upgrade) absent = upgrade->name;
  }
  struct st_Case {
    std::string m_Call;
    char const* m_Expected;
  } const cases[] = {
      {"StartRoomAnimation('Roomy', '', 'Fire')", "true"},
      {"SetRoomAnimationTime('Roomy', '', 'Fire', 2.5)", "true"},
      {"StopRoomAnimation('Roomy', '', 'Fire')", "true"},
      {"StartRoomAnimation('Roomy', 'NoSuchUpgrade', 'Fire')", "false"},
      {"StartRoomAnimation('Sim', '', 'Fire')", "false"},
  };
  for (st_Case const& c : cases) EXPECT_EQ(Eval(c.m_Call, false), c.m_Expected) << c.m_Call;
  if (!absent.empty()) {
    EXPECT_EQ(Eval("StartRoomAnimation('Roomy', '" + absent + "', 'Fire')", false), "false");
  }
  // The animation went to room 0: started, timed and stopped there.
  ASSERT_FALSE(main->GetAnimationEntries().empty());
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, TheBuildingsSimsCartsAndWaterPositions) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  // Sims in the building by name and property.
  cl_Sim* citizen = Citizen();
  ASSERT_NE(citizen, nullptr);
  Name("Citizen", citizen);
  citizen->SetAssignedArea(shop);
  shop->GetSimsNode()->AddLink(*citizen);
  citizen->SetValueInt("Mark", 17);
  std::string const first = citizen->GetFirstName().ToUtf8().GetBuffer();
  std::string const last = citizen->GetLastName().ToUtf8().GetBuffer();
  EXPECT_EQ(Eval("BuildingFindSimByName('Shop', '" + first + "', '" + last + "', 'ByName')"),
            "true");
  EXPECT_EQ(Aliased<cl_Sim>("ByName"), citizen);
  EXPECT_EQ(Eval("BuildingFindSimByName('Shop', '" + first + "', 'Nobody', 'NoName')"), "false");
  EXPECT_EQ(Eval("BuildingFindSimByProperty('Shop', 'Mark', 17, 'ByMark')"), "true");
  EXPECT_EQ(Aliased<cl_Sim>("ByMark"), citizen);
  EXPECT_EQ(Eval("BuildingFindSimByProperty('Shop', 'Mark', 18, 'NoMark')"), "false");
  EXPECT_EQ(Eval("BuildingGetSimCount('Shop')"), std::to_string(shop->GetSimsNode()->GetLinkCnt()));
  // Carts: bought without pay, counted and handed back.
  int const carts = shop->GetCartCount(VT_ALL);
  EXPECT_EQ(Eval("BuildingBuyCart('Shop', EN_CT_MIDDLE, false, 'NewCart')"), "true");
  ASSERT_NE(Aliased<cl_Cart>("NewCart"), nullptr);
  EXPECT_EQ(Eval("BuildingGetCartCount('Shop')"), std::to_string(carts + 1));
  EXPECT_EQ(Eval("BuildingGetCart('Shop', " + std::to_string(carts) + ", 'LastCart')"), "true");
  EXPECT_EQ(Aliased<cl_Cart>("LastCart"), Aliased<cl_Cart>("NewCart"));
  EXPECT_EQ(Eval("BuildingGetCart('Shop', 99, 'NoCart')"), "false");
  // Water positions: set from two positions, handed back as new ones in the terrain's area.
  cl_SmartPointer<yarvo::playcore::cl_Position> water = new yarvo::playcore::cl_Position();
  cl_SmartPointer<yarvo::playcore::cl_Position> land = new yarvo::playcore::cl_Position();
  water->SetPosition(yarvo::services::cl_Vector3(10.0f, 1.0f, 20.0f));
  land->SetPosition(yarvo::services::cl_Vector3(30.0f, 2.0f, 40.0f));
  Name("Water", water);
  Name("Land", land);
  EXPECT_EQ(Eval("BuildingGetWaterPos('Shop', false, 'NoWater')"),
            shop->HasWaterPosition(true) ? "true" : "false");
  EXPECT_EQ(Eval("BuildingSetWaterPos('Shop', 'Water', 'Land')"), "true");
  EXPECT_EQ(Eval("BuildingGetWaterPos('Shop', false, 'W')"), "true");
  EXPECT_EQ(Eval("BuildingGetWaterPos('Shop', true, 'L')"), "true");
  auto* w = Aliased<yarvo::playcore::cl_Position>("W");
  auto* l = Aliased<yarvo::playcore::cl_Position>("L");
  ASSERT_TRUE(w && l);
  EXPECT_EQ(w->GetPosition(), water->GetPosition());
  EXPECT_EQ(l->GetPosition(), land->GetPosition());
  EXPECT_EQ(w->GetMoveAreaID(), m_pWorld->GetTerrainID());
  EXPECT_EQ(w->GetParent(), m_spHolder.Get());
  // One position: the second is the zero vector.
  EXPECT_EQ(Eval("BuildingSetWaterPos('Shop', 'Water')"), "true");
  EXPECT_EQ(shop->GetWaterPosition(false), yarvo::services::cl_Vector3());
  // A water position searched near the shore lies in the water map's area.
  if (Eval("BuildingFindWaterPos('Water', 'Land', 'Found')") == "true") {
    EXPECT_EQ(Aliased<yarvo::playcore::cl_Position>("Found")->GetMoveAreaID(), 4);
  }
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, GuardsAndFunctionCharacters) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  size_t const animals = Objects<cl_Animal>().size();
  EXPECT_EQ(Eval("CreateBuildingGuard('Shop', 'Dog')"), "1");
  std::vector<cl_Animal*> made = Objects<cl_Animal>();
  ASSERT_EQ(made.size(), animals + 1);
  cl_Animal* guard = nullptr;
  for (cl_Animal* animal : made)
    if (animal->GetOwnerBuilding() == shop) guard = animal;
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->GetAnimalName(), kernel::cl_String("Dog"));
  // A kind that leaves the models' folder makes nothing.
  for (char const* kind : {"../Dog", "/Dog", "C:Dog"}) {
    EXPECT_EQ(Eval(std::string("CreateBuildingGuard('Shop', '") + kind + "')"), "-1") << kind;
  }
  EXPECT_EQ(Objects<cl_Animal>().size(), animals + 1);
  EXPECT_NE(
      TakeWarnings().find("CreateBuildingGuard: the animal ../Dog is not in the models folder"),
      std::string::npos);
  // A function character of a building whose type has one.
  cl_Building* served = nullptr;
  int record = -1;
  for (cl_Building* building : Objects<cl_Building>()) {
    for (int id = 0; id < yarvo::playcore::lookup::building_npc::NumRecords() && !served; ++id) {
      int const npc = yarvo::playcore::lookup::building_npc::RecordIndex2ID(id);
      if (building->GetBuildingNPC(npc)) {
        served = building;
        record = npc;
      }
    }
    if (served) break;
  }
  if (served) {
    Name("Served", served);
    EXPECT_EQ(Eval("BuildingGetNPC('Served', " + std::to_string(record) + ", 'Npc')"), "true");
    EXPECT_EQ(Aliased<cl_Sim>("Npc"), served->GetBuildingNPC(record));
  }
  EXPECT_EQ(Eval("BuildingGetNPC('Shop', 9999, 'NoNpc')"), "false");
  // Flags: without a flag model nothing is coloured.
  EXPECT_EQ(Eval("BuildingSetFlagColor('Shop')", false), shop->GetFlagModel(1) ? "1" : "0");
  EXPECT_EQ(Eval("BuildingGetFlag('Shop', 'Flag', 7)", false), "0");
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- the buildings of a dynasty and of the world

TEST_F(WorkplaceScript, DynastyBuildingsCountedDrawnAndTheNearestFirstInTheList) {
  ASSERT_TRUE(StartSample());
  cl_Dynasty* dynasty = m_pSim->GetDynasty();
  // Give the player's dynasty a second building of another class.
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(shop->Buy(m_pSim, BM_STARTUP));
  int const all = dynasty->GetBuildingCount(-1, -1, nullptr);
  ASSERT_GE(all, 2);
  int const shops = dynasty->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr);
  ASSERT_LT(shops, all);
  cl_Sim* citizen = Citizen();
  ASSERT_NE(citizen, nullptr);
  Name("Citizen", citizen);
  struct st_Case {
    std::string m_Call;
    std::string m_Expected;
  } const cases[] = {
      {"DynastyGetBuildingCount('Sim')", std::to_string(all)},
      {"DynastyGetBuildingCount('Sim', 'x')", std::to_string(all)},
      {"DynastyGetBuildingCount('Sim', nil, 'y')", std::to_string(all)},
      {"DynastyGetBuildingCount('Sim', " + std::to_string(EN_BUILDINGCLASS_WORKSHOP) + ")",
       std::to_string(shops)},
      {"DynastyGetBuildingCount('Citizen')", "0"},
      {"DynastyGetBuildingCount2('Dynasty')",
       std::to_string(dynasty->GetBuildingNode()->GetLinkCnt())},
      {"DynastyGetBuilding2('Sim', 99, 'None')", "false"},
      {"GetMaxWorkshopCount('Citizen')", "false"},
      {"LuaType(GetMaxWorkshopCount('Sim'))", "number"},
      {"CanBuildWorkshop('Citizen')", "false"},
  };
  for (st_Case const& c : cases) EXPECT_EQ(Eval(c.m_Call), c.m_Expected) << c.m_Call;
  EXPECT_EQ(Eval("DynastyGetBuilding2('Sim', 0, 'Zeroth')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("Zeroth"),
            yarvo::DynamicCast<cl_Building>(dynasty->GetBuildingNode()->GetLinkAt(0)));

  // The random building is the world generator's draw among the living ones.
  std::vector<cl_Building*> living;
  for (cl_Building* building : dynasty->Buildings())
    if (!building->GetState(STATE_DEAD)) living.push_back(building);
  yarvo::services::cl_Random copy;
  copy.SetState(m_pWorld->GetRandom().GetState());
  cl_Building* expected = living[static_cast<size_t>(copy.Rand(static_cast<int>(living.size())))];
  EXPECT_EQ(Eval("DynastyGetRandomBuilding('Sim', nil, nil, 'Drawn')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("Drawn"), expected);
  EXPECT_EQ(m_pWorld->GetRandom().GetState(), copy.GetState());
  EXPECT_EQ(Eval("DynastyGetRandomBuilding('Sim', 999, nil, 'NoneDrawn')"), "false");
  EXPECT_EQ(Eval("DynastyGetRandomBuilding('Citizen', nil, nil, 'NoneDrawn')"), "false");

  // Two buildings at the same distance: the first in the world's list wins.
  std::vector<cl_Building*> list = Objects<cl_Building>();
  ASSERT_GE(list.size(), 2u);
  cl_Building* earlier = list[0];
  cl_Building* later = list[1];
  later->SetPosition(earlier->GetPosition());
  citizen->SetPosition(earlier->GetPosition() + yarvo::services::cl_Vector3(3.0f, 0.0f, 4.0f));
  EXPECT_EQ(Eval("FindNearestBuilding('Citizen', -1, -1, -1, false, 'Near')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("Near"), earlier);
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- workers: finding, hiring, firing

TEST_F(WorkplaceScript, HiringReasonsAndTheEmployersProfession) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(shop->Buy(m_pSim, BM_STARTUP));
  // A workshop bought comes with its first hand.
  int const staff = shop->GetPeopleCount();
  shop->SetMaxWorkers(staff + 2);
  cl_Dynasty* dynasty = m_pSim->GetDynasty();
  int const employees = dynasty->GetWorkerCount(-1);
  // A woman and a man of the town; the workshop's profession takes either.
  cl_Sim* woman = Citizen(1);
  cl_Sim* man = Citizen(0);
  ASSERT_TRUE(woman && man);
  ASSERT_EQ(cl_CharacterSystem::GetProfessionGender(en_ProfessionType(shop->GetProfession())), 2);
  Name("Woman", woman);
  Name("Man", man);
  dynasty->ChangeMoney(-dynasty->GetMoney(), "IncomeOther", true);
  struct st_Case {
    char const* m_Call;
    char const* m_Expected;
  } const broke[] = {
      // A dynasty's own member is nobody's worker.
      {"SimCanBeHired('Sim', 'Shop')", "NoHire"},
      {"SimCanBeHired('Woman', 'Shop')", "NoMoney"},
      // Without the fee nothing is asked of the purse.
      {"SimCanBeHired('Woman', 'Shop', false)", ""},
      // An employer that is no building hires for profession 20, which has no row: men only.
      {"SimCanBeHired('Woman', 'Dynasty', false)", "WrongGender"},
      {"SimCanBeHired('Man', 'Dynasty', false)", ""},
      {"SimHire('Woman', 'Shop')", "NoMoney"},
      {"SimCanBeHired('Woman', 'Nobody')", "WrongParams"},
      {"SimHire('Woman')", "WrongParams"},
      {"FindWorker('Shop')", "WrongParams"},
  };
  for (st_Case const& c : broke) EXPECT_EQ(Eval(c.m_Call), c.m_Expected) << c.m_Call;
  // The employer's own reason: a full workshop.
  shop->SetMaxWorkers(staff);
  EXPECT_EQ(Eval("SimCanBeHired('Woman', 'Shop', false)"), "NoSpace");
  EXPECT_EQ(Eval("BuildingCanHireNewWorker('Shop')"), "false");
  shop->SetMaxWorkers(staff + 2);
  EXPECT_EQ(Eval("BuildingCanHireNewWorker('Shop')"), "true");
  // With money: hired, the employee of the dynasty, and fired again.
  dynasty->ChangeMoney(100000.0f, "IncomeOther", true);
  EXPECT_EQ(Eval("SimHire('Woman', 'Shop')"), "");
  EXPECT_EQ(woman->GetWorkingPlaceId(), shop->GetID());
  EXPECT_EQ(Eval("SimHire('Man', 'Shop', false)"), "");
  auto const number = [](int value) { return std::to_string(value); };
  EXPECT_EQ(Eval("BuildingGetWorkerCount('Shop')"), number(staff + 2));
  EXPECT_EQ(Eval("BuildingGetMaxWorkerCount('Shop')"), number(staff + 2));
  EXPECT_EQ(Eval("BuildingGetWorker('Shop', " + number(staff + 1) + ", 'Last')"), "true");
  EXPECT_EQ(Aliased<cl_Sim>("Last"), man);
  EXPECT_EQ(Eval("BuildingGetWorker('Shop', " + number(staff + 2) + ", 'Beyond')"), "false");
  // The dynasty's employees in the order they came; -1 is any profession.
  EXPECT_EQ(Eval("DynastyGetWorkerCount('Sim')"), number(employees + 2));
  EXPECT_EQ(Eval("DynastyGetWorker('Sim', -1, 0, 'FirstHand')"), "true");
  EXPECT_EQ(Aliased<cl_Sim>("FirstHand"), dynasty->GetEmployeeNode()->GetLinkAt(0));
  EXPECT_EQ(Eval("DynastyGetWorker('Sim', -1, " + number(employees) + ", 'NewHand')"), "true");
  EXPECT_EQ(Aliased<cl_Sim>("NewHand"), woman);
  EXPECT_EQ(Eval("DynastyGetWorker('Sim', -1, " + number(employees + 2) + ", 'NoHand')"), "false");
  EXPECT_EQ(Eval("SimGetWorkingPlaceID('Woman')"), number(shop->GetID()));
  EXPECT_EQ(Eval("SimGetWorkingPlace('Woman', 'Place')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("Place"), shop);
  EXPECT_EQ(Eval("Fire('Woman')"), "true");
  EXPECT_LE(woman->GetWorkingPlaceId(), 0);
  EXPECT_EQ(Eval("DynastyGetWorkerCount('Sim')"), number(employees + 1));
  // A dynasty's member is not fired.
  EXPECT_EQ(Eval("Fire('Sim')"), "false");
  // The wage of a non-sim is 1, not 0; the missing building is now an argument error.
  EXPECT_EQ(Eval("SimGetWage('Shop')"), "1");
  EXPECT_EQ(Eval("SimCanWorkHere('Woman', 'Nobody')"), "false");
  EXPECT_NE(TakeWarnings().find("SimCanWorkHere: no alias object with the name Nobody found"),
            std::string::npos);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, FindWorkerAndHireableFollowTheTown) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  cl_Settlement* town = shop->GetSettlement();
  ASSERT_NE(town, nullptr);
  // The town offers workers to a dynasty's workshop.
  ASSERT_TRUE(shop->Buy(m_pSim, BM_STARTUP));
  EXPECT_EQ(Eval("FindWorker('Shop', 'Found')"), "");
  auto* found = Aliased<cl_Sim>("Found");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetSettlement(), town);
  // Nobody of the town may be hired: nobody found, and the alias stays as it was.
  for (cl_Sim* sim : Objects<cl_Sim>()) {
    if (sim->GetSettlement()) {
      Name("Each", sim);
      EXPECT_EQ(Eval("SimSetHireable('Each', false)"), "true");
      EXPECT_FALSE(sim->GetCanBeHired());
    }
  }
  EXPECT_EQ(Eval("FindWorker('Shop', 'Found')"), "NoWorker");
  EXPECT_EQ(Aliased<cl_Sim>("Found"), found);
  // A sim of no town keeps its flag.
  cl_Sim* loner = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
  ASSERT_NE(loner, nullptr);
  ASSERT_EQ(loner->GetSettlement(), nullptr);
  Name("Loner", loner);
  EXPECT_EQ(Eval("SimSetHireable('Loner', false)"), "false");
  EXPECT_TRUE(loner->GetCanBeHired());
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- production and homes

TEST_F(WorkplaceScript, ProducersCountTheOwnerOnlyWhereItProduces) {
  ASSERT_TRUE(StartSample());
  cl_Building* shop = Shop();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(shop->Buy(m_pSim, BM_STARTUP));
  ASSERT_EQ(shop->GetOwnerSim(), m_pSim);
  cl_Building* elsewhere = Residence(m_pSim);
  ASSERT_NE(elsewhere, nullptr);
  Name("Elsewhere", elsewhere);
  int const item = m_Product;
  std::string const count =
      "BuildingGetProducerCount('Shop', PT_ITEM, " + std::to_string(item) + ")";
  EXPECT_EQ(Eval("SimSetProduceItemID('Sim', " + std::to_string(item) + ", 0)"), "true");
  EXPECT_EQ(Eval("SimGetProduceItemID('Sim')"), std::to_string(item));
  EXPECT_EQ(Eval(count), "0");
  RunLua("StartProduction('Sim', 'Shop')");
  EXPECT_EQ(Eval(count), "1");
  EXPECT_EQ(Eval("BuildingGetProducerCount('Shop', PT_ITEM, 0)"), "0");
  RunLua("StartProduction('Sim', 'Elsewhere')");
  EXPECT_EQ(Eval(count), "0");
  // A worker of the shop producing the item counts as well.
  cl_Sim* worker = Citizen();
  ASSERT_NE(worker, nullptr);
  Name("Worker", worker);
  EXPECT_EQ(Eval("SimHire('Worker', 'Shop', false)"), "");
  EXPECT_EQ(Eval("SimSetProduceItemID('Worker', " + std::to_string(item) + ", 0)"), "true");
  EXPECT_EQ(Eval(count), "1");
  EXPECT_EQ(Eval("SimPauseWorking('Worker')"), "true");
  // Nothing found: nothing pushed, the script reads nil.
  EXPECT_EQ(Eval("#{SimFindProduction('Sim')}"), "0");
  EXPECT_EQ(Eval("#{StopProduction('Sim')}"), "0");
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceScript, HomesAndWhereaboutsOfASim) {
  ASSERT_TRUE(StartSample());
  cl_Sim* citizen = Citizen();
  ASSERT_NE(citizen, nullptr);
  cl_Building* home = citizen->GetHome();
  ASSERT_NE(home, nullptr);
  Name("Citizen", citizen);
  EXPECT_EQ(Eval("GetHomeBuildingId('Citizen')"), std::to_string(home->GetID()));
  EXPECT_EQ(Eval("GetHomeBuilding('Citizen', 'Home')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("Home"), home);
  // No building: no home and no town.
  EXPECT_EQ(Eval("SetHomeBuilding('Citizen')"), "true");
  EXPECT_EQ(citizen->GetHome(), nullptr);
  EXPECT_EQ(citizen->GetSettlement(), nullptr);
  EXPECT_EQ(Eval("GetHomeBuildingId('Citizen')"), "-1");
  EXPECT_EQ(Eval("GetHomeBuilding('Citizen', 'NoHome')"), "false");
  EXPECT_EQ(Eval("SetHomeBuilding('Citizen', 'Building')"), "true");
  EXPECT_EQ(citizen->GetHome(), m_pBuilding);
  EXPECT_EQ(citizen->GetSettlement(), m_pBuilding->GetSettlement());
  // Only a dynasty's sim changes its residence.
  EXPECT_EQ(Eval("ChangeResidence('Citizen', 'Building')"), "false");
  // Outdoors: in no building and no room; then inside its home.
  citizen->SetAssignedArea(m_pWorld->GetTerrain());
  EXPECT_EQ(Eval("GetInsideBuildingID('Citizen')"), "-1");
  EXPECT_EQ(Eval("GetInsideRoom('Citizen', 'NoRoom')"), "false");
  citizen->SetAssignedArea(home);
  EXPECT_EQ(Eval("GetInsideBuildingID('Citizen')"), std::to_string(home->GetID()));
  EXPECT_EQ(Eval("GetInsideBuilding('Citizen', 'In')"), "true");
  EXPECT_EQ(Aliased<cl_Building>("In"), home);
  EXPECT_EQ(ScriptErrors(), "");
}

// ---- the data pack's scripts on the sample world

class WorkplaceDataPack : public WorkplaceScript {
 protected:
  // A script run for the object with an alias holder of its own ("Destination" and the data
  // value given), inside the simulation step: unscheduled (at once) or as a physics-frame script.
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> RunFor(
      cl_OrvelObject* object, char const* file, cl_OrvelObject* destination, bool scheduled,
      char const* data = nullptr, float value = 0.0f) {
    cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
        new yarvo::playcore::cl_AliasDataHolder();
    if (destination) holder->AddAlias("Destination", destination, true);
    if (data) holder->SetDataFloat(data, value);
    cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
        new yarvo::playcore::cl_ScriptRunContext(object, holder, nullptr);
    cl_InStep const step;
    m_Kept.push_back(cl_LuaScriptMgr::GetInstance()->StartScript(
        file, "Run", context,
        scheduled ? i_Script::EN_SCHEDULE_PHYSICSFRAME : i_Script::EN_SCHEDULE_UNSCHEDULED,
        static_cast<char const*>(nullptr)));
    m_Contexts.push_back(context);
    return holder;
  }
  // Plays the workshop's day as the data pack's scripts play it: hiring, production, the call
  // of the workers and a level-up; the world's savegame afterwards.
  datapackday::t_Bytes PlayTheWorkshop() {
    for (int turn = 0; turn < 10; ++turn) Turn();
    cl_Building* shop = Shop();
    EXPECT_NE(shop, nullptr);
    if (!shop) return {};
    EXPECT_TRUE(shop->Buy(m_pOther, BM_STARTUP));
    // A workshop bought comes with its first hand.
    m_Staff = shop->GetPeopleCount();
    shop->SetMaxWorkers(m_Staff + 2);
    m_pOther->GetDynasty()->ChangeMoney(50000.0f, "IncomeOther", true);
    // The computer dynasty's hiring measure, twice.
    for (int hire = 0; hire < 2; ++hire) {
      auto holder = RunFor(m_pOther, "Measures/ms_HireWorker.lua", shop, false);
      yarvo::kernel::cl_String result("?");
      EXPECT_TRUE(holder->GetDataString("HireResult", result)) << hire;
      EXPECT_STREQ(result.GetBuffer() ? result.GetBuffer() : "", "") << hire;
    }
    EXPECT_EQ(shop->GetPeopleCount(), m_Staff + 2);
    cl_Sim* worker = shop->GetPeople(0);
    EXPECT_NE(worker, nullptr);
    if (!worker) return {};
    // The production measure: the worker produces at the workshop while it runs.
    {
      cl_SmartPointer<yarvo::playcore::cl_Measure> produce = new yarvo::playcore::cl_Measure();
      EXPECT_TRUE(produce->Init("BaseProduce"));
      cl_InStep const step;
      EXPECT_TRUE(worker->StartMeasure(*produce, shop, worker->GetDynastyId(),
                                       yarvo::playcore::EN_MEASURE_DRIVER_STATE, nullptr, false));
    }
    for (int turn = 0; turn < 3; ++turn) Turn();
    EXPECT_EQ(worker->GetCurrentWorkingPlaceId(), shop->GetID());
    Name("Shop", shop);
    EXPECT_EQ(Eval("BuildingGetProducerCount('Shop', PT_MEASURE, 'BaseProduce')"), "1");
    // The call of the workers: each comes and notes who called.
    // Workers at work in the workshop: the dynasty commands them.
    for (int i = 0; i < shop->GetPeopleCount(); ++i) {
      shop->GetPeople(i)->SetAssignedArea(shop);
      shop->GetPeople(i)->SetState(STATE_WORKING, true);
    }
    Name("Shop", shop);
    EXPECT_EQ(Eval("BuildingRallyWorkers('Shop')"), "true");
    // Those whose present measure gives way to the call (measure 291) answer it.
    int called = 0;
    for (int i = 0; i < shop->GetPeopleCount(); ++i) {
      yarvo::playcore::cl_Measure* measure = shop->GetPeople(i)->GetCurrentMeasure();
      if (measure && measure->GetEntryId() == 291) ++called;
    }
    EXPECT_GE(called, 1);
    for (int turn = 0; turn < 10; ++turn) Turn();
    int rallied = 0;
    for (int i = 0; i < shop->GetPeopleCount(); ++i) {
      int to = 0;
      if (shop->GetPeople(i)->GetValueInt("RalliedTo", to) && to == shop->GetID()) ++rallied;
    }
    EXPECT_EQ(rallied, called);
    // The labour planner's level-up measure: at once to the prototype in "Proto".
    int const next = shop->GetLevelUpBuilding();
    EXPECT_NE(next, -1);
    RunFor(shop, "Measures/ms_LevelUpBuilding.lua", nullptr, false, "Proto",
           static_cast<float>(next));
    EXPECT_EQ(shop->GetProto(), next);
    // The state "levelingup": the worker house is rebuilt once its construction time has passed.
    cl_Building* home = FindBuilding([](cl_Building& b) {
      return b.GetType() == EN_BUILDINGTYPE_WORKER_HOUSING && b.GetLevelUpBuilding() != -1;
    });
    EXPECT_NE(home, nullptr);
    if (!home) return {};
    int const proto = home->GetProto();
    Name("Home", home);
    EXPECT_EQ(Eval("BuildingLevelMeUp('Home', " + std::to_string(home->GetLevelUpBuilding()) + ")"),
              "true");
    for (int turn = 0; turn < 5; ++turn) Turn();
    EXPECT_EQ(home->GetProto(), proto);
    ScriptFrame(100000.0f);
    for (int turn = 0; turn < 5; ++turn) Turn();
    EXPECT_NE(home->GetProto(), proto);
    EXPECT_EQ(ScriptErrors(), "");
    return datapackday::Uncompressed(*m_pWorld);
  }
  // One physics frame of the scripts alone, inside the simulation step.
  static void ScriptFrame(float seconds = 0.1f) {
    cl_InStep const step;
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, seconds);
  }
  void TearDown() override {
    m_Kept.clear();
    m_Contexts.clear();
    WorkplaceScript::TearDown();
  }
  std::vector<cl_SmartPointer<yarvo::shellkit::cl_LuaScript>> m_Kept;
  int m_Staff = 0;
  std::vector<cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext>> m_Contexts;
};

// The sample campaigns buy each dynasty the free residence nearest its spawn point.
TEST_F(WorkplaceDataPack, TheCampaignsBuyEachDynastyAResidence) {
  ASSERT_TRUE(StartSample());
  for (char const* head : {"Sim", "Other"}) {
    std::string const h = head;
    EXPECT_EQ(Eval("DynastyGetBuildingCount('" + h + "', 1, 2)"), "1") << head;
    EXPECT_EQ(Eval("DynastyGetBuilding2('" + h + "', 0, 'Bought')"), "true") << head;
    EXPECT_EQ(Eval("BuildingGetOwner('Bought', 'Owner')"), "true") << head;
    EXPECT_EQ(m_spHolder->GetAlias("Owner"), m_spHolder->GetAlias(head)) << head;
  }
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(WorkplaceDataPack, TheWorkshopsScriptsPlayAlikeOnTwoWorldsOfOneSeed) {
  ASSERT_TRUE(StartSample(41));
  datapackday::t_Bytes const first = PlayTheWorkshop();
  ASSERT_FALSE(first.empty());
  m_Kept.clear();
  m_Contexts.clear();
  EndSample();
  ASSERT_TRUE(StartSample(41));
  datapackday::t_Bytes const second = PlayTheWorkshop();
  EXPECT_TRUE(first == second) << datapackday::FirstDifference(first, second);
}

}  // namespace
}  // namespace workplacescripttest

// The fight behaviours of characters, carts and ships on the terrain: weapons from "Weapons",
// the choice of weapon by preference and distance, drawing and striking through the sample fight
// script with its fixed values and the animations' known lengths, winning and losing, and the
// behaviours' and the weapon values' records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "VehicleFixture.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PlaycoreBinding.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

namespace vehicletest {
namespace {

// Each number is used both as an item ID, when Fighter puts it into the equipment, and as a weapon
// ID for GetWeaponData and DrawWeapon. The item and the weapon tables must therefore agree on it.
constexpr int kSword = 11, kLongbow = 1000;

using t_Bytes = std::vector<unsigned char>;

// The saved bytes also stand in for a comparison: two records count as equal when their bytes are.
// Save is called on a non-const reference, which is why tests cast the const off their reference
// records.
template <class T>
t_Bytes Saved(T& record) {
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  record.Save(out);
  out.SetStream(nullptr);
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// The size is passed apart from the bytes so that a test can offer just the first part of a
// record. The result is what Load itself answered.
template <class T>
bool LoadFrom(t_Bytes const& bytes, std::size_t size, T& record) {
  services::cl_MemStream source(bytes.data(), static_cast<int>(size), false);
  kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = record.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

// The tables of a data pack file without their rows: what the item tables are read beside.
std::string TablesOnly(char const* file) {
  // Copies from each CREATE TABLE up to and including the next ");". With the statement at 10 and
  // its end at 50, substr takes 50 + 2 - 10 = 42 characters. It relies on the first ");" being the
  // one that closes the statement.
  std::string const sql = objtest::ReadData(file);
  std::string out;
  for (std::size_t at = sql.find("CREATE TABLE"); at != std::string::npos;
       at = sql.find("CREATE TABLE", at + 1)) {
    out += sql.substr(at, sql.find(");", at) + 2 - at) + "\n";
  }
  return out;
}

class FightBehaviorTest : public VehicleFixture {
 protected:
  // The base set-up has to come first, as the steps below use its m_Root and m_spWorld. They then
  // swap the database for one with the weapon tables and drop class-wide state, so that no test
  // sees what an earlier one left.
  void SetUp() override {
    VehicleFixture::SetUp();
    // Characters animate from the sample animation set, and fight with the sample weapons.
    for (char const* model : {"sim.model.json", "CharacterAnimation.model.json"}) {
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters" / model,
          m_Root / "data" / "characters" / model,
          std::filesystem::copy_options::overwrite_existing);
    }
    cl_SimMoveBehavior::ResetSharedAnimations();
    playcore::cl_TextSystem::ReleaseInstance();
    cl_Sim::FreeStatics();
    cl_Sim::SetNameLanguage("english");
    cl_CharacterSystem::ClearLookupTables();
    DropDatabase();
    // One script makes the whole database. Items and weapons come with their rows, the building
    // tables empty.
    MakeDatabase(std::string(terraintest::kTerrainTables) + simfixture::CharacterTablesSql() +
                 objtest::ReadData("db/DynastyColors.sql") + kMeasuresSql +
                 objtest::ReadData("db/Items.sql") + objtest::ReadData("db/Weapons.sql") +
                 TablesOnly("db/Buildings.sql") + TablesOnly("db/BuildingTypes.sql") +
                 TablesOnly("db/BuildingUpgrades.sql"));
    // The lookups are cleared after the database was replaced, so that no entry read from the
    // former tables stays in use.
    playcore::lookup::measure::Clear();
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
    cl_OrvelWorld::FillProductInfo(m_spWorld);
  }
  void TearDown() override {
    // Scripts are stopped before the fixture is taken down. For a test that never called
    // StartScripts this does nothing.
    StopScripts();
    cl_SimMoveBehavior::ResetSharedAnimations();
    VehicleFixture::TearDown();
  }

  // The sample fight scripts, run with the framework's and the game objects' functions.
  void StartScripts() {
    std::filesystem::path const library = m_Root / "data" / "scripts" / "Library";
    std::filesystem::create_directories(library);
    for (char const* file :
         {"anims_fight_sim.lua", "anims_fight_building.lua", "anims_fight_ship.lua", "xp.lua"}) {
      std::filesystem::copy_file(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts" / "Library" / file,
          library / file, std::filesystem::copy_options::overwrite_existing);
    }
    // An instance left from before is destroyed first, so that GetInstance hands out a new
    // manager. Both bindings are added before the manager is registered with the core.
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    scripts->RegisterBinding("orvelgameobjects", &OrvelGameObjects_ScriptBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
    // The behaviours are stepped as the simulation step steps them: the fight scripts' animations
    // change the world, which they may only inside it.
    scripts->EnterSimulation();
    // Set last, so that StopScripts undoes the registration only after it was made.
    m_bScripts = true;
  }
  void StopScripts() {
    // Without this check GetInstance would make a new manager merely to unregister it, since it
    // creates one when there is none.
    if (!m_bScripts) return;
    // The node leaves the core before the manager is destroyed, or the core would be left with a
    // node whose object is gone.
    kernel::cl_Core::GetInstance()->UnregisterNode(*shellkit::cl_LuaScriptMgr::GetInstance());
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_bScripts = false;
  }

  // A character carrying the items, with its fight controller.
  cl_Sim* Fighter(std::vector<int> const& items = {},
                  cl_Vector3 const& position = {900.0f, 0.0f, 900.0f}) {
    // Returns null only when no character could be made. A failed item or controller is recorded
    // as a test failure, but the character is still returned, so callers check BehaviorOf where
    // they depend on it.
    cl_Sim* sim = NewSim(position);
    if (!sim) return nullptr;
    for (int item : items)
      EXPECT_EQ(sim->GetInventory(INVENTORY_EQUIPMENT)->AddItems(item, 1, 0.0f), 1) << item;
    EXPECT_NE(sim->CreateFightCtrl(), nullptr);
    return sim;
  }
  // Null passes through every step: no fighter, no controller, no behaviour or one of another
  // class all give null. One check on the result covers them all.
  static cl_SimFightBehavior* BehaviorOf(cl_OrvelObject* fighter) {
    cl_FightCtrl* control = fighter ? fighter->GetFightCtrl() : nullptr;
    return DynamicCast<cl_SimFightBehavior>(control ? control->GetFightingBehavior() : nullptr);
  }
  // Checks nothing on the way, so the character must have a movement controller with a behaviour
  // in it.
  static en_SimActivity ActivityOf(cl_Sim* sim) {
    return sim->GetMoveCtrl()->GetMovementBehavior()->GetActivity();
  }

  // True between StartScripts and StopScripts; it lets TearDown call StopScripts whether or not
  // the test used scripts.
  bool m_bScripts = false;
};

// ---- weapon values ----

TEST_F(FightBehaviorTest, WeaponDataFillsTheRecordAndLeavesItAsItWasWhenThereIsNone) {
  // Every field is given a value, so that a lookup that fails after writing some of them shows up
  // in the byte comparison below.
  st_WeaponValues const before{7, 1.5f, true, 3, 4, 2.5f, 9, kernel::cl_String("weapons/old.nif")};
  for (int id : {-1, 4711}) {
    st_WeaponValues values = before;
    EXPECT_FALSE(cl_FightCtrl::GetWeaponData(id, values)) << id;
    EXPECT_EQ(Saved(values), Saved(const_cast<st_WeaponValues&>(before))) << id;
  }
  // The torch: a ranged weapon; its row has no model, so the record keeps the one it had.
  st_WeaponValues torch = before;
  // Starts from the filled record, so the model checked at the end can only be the one from
  // before.
  ASSERT_TRUE(cl_FightCtrl::GetWeaponData(EN_WEAPON_TORCH, torch));
  EXPECT_EQ(torch.m_WeaponID, 81);
  EXPECT_FLOAT_EQ(torch.m_fDamage, 4.0f);
  EXPECT_TRUE(torch.m_bRanged);
  EXPECT_EQ(torch.m_MinRange, 100);
  EXPECT_EQ(torch.m_MaxRange, 800);
  EXPECT_FLOAT_EQ(torch.m_fReload, 3.0f);
  EXPECT_EQ(torch.m_SoundType, 3);
  EXPECT_STREQ(torch.m_Model.GetBuffer(), "weapons/old.nif");
  st_WeaponValues sword;
  ASSERT_TRUE(cl_FightCtrl::GetWeaponData(kSword, sword));
  EXPECT_FALSE(sword.m_bRanged);

  // Clear keeps the model; everything else is as new.
  torch.Clear();
  // A new record with nothing but the model set is what a cleared one must equal, byte for byte.
  st_WeaponValues cleared;
  cleared.m_Model = "weapons/old.nif";
  EXPECT_EQ(Saved(torch), Saved(cleared));
}

TEST_F(FightBehaviorTest, AWeaponTableWithoutModelsKeepsTheModelAndOneWithModelsSetsIt) {
  DropDatabase();
  // This table has no model column at all, which is a different case from the torch's row, where
  // the column is there but holds no model.
  MakeDatabase(R"(
CREATE TABLE Weapons (id INTEGER PRIMARY KEY, damage REAL, weapontype INTEGER, minrange INTEGER,
  maxrange INTEGER, reload REAL, soundtype INTEGER);
INSERT INTO Weapons VALUES (2950, 6.0, 1, 0, 0, 1.0, 1);
)");
  st_WeaponValues values;
  values.m_Model = "weapons/before.nif";
  ASSERT_TRUE(cl_FightCtrl::GetWeaponData(2950, values));
  EXPECT_STREQ(values.m_Model.GetBuffer(), "weapons/before.nif");
  DropDatabase();
  // Here the column exists and holds a bare file name. The lookup puts the folder in front, so
  // 'bow.nif' becomes "weapons/bow.nif". The row's weapontype of 2 makes the weapon ranged.
  MakeDatabase(R"(
CREATE TABLE Weapons (id INTEGER PRIMARY KEY, damage REAL, weapontype INTEGER, minrange INTEGER,
  maxrange INTEGER, reload REAL, soundtype INTEGER, model TEXT);
INSERT INTO Weapons VALUES (2951, 6.0, 2, 10, 20, 1.0, 1, 'bow.nif');
)");
  // The same record is used again, so the model left from the first lookup has to be replaced.
  ASSERT_TRUE(cl_FightCtrl::GetWeaponData(2951, values));
  EXPECT_STREQ(values.m_Model.GetBuffer(), "weapons/bow.nif");
  EXPECT_TRUE(values.m_bRanged);
  // Without the table nothing is found.
  DropDatabase();
  // An unrelated table gives a working database in which only Weapons is absent.
  MakeDatabase("CREATE TABLE Other (id INTEGER PRIMARY KEY);");
  EXPECT_FALSE(cl_FightCtrl::GetWeaponData(2951, values));
}

TEST_F(FightBehaviorTest, WeaponValuesComeBackFromTheirRecordAndAShortOrBrokenOneChangesNothing) {
  st_WeaponValues values{81, 4.5f, true, 100, 800, 3.0f, 3, kernel::cl_String("weapons/torch.nif")};
  // The fixed fields take 29 bytes and the path 17, so the record is 46 bytes long. The text is
  // stored without a terminator, since its length stands before it.
  t_Bytes const bytes = Saved(values);
  // int32, float, bool, int32, int32, float, int32, then the model's length and bytes.
  ASSERT_EQ(bytes.size(), 4u + 4 + 1 + 4 + 4 + 4 + 4 + 4 + std::strlen("weapons/torch.nif"));
  st_WeaponValues back;
  ASSERT_TRUE(LoadFrom(bytes, bytes.size(), back));
  EXPECT_EQ(Saved(back), bytes);
  st_WeaponValues const untouched{1, 2.0f, false, 3,
                                  4, 5.0f, 6,     kernel::cl_String("weapons/x.nif")};
  // Every shorter length must be refused with no field changed, so Load may not assign fields as
  // it reads them. With 20 bytes, for example, the first five fields are whole and the reload time
  // is one byte short.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    st_WeaponValues short_ = untouched;
    EXPECT_FALSE(LoadFrom(bytes, size, short_)) << size;
    EXPECT_EQ(Saved(short_), Saved(const_cast<st_WeaponValues&>(untouched))) << size;
  }
  // Inside a longer record it reads exactly its own bytes.
  auto const within = [](kernel::cl_SerializeStream& stream, st_WeaponValues& weapon, int& before,
                         bool& after) {
    // The comma first reads the leading number and then hands the same stream to Load. The flag
    // behind the record is read only if Load succeeded, so it stays false otherwise.
    return weapon.Load((stream >> before, stream)) && (stream >> after, true);
  };
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  // A number before the record and a flag behind it act as markers. If Load took one byte too many
  // or too few, the flag would not be read from its own place.
  out << 5;
  values.Save(out);
  out << true;
  out.SetStream(nullptr);
  t_Bytes const longer(memory.GetData(), memory.GetData() + memory.GetSize());
  services::cl_MemStream source(longer.data(), static_cast<int>(longer.size()), false);
  kernel::cl_SerializeStream in;
  in.SetStream(&source);
  st_WeaponValues inner;
  int before = 0;
  bool after = false;
  ASSERT_TRUE(within(in, inner, before, after));
  in.SetStream(nullptr);
  EXPECT_EQ(before, 5);
  EXPECT_TRUE(after);
  EXPECT_EQ(Saved(inner), bytes);

  t_Bytes broken = bytes;
  float const nan = std::numeric_limits<float>::quiet_NaN();
  // Bytes 4 to 7 hold the damage, right after the ID. The record has its full length, so only a
  // check of the value itself can refuse it, and that has to happen before the ID is assigned.
  std::memcpy(&broken[4], &nan, 4);
  st_WeaponValues notANumber = untouched;
  EXPECT_FALSE(LoadFrom(broken, broken.size(), notANumber));
  EXPECT_EQ(notANumber.m_WeaponID, 1);
}

// ---- choosing a weapon ----

TEST_F(FightBehaviorTest, ACharacterChoosesByPreferenceAndFallsBackToTheTorchOrItsFists) {
  // The position of a loadout here is also its column in each case's expected array, so both must
  // keep the same order.
  struct st_Loadout {
    char const* what;
    std::vector<int> items;
  } const loadouts[] = {{"nothing", {}}, {"a sword", {kSword}}, {"a bow", {kLongbow}}};
  // In the results 81 is the torch, 0 the fists and -1 no choice. A strong preference skips the
  // other kind of weapon: with ranged 2 the sword carrier takes the torch, and with melee 2 the
  // bow carrier uses its fists.
  struct st_Case {
    int ranged, melee, mode;
    int expected[3];  // per loadout, in the order above
  } const cases[] = {
      {1, 0, 0, {0, kSword, kLongbow}},  // ranged, else melee, else fists
      {0, 0, 0, {0, kSword, kLongbow}},  // no preference: as a weak ranged one
      {0, 1, 0, {0, kSword, kLongbow}},  // melee, else ranged, else fists
      {2, 0, 0, {81, 81, kLongbow}},     // ranged, else the torch
      {2, 1, 0, {81, 81, kLongbow}},     // the stronger preference wins
      {0, 2, 0, {0, kSword, 0}},         // melee, else fists
      {1, 1, 0, {-1, -1, -1}},           // undecided
      {3, 0, 0, {-1, -1, -1}},           // no such preference
      {2, 0, 2, {81, 81, 81}},           // the fallback: what everyone has
      {0, 1, 2, {0, 0, 0}},
  };
  for (std::size_t l = 0; l < std::size(loadouts); ++l) {
    cl_Sim* sim = Fighter(loadouts[l].items);
    cl_SimFightBehavior* behavior = BehaviorOf(sim);
    ASSERT_NE(behavior, nullptr);
    // All cases run on one behaviour, so a choice must depend on the arguments and the equipment
    // and not on the choices made before.
    for (st_Case const& c : cases) {
      EXPECT_EQ(behavior->SimChooseWeapon(c.ranged, c.melee, c.mode), c.expected[l])
          << loadouts[l].what << " (" << c.ranged << ", " << c.melee << ", " << c.mode << ")";
    }
  }
}

TEST_F(FightBehaviorTest, ATargetInsideTheBowsMinimumRangeIsFoughtHandToHand) {
  // The bow's minimum range of 150 belongs to the bow: at 150 it is chosen, at 100 it is not.
  struct st_Case {
    char const* what;
    std::vector<int> items;
    float distance;
    int expected;
  } const cases[] = {
      {"far, with a bow", {kLongbow}, 1000.0f, kLongbow},
      {"close, with a bow: its fists", {kLongbow}, 100.0f, 0},
      {"at the minimum range", {kLongbow}, 150.0f, kLongbow},
      {"close, with a sword", {kSword}, 50.0f, kSword},
      {"close, with nothing", {}, 50.0f, 0},
      {"far, with nothing: the torch is for buildings", {}, 500.0f, 0},
  };
  float x = 0.0f;
  for (st_Case const& c : cases) {
    // Each pair stands well away from the one before. The first fight spans 3000 to 4000 and the
    // next fighter stands at 6000.
    x += 3000.0f;
    cl_Sim* sim = Fighter(c.items, {x, 0.0f, 900.0f});
    cl_Sim* target = NewSim({x + c.distance, 0.0f, 900.0f});
    ASSERT_TRUE(sim && target) << c.what;
    // The fight is started first, so that the controller has its target before the behaviour is
    // asked for a weapon.
    ASSERT_TRUE(sim->Fight(nullptr, target, "fight", "", nullptr)) << c.what;
    ASSERT_EQ(sim->GetFightCtrl()->GetCurrentTargetID(), target->GetID()) << c.what;
    EXPECT_EQ(BehaviorOf(sim)->ChooseWeapon(target), c.expected) << c.what;
  }
  // Without a controller bound, nothing is chosen.
  cl_SimFightBehavior loose;
  // A behaviour made directly has no controller, and must answer -1 even with a null target.
  EXPECT_EQ(loose.ChooseWeapon(nullptr), -1);
}

// ---- drawing, striking, blocking, being hit ----

TEST_F(FightBehaviorTest, DrawingSetsTheUnarmedFlagTheActivityAndWaitsForTheAnimation) {
  StartScripts();
  struct st_Case {
    // The torch goes with the fists here: it sets the unarmed flag and uses their animations,
    // though it is a weapon with a row of its own.
    int weapon;
    bool unarmed;
    en_SimActivity activity;
    float draw, undraw;  // "fistfight_in"/"draw_weapon" and "fistfight_out"/"undraw_weapon"
  } const cases[] = {
      {0, true, EN_SIMACTIVITY_FIGHTING_UNARMED, 0.5f, 0.4f},
      {81, true, EN_SIMACTIVITY_FIGHTING_UNARMED, 0.5f, 0.4f},
      {kSword, false, EN_SIMACTIVITY_FIGHTING, 0.8f, 0.7f},
      {kLongbow, false, EN_SIMACTIVITY_FIGHTING, 0.8f, 0.7f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.weapon);
    // The fighter carries nothing, yet each draw succeeds: DrawWeapon goes by the weapon's ID and
    // does not ask whether the item is in the equipment.
    cl_Sim* sim = Fighter();
    cl_SimFightBehavior* behavior = BehaviorOf(sim);
    ASSERT_NE(behavior, nullptr);
    st_WeaponValues drawn;
    // The result is the length of the draw animation in seconds, and the record passed in is
    // filled with the weapon's values. A refusal is told by -1, since 0 is a valid length.
    EXPECT_FLOAT_EQ(behavior->DrawWeapon(c.weapon, drawn), c.draw);
    EXPECT_EQ(drawn.m_WeaponID, c.weapon);
    EXPECT_EQ(behavior->IsUnarmed(), c.unarmed);
    EXPECT_TRUE(behavior->IsWeaponDrawn());
    EXPECT_EQ(ActivityOf(sim), c.activity);
    EXPECT_FLOAT_EQ(behavior->DrawWeapon(c.weapon, drawn), -1.0f) << "drawn already";

    // The length depends on what was drawn, 0.4 for fists and torch and 0.7 for sword and bow, so
    // the unarmed flag must last until the weapon is put away.
    EXPECT_FLOAT_EQ(behavior->UnDrawWeapon(), c.undraw);
    EXPECT_FALSE(behavior->IsWeaponDrawn());
    EXPECT_EQ(ActivityOf(sim), EN_SIMACTIVITY_NONE);
    EXPECT_FLOAT_EQ(behavior->UnDrawWeapon(), -1.0f) << "nothing drawn";
  }
  // An unknown weapon, and a dead fighter, are refused and nothing is drawn.
  cl_Sim* sim = Fighter();
  cl_SimFightBehavior* behavior = BehaviorOf(sim);
  st_WeaponValues values;
  EXPECT_FLOAT_EQ(behavior->DrawWeapon(4711, values), -1.0f);
  EXPECT_FALSE(behavior->IsWeaponDrawn());
  // A living fighter can draw the sword, as the cases above show, so the refusal that follows
  // comes from the state alone.
  sim->SetState(STATE_DEAD, true);
  EXPECT_FLOAT_EQ(behavior->DrawWeapon(kSword, values), -1.0f);
  EXPECT_FALSE(behavior->IsWeaponDrawn());
}

TEST_F(FightBehaviorTest, StrikesBlocksAndHitsReadTheFightScriptsValues) {
  StartScripts();
  struct st_Case {
    int weapon;
    int anim;
    float value, length;        // the strike's kind, weight and "attack_top"/"fistfight_punch"
    float blocked, block, hit;  // what a block of 10 lets through, and the animations' lengths
  } const cases[] = {
      {kSword, 1, 1.0f, 1.2f, 5.0f, 0.6f, 0.7f},
      {0, 2, 0.5f, 0.9f, 7.5f, 0.5f, 0.6f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.weapon);
    cl_Sim* sim = Fighter({kSword});
    cl_Sim* enemy = NewSim({1100.0f, 0.0f, 900.0f});
    ASSERT_TRUE(sim->Fight(nullptr, enemy, "fight", "", nullptr));
    cl_FightCtrl* control = sim->GetFightCtrl();
    cl_SimFightBehavior* behavior = BehaviorOf(sim);
    // The weapon is drawn into the controller's own record rather than a local one, because the
    // strike below reports the damage held there.
    ASSERT_GE(behavior->DrawWeapon(c.weapon, *control->GetSelectedWeapon()), 0.0f);
    sim->StopAnimation(0);
    // Five seconds outlast the draw. Update ends the wait and GetAnimationByState then takes note
    // of that end; together they bring the fighter back to standing.
    behavior->Update(5.0f);
    behavior->GetAnimationByState();
    ASSERT_TRUE(behavior->IsReadyToStrike());

    int anim = -1;
    // The value starts at 9, which no case expects, so the check below proves that the strike
    // wrote it.
    float value = 9.0f, damage = 0.0f, length = 0.0f;
    EXPECT_FLOAT_EQ(behavior->AttackMelee(anim, value, damage, length), c.length);
    EXPECT_EQ(anim, c.anim);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_FLOAT_EQ(damage, control->GetSelectedWeapon()->m_fDamage);
    EXPECT_FLOAT_EQ(length, c.length);
    EXPECT_FALSE(behavior->IsReadyToStrike()) << "waiting for the swing";

    // Only the enemy it fights is parried.
    float through = 10.0f;
    // The blow of a stranger is refused with -1 and its damage is left whole.
    EXPECT_FLOAT_EQ(behavior->DefendMelee(NewSim(), 1, 1.0f, 1.0f, through), -1.0f);
    EXPECT_FLOAT_EQ(through, 10.0f);
    // The share let through depends on the drawn weapon: of 10 damage the sword passes 5, the bare
    // hands 7.5.
    EXPECT_FLOAT_EQ(behavior->DefendMelee(enemy, 1, 1.0f, 1.0f, through), c.block);
    EXPECT_FLOAT_EQ(through, c.blocked);

    // A hit plays only once the fighter stands still again.
    behavior->Update(5.0f);
    behavior->GetAnimationByState();
    EXPECT_FLOAT_EQ(behavior->GotHit(1, 1, 3.0f, 1.0f), c.hit);
    EXPECT_FLOAT_EQ(behavior->GotHit(1, 1, 3.0f, 1.0f), c.hit) << "still reeling: nothing new";
  }
}

TEST_F(FightBehaviorTest, TheWaitRunsDownOnceAndTellsItsEndOnce) {
  StartScripts();
  cl_Sim* sim = Fighter();
  cl_SimFightBehavior* behavior = BehaviorOf(sim);
  st_WeaponValues values;
  // The wait starts at 0.5. The first 0.3 leaves 0.2; the second goes past zero and the wait
  // becomes -1, which marks an end not yet reported. GetAnimationByState reports it once with 1
  // and sets the wait to 0, so the next call gives -1 again.
  ASSERT_FLOAT_EQ(behavior->DrawWeapon(0, values), 0.5f);
  EXPECT_FALSE(behavior->IsReadyToStrike());
  EXPECT_TRUE(behavior->Update(0.3f));
  EXPECT_NEAR(behavior->GetWaitTime(), 0.2f, 1e-6f);
  EXPECT_EQ(behavior->GetAnimationByState(), -1);
  EXPECT_TRUE(behavior->Update(0.3f));
  EXPECT_FLOAT_EQ(behavior->GetWaitTime(), -1.0f);
  // Striking is possible as soon as the wait has run out, before GetAnimationByState has reported
  // the end.
  EXPECT_TRUE(behavior->IsReadyToStrike());
  EXPECT_EQ(behavior->GetAnimationByState(), 1);
  EXPECT_FLOAT_EQ(behavior->GetWaitTime(), 0.0f);
  EXPECT_EQ(behavior->GetAnimationByState(), -1);
  // Not bound: no update.
  cl_SimFightBehavior loose;
  EXPECT_FALSE(loose.Update(0.1f));
}

TEST_F(FightBehaviorTest, WithoutTheScriptManagerNothingIsPlayedAndNothingIsRead) {
  cl_Sim* sim = Fighter({kSword});
  cl_SimFightBehavior* behavior = BehaviorOf(sim);
  st_WeaponValues values;
  // Without scripts the draw takes no time, but it still counts as done: the answer is 0 and not
  // the -1 of a refusal, and the activity changes.
  EXPECT_FLOAT_EQ(behavior->DrawWeapon(kSword, values), 0.0f);
  EXPECT_EQ(ActivityOf(sim), EN_SIMACTIVITY_FIGHTING);
  int anim = -1;
  // None of the starting values is 0, so the checks can tell what was written from what was left.
  // Only the strike's value is reset; the animation, the damage and the length stay.
  float value = 3.0f, damage = 4.0f, length = 1.5f;
  EXPECT_FLOAT_EQ(behavior->AttackMelee(anim, value, damage, length), 0.0f);
  EXPECT_EQ(anim, -1);
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_FLOAT_EQ(damage, 4.0f);
  EXPECT_FLOAT_EQ(length, 1.5f);
}

TEST_F(FightBehaviorTest, ATorchOrFistsThrowAProjectileWithADrawnPayloadAndArmedShotsThrowNone) {
  StartScripts();
  struct st_Case {
    int weapon;
    bool projectile;
  } const cases[] = {{81, true}, {0, true}, {kLongbow, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.weapon);
    cl_Sim* sim = Fighter({kLongbow});
    cl_FightCtrl* control = sim->GetFightCtrl();
    cl_SimFightBehavior* behavior = BehaviorOf(sim);
    ASSERT_GE(behavior->DrawWeapon(c.weapon, *control->GetSelectedWeapon()), 0.0f);
    // The model is set by hand because the torch's row has none, and the last check of the case
    // looks for it in the thrower's hand.
    control->GetSelectedWeapon()->m_Model = "weapons/ANIM_torchparticles.nif";
    int anim = -1;
    float damage = 5.0f;
    cl_WeakPointer<i_Projectile> projectile;
    EXPECT_FLOAT_EQ(behavior->AttackRanged(anim, damage, &projectile), 1.1f) << "the throw";
    EXPECT_EQ(anim, 3);
    // The damage handed back is 0 in every case. For a throw it travels in the projectile's
    // payload instead.
    EXPECT_FLOAT_EQ(damage, 0.0f);
    ASSERT_EQ(projectile.Get() != nullptr, c.projectile);
    if (!c.projectile) continue;
    EXPECT_NE(DynamicCast<cl_ThrownObject>(projectile.Get()), nullptr);
    // The payload is drawn between the base damage and the base plus base times skill, the upper
    // end left out. With a base of 4 and a skill of 3 that is from 4 to just under 16.
    float const base = control->GetSelectedWeapon()->m_fDamage;
    float const skill = static_cast<float>(sim->GetCharacterSystem()->GetSkillValue(4));
    EXPECT_GE(projectile->GetPayload(), base);
    EXPECT_LT(projectile->GetPayload(), base + base * skill);
    EXPECT_STREQ(sim->GetHandObject(false).GetBuffer(), "weapons/ANIM_torchparticles.nif");
  }
}

TEST_F(FightBehaviorTest, WinningGrantsExperienceOnlyAboveNineTenthsAndAlwaysResetsIt) {
  // The limit itself grants nothing: 0.9 must be exceeded.
  struct st_Case {
    float experience;
    bool granted;
  } const cases[] = {{0.0f, false}, {0.9f, false}, {0.95f, true}, {3.7f, true}};
  // The local player's people in the game's world: a granted win shows its symbol over the
  // winner's head.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  cl_Dynasty* house = NewDynasty(1);
  ASSERT_NE(house, nullptr);
  m_spWorld->SetLocalPlayerDynastyId(house->GetID());
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.experience);
    cl_Sim* sim = Fighter();
    sim->SetDynasty(house);
    // Counted before the trial increment below, so the one added event has to come from Win.
    size_t const shown = hud->m_Events.size();
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    // The gain an increment of the whole experience gives this character.
    float const expected =
        c.granted ? character->IncrementXP(static_cast<float>(static_cast<int>(c.experience)))
                  : 0.0f;
    // Read only after the trial increment, because that one may already have raised the
    // character's experience.
    float const before = character->GetXP();
    cl_SimFightBehavior* behavior = BehaviorOf(sim);
    behavior->SetFightExperience(c.experience);
    behavior->Win();
    EXPECT_FLOAT_EQ(character->GetXP() - before, expected);
    EXPECT_FLOAT_EQ(behavior->GetFightExperience(), 0.0f);
    EXPECT_EQ(hud->m_Events.size(), shown + (c.granted ? 1u : 0u));
    // Repeats the count as a condition, so that after a failed expectation Last is not asked for
    // an event that is not there.
    if (c.granted && hud->m_Events.size() > shown) {
      EXPECT_EQ(hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
      EXPECT_EQ(hud->Last()->GetValueInt("ObjectID"), sim->GetID());
    }
  }
  // Undoes the two registrations of this test: the display is detached from the game and the world
  // leaves the core.
  m_spGame->DetachModule("Hud");
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
}

// ---- carts and ships ----

TEST_F(FightBehaviorTest, ALosingCartAbortsItsBattleAndTellsItsDriver) {
  cl_Dynasty* dynasty = NewDynasty(0);
  cl_Cart* cart = NewCart(EN_CT_HORSE);
  // The driver is needed because the state set by a lost fight goes to the cart's operator and not
  // to the cart.
  ASSERT_TRUE(cart && cart->CreateDriver(dynasty));
  cl_FightCtrl* control = cart->CreateFightCtrl();
  ASSERT_NE(control, nullptr);
  i_FightBehavior* behavior = control->GetFightingBehavior();
  ASSERT_STREQ(behavior->NameOfClass(), "cl_CartFightBehavior");
  // A battle ID other than -1 is set beforehand, so that the -1 after losing shows the battle was
  // left.
  cart->SetBattleID(3);
  behavior->Lose();
  EXPECT_EQ(cart->GetBattleID(), -1);
  EXPECT_TRUE(cart->GetOperator()->GetState(STATE_DRIVERATTACKED));
  // A cart neither chooses nor strikes, and takes hits without a show.
  EXPECT_EQ(behavior->ChooseWeapon(nullptr), -1);
  EXPECT_FALSE(behavior->IsReadyToStrike());
  EXPECT_FLOAT_EQ(behavior->GotHit(4, 1, 10.0f, 1.0f), 0.0f);
  EXPECT_TRUE(behavior->Update(0.1f));
  // Without a driver, losing only aborts.
  cl_Cart* empty = NewCart(EN_CT_MIDDLE);
  cl_FightCtrl* emptyControl = empty->CreateFightCtrl();
  ASSERT_NE(emptyControl, nullptr);
  // There is no expectation to check: the call has to get by without an operator to notify.
  emptyControl->GetFightingBehavior()->Lose();
}

TEST_F(FightBehaviorTest, AShipFiresItsCannonsWithADrawnBroadsideAndTheBetterGunsShare) {
  // NewCart returns the base type even for a ship, so the cast is what confirms that the named
  // class was made.
  cl_Cart* vessel = NewCart(EN_CT_MERCHANTMAN_SMALL, {1000.0f, 0.0f, 1000.0f}, "cl_Ship");
  auto* ship = DynamicCast<cl_Ship>(vessel);
  ASSERT_NE(ship, nullptr);
  // Ships get their controller with their own fights; the behaviour binds to one already.
  cl_SmartPointer<cl_FightCtrl> control = new cl_FightCtrl();
  // The behaviour is named by its class and bound to the object in one step. Init refuses an
  // object of the wrong kind, as the cart at the end of this test shows.
  ASSERT_TRUE(control->Init("cl_ShipFightBehavior", ship));
  i_FightBehavior* behavior = control->GetFightingBehavior();
  ASSERT_NE(behavior, nullptr);
  EXPECT_EQ(behavior->ChooseWeapon(nullptr), EN_WEAPON_SHIP_CANNONS);
  EXPECT_TRUE(behavior->IsReadyToStrike());

  // Drawing takes half the reload and up to half again.
  st_WeaponValues* cannons = control->GetSelectedWeapon();
  float const delay = behavior->DrawWeapon(EN_WEAPON_SHIP_CANNONS, *cannons);
  EXPECT_GE(delay, cannons->m_fReload * 0.5f);
  EXPECT_LT(delay, cannons->m_fReload);
  EXPECT_FLOAT_EQ(behavior->DrawWeapon(EN_WEAPON_SHIP_CANNONS, *cannons), -1.0f);

  ship->SetValueFloat("ShipCannonCntBase", 4.0f);
  // The upper limit of a broadside is the damage of one cannon times the four set above.
  float const most = cannons->m_fDamage * 4.0f;
  // The payload is drawn anew for each shot, so twenty shots are held against the limits instead
  // of one against a fixed number.
  for (int shot = 0; shot < 20; ++shot) {
    int anim = -1;
    float damage = 1.0f;
    cl_WeakPointer<i_Projectile> ball;
    EXPECT_FLOAT_EQ(behavior->AttackRanged(anim, damage, &ball), 0.0f);
    EXPECT_EQ(anim, 4);
    EXPECT_FLOAT_EQ(damage, 0.0f);
    ASSERT_NE(DynamicCast<cl_Cannonball>(ball.Get()), nullptr);
    EXPECT_GE(ball->GetPayload(), 0.0f);
    EXPECT_LT(ball->GetPayload(), most);
  }
  // Guns half as good again add half the broadside's most to every shot.
  int const mod = playcore::lookup::impact::Name2ID("ShipCannonMod");
  ASSERT_GE(mod, 0);
  // A factor of 1.5 shifts the whole range by 0.5 times the most instead of stretching it. With a
  // most of 40, payloads from 0 to under 40 become 20 to under 60.
  ship->GetImpactHolder().AddImpact(cl_GImpact(static_cast<uint32_t>(mod), 1.5f, 1, -1.0f));
  ASSERT_FLOAT_EQ(ship->GetImpact(static_cast<uint32_t>(mod)), 1.5f);
  int anim = -1;
  float damage = 0.0f;
  cl_WeakPointer<i_Projectile> ball;
  behavior->AttackRanged(anim, damage, &ball);
  ASSERT_NE(ball.Get(), nullptr);
  EXPECT_GE(ball->GetPayload(), 0.5f * most);
  EXPECT_LT(ball->GetPayload(), 1.5f * most);

  EXPECT_FLOAT_EQ(behavior->GotHit(3, 2, 10.0f, 1.0f), 2.0f);
  float const stow = behavior->UnDrawWeapon();
  EXPECT_GE(stow, cannons->m_fReload * 0.5f);
  EXPECT_FALSE(behavior->IsWeaponDrawn());
  ship->SetState(STATE_UNCONSCIOUS, true);
  EXPECT_FLOAT_EQ(behavior->DrawWeapon(EN_WEAPON_SHIP_CANNONS, *cannons), -1.0f)
      << "an unconscious crew";
  // A cart is no ship.
  cl_SmartPointer<cl_FightCtrl> cartControl = new cl_FightCtrl();
  EXPECT_FALSE(cartControl->Init("cl_ShipFightBehavior", NewCart(EN_CT_HORSE)));
}

// ---- records ----

TEST_F(FightBehaviorTest, EachBehavioursRecordComesBackAndAShortOneChangesNothing) {
  StartScripts();
  cl_Sim* sim = Fighter();
  cl_SimFightBehavior* character = BehaviorOf(sim);
  st_WeaponValues values;
  // The scripts are needed for this: without them the draw would take no time and the saved wait
  // would be 0. Wait, drawn weapon and experience are set so that the character's record differs
  // from a new one.
  ASSERT_GT(character->DrawWeapon(kSword, values), 0.0f);
  character->SetFightExperience(2.5f);
  // Only the character has a changed state. The other three are saved as they were made, so for
  // them the test covers the layout and the refusal of short records.
  cl_SmartPointer<i_FightBehavior> behaviors[] = {character, new cl_CartFightBehavior(),
                                                  new cl_BuildingFightBehavior(),
                                                  new cl_ShipFightBehavior()};
  for (cl_SmartPointer<i_FightBehavior>& behavior : behaviors) {
    SCOPED_TRACE(behavior->NameOfClass());
    t_Bytes const bytes = Saved(*behavior);
    // The second object is made through the registrar from the class name alone, so each of these
    // classes must be registered under the name it reports.
    cl_SmartPointer<i_FightBehavior> back = DynamicCast<i_FightBehavior>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject(behavior->NameOfClass())));
    ASSERT_NE(back.Get(), nullptr);
    // Taken before any load, this is the state that every refused record must leave behind. The
    // same object goes through all the short records and then takes the whole one.
    t_Bytes const fresh = Saved(*back);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      EXPECT_FALSE(LoadFrom(bytes, size, *back)) << size;
      EXPECT_EQ(Saved(*back), fresh) << size;
    }
    ASSERT_TRUE(LoadFrom(bytes, bytes.size(), *back));
    EXPECT_EQ(Saved(*back), bytes);
    EXPECT_FLOAT_EQ(back->GetWaitTime(), behavior->GetWaitTime());
    EXPECT_EQ(back->IsWeaponDrawn(), behavior->IsWeaponDrawn());
    EXPECT_EQ(back->IsInitialised(), behavior->IsInitialised());
    EXPECT_FLOAT_EQ(back->GetFightExperience(), behavior->GetFightExperience());
  }
  // The unarmed flag is asked of the character's own class, so this needs an object of that type.
  // The sword was drawn, so the loaded flag must be false.
  cl_SmartPointer<cl_SimFightBehavior> armed = new cl_SimFightBehavior();
  ASSERT_TRUE(LoadFrom(Saved(*character), Saved(*character).size(), *armed));
  EXPECT_FALSE(armed->IsUnarmed());
}

}  // namespace
}  // namespace vehicletest

/*
 * Exercises one game object at a time in a small live world: its starting values, hit points,
 * distances, access, inventories, animations, outdoor position, markets, bounding box markers and
 * registration with the world. Each test runs in a fixture that opens a nearly empty database and
 * afterwards restores two world-wide static settings. Objects that need the world come from Make,
 * while others are built directly and held by smart pointers. Small subclasses replace the
 * animation or open protected members, so a test can set up a state and then read it back through
 * the object's public methods. Where the outdoors matters, a terrain has to be added to the world
 * before the steps that rely on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawcore/AnimatedObject3D.h"
#include "ObjectWorldFixture.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "playcore/Position.h"
#include "orvelgameobjects/Settlement.h"

namespace objtest {

namespace {

// One animation, "walk", 2 seconds long; starts fail when asked to.
class cl_OneAnimation : public yarvo::drawcore::i_AnimatedObject3D {
 public:
  int GetAnimationCount() override { return 1; }
  // Any name but "walk" gives -1, the id of no animation.
  int GetAnimationID(char const* name) override { return std::string(name) == "walk" ? 0 : -1; }
  char const* GetAnimationName(int) override { return "walk"; }
  bool StopAnimation(int, float) override { return true; }
  void StopAllAnimations() override {}
  // An id of -1 is accepted too, so a caller that passes on the id of an unknown name gets a
  // success. The test thereby notices whether the object checks the id itself.
  bool PlayAnimation(int id, int, int, float) override { return m_Plays && id <= 0; }
  // Stays at -1 even after a successful play, so the running animation a test reads must come from
  // what the object itself remembers.
  int GetCurrentAnimation() override { return -1; }
  int GetLoopCount() override { return 0; }
  void SetLayerSpeed(int, float) override {}
  void Advance(float) override {}
  void SetLoop(int, float) override {}
  int GetEventCount(int) override { return 0; }
  bool GetEvent(int, int, float&, char const*&) override { return false; }
  bool GetBoneMatrix(char const*, yarvo::services::cl_Matrix3x4&) override { return false; }
  // The length at normal speed; a play at speed 0.5 therefore lasts 2.0 / 0.5 = 4 seconds.
  float GetAnimationLength(int id) override { return id == 0 ? 2.0f : 0.0f; }
  float GetPlaybackTime() override { return 0.0f; }
  void ReturnToLibrary(int, int) override {}
  void Reserved25() override {}
  void Reserved26() override {}
  void Reserved27() override {}
  void Reserved28() override {}
  void Reserved29() override {}
  void Reserved30() override {}
  void Reserved31() override {}
  void Reserved32() override {}
  void Reserved33() override {}
  void Reserved34() override {}
  // Set to false, it makes every play fail while StopAnimation still succeeds, which tells the two
  // calls apart.
  bool m_Plays = true;
};

// An object whose animation calls end up in a cl_OneAnimation, with no model to load. The member
// is public so that a test can switch plays off.
class cl_Animated : public cl_OrvelObject {
 public:
  yarvo::drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override { return m_spAnimation; }
  cl_SmartPointer<cl_OneAnimation> m_spAnimation = new cl_OneAnimation();
};

// An inventory whose slots a test fills directly.
class cl_FilledInventory : public cl_Inventory {
 public:
  cl_FilledInventory(int slots, int item, int count) {
    for (int i = 0; i < slots; ++i) {
      // Each slot gets an item of its own, so comparing slot pointers shows which inventory and
      // which slot an index led to.
      m_Slots[i] = std::make_unique<cl_InvItem>();
      m_Slots[i]->m_ItemID = item;
      m_Slots[i]->m_Count = count;
    }
  }
};

class OrvelObjectTest : public ObjectWorldFixture {
 protected:
  void SetUp() override { Open("CREATE TABLE Empty (id INTEGER PRIMARY KEY);"); }
  // Both settings are static and would outlive the test. Resetting them here also covers a test
  // that an ASSERT ends early, before its own last lines.
  void TearDown() override {
    cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    ObjectWorldFixture::TearDown();
  }
};

TEST_F(OrvelObjectTest, AFreshObject) {
  cl_OrvelObject* object = Make();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetOrvelWorld(), m_spWorld.Get());
  EXPECT_EQ(object->GetHP(), 100.0f);
  EXPECT_EQ(object->GetMaxHP(), 100.0f);
  EXPECT_EQ(object->GetDynastyId(), -1);
  EXPECT_EQ(object->GetHomeId(), -1);
  EXPECT_EQ(object->GetBattleID(), -1);
  EXPECT_EQ(object->GetStateFlags(), 0u);
  EXPECT_EQ(object->GetInventory(INVENTORY_STD), nullptr);
  EXPECT_EQ(object->GetDynasty(), nullptr);
  EXPECT_EQ(object->GetSettlement(), nullptr);
  EXPECT_EQ(object->GetSettlementId(), -1);
  EXPECT_EQ(object->GetMarket(), nullptr);
  EXPECT_EQ(object->GetOwnerSimID(), -1);
  EXPECT_EQ(object->GetProcessProgress(), -1.0f);
  // Two calls must give the same holder by address; a copy or a new holder per call would lose the
  // impacts added to it.
  EXPECT_EQ(&object->GetImpactHolder(), &object->GetImpactHolder());
  EXPECT_EQ(object->GetImpactHolder().GetOwner(), object);
  // Only checks that some name results, not which text it is.
  object->SetObjectName("@L_NOBODY_+0@TAnna");
  EXPECT_FALSE(object->GetObjectName().IsEmpty());

  // Buildings and markets, asked for by class name, get the standard inventory.
  for (char const* className : {"cl_Building", "cl_Market"}) {
    cl_OrvelObject* stocked = Make(className);
    ASSERT_NE(stocked, nullptr) << className;
    cl_Inventory* inventory = stocked->GetInventory(INVENTORY_STD);
    ASSERT_NE(inventory, nullptr) << className;
    EXPECT_EQ(inventory->GetOwner(), stocked);
  }
  EXPECT_FALSE(Make()->IsMarket());
  EXPECT_TRUE(Make("cl_Market")->IsMarket());
  // Without a world Init reports failure by returning false.
  EXPECT_FALSE(cl_OrvelObject().Init(nullptr, nullptr));
}

TEST_F(OrvelObjectTest, MaximumHitPointsKeepTheShare) {
  struct st_Case {
    char const* m_Name;
    float m_HP, m_Max, m_Override, m_NewMax;
    float m_WantHP, m_WantMax;
  } const cases[] = {
      {"a lower maximum", 80.0f, 100.0f, -1.0f, 50.0f, 40.0f, 50.0f},
      {"the same maximum", 80.0f, 100.0f, -1.0f, 100.0f, 80.0f, 100.0f},
      {"the override replaces any maximum", 80.0f, 100.0f, 500.0f, 50.0f, 400.0f, 500.0f},
      // With no old maximum there is no share to keep: full, never infinite.
      {"an old maximum of 0", 0.0f, 0.0f, -1.0f, 60.0f, 60.0f, 60.0f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_OrvelObject* object = Make();
    // The case before may have left its override on, and SetMaxHP would then use that in place of
    // m_Max: after the case with 500, the next would not start from a maximum of 0.
    cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;
    object->SetMaxHP(c.m_Max);
    // ModifyHP takes a change, not a target, so the difference is passed: from 100 to 80 it is
    // -20.
    object->ModifyHP(c.m_HP - object->GetHP(), false, 0.0f, nullptr);
    ASSERT_EQ(object->GetHP(), c.m_HP);
    cl_OrvelWorld::s_fObjectsHaveXHitpoints = c.m_Override;
    // The share kept is old points by old maximum: 80 / 100 of 50 gives 40, and with the override
    // 80 / 100 of 500 gives 400.
    object->SetMaxHP(c.m_NewMax);
    EXPECT_TRUE(std::isfinite(object->GetHP()));
    EXPECT_EQ(object->GetHP(), c.m_WantHP);
    EXPECT_EQ(object->GetMaxHP(), c.m_WantMax);
  }
  cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;
  cl_OrvelObject* empty = Make();
  empty->SetMaxHP(0.0f);
  // With a maximum of 0 there is no ratio to give, and -1 says so instead of a division by zero.
  EXPECT_EQ(empty->GetHPRelative(), -1.0f);
}

TEST_F(OrvelObjectTest, DistancesAndAccess) {
  cl_OrvelObject* a = Make();
  cl_OrvelObject* b = Make();
  cl_OrvelObject* house = Make();
  a->SetPosition({0.0f, 0.0f, 0.0f});
  b->SetPosition({0.0f, 0.0f, 9.0f});
  EXPECT_TRUE(a->IsInDistance(b, 100.0f));  // squared: 81 < 100
  // The limit is a squared distance and is itself excluded: 81 is not below 81.
  EXPECT_FALSE(a->IsInDistance(b, 81.0f));
  // From here on b is in another move area than a. Its coordinates stay the same, yet it no longer
  // counts as in distance, whatever the limit.
  b->SetMoveArea(house, false);
  EXPECT_FALSE(a->IsInDistance(b, 100.0f));
  EXPECT_FALSE(a->IsInDistance(nullptr, 100.0f));
  // Unlike IsInDistance, this gives the plain distance, not its square, and does not mind the
  // different areas. For a null object it gives 0, so 0 alone does not mean that two objects stand
  // together.
  EXPECT_EQ(a->GetDistanceTo(b), 9.0f);
  EXPECT_EQ(a->GetDistanceTo(nullptr), 0.0f);

  EXPECT_TRUE(a->IsInLoadingDistance(a));
  EXPECT_FALSE(a->IsInLoadingDistance(b));

  // Taking and giving: free within the dynasty, refused to others and to nobody.
  EXPECT_EQ(a->GetAccessPriceTake(1, 1, b, INVENTORY_STD), 0);
  EXPECT_EQ(a->GetAccessPriceGive(1, 1, nullptr, INVENTORY_STD), -1);
  EXPECT_FALSE(a->CanBeControlled(nullptr));
  // The setting overrides the check altogether, even for a null argument; TearDown switches it off
  // again.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_TRUE(a->CanBeControlled(nullptr));
}

TEST_F(OrvelObjectTest, SlotsCountAcrossInventoriesInTypeOrder) {
  cl_OrvelObject* object = Make();
  cl_SmartPointer<cl_Inventory> sell = new cl_FilledInventory(4, 7, 2);
  cl_SmartPointer<cl_Inventory> stock = new cl_FilledInventory(4, 7, 3);
  // Added in the reverse of the type order on purpose: the slots must be numbered by type, not by
  // the order of adding.
  object->AddInventory(sell, INVENTORY_SELL);
  object->AddInventory(stock, INVENTORY_STD);
  // A null inventory is accepted, adds no slots and leaves the type without an inventory.
  object->AddInventory(nullptr, INVENTORY_EQUIPMENT);
  EXPECT_EQ(sell->GetType(), INVENTORY_SELL);
  EXPECT_EQ(object->InventoryGetSlotCount(), 8);
  // The stock's four slots take the indices 0 to 3, so index 5 is slot 5 - 4 = 1 of the sale
  // inventory. Index 8 is the first one past the end and gives null.
  EXPECT_EQ(object->InventoryGetSlot(5), sell->GetSlot(1));
  EXPECT_EQ(object->InventoryGetSlot(2), stock->GetSlot(2));
  EXPECT_EQ(object->InventoryGetSlot(8), nullptr);
  // Both inventories count: 4 slots of 3 and 4 slots of 2 make 12 + 8 = 20.
  EXPECT_EQ(object->InventoryGetItemCount(7), 20);
  EXPECT_EQ(object->GetInventory(INVENTORY_EQUIPMENT), nullptr);
}

TEST_F(OrvelObjectTest, Animations) {
  // Built without a world, since these animation calls need only the animated object.
  cl_SmartPointer<cl_Animated> object = new cl_Animated();
  float length = -1.0f;
  EXPECT_EQ(object->PlayAnimation("run", 0, 1.0f), 0.0f);
  EXPECT_EQ(object->GetCurrentRunningAnim(length), -1);
  EXPECT_EQ(object->PlayAnimation("walk", 0, 0.5f), 4.0f);
  EXPECT_EQ(object->GetCurrentRunningAnim(length), 0);
  EXPECT_EQ(length, 4.0f);
  // The lookup gives -1 here, which cl_OneAnimation would play, so the object has to turn it down
  // before it replaces the animation it remembers.
  EXPECT_EQ(object->PlayAnimation("run", 0, 1.0f), 0.0f);  // the running one stays
  EXPECT_EQ(object->GetCurrentRunningAnim(length), 0);
  // The plain length, untouched by the half speed of the play above.
  EXPECT_EQ(object->GetAnimationLength("walk", 0), 2.0f);
  EXPECT_TRUE(object->StopAllAnimations());
  EXPECT_EQ(object->GetCurrentRunningAnim(length), -1);
  // With plays refused, a failed play must report the length 0, although the animation itself is 2
  // seconds long.
  object->m_spAnimation->m_Plays = false;
  EXPECT_EQ(object->PlayAnimation(0, 0, 1.0f), 0.0f);
  // Stopping goes through the animated object's own stop, not a play of "no animation".
  EXPECT_TRUE(object->StopAnimation(0));
  cl_SmartPointer<cl_OrvelObject> plain = new cl_OrvelObject();
  EXPECT_EQ(plain->PlayAnimation("walk", 0, 1.0f), 0.0f);
}

// Outdoors is the world's terrain: positions there are world positions, and only objects there
// are in the spatial index's searches. The terrain is whatever the registry knows as "cl_Terrain".
TEST_F(OrvelObjectTest, OutdoorsIsTheTerrain) {
  cl_OrvelObject* object = Make();
  object->SetPosition({3.0f, 4.0f, 5.0f});
  yarvo::services::cl_Vector3 at;
  EXPECT_FALSE(object->GetWorldPosition(at));
  EXPECT_TRUE(object->UseSpacialObjectIndex());  // no terrain: the area -1 is outdoors

  cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
      yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
  ASSERT_TRUE(terrain);
  terrain->SetName("Terrain");
  terrain->SetID(m_spWorld->GetNextObjectID());
  m_spWorld->AddChild(*terrain);
  // Once there is a terrain, the area -1 no longer counts as outdoors; the object has to be moved
  // onto the terrain first.
  EXPECT_FALSE(object->UseSpacialObjectIndex());
  object->SetMoveArea(terrain, false);
  EXPECT_TRUE(object->UseSpacialObjectIndex());
  ASSERT_TRUE(object->GetWorldPosition(at));
  EXPECT_EQ(at, object->GetPosition());
  yarvo::playcore::cl_Position place;
  object->GetMoveToPosition(nullptr, place);
  EXPECT_EQ(place.GetPosition(), object->GetPosition());
  EXPECT_EQ(place.GetMoveAreaID(), terrain->GetID());
  cl_SmartPointer<cl_OrvelObject> loose = new cl_OrvelObject();
  // An object in no world has no terrain to stand on, so it has no world position.
  EXPECT_FALSE(loose->GetWorldPosition(at));
}

// An object's market is its settlement's; the nearest market is the nearest town's.
TEST_F(OrvelObjectTest, MarketsOfTheSettlements) {
  // Towns stand on the terrain.
  cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
      yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
  ASSERT_NE(terrain, nullptr);
  terrain->SetName("Terrain");
  terrain->SetID(m_spWorld->GetNextObjectID());
  m_spWorld->AddChild(*terrain);
  cl_SmartPointer<cl_Market> markets[2];
  cl_Settlement* towns[2];
  for (int i = 0; i < 2; ++i) {
    towns[i] = Make<cl_Settlement>("cl_Settlement");
    ASSERT_NE(towns[i], nullptr);
    // The towns stand at x = 0 and x = 1000, so the object at 900 is 900 from the first and 100
    // from the second.
    towns[i]->SetPosition({1000.0f * static_cast<float>(i), 0.0f, 0.0f});
    markets[i] = new cl_Market();
    markets[i]->SetName("Market");
    towns[i]->AddChild(*markets[i]);
  }
  cl_OrvelObject* object = Make();
  object->SetPosition({900.0f, 0.0f, 0.0f});
  // Without a settlement there is no market of its own, even though a nearest one can be found.
  EXPECT_EQ(object->GetMarket(), nullptr);
  EXPECT_EQ(object->GetNearestMarket(), markets[1].Get());
  // The object joins the farther town, so its own market and the nearest one differ and cannot be
  // mixed up unnoticed.
  object->SetSettlement(towns[0]);
  EXPECT_EQ(object->GetSettlement(), towns[0]);
  EXPECT_EQ(object->GetSettlementId(), towns[0]->GetID());
  EXPECT_EQ(object->GetMarket(), markets[0].Get());
  // A market answers with itself; no settlement was set on it here.
  EXPECT_EQ(markets[0]->GetMarket(), markets[0].Get());
}

// Lets a test hand over a loaded model directly and look at the markers the object made for it.
class cl_Modelled : public cl_OrvelObject {
 public:
  void SetModel(yarvo::drawcore::i_Object3D* model) { m_spModel = model; }
  auto const& Markers() const { return m_BoundingBoxMarkers; }
};

// The developer view puts a marker on each corner of the model's box, turned with the model.
TEST_F(OrvelObjectTest, TheBoundingBoxView) {
  UseDataPackScripts();  // the data pack holds the marker "Spot", 1 wide, deep and high
  world3dtest::cl_World3D world3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene = world3D.AddScene("Terrain");
  m_spWorld->SetTerrain3D(scene);
  cl_SmartPointer<cl_Modelled> object = new cl_Modelled();
  m_spWorld->AddChild(*object);
  ASSERT_TRUE(object->Init(m_spWorld, nullptr));
  object->ShowBoundingBox(true);
  EXPECT_FALSE(object->IsBoundingBoxShown());  // no model

  cl_SmartPointer<yarvo::drawcore::i_Object3D> model = world3D.World()->LoadModel("Spot.nif");
  ASSERT_TRUE(model);
  model->SetPosition({10.0f, 0.0f, 20.0f});
  model->SetRotation({0.0f, 45.0f, 0.0f});
  object->SetModel(model);
  object->ShowBoundingBox(true);
  ASSERT_TRUE(object->IsBoundingBoxShown());
  int high = 0;
  for (std::size_t i = 0; i < object->Markers().size(); ++i) {
    yarvo::drawcore::i_Object3D* marker = object->Markers()[i];
    ASSERT_NE(marker, nullptr);
    std::string const name = "corner" + std::to_string(i);
    // Each marker gets a name of its own, so that finding it by that name proves this very marker
    // is in the terrain's scene.
    marker->SetName(name.c_str());
    EXPECT_EQ(scene->FindObject(name.c_str()), marker);
    yarvo::services::cl_Vector3 at;
    marker->GetPosition(at);
    // Turned by 45 degrees, the corners of the unit square lie on the axes through the centre.
    float const across = std::fabs(at.x - 10.0f) + std::fabs(at.z - 20.0f);
    // Half the diagonal of the unit square is about 0.707. Without the turn, each corner would
    // give 0.5 + 0.5 = 1 and fail.
    EXPECT_NEAR(across, std::sqrt(0.5f), 1e-4f) << name;
    high += at.y == 1.0f ? 1 : 0;
  }
  // The model stands at height 0 and is 1 high, so four of the corners are at 1.
  EXPECT_EQ(high, 4);
  object->ShowBoundingBox(false);
  EXPECT_FALSE(object->IsBoundingBoxShown());
  // The marker must be gone from the scene as well, not just from the object's list.
  EXPECT_EQ(scene->FindObject("corner0"), nullptr);
}

// Every game object is in its world root's registry while it lives in that world.
TEST_F(OrvelObjectTest, ObjectsEnterAndLeaveTheWorldRootsRegistry) {
  cl_OrvelObject* object = Make();
  // Keeps the object alive while it is out of the world, so the raw pointer stays valid to the
  // end.
  cl_SmartPointer<cl_OrvelObject> held = object;
  EXPECT_FALSE(m_spWorld->Detach(nullptr));
  object->SetWorld(nullptr);
  EXPECT_EQ(object->GetOrvelWorld(), nullptr);
  EXPECT_FALSE(m_spWorld->Detach(object));  // it left already
  object->SetWorld(m_spWorld);
  EXPECT_EQ(object->GetOrvelWorld(), m_spWorld.Get());
  // Detach returns true just when the object was registered, which shows that SetWorld entered it
  // again.
  EXPECT_TRUE(m_spWorld->Detach(object));
  // Registered once more, so that the false after CleanUp is the work of CleanUp and not of the
  // Detach above.
  m_spWorld->Attach(object);
  object->CleanUp();
  EXPECT_FALSE(m_spWorld->Detach(object));
}

}  // namespace
}  // namespace objtest

// The cart: its prices and sizes by type, the set-up by type, where its driver sits, the driver it
// makes, and its record in the layouts of every version.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "VehicleFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Ship.h"
#include "playcore/Measure.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace vehicletest {

// A cart whose escort list a test can fill, as a loaded or escorted cart has one.
class cl_EscortedCart : public cl_Cart {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_EscortedCart"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }
  void SetEscortList(std::vector<int32_t> ids, int size) {
    m_EscortIDs = std::move(ids);
    m_iEscortSize = size;
  }
  int PaidSize() const { return m_iEscortSize; }
};
YARVO_IMPLEMENT_CLASS(cl_EscortedCart, cl_Cart, 0)

// A cart running the measure a test gives it.
class cl_BusyCart : public cl_Cart {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BusyCart"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }
  playcore::cl_Measure* GetCurrentMeasure() override { return m_spMeasure; }
  cl_SmartPointer<playcore::cl_Measure> m_spMeasure;
};
YARVO_IMPLEMENT_CLASS(cl_BusyCart, cl_Cart, 0)

using recordtest::t_Bytes;

namespace {

void PutLE32(t_Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void PutFloat(t_Bytes& bytes, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutLE32(bytes, bits);
}

class CartTest : public VehicleFixture {
 protected:
  // The vehicle's part of the cart's record: what every version of the cart's own part follows.
  static t_Bytes VehiclePart(cl_Cart& cart) {
    return recordtest::Written(
        [&](kernel::cl_SerializeStream& stream) { cart.cl_Vehicle::Save(stream); });
  }
};

TEST_F(CartTest, PricesAndSizesByType) {
  struct st_Row {
    int type;
    int buy, sellAtHalf, slots, escorts;
    float radius;
  } const rows[] = {
      {EN_CT_SMALL, 250, 93, 1, 0, 150.0f},  // 250 x 0.5 x 0.75 = 93.75, cut
      {EN_CT_MIDDLE, 500, 187, 2, 1, 150.0f},
      {EN_CT_OX, 750, 281, 3, 3, 200.0f},
      {EN_CT_HORSE, 1000, 375, 3, 2, 175.0f},
      {EN_CT_FISHERBOOT, 1250, 468, 0, 0, 150.0f},
      {EN_CT_MERCHANTMAN_SMALL, 1500, 562, 0, 0, 200.0f},
      {EN_CT_MERCHANTMAN_BIG, 1750, 656, 0, 0, 275.0f},
      {EN_CT_WARSHIP, 2000, 750, 0, 0, 320.0f},
      {EN_CT_CORSAIR, 2250, 843, 0, 0, 235.0f},
      {12, 3250, 1218, 0, 0, 150.0f},
  };
  cl_Cart* cart = NewCart(EN_CT_SMALL);
  ASSERT_NE(cart, nullptr);
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(cl_Cart::GetPriceBuy(row.type), row.buy);
    EXPECT_EQ(cl_Cart::GetSellPrice(row.type, 0.5f), row.sellAtHalf);
    EXPECT_EQ(cl_Cart::GetSlotsizeByType(row.type), row.slots);
    cart->SetCartType(row.type);
    EXPECT_EQ(cart->GetMaxEscortCnt(), row.escorts);
    EXPECT_EQ(cart->GetRadius(), row.radius);
    EXPECT_EQ(cart->GetAvoidanceRadius(), row.radius);
  }
  EXPECT_EQ(cart->GetLoadingDistance(), 800.0f);
  EXPECT_EQ(cart->GetParkingDistance(), 250.0f);
}

TEST_F(CartTest, ScriptedPricesAreCutAndZeroWithoutAResult) {
  cl_Cart* cart = NewCart(EN_CT_MIDDLE);
  ASSERT_NE(cart, nullptr);
  // No formulas yet: nothing to ask.
  EXPECT_EQ(cl_Cart::GetBuyPrice(EN_CT_OX, *cart), 0);
  EXPECT_EQ(cl_Cart::GetRepairPrice(EN_CT_OX, 0.5f, *cart), 0);
  std::filesystem::path const library = m_Root / "data" / "scripts" / "Library";
  std::filesystem::create_directories(library);
  std::ofstream(library / "GamePlayFormulas.lua") << R"(
function CalcCartBuyPrice(carttype) return (carttype + 1) * 250 + 0.75 end
function CalcCartRepairPrice(carttype, damage) return (carttype + 1) * 100 * damage end
)";
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                               "\\ScriptMgr");
  EXPECT_EQ(cl_Cart::GetBuyPrice(EN_CT_OX, *cart), 750);
  EXPECT_EQ(cl_Cart::GetRepairPrice(EN_CT_HORSE, 0.26f, *cart), 104);
  kernel::cl_Core::GetInstance()->UnregisterNode(*shellkit::cl_LuaScriptMgr::GetInstance());
  shellkit::cl_LuaScriptMgr::DestroyInstance();
}

TEST_F(CartTest, TheTypeSetsUpLooksLoadSpaceAndName) {
  struct st_Row {
    en_CartType type;
    float tilt, handle;
    char const* model;
    char const* colorPart;
    char const* behavior;
    int slots, capacity;
    float radius;
    bool animated;
  } const rows[] = {
      {EN_CT_SMALL, 15.0f, 18.0f, "Transport/TransportSmall", "SchubkarreShape:2",
       "cl_WheeledMoveBehavior", 1, 20, 150.0f, false},
      {EN_CT_MIDDLE, -17.5f, 13.0f, "Transport/TransportMedium", "WagenShape:2",
       "cl_WheeledMoveBehavior", 2, 20, 150.0f, false},
      {EN_CT_OX, 0.0f, 0.0f, "Transport/Drafter", "Wagen_LODShape0:1", "cl_DrawnWagonMoveBehavior",
       3, 40, 200.0f, true},
      {EN_CT_HORSE, 0.0f, 0.0f, "Transport/Drafter_Horse", "Wagen_LODShape0:1",
       "cl_DrawnWagonMoveBehavior", 3, 20, 175.0f, true},
  };
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.model);
    cl_Cart* cart = NewCart(row.type);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->GetType(), row.type);
    EXPECT_EQ(cart->GetTilt(), row.tilt);
    EXPECT_EQ(cart->GetHandleHeight(), row.handle);
    EXPECT_STREQ(cart->GetModelName().GetBuffer(), row.model);
    EXPECT_STREQ(cart->GetColorPart().GetBuffer(), row.colorPart);
    EXPECT_EQ(cart->IsAnimated(), row.animated);
    cl_Inventory const* goods = cart->GetInventory(INVENTORY_STD);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->GetMaxSlotCnt(), row.slots);
    EXPECT_EQ(goods->GetSlotCapacity(), row.capacity);
    EXPECT_EQ(cart->GetRadius(), row.radius);
    std::string const label = cl_OrvelWorld::en_CartType2Label(row.type);
    EXPECT_EQ(std::string(cart->GetName()), label + std::to_string(cart->GetID()));
    // The movement behaviours are made by their class names, once the classes are there.
    if (cl_ClassRegistrar::FindCreateStruct(row.behavior)) {
      i_MovementBehavior* behavior = cart->GetMoveCtrl()->GetMovementBehavior();
      ASSERT_NE(behavior, nullptr);
      EXPECT_STREQ(behavior->NameOfClass(), row.behavior);
    }
  }
}

TEST_F(CartTest, AnUnknownTypeBecomesAHandCart) {
  services::cl_LogCapture log;
  cl_Cart* cart = NewCart(static_cast<en_CartType>(12));
  ASSERT_NE(cart, nullptr);
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_WARNING,
                           "cl_Cart::InitByType: Unknown cart typ - switching to EN_CT_SMALL"));
  EXPECT_EQ(cart->GetType(), EN_CT_SMALL);
  EXPECT_STREQ(cart->GetModelName().GetBuffer(), "Transport/TransportSmall");
  EXPECT_EQ(cart->GetInventory(INVENTORY_STD)->GetMaxSlotCnt(), 1);
  // Before Init there is nothing to set up.
  cl_SmartPointer<cl_Cart> fresh = new cl_Cart();
  EXPECT_FALSE(fresh->InitByType(EN_CT_OX));
}

TEST_F(CartTest, TheDriverTakesItsPlaceByType) {
  struct st_Row {
    char const* cls;
    en_CartType type;
    int stance, activity;
    cl_Vector3 attach, attachRotation, cartRotation;
  } const rows[] = {
      {"cl_Cart",
       EN_CT_SMALL,
       0,
       1,
       {0.0f, -40.0f, -68.0f},
       {-15.0f, 0.0f, 0.0f},
       {15.0f, 33.0f, 0.0f}},
      {"cl_Cart",
       EN_CT_MIDDLE,
       0,
       1,
       {0.0f, -32.0f, 68.0f},
       {17.5f, 0.0f, 0.0f},
       {-17.5f, 33.0f, 0.0f}},
      {"cl_Cart", EN_CT_OX, 1, 2, {55.0f, 70.0f, -150.0f}, {}, {0.0f, 33.0f, 0.0f}},
      {"cl_Cart", EN_CT_HORSE, 1, 2, {55.0f, 70.0f, -150.0f}, {}, {0.0f, 33.0f, 0.0f}},
      {"cl_Ship", EN_CT_MERCHANTMAN_SMALL, 1, 2, {25.0f, 80.0f, -48.0f}, {}, {0.0f, 33.0f, 0.0f}},
  };
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.type);
    cl_Cart* cart = NewCart(row.type, {500.0f, 0.0f, 500.0f}, row.cls);
    cl_Sim* driver = NewSim();
    ASSERT_TRUE(cart && driver);
    // Parked with a heading and a roll: a hand cart's driver tilts it and levels it, and it keeps
    // facing where it faced, so its rider does too.
    cart->SetRotation({0.0f, 33.0f, row.cartRotation.x != 0.0f ? 4.0f : 0.0f});
    driver->SetAssignedArea(cart);
    ASSERT_EQ(driver->GetAssignedArea(), cart);
    cl_MovementCtrl* controller = driver->GetMoveCtrl();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetMovementBehavior(), nullptr);
    EXPECT_EQ(controller->GetSimTargetStance(), row.stance);
    EXPECT_EQ(controller->GetMovementBehavior()->GetActivity(), row.activity);
    EXPECT_EQ(cart->GetAttachedPosition(), row.attach);
    EXPECT_EQ(cart->GetAttachedRotation(), row.attachRotation);
    EXPECT_EQ(driver->GetPosition(), row.attach);
    EXPECT_EQ(driver->GetRotation(), row.attachRotation);
    EXPECT_EQ(cart->GetRotation(), row.cartRotation);
    // The record holds no attach rotation: a loaded cart takes it from its type again, so that
    // its rider's model leans as the saved one did.
    cl_SmartPointer<cl_Cart> loaded = recordtest::LoadedFrom<cl_Cart>(recordtest::Savegame(*cart));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetAttachedRotation(), row.attachRotation);
  }
}

TEST_F(CartTest, ACartRepairsWhileItRunsTheRepairMeasure) {
  cl_SmartPointer<cl_BusyCart> cart = new cl_BusyCart();
  EXPECT_FALSE(cart->IsRepairing());  // no measure at all
  struct st_Case {
    char const* measure;
    bool repairing;
  } const cases[] = {{"Unload", false}, {"RepairCart", true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.measure);
    cart->m_spMeasure = new playcore::cl_Measure();
    ASSERT_TRUE(cart->m_spMeasure->Init(c.measure));
    EXPECT_EQ(cart->IsRepairing(), c.repairing);
  }
}

TEST_F(CartTest, ANewDriverSitsInTheCartForItsDynasty) {
  cl_Dynasty* dynasty = NewDynasty(0);
  cl_Cart* cart = NewCart(EN_CT_HORSE);
  ASSERT_TRUE(dynasty && cart);
  ASSERT_TRUE(cart->CreateDriver(dynasty));
  cl_Sim* driver = cart->GetOperator();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(cart->GetValueInt("AIDriver"), driver->GetID());
  EXPECT_EQ(driver->GetProfession(), 20);
  EXPECT_TRUE(driver->IsCartDriver());
  EXPECT_EQ(driver->GetVehicle(), cart);
  EXPECT_EQ(driver->GetAssignedArea(), cart);
  EXPECT_EQ(driver->GetDynasty(), dynasty);
  // Without a dynasty the driver belongs to none.
  cl_Cart* other = NewCart(EN_CT_MIDDLE);
  ASSERT_TRUE(other && other->CreateDriver(nullptr));
  EXPECT_EQ(other->GetOperator()->GetDynastyId(), -1);
}

}  // namespace

// A cart's record written by hand in a layout of `m_Version`: the vehicle's part as it is, then
// the cart's own. `m_Own` replaces the own part when set (for damaged records).
class cl_OldCartRecord : public cl_EscortedCart {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldCartRecord"; }
  char const* NameOfBaseClass() const override { return "cl_EscortedCart"; }
  bool Save(kernel::cl_SerializeStream& out) override {
    if (!cl_Vehicle::Save(out)) return false;
    if (!m_Own.empty()) {
      out.WriteBuffer(m_Own.data(), static_cast<int>(m_Own.size()));
      return true;
    }
    out << 15.0f << 18.0f << 0 << true;  // tilt, handle height, hand cart, initialised
    if (m_Version >= 3) out << 4;        // the paid escort size
    if (m_Version >= 2) {
      out._LocalMapSaveSize(1);
      out << 7;
    }
    return true;
  }
  unsigned m_Version = cl_Cart::kRecordVersion;
  recordtest::t_Bytes m_Own;
};
YARVO_IMPLEMENT_CLASS(cl_OldCartRecord, cl_EscortedCart, 0)

// The same record, read by a cart that holds an ox wagon's type and an escort of three, paid for
// five, from the moment it is made.
class cl_FilledCartRecord : public cl_OldCartRecord {
  YARVO_DECLARE_CLASS()

 public:
  cl_FilledCartRecord() {
    SetCartType(EN_CT_OX);
    SetEscortList({41, 42, 43}, 5);
  }
  char const* NameOfClass() const override { return "cl_FilledCartRecord"; }
  char const* NameOfBaseClass() const override { return "cl_OldCartRecord"; }
};
YARVO_IMPLEMENT_CLASS(cl_FilledCartRecord, cl_OldCartRecord, 0)

namespace {

// The cart's class version while a stream is written.
class cl_CartVersion {
 public:
  explicit cl_CartVersion(unsigned version) : m_Kept(cl_Cart::m_cs.m_ClassVersion) {
    cl_Cart::m_cs.m_ClassVersion = version;
  }
  ~cl_CartVersion() { cl_Cart::m_cs.m_ClassVersion = m_Kept; }
  cl_CartVersion(cl_CartVersion const&) = delete;
  cl_CartVersion& operator=(cl_CartVersion const&) = delete;

 private:
  unsigned m_Kept;
};

t_Bytes SavedAs(cl_OldCartRecord& writer, unsigned version) {
  writer.m_Version = version;
  cl_CartVersion const as(version);
  return recordtest::Savegame(writer);
}

// The cart's own part of version 3: after the vehicle's, tilt, handle height, type, the flag, the
// paid size and the escort list (a tagged count, then the IDs).
TEST_F(CartTest, TheRecordHoldsTheTypeAndTheEscort) {
  cl_SmartPointer<cl_EscortedCart> cart = new cl_EscortedCart();
  cart->SetCartType(EN_CT_OX);
  cart->SetEscortList({41, 42}, 3);
  t_Bytes const vehicle = VehiclePart(*cart);
  t_Bytes const whole =
      recordtest::Written([&](kernel::cl_SerializeStream& stream) { cart->Save(stream); });
  t_Bytes expected = vehicle;
  PutFloat(expected, 0.0f);        // tilt
  PutFloat(expected, 0.0f);        // handle height
  PutLE32(expected, 2);            // ox wagon
  expected.push_back(0);           // not initialised
  PutLE32(expected, 3);            // paid escort size
  PutLE32(expected, 0xCA000002u);  // two escort IDs
  PutLE32(expected, 41);
  PutLE32(expected, 42);
  EXPECT_EQ(whole, expected);

  cl_SmartPointer<cl_EscortedCart> loaded =
      recordtest::LoadedFrom<cl_EscortedCart>(recordtest::Savegame(*cart));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetType(), EN_CT_OX);
  EXPECT_EQ(loaded->PaidSize(), 3);
  EXPECT_EQ(loaded->GetEscortIDs(), (std::vector<int32_t>{41, 42}));
}

// Version 2 lacks the paid escort size, 1 the escort list too: a loaded cart has none of them.
TEST_F(CartTest, OlderRecordsLoadAsTheirVersionsWrote) {
  struct st_Case {
    unsigned version;
    int size;
    std::vector<int32_t> escort;
  } const cases[] = {{3, 4, {7}}, {2, 0, {7}}, {1, 0, {}}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    cl_SmartPointer<cl_OldCartRecord> writer = new cl_OldCartRecord();
    writer->SetModelName("Transport/TransportSmall");
    cl_SmartPointer<cl_EscortedCart> loaded =
        recordtest::LoadedFrom<cl_EscortedCart>(SavedAs(*writer, c.version));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), EN_CT_SMALL);
    EXPECT_EQ(loaded->GetTilt(), 15.0f);
    EXPECT_EQ(loaded->GetHandleHeight(), 18.0f);
    EXPECT_TRUE(loaded->IsCartInitialized());
    EXPECT_EQ(loaded->PaidSize(), c.size);
    EXPECT_EQ(loaded->GetEscortIDs(), c.escort);
    EXPECT_STREQ(loaded->GetModelName().GetBuffer(), "Transport/TransportSmall");
  }
}

// The older layouts' record read by a cart that holds an escort and a type before it reads: a
// list read replaces the one it held, never adds to it; what a layout lacks keeps what it was.
TEST_F(CartTest, ALoadReplacesWhatTheCartHeld) {
  struct st_Case {
    unsigned version;
    int size;
    std::vector<int32_t> escort;
  } const cases[] = {{3, 4, {7}}, {2, 5, {7}}, {1, 5, {41, 42, 43}}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    cl_SmartPointer<cl_FilledCartRecord> writer = new cl_FilledCartRecord();
    cl_SmartPointer<cl_EscortedCart> loaded =
        recordtest::LoadedFrom<cl_EscortedCart>(SavedAs(*writer, c.version));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), EN_CT_SMALL);
    EXPECT_EQ(loaded->PaidSize(), c.size);
    EXPECT_EQ(loaded->GetEscortIDs(), c.escort);
  }
}

TEST_F(CartTest, ADamagedOrNewerRecordDoesNotLoad) {
  t_Bytes cut;
  PutFloat(cut, 1.0f);
  PutFloat(cut, 2.0f);
  PutLE32(cut, 1);  // ends before the flag
  t_Bytes huge;
  PutFloat(huge, 1.0f);
  PutFloat(huge, 2.0f);
  PutLE32(huge, 1);
  huge.push_back(1);
  PutLE32(huge, 1);
  PutLE32(huge, 0xCA100000u);  // a million IDs in four bytes
  PutLE32(huge, 5);
  struct st_Case {
    char const* name;
    t_Bytes own;
    unsigned version;
  } const cases[] = {
      {"cut short", cut, 3}, {"list longer than the bytes", huge, 3}, {"newer version", {}, 4}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_SmartPointer<cl_OldCartRecord> writer = new cl_OldCartRecord();
    writer->m_Own = c.own;
    EXPECT_EQ(recordtest::LoadedFrom<cl_EscortedCart>(SavedAs(*writer, c.version)), nullptr);
  }
}

}  // namespace
}  // namespace vehicletest

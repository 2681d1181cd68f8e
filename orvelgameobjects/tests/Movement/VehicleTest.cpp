// The vehicle: one operator and who may steer it, where a rider stands after leaving, its model
// and the HUD's, the dynasty colour, a change of model, death with its driver, and its record.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "WorldSavegame.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"

namespace vehicletest {
namespace {

using VehicleTest = VehicleFixture;

// BeamMeUp seats the first sim, then the second tries both ways in: directly through
// EnterAssignedArea and through its own SetAssignedArea. Neither may disturb the operator already
// there.
TEST_F(VehicleTest, OneOperatorAtATimeAndOnlyWithOneItMoves) {
  cl_Cart* cart = NewCart(EN_CT_OX);
  cl_Sim* first = NewSim();
  cl_Sim* second = NewSim();
  ASSERT_TRUE(cart && first && second);
  EXPECT_EQ(cart->GetOperator(), nullptr);
  // An empty seat alone is enough to forbid movement; the same query turns true below once a sim
  // is aboard, with nothing else changed.
  EXPECT_FALSE(cart->IsAllowedToMove());

  EXPECT_TRUE(first->BeamMeUp(cart, true));
  EXPECT_EQ(cart->GetOperator(), first);
  EXPECT_EQ(first->GetVehicle(), cart);
  EXPECT_TRUE(cart->IsAllowedToMove());
  // The seat is taken: the second stays out, and the area refuses it.
  EXPECT_EQ(cart->EnterAssignedArea(second), nullptr);
  // A refused entry must not leave half a link behind: the sim's assigned area stays null, it does
  // not count as riding, and the cart still names the first sim.
  second->SetAssignedArea(cart);
  EXPECT_EQ(second->GetAssignedArea(), nullptr);
  EXPECT_FALSE(second->IsInVehicle());
  EXPECT_EQ(cart->GetOperator(), first);
  // A null sim is tolerated by both calls and reported as a failure, null from entering and false
  // from leaving, even while the seat is occupied.
  EXPECT_EQ(cart->EnterAssignedArea(nullptr), nullptr);
  EXPECT_FALSE(cart->LeaveAssignedArea(nullptr));
}

// Each of the refused rows spoils one condition of the first row: no driver, under construction, a
// foreign dynasty or none. The last row spoils three at once (building, no driver, another
// dynasty) and still expects true, so total control must outrank them all.
TEST_F(VehicleTest, WhoMayControlAVehicle) {
  cl_Dynasty* own = NewDynasty(0);
  cl_Dynasty* other = NewDynasty(1);
  ASSERT_TRUE(own && other);
  struct st_Case {
    char const* name;
    bool totalControl, building, driver;
    cl_Dynasty* asking;
    bool expected;
  } const cases[] = {
      {"own with driver", false, false, true, own, true},
      {"own without driver", false, false, false, own, false},
      {"being built", false, true, true, own, false},
      {"another dynasty", false, false, true, other, false},
      {"nobody", false, false, true, nullptr, false},
      {"total control", true, true, false, other, true},
  };
  // A new cart for every row keeps a driver or building state from one case out of the next.
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Cart* cart = NewCart(EN_CT_MIDDLE);
    ASSERT_NE(cart, nullptr);
    cart->SetDynasty(own);
    if (c.driver) {
      ASSERT_TRUE(cart->CreateDriver(own));
    }
    cart->SetState(STATE_BUILDING, c.building);
    cl_OrvelWorld::s_bPlayerHasTotalControl = c.totalControl;
    EXPECT_EQ(cart->CanBeControlled(c.asking), c.expected);
    // The flag is static and would leak into later rows and tests. Only an EXPECT stands between
    // setting and clearing it, so a failed check still reaches this line, which an ASSERT would
    // skip.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  }
}

TEST_F(VehicleTest, ALeavingRiderStandsBesideItTurnedByTheHeading) {
  cl_Cart* cart = NewCart(EN_CT_OX, {1000.0f, 20.0f, 500.0f});
  cl_Sim* driver = NewSim();
  ASSERT_TRUE(cart && driver);
  cart->SetRotation({0.0f, 90.0f, 0.0f});
  ASSERT_TRUE(driver->BeamMeUp(cart, true));
  // On the box its position is its place relative to the wagon.
  EXPECT_EQ(driver->GetPosition(), cl_Vector3(55.0f, 70.0f, -150.0f));

  // Assigning the terrain as the new area is how the rider gets off; the cart's operator link has
  // to be cleared by the same call.
  driver->SetAssignedArea(m_pTerrain);
  EXPECT_EQ(cart->GetOperator(), nullptr);
  EXPECT_FALSE(driver->IsInVehicle());
  EXPECT_FALSE(cart->IsAllowedToMove());
  // Facing +x, behind the wagon is -x and its right side -z; the height is the wagon's.
  cl_Vector3 const place = driver->GetPosition();
  // The seat offset (55, 70, -150) is turned by the 90 degree heading: 150 behind becomes -150 in
  // x, giving 850, and 55 to the right becomes -55 in z, giving 445. The 70 of seat height is
  // dropped, so y stays 20. The tolerance absorbs rounding from the rotation.
  EXPECT_NEAR(place.x, 1000.0f - 150.0f, 1e-3f);
  EXPECT_NEAR(place.y, 20.0f, 1e-3f);
  EXPECT_NEAR(place.z, 500.0f - 55.0f, 1e-3f);
  EXPECT_EQ(driver->GetRotation(), cl_Vector3(0.0f, 90.0f, 0.0f));
}

TEST_F(VehicleTest, TheModelComesFromItsNameWithTheAnimalsAnimated) {
  struct st_Case {
    en_CartType type;
    char const* file;
    bool animated;
  } const cases[] = {{EN_CT_MIDDLE, "Transport/TransportMedium.nif", false},
                     {EN_CT_OX, "Transport/Drafter.nif", true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.file);
    // Must come before NewCart, since the load being counted happens during placement.
    record::ClearModelLoads();
    // Placing it makes its model.
    cl_Cart* cart = NewCart(c.type, {300.0f, 10.0f, 400.0f});
    ASSERT_NE(cart, nullptr);
    // The cart is turned after its placement, so the rotation read from the model below also shows
    // that a later turn reaches it.
    cart->SetRotation({0.0f, 45.0f, 0.0f});
    drawcore::i_Object3D* model = cart->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(cart->GetModel(), model);  // made once
    ASSERT_EQ(record::ModelLoads().size(), 1u);
    EXPECT_EQ(record::ModelLoads()[0], c.file);
    // Cart and model refer to each other by number: the model stores the cart's object id, and the
    // cart stores the model's unique id.
    EXPECT_EQ(model->GetValueInt("GameObj"), cart->GetID());
    EXPECT_EQ(cart->GetValueInt("Object3D"), model->GetUniqueID());
    EXPECT_EQ(model->GetValueInt("Animated"), c.animated ? 1 : 0);
    // The value is null for a cart that isn't animated, and building a std::string from null is
    // undefined, hence the fallback to an empty one.
    char const* cache = model->GetValueString("AnimCache");
    EXPECT_EQ(cache ? std::string(cache) : std::string(),
              c.animated ? std::string("Transport/Drafter") : std::string());
    EXPECT_EQ(cart->GetAnimatedObject3D() != nullptr, c.animated);
    cl_Vector3 position, rotation;
    model->GetPosition(position);
    model->GetRotation(rotation);
    EXPECT_EQ(position, cl_Vector3(300.0f, 10.0f, 400.0f));
    EXPECT_NEAR(rotation.y, 45.0f, 1e-3f);
    // Damage effects are shown, 300 above the vehicle.
    cl_ImpactEffectMgr* effects = cart->GetImpactEffectMgr();
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->IsShown());
  }
}

TEST_F(VehicleTest, TheHudGetsASeparateModelWithTheCartAnimations) {
  cl_Cart* cart = NewCart(EN_CT_OX);
  ASSERT_NE(cart, nullptr);
  // A position away from the origin makes the zero position expected of the HUD model meaningful:
  // it must not inherit the cart's place in the world.
  cart->SetPosition({700.0f, 5.0f, 700.0f});
  cl_SmartPointer<drawcore::i_Object3D> hud = cart->GetHUDModel(false);
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud.Get(), cart->GetModel());
  // The HUD model uses its own animation cache, whereas the ox cart's world model uses
  // "Transport/Drafter".
  EXPECT_STREQ(hud->GetValueString("AnimCache"), "CartAnimation");
  EXPECT_EQ(hud->GetValueInt("Animated"), 1);
  EXPECT_EQ(hud->GetValueInt("GameObj"), cart->GetID());
  cl_Vector3 position;
  hud->GetPosition(position);
  EXPECT_EQ(position, cl_Vector3());
  // The wagon's trailer comes as a second model; a hand cart has none.
  cl_SmartPointer<drawcore::i_Object3D> trailer = cart->GetAdditionalHudModel();
  ASSERT_NE(trailer, nullptr);
  EXPECT_STREQ(trailer->GetModelName(), "Transport/Trailer.nif");
  cl_Cart* barrow = NewCart(EN_CT_SMALL);
  ASSERT_NE(barrow, nullptr);
  EXPECT_EQ(barrow->GetAdditionalHudModel(), nullptr);
  cl_SmartPointer<drawcore::i_Object3D> plain = barrow->GetHUDModel(false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetValueString("AnimCache"), nullptr);
}

TEST_F(VehicleTest, TheColourPartTakesTheDynastyColour) {
  cl_Dynasty* dynasty = NewDynasty(0);
  cl_Cart* cart = NewCart(EN_CT_MIDDLE);
  ASSERT_TRUE(dynasty && cart);
  drawcore::i_Object3D* model = cart->GetModel();
  ASSERT_NE(model, nullptr);
  // Bought carts get their dynasty before their model; a driver entering colours it again.
  cart->SetDynasty(dynasty);
  // Colour calls made by SetDynasty are dropped here, so those found below can only come from the
  // driver entering.
  record::ClearCalls();
  ASSERT_TRUE(cart->CreateDriver(dynasty));
  drawcore::i_Object3D* part = model->FindChild("WagenShape:2");
  ASSERT_NE(part, nullptr);
  drawcore::i_Material3D* paint = part->GetMaterial(nullptr);
  ASSERT_NE(paint, nullptr);
  EXPECT_STREQ(paint->GetMaterialName(), "paint");
  EXPECT_STREQ(paint->GetTechnique(), "CART_COLORIZE");
  std::vector<record::st_Call> const colours = CallsOf(record::EN_CALL_SET_DIFFUSE_COLOUR);
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.back().m_Name, "paint");
  std::array<float, 4> const& colour = dynasty->GetColor();
  // The size is asserted first because the loop indexes four components without further checks.
  ASSERT_EQ(colours.back().m_Args.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(static_cast<float>(colours.back().m_Args[i]), colour[i]);
  // The wood keeps its shading.
  EXPECT_STRNE(model->GetMaterial("wood")->GetTechnique(), "CART_COLORIZE");
}

TEST_F(VehicleTest, ChangingTheModel) {
  cl_Cart* cart = NewCart(EN_CT_MIDDLE);
  ASSERT_TRUE(cart && cart->CreateDriver(nullptr));
  cl_Sim* driver = cart->GetOperator();
  ASSERT_NE(driver, nullptr);
  // An empty name is rejected outright and the current name survives.
  EXPECT_FALSE(cart->ChangeModel(""));
  EXPECT_STREQ(cart->GetModelName().GetBuffer(), "Transport/TransportMedium");

  // Before its model was made (it is not placed yet) the name is kept for when it is.
  auto* unseen =
      DynamicCast<cl_Cart>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  ASSERT_TRUE(unseen && unseen->InitByType(EN_CT_SMALL));
  // False here means that no model was exchanged, not that the name was refused; the next check
  // finds the new name stored.
  EXPECT_FALSE(unseen->ChangeModel("Transport/Drafter"));
  EXPECT_STREQ(unseen->GetModelName().GetBuffer(), "Transport/Drafter");

  ASSERT_NE(cart->GetModel(), nullptr);
  // The id is copied before the change because the old model may be gone afterwards, and a new one
  // could even reuse its address.
  int const before = cart->GetModel()->GetUniqueID();
  record::ClearModelLoads();
  EXPECT_TRUE(cart->ChangeModel("Transport/TransportSmall"));
  drawcore::i_Object3D* after = cart->GetModel();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->GetUniqueID(), before);
  ASSERT_FALSE(record::ModelLoads().empty());
  EXPECT_EQ(record::ModelLoads()[0], "Transport/TransportSmall.nif");
  // The driver got off and on again.
  EXPECT_EQ(cart->GetOperator(), driver);
  EXPECT_EQ(driver->GetVehicle(), cart);
}

TEST_F(VehicleTest, KillingAVehicleKillsAndRemovesItsDriver) {
  cl_Dynasty* dynasty = NewDynasty(0);
  cl_Cart* cart = NewCart(EN_CT_HORSE);
  ASSERT_TRUE(dynasty && cart);
  cart->SetDynasty(dynasty);
  ASSERT_TRUE(cart->CreateDriver(dynasty));
  // The smart pointer keeps the driver object alive past its removal, so IsDestroyed can still be
  // asked after the cart dies.
  cl_SmartPointer<cl_Sim> driver = cart->GetOperator();
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(cart->InternalDie());
  EXPECT_TRUE(driver->IsDestroyed());
  // Death also cuts the cart's ties to its dynasty and home; -1 stands for none in both.
  EXPECT_EQ(cart->GetDynastyId(), -1);
  EXPECT_EQ(cart->GetHomeId(), -1);
}

// Saved and loaded where nothing is shown: a shown world's models are this peer's alone.
class VehicleRecordTest : public simfixture::SimFixture {};

// Saving the loaded world again must give the identical bytes, which covers fields not checked by
// name. The individual checks then show that the restored cart is usable and properly linked.
TEST_F(VehicleRecordTest, TheRecordComesBackByteForByte) {
  auto* cart =
      DynamicCast<cl_Cart>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  ASSERT_NE(cart, nullptr);
  ASSERT_TRUE(cart->InitByType(EN_CT_OX));
  cart->SetPosition({1200.0f, 0.0f, 800.0f});
  ASSERT_TRUE(cart->CreateDriver(nullptr));
  // Set by hand after InitByType, so the loaded cart has to take this name from the record.
  cart->SetColorPart("Other:3");
  int const driverID = cart->GetOperator()->GetID();

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  // Object ids survive the round trip, so the original's id finds its counterpart in the second
  // world.
  auto* copy = DynamicCast<cl_Cart>(static_cast<cl_Root*>(again->GetObjectByID(cart->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsVehicleInitialized());
  EXPECT_STREQ(copy->GetModelName().GetBuffer(), "Transport/Drafter");
  EXPECT_STREQ(copy->GetColorPart().GetBuffer(), "Other:3");
  EXPECT_TRUE(copy->IsAnimated());
  EXPECT_EQ(copy->GetAttachedPosition(), cl_Vector3(55.0f, 70.0f, -150.0f));
  ASSERT_NE(copy->GetOperator(), nullptr);
  EXPECT_EQ(copy->GetOperator()->GetID(), driverID);
  // Both links must lead to the loaded cart; the driver may not point back at the original in the
  // first world.
  EXPECT_EQ(copy->GetOperator()->GetAssignedArea(), copy);
  EXPECT_EQ(copy->GetOperator()->GetVehicle(), copy);
  ASSERT_NE(copy->GetImpactEffectMgr(), nullptr);
  EXPECT_EQ(copy->GetImpactEffectMgr()->GetSpacing(), cl_Vehicle::kEffectHeight);
  EXPECT_EQ(copy->GetImpactEffectMgr()->GetScale(), cl_Vehicle::kEffectScale);
  // This second world is the test's own, separate from the fixture's m_spWorld, so it is shut down
  // here.
  again->Exit();
}

}  // namespace
}  // namespace vehicletest

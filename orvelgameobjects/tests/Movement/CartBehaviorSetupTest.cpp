// The cart behaviours as the cart's set-up by type attaches them: hand carts roll on their own
// pattern at their handle height, drawn wagons take their animals' pattern, and a wagon's render
// set-up puts its trailer into the cart's scene, picked as the cart, where the driver sits.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/WheeledMoveBehavior.h"
#include "renderer/RenderPlacement.h"

namespace vehicletest {
namespace {

class CartBehaviorSetupTest : public VehicleFixture {};

TEST_F(CartBehaviorSetupTest, EachTypeGetsItsBehaviourWithItsPatternAndHandleHeight) {
  // Patterns of our own, so that the answers tell the three apart.
  SetMovePatternID(EN_MOVEPATTERN_WHEELED, 13);
  SetMovePatternID(EN_MOVEPATTERN_OX, 14);
  SetMovePatternID(EN_MOVEPATTERN_HORSE, 15);
  struct st_Row {
    en_CartType type;
    char const* behavior;
    int pattern;  // for speeds and precision
    float height;
  };
  for (st_Row const row : {st_Row{EN_CT_SMALL, "cl_WheeledMoveBehavior", 13, 18.0f},
                           st_Row{EN_CT_MIDDLE, "cl_WheeledMoveBehavior", 13, 13.0f},
                           st_Row{EN_CT_OX, "cl_DrawnWagonMoveBehavior", 14, 0.0f},
                           st_Row{EN_CT_HORSE, "cl_DrawnWagonMoveBehavior", 15, 0.0f}}) {
    cl_Cart* cart = NewCart(row.type);
    ASSERT_NE(cart, nullptr);
    i_MovementBehavior* behavior = cart->GetMoveCtrl()->GetMovementBehavior();
    ASSERT_NE(behavior, nullptr) << row.type;
    EXPECT_STREQ(behavior->NameOfClass(), row.behavior);
    EXPECT_TRUE(behavior->IsReady()) << row.type;
    EXPECT_EQ(behavior->GetActualPathPrefID(m_pTerrain->GetID(), false), row.pattern) << row.type;
    EXPECT_EQ(behavior->GetHeightOffset(), row.height) << row.type;
    if (auto* wagon = DynamicCast<cl_DrawnWagonMoveBehavior>(behavior)) {
      EXPECT_EQ(wagon->IsDrawnByOxen(), row.type == EN_CT_OX);
    }
  }
}

TEST_F(CartBehaviorSetupTest, AWagonsTrailerStandsInTheCartsSceneAndCarriesTheDriver) {
  cl_Cart* cart = NewCart(EN_CT_OX);
  ASSERT_NE(cart, nullptr);
  cart->SetRotation(cl_Vector3(0.0f, 70.0f, 0.0f));
  auto* wagon = DynamicCast<cl_DrawnWagonMoveBehavior>(cart->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(wagon, nullptr);
  cl_Vector3 const kept = wagon->GetTrailerRotation();
  wagon->InitRenderData();
  drawcore::i_Object3D* trailer = wagon->GetTrailer();
  ASSERT_NE(trailer, nullptr);
  EXPECT_STREQ(trailer->GetModelName(), "Transport/Trailer.nif");
  EXPECT_EQ(trailer->GetValueInt("GameObj"), cart->GetID());
  EXPECT_NE(wagon->GetFrontAxle(), nullptr);
  EXPECT_EQ(trailer->GetScene(), cl_OrvelWorld::GetScene3D(cart));
  EXPECT_EQ(cart->GetAttachModel(), trailer);
  // The trailer is shown snapped into line; what the simulation keeps is left as it was.
  record::st_RenderPlacement const shown = record::RenderPlacement(trailer);
  ASSERT_GT(shown.m_RotationSets, 0);
  EXPECT_FLOAT_EQ(shown.m_Rotation.y, 70.0f - 39.2f);
  EXPECT_EQ(wagon->GetTrailerRotation().y, kept.y);
  // A second set-up makes no second trailer.
  wagon->InitRenderData();
  EXPECT_EQ(wagon->GetTrailer(), trailer);
  // A hand cart drives with its model and rolls its axle.
  cl_Cart* hand = NewCart(EN_CT_SMALL);
  ASSERT_NE(hand, nullptr);
  hand->GetMoveCtrl()->InitRenderData();
  auto* wheeled = DynamicCast<cl_WheeledMoveBehavior>(hand->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(wheeled, nullptr);
  EXPECT_NE(wheeled->GetAxle(), nullptr);
  EXPECT_EQ(hand->GetAttachModel(), hand->GetModel());
}

TEST_F(CartBehaviorSetupTest, ADrivenWagonsBehaviourSavesWithItsLinksAndReadsBackToTheSameBytes) {
  SetMovePatternID(EN_MOVEPATTERN_HORSE, 15);
  cl_Cart* wagon = NewCart(EN_CT_HORSE);
  cl_Cart* hand = NewCart(EN_CT_SMALL);
  ASSERT_TRUE(wagon && hand);
  cl_Sim* driver = NewSim();
  ASSERT_NE(driver, nullptr);
  // Seated as the game seats a rider: through its own assigned area, which lets the cart take it.
  // The cart's half of the entry alone would leave the rider listed by both the terrain and the
  // cart, a seat the load completes, so that the loaded world walks and saves another graph.
  driver->SetAssignedArea(wagon);
  ASSERT_EQ(wagon->GetOperator(), driver);
  auto* behavior =
      DynamicCast<cl_DrawnWagonMoveBehavior>(wagon->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(behavior, nullptr);
  // Under way: the driver is taken up and the trailer lags in a turn.
  behavior->RunAnims(cl_Vector3(0.0f, 0.0f, 30.0f), cl_Vector3(), 200.0f, 0.1f);
  cl_Vector3 rotation;
  cl_Vector3 limits(0.0f, 90.0f, 0.0f);
  behavior->Rotate(1.0f, rotation, cl_Vector3(0.0f, 120.0f, 0.0f), limits);
  ASSERT_EQ(behavior->GetDriver(), driver);

  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
  cl_SmartPointer<playcore::cl_SimWorld> loaded = worldsave::LoadWorld(bytes);
  ASSERT_NE(loaded, nullptr);
  auto* loadedWagon = DynamicCast<cl_Cart>(loaded->GetObjectByID(wagon->GetID()));
  ASSERT_NE(loadedWagon, nullptr);
  auto* loadedBehavior =
      DynamicCast<cl_DrawnWagonMoveBehavior>(loadedWagon->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(loadedBehavior, nullptr);
  EXPECT_EQ(loadedBehavior->GetCart(), loadedWagon);
  ASSERT_NE(loadedBehavior->GetDriver(), nullptr);
  EXPECT_EQ(loadedBehavior->GetDriver()->GetID(), driver->GetID());
  EXPECT_EQ(loadedBehavior->GetDriverCtrl(), loadedBehavior->GetDriver()->GetMoveCtrl());
  EXPECT_EQ(loadedBehavior->GetPatternID(), 15);
  EXPECT_EQ(loadedBehavior->GetTrailerRotation().y, behavior->GetTrailerRotation().y);
  auto* loadedHand = DynamicCast<cl_Cart>(loaded->GetObjectByID(hand->GetID()));
  ASSERT_NE(loadedHand, nullptr);
  auto* wheeled =
      DynamicCast<cl_WheeledMoveBehavior>(loadedHand->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(wheeled, nullptr);
  EXPECT_EQ(wheeled->GetCart(), loadedHand);
  EXPECT_EQ(loadedBehavior->GetDriver()->GetAssignedArea(), loadedWagon);
  // The same classes in the same order, the same records: the same bytes.
  EXPECT_EQ(worldsave::SaveWorld(*loaded), bytes);
  loaded->Exit();
}

}  // namespace
}  // namespace vehicletest

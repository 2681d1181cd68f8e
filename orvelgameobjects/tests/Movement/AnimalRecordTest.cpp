// A world with a pet following its owner and a crewed ship under sail is saved, loaded and saved
// again: the same bytes, and the loaded animal and behaviours hold what was saved.
#include <gtest/gtest.h>

#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/AnimalBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/Sim.h"

namespace animalrecordtest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

// Saved and loaded where nothing is shown: a shown world's models are this peer's alone.
class AnimalRecordTest : public simfixture::SimFixture {};

TEST_F(AnimalRecordTest, APetAndASailingShipComeBackByteForByte) {
  cl_Sim* owner = NewSim();
  ASSERT_NE(owner, nullptr);
  owner->SetPosition({1000.0f, 0.0f, 1000.0f});
  auto* sheep = DynamicCast<cl_Animal>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Animal", nullptr)));
  ASSERT_NE(sheep, nullptr);
  sheep->InitCompanion("Sheep", owner);
  sheep->SetColorPart("Collar");
  sheep->SetPosition({1100.0f, 0.0f, 1000.0f});

  auto* ship =
      DynamicCast<cl_Ship>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_NE(ship, nullptr);
  cl_SmartPointer<cl_ShipMoveBehavior> sailing = new cl_ShipMoveBehavior();
  sailing->SetPatternID(6);
  ASSERT_TRUE(
      ship->GetMoveCtrl()->Init(cl_SmartPointer<i_MovementBehavior>(sailing.Get()), ship, nullptr));
  cl_Vector3 position(3000.0f, 0.0f, 3000.0f), rotation(0.0f, 30.0f, 0.0f);
  for (int step = 0; step < 10; ++step) {
    cl_Vector3 limits(0.0f, 20.0f, 0.0f);
    sailing->Move(0.1f, cl_Vector3(), 200.0f, 0.0f, position, rotation, limits);
  }
  ship->SetPosition(position);
  ship->SetRotation(rotation);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);

  auto* copy = DynamicCast<cl_Animal>(static_cast<cl_Root*>(again->GetObjectByID(sheep->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsAnimalInitialized());
  EXPECT_STREQ(copy->GetAnimalName().GetBuffer(), "Sheep");
  EXPECT_STREQ(copy->GetColorPart().GetBuffer(), "Collar");
  EXPECT_TRUE(copy->IsAnimated());
  // The owners are not saved: the owner sets itself again.
  EXPECT_EQ(copy->GetOwnerCharacter(), nullptr);
  auto* walking = DynamicCast<cl_AnimalBehavior>(copy->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(walking, nullptr);
  EXPECT_EQ(walking->GetAnimal(), copy);

  auto* shipCopy = DynamicCast<cl_Ship>(static_cast<cl_Root*>(again->GetObjectByID(ship->GetID())));
  ASSERT_NE(shipCopy, nullptr);
  auto* sailingCopy =
      DynamicCast<cl_ShipMoveBehavior>(shipCopy->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(sailingCopy, nullptr);
  EXPECT_EQ(sailingCopy->GetShip(), shipCopy);
  EXPECT_EQ(sailingCopy->GetPatternID(), 6);
  EXPECT_EQ(sailingCopy->GetRollPhase(), sailing->GetRollPhase());
}

}  // namespace animalrecordtest

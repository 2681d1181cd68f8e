// A walk through the sample tavern's taproom does not depend on who looks into the room: a world
// whose player opened and closed the room view and one whose player never did walk a sim from the
// door to the counter and back over the same steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SamplePackFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/Position.h"

namespace sampleroomwalktest {
namespace {

using namespace areatest;
using Status = cl_MovementCtrl::en_MovementStatus;

constexpr char const* kTaproom = "tavern";  // the tavern's main room in the sample world

class SampleRoomWalk : public samplepack::SamplePackFixture {
 protected:
  // The sample's taproom, found by its name beneath its building.
  cl_Room* Taproom() {
    std::vector<kernel::cl_CoreNode*> open = {m_spWorld.Get()};
    while (!open.empty()) {
      kernel::cl_CoreNode* node = open.back();
      open.pop_back();
      auto* room = yarvo::DynamicCast<cl_Room>(node);
      if (room && room->GetName() && std::string(room->GetName()) == kTaproom) return room;
      for (int i = 0; i < node->GetChildCnt(); ++i) {
        if (kernel::cl_CoreNode* child = node->GetChildAt(i)) open.push_back(child);
      }
    }
    return nullptr;
  }

  // The sample loaded afresh; with `looked` its player has looked into the tavern and away again.
  // A walker goes from the taproom's door to the counter and back; its every step is returned.
  std::vector<float> Walk(bool looked) {
    std::vector<float> steps;
    LoadSample();
    cl_Room* room = Taproom();
    EXPECT_NE(room, nullptr);
    if (!room) return steps;
    auto* building = yarvo::DynamicCast<cl_Building>(room->GetBuilding());
    EXPECT_NE(building, nullptr);
    if (looked && building) {
      for (bool viewed : {true, false}) {
        for (int i = 0; i < building->GetRoomCnt(); ++i)
          building->GetRoom(i)->SetPhysicViewed(viewed);
      }
    }
    playcore::cl_Position const* door = room->GetLocator("Exit1");
    playcore::cl_Position const* counter = room->GetLocator("Counter1");
    EXPECT_TRUE(door && counter);
    if (!door || !counter) return steps;
    auto* walker = yarvo::DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
    EXPECT_NE(walker, nullptr);
    if (!walker) return steps;
    walker->SetTypeFlags(1);
    walker->SetMoveArea(room, false);
    walker->SetPosition(door->GetPosition());
    EXPECT_TRUE(walker->GetMoveCtrl()->Init(
        cl_SmartPointer<i_MovementBehavior>(new cl_SimMoveBehavior()), walker, nullptr));
    int legs = 0;
    for (services::cl_Vector3 const& target : {counter->GetPosition(), door->GetPosition()}) {
      cl_MovementCtrl* ctrl = walker->GetMoveCtrl();
      ctrl->SetTarget(room->GetID(), target, 0.0f, 0.0f, nullptr, nullptr, false);
      Status status = Status::EN_MOVESTATUS_SEARCHING;
      for (int frame = 0; frame < 600; ++frame) {
        m_pFinder->Update();
        services::cl_Vector3 position = walker->GetPosition(), rotation = walker->GetRotation();
        status = ctrl->ProcessUpdate(0.1f, position, rotation);
        walker->SetPosition(position);
        walker->SetRotation(rotation);
        steps.insert(steps.end(), {position.x, position.z});
        if (status != Status::EN_MOVESTATUS_MOVING && status != Status::EN_MOVESTATUS_SEARCHING)
          break;
      }
      EXPECT_EQ(status, Status::EN_MOVESTATUS_REACHED) << "leg " << legs;
      ++legs;
    }
    return steps;
  }
};

TEST_F(SampleRoomWalk, AWalkThroughTheTaproomIsTheSameWhetherAnyoneLookedIn) {
  std::vector<float> const never = Walk(false);
  ASSERT_FALSE(never.empty());
  std::vector<float> const looked = Walk(true);
  EXPECT_EQ(looked, never);
}

}  // namespace
}  // namespace sampleroomwalktest

// The ambient swarms (birds, butterflies, fish): the angle blend they share with the grazing
// flocks, their per-class constants, showing and hiding by the camera, the birds' height rules,
// the butterflies' flying hours, the fish's jumps, and the switch that hides every animal. They
// run in the stand-in renderer's outdoor scene with the presentation generator replaced by a
// sequence the test chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "World3DFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BirdSwarm.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/ButterflySwarm.h"
#include "orvelgameobjects/FishSwarm.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimWorld.h"

namespace objtest {
namespace {

using yarvo::drawcore::cl_VectorProperty;
using yarvo::services::cl_Vector3;

TEST(BlendAngle, HeadsForTheNearestEquivalentOfTheTarget) {
  struct st_Case {
    float m_Current, m_Target, m_Weight, m_Result;
  } const cases[] = {
      {10.0f, 20.0f, 0.5f, 15.0f},      // plain
      {350.0f, 10.0f, 0.5f, 360.0f},    // across 360 the short way: 10 counts as 370
      {10.0f, 350.0f, 0.5f, 0.0f},      // and back: 350 counts as -10
      {725.0f, 10.0f, 0.5f, 547.5f},    // far past 360 the target moves by one turn only
      {-400.0f, 0.0f, 1.0f, -360.0f},   // below -360 likewise
      {100.0f, 280.0f, 0.5f, 190.0f},   // exactly 180 apart: no shift
      {90.0f, -90.0f, 0.25f, 45.0f},    // 180 the other way: none either
      {30.0f, 60.0f, 0.0f, 30.0f},      // no weight, no change
  };
  for (st_Case const& c : cases) {
    float angle = c.m_Current;
    yarvo::orvelgameobjects::ambient::BlendAngle(angle, c.m_Target, c.m_Weight);
    EXPECT_FLOAT_EQ(angle, c.m_Result) << c.m_Current << " towards " << c.m_Target;
  }
  cl_Vector3 angles(350.0f, 10.0f, 0.0f);
  yarvo::orvelgameobjects::ambient::BlendAngle(angles, cl_Vector3(10.0f, 350.0f, 40.0f), 0.5f);
  EXPECT_FLOAT_EQ(angles.x, 360.0f);
  EXPECT_FLOAT_EQ(angles.y, 0.0f);
  EXPECT_FLOAT_EQ(angles.z, 20.0f);
}

}  // namespace
}  // namespace objtest

// A world whose path finder knows bitmap maps made from rows of characters ('.' open, '#'
// blocked), each map the move area of an object of the same ID, one preference pattern with the
// people's speeds scaled down to maps of one unit a cell, and movers: moving objects with a
// movement controller that steps them through a plain behaviour (straight at the current target at
// the given speed).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "PathFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"

namespace movetest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Cell = services::tc_Vector2<int>;
using Status = cl_MovementCtrl::en_MovementStatus;

constexpr int kPattern = 1;
constexpr float kWalk = 40.0f, kRun = 80.0f, kSneak = 20.0f, kReach = 4.0f, kTurn = 360.0f;

std::string ReadData(char const* relative);

// Steps straight at the current target, never past it; counts what the controller asks.
class cl_PlainMoveBehavior : public i_MovementBehavior {
 public:
  char const* NameOfClass() const override { return "cl_PlainMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_PlainMoveBehavior(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct cs("cl_PlainMoveBehavior", &Make, &i_MovementBehavior::m_cs, 0);
    return &cs;
  }

  float Move(float dt, cl_Vector3 const& target, float speed, float, cl_Vector3& position,
             cl_Vector3& rotation, cl_Vector3&) override {
    ++m_iMoves;
    cl_Vector3 step = target - position;
    step.y = 0.0f;
    float const length = step.Scalar();
    float const stride = speed * dt;
    if (length > 1e-7f) {
      rotation.y = step.GetEulerAngleY();
      // An overshooting mover takes its whole stride along the heading.
      if (length > stride || m_bOvershoot) step.Normalize(stride);
      position += step;
    }
    return stride;
  }
  float RunAnims(cl_Vector3 const&, cl_Vector3 const&, float, float) override {
    ++m_iAnims;
    return 0.0f;
  }
  int GetActualPathPrefID(int, bool) override { return kPattern; }
  bool IsIndoor() override { return m_bIndoor; }
  int GetAnimationLoopByState() override { return -1; }

  bool m_bIndoor = false;
  bool m_bOvershoot = false;
  int m_iMoves = 0;
  int m_iAnims = 0;
};

class MoveCtrlFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override;
  // The people's pattern, scaled to maps of one unit a cell.
  void SetUpPattern();
  void TearDown() override;

  // Map `id` from the rows (rows from the top are y, columns x) and its area object (none for a
  // null class).
  playcore::cl_PathTerrainTypeInfo* AddMap(int id, std::vector<std::string> const& rows,
                                           char const* areaClass = "cl_OrvelObject");
  cl_Vector3 At(int map, int x, int y);

  struct st_Mover {
    cl_SmartPointer<cl_MovingSimObject> object;
    cl_SmartPointer<cl_MovementCtrl> ctrl;
    cl_PlainMoveBehavior* behavior = nullptr;
    cl_Vector3 position, rotation;
  };
  // A moving object standing on the map at the cell, with an initialised controller of its own.
  st_Mover& AddMover(int map, int x, int y, int id = 0);
  // One update of the mover, its position and rotation written back to its object.
  Status Step(st_Mover& mover, float dt = 0.1f);
  // Path-finder frames and updates until the status is one of the ends, or `frames` pass.
  Status Run(st_Mover& mover, int frames = 400, float dt = 0.1f);

  pathtest::st_TerrainScene m_Terrain;
  playcore::cl_PathFinder* m_pFinder = nullptr;
  std::deque<st_Mover> m_Movers;  // a deque: movers handed out stay where they are
};

std::vector<std::string> Open(int w, int h);

}  // namespace movetest

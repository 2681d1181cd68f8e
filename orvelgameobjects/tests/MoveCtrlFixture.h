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

inline std::string ReadData(char const* relative) {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(ReadData("db/State.sql") + ReadData("db/Impacts.sql"));
    i_GLImpactHolder::ResetDefaultLookup();
    playcore::lookup::ClearGameLookups();
    cl_OrvelObject::InitState();
    cl_PlainMoveBehavior::Struct();
    m_Terrain.Make(m_Root / "data");
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    ASSERT_NE(m_pFinder, nullptr);
    // The finder searches for the world it is told about with the terrain scene.
    m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, m_spWorld);
    SetUpPattern();
  }
  // The people's pattern, scaled to maps of one unit a cell.
  void SetUpPattern() {
    playcore::cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(kPattern);
    pattern->SetFactor(1, 1.0f);
    pattern->SetFactor(12, 0.0f);
    using Value = playcore::cl_PathTerrainTypePreferencePattern;
    pattern->SetMoveValue(Value::EN_WALK, kWalk);
    pattern->SetMoveValue(Value::EN_RUN, kRun);
    pattern->SetMoveValue(Value::EN_SNEAK, kSneak);
    pattern->SetMoveValue(Value::EN_REACH_PRECISION, kReach);
    pattern->SetMoveValue(Value::EN_TURN, kTurn);
  }
  void TearDown() override {
    m_Movers.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_Terrain.Drop();
    playcore::lookup::ClearGameLookups();
    i_GLImpactHolder::ResetDefaultLookup();
    OrvelWorldFixture::TearDown();
  }

  // Map `id` from the rows (rows from the top are y, columns x) and its area object (none for a
  // null class).
  playcore::cl_PathTerrainTypeInfo* AddMap(int id, std::vector<std::string> const& rows,
                                           char const* areaClass = "cl_OrvelObject") {
    std::vector<unsigned char> types;
    for (std::string const& row : rows)
      for (char c : row) types.push_back(c == '#' ? 12 : 1);
    std::string const file = "m" + std::to_string(id) + ".bmp";
    std::vector<unsigned char> const bytes = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
        static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), types);
    std::ofstream(m_Root / "data" / file, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    playcore::cl_PathTerrainTypeInfo* info =
        m_pFinder->CreateTerrainTypeInfo(("BITMAP" + file).c_str(), id);
    EXPECT_NE(info, nullptr);
    // Searched over cells: the small maps are not cut into navigation-mesh segments.
    if (info && info->GetMap()) info->GetMap()->AllowSegmenting(false);
    if (!areaClass) return info;  // the caller makes the area
    auto* area = DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject(areaClass)));
    EXPECT_NE(area, nullptr);
    if (area) Enter(cl_SmartPointer<cl_OrvelObject>(area), id);
    return info;
  }
  cl_Vector3 At(int map, int x, int y) { return m_pFinder->GetMap(map)->Convert2DTo3D(Cell{x, y}); }

  struct st_Mover {
    cl_SmartPointer<cl_MovingSimObject> object;
    cl_SmartPointer<cl_MovementCtrl> ctrl;
    cl_PlainMoveBehavior* behavior = nullptr;
    cl_Vector3 position, rotation;
  };
  // A moving object standing on the map at the cell, with an initialised controller of its own.
  st_Mover& AddMover(int map, int x, int y, int id = 0) {
    st_Mover& mover = m_Movers.emplace_back();
    mover.object = DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_MovingSimObject")));
    EXPECT_NE(mover.object, nullptr);
    Enter(mover.object, id ? id : m_spWorld->GetNextObjectID());
    mover.object->SetMoveArea(m_spWorld->GetObjectByID(map), true);
    mover.position = At(map, x, y);
    mover.object->SetPosition(mover.position);
    cl_SmartPointer<cl_PlainMoveBehavior> behavior = new cl_PlainMoveBehavior();
    mover.behavior = behavior;
    mover.ctrl = new cl_MovementCtrl();
    EXPECT_TRUE(mover.ctrl->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), mover.object,
                                 nullptr));
    return mover;
  }
  // One update of the mover, its position and rotation written back to its object.
  Status Step(st_Mover& mover, float dt = 0.1f) {
    Status const status = mover.ctrl->ProcessUpdate(dt, mover.position, mover.rotation);
    mover.object->SetPosition(mover.position);
    return status;
  }
  // Path-finder frames and updates until the status is one of the ends, or `frames` pass.
  Status Run(st_Mover& mover, int frames = 400, float dt = 0.1f) {
    Status status = mover.ctrl->GetState();
    for (int i = 0; i < frames; ++i) {
      m_pFinder->Update();
      status = Step(mover, dt);
      if (status == Status::EN_MOVESTATUS_REACHED ||
          status >= Status::EN_MOVESTATUS_PATHERROR_OTHER)
        break;
    }
    return status;
  }

  pathtest::st_TerrainScene m_Terrain;
  playcore::cl_PathFinder* m_pFinder = nullptr;
  std::deque<st_Mover> m_Movers;  // a deque: movers handed out stay where they are
};

inline std::vector<std::string> Open(int w, int h) {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

}  // namespace movetest

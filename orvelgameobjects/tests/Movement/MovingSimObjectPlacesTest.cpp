// Where a moving object steps aside to and flees to, on path maps whose cells say what is walkable.
#include <gtest/gtest.h>

#include <vector>

#include "MoveCtrlFixture.h"
#include "services/SyncLogger.h"

namespace movetest {
namespace {

// A moving object that walks by a controller the test set up.
class cl_PlaceProbe : public cl_MovingSimObject {
 public:
  void Adopt(cl_MovementCtrl* controller) { m_spMoveCtrl = controller; }
};

// The world's draws of one source line, in order, from the synchronisation log.
std::vector<int> Draws(int fromID, int line) {
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  std::vector<int> values;
  for (int id = fromID + 1; id <= sync->GetLastID(); ++id) {
    int type = 0, value = 0, at = 0;
    char const* file = nullptr;
    if (sync->GetLog(id, type, value, file, at) && at == line) values.push_back(value);
  }
  return values;
}

class MovingSimObjectPlaces : public MoveCtrlFixture {
 protected:
  // A probe on the map at the cell, walking by an initialised controller of its own.
  cl_PlaceProbe* Probe(int map, int x, int y) {
    cl_SmartPointer<cl_PlaceProbe> probe = new cl_PlaceProbe();
    // Identifiers clear of the maps' area objects.
    Enter(probe, m_iNextProbeID++);
    probe->SetMoveArea(m_spWorld->GetObjectByID(map), true);
    probe->SetPosition(At(map, x, y));
    cl_SmartPointer<cl_PlainMoveBehavior> behavior = new cl_PlainMoveBehavior();
    cl_SmartPointer<cl_MovementCtrl> controller = new cl_MovementCtrl();
    EXPECT_TRUE(
        controller->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), probe, nullptr));
    probe->Adopt(controller);
    return probe;
  }
  // The candidate of one angle and length draw, as the evasion makes it.
  static cl_Vector3 Candidate(cl_Vector3 const& from, int angle, int length, float half) {
    cl_Vector3 step(1.0f, 0.0f, 0.0f);
    step.RotateY(static_cast<float>(angle));
    step.Normalize(static_cast<float>(length) + half);
    return from + step;
  }

  int m_iNextProbeID = 1000;
};

// Below the factor 50 the first of the equal candidates is kept; where every candidate is worse
// (off the map, no factor), the last one drawn.
TEST_F(MovingSimObjectPlaces, EvasionKeepsTheBestBelowFiftyElseTheLast) {
  AddMap(1, Open(61, 61));
  AddMap(2, Open(3, 3));
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  struct st_Case {
    int m_Map, m_Cell;
    float m_Distance;
    bool m_First;
  } const cases[] = {{1, 30, 10.0f, true}, {2, 1, 400.0f, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Map);
    cl_PlaceProbe* probe = Probe(c.m_Map, c.m_Cell, c.m_Cell);
    int const before = sync->GetLastID();
    cl_Vector3 const evade = probe->GetEvadePosition(c.m_Distance);
    std::vector<int> const angles = Draws(before, 1270);
    std::vector<int> const lengths = Draws(before, 1272);
    ASSERT_EQ(angles.size(), 10u);
    ASSERT_EQ(lengths.size(), 10u);
    size_t const pick = c.m_First ? 0 : 9;
    cl_Vector3 const expected =
        Candidate(probe->GetPosition(), angles[pick], lengths[pick], c.m_Distance * 0.5f);
    EXPECT_NEAR(evade.x, expected.x, 0.001f);
    EXPECT_NEAR(evade.z, expected.z, 0.001f);
  }
  sync->SetActive(false);
  services::cl_SyncLogger::SetGlobalActive(false);
}

// The fan of 165 degrees widens to 247.5, then to 360; with no walkable candidate the search
// ends at the mover's own position.
TEST_F(MovingSimObjectPlaces, FlightWidensItsFan) {
  AddMap(1, Open(41, 41));
  cl_PlaceProbe* probe = Probe(1, 20, 20);
  cl_PlaceProbe* threat = Probe(1, 10, 20);
  // Twelve candidates a pass at 10 units.
  probe->SetRadius(5.2f);
  cl_Vector3 away = probe->GetPosition() - threat->GetPosition();
  away.Normalize(10.0f);
  auto cellAt = [&](float degrees) {
    cl_Vector3 turned = away;
    turned.RotateY(degrees);
    return m_pFinder->GetMap(1)->Convert3DTo2D(probe->GetPosition() + turned);
  };
  struct st_Case {
    int m_Map;
    float m_Open;  // the one walkable turn, degrees
  } const cases[] = {{2, 206.25f}, {3, 330.0f}, {4, -1.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Open);
    std::vector<std::string> rows(41, std::string(41, '#'));
    if (c.m_Open >= 0.0f) {
      Cell const open = cellAt(c.m_Open);
      rows[static_cast<size_t>(open.y)][static_cast<size_t>(open.x)] = '.';
    }
    AddMap(c.m_Map, rows);
    cl_PlaceProbe* runner = Probe(c.m_Map, 20, 20);
    runner->SetRadius(5.2f);
    cl_Vector3 const run = runner->GetRunawayPosition(threat, 10.0f, 0.0f, false);
    if (c.m_Open < 0.0f) {
      EXPECT_EQ(run.x, runner->GetPosition().x);
      EXPECT_EQ(run.z, runner->GetPosition().z);
      continue;
    }
    cl_Vector3 turned = away;
    turned.RotateY(c.m_Open);
    cl_Vector3 const expected = runner->GetPosition() + turned;
    EXPECT_NEAR(run.x, expected.x, 0.01f);
    EXPECT_NEAR(run.z, expected.z, 0.01f);
  }
}

}  // namespace
}  // namespace movetest

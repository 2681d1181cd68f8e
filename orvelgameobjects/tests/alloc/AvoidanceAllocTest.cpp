// The avoidance step allocates nothing: its neighbour table is a fixed array and the gathering's
// list is kept between calls. This program counts every allocation (CountingAllocator.cpp),
// which is why it is a program of its own.
#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "MoveCtrlFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AvoidanceCtrl.h"

namespace movetest {
namespace {

constexpr int kMap = 9001;

class AvoidanceAllocTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    // The map is the world's terrain, so the movers on it are filed in the spatial index.
    std::vector<std::string> const rows = Open(300, 300);
    std::vector<unsigned char> types(rows.size() * rows[0].size(), 1);
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(300, 300, types);
    std::ofstream(m_Root / "data" / "m9001.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("BITMAPm9001.bmp", kMap), nullptr);
    cl_SmartPointer<playcore::cl_SimObject> terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    ASSERT_NE(terrain, nullptr);
    terrain->SetName("Terrain");
    terrain->SetID(kMap);
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);
  }
  cl_MovingSimObject* Mover(float x, float z, int flags) {
    auto* mover = DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
    EXPECT_NE(mover, nullptr);
    mover->SetTypeFlags(flags);
    mover->SetMoveArea(m_spWorld->GetObjectByID(kMap), true);
    mover->SetPosition(cl_Vector3(x, 0.0f, z));
    EXPECT_TRUE(mover->GetMoveCtrl()->Init(
        cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()), mover, nullptr));
    return mover;
  }
};

TEST_F(AvoidanceAllocTest, AStepAllocatesNothing) {
  // A crowd of sims and carts round the owner: every rule of the step runs (steering, size,
  // tangents, no progress, passing through, repulsion at a blocked target).
  cl_MovingSimObject* owner = Mover(150.0f, 150.0f, 1);
  for (int i = 0; i < 24; ++i)
    Mover(100.0f + 9.0f * static_cast<float>(i % 12), 120.0f + 60.0f * static_cast<float>(i / 12),
          i % 3 ? 1 : 4);
  cl_AvoidanceCtrl* avoidance = owner->GetAvoidCtrl();
  ASSERT_NE(avoidance, nullptr);
  auto steps = [&](int count, cl_AvoidanceCtrl::en_AvoidMode mode) {
    avoidance->Reset();
    avoidance->SetMode(mode);
    for (int i = 0; i < count; ++i) {
      services::tc_Vector2<float> proposed(154.0f, 150.0f + static_cast<float>(i % 3));
      (void)avoidance->ProcessAvoidance(proposed, {150.0f, 150.0f}, 0.1f);
    }
  };
  // The first steps may grow the kept lists.
  steps(50, cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
  steps(50, cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  uint64_t const before = alloccount::Allocations();
  steps(200, cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
  steps(200, cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  EXPECT_EQ(alloccount::Allocations() - before, 0u);
  // The counter does count.
  ::operator delete(::operator new(16));
  EXPECT_EQ(alloccount::Allocations() - before, 1u);
  EXPECT_GT(cl_AvoidanceCtrl::GetNeighbourCnt(), 8);
}

}  // namespace
}  // namespace movetest

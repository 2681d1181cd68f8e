// The render controllers: frame pacing, the render clock, the frame rate, and preparation of the
// scene before it is drawn within one render-frame event.
#include "ModuleFixture.h"
#include "playcore/RenderController.h"

namespace moduletest {
namespace {

namespace record = platform::renderer::testing;

class RenderControllerTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    m_spGame->SetIsActive(true);
    m_spRender = new cl_RenderController();
    m_spGame->AttachModule("RenderCtrl", *m_spRender);
  }
  // The elapsed times of the render-frame events posted so far.
  std::vector<float> Frames() const {
    std::vector<float> out;
    for (auto* frame : EventsOf<cl_RenderFrameEvent>()) out.push_back(frame->m_Elapsed);
    return out;
  }
  cl_SmartPointer<cl_RenderController> m_spRender;
};

TEST_F(RenderControllerTest, PacesFramesToTheMaximumRate) {
  for (int step = 0; step < 9; ++step) m_spRender->Idle(0.004f);
  std::vector<float> const frames = Frames();
  ASSERT_EQ(frames.size(), 3u);  // every third step: 12 ms > 10 ms
  for (float elapsed : frames) EXPECT_NEAR(elapsed, 0.012f, 1e-6f);
  auto events = EventsOf<cl_RenderFrameEvent>();
  EXPECT_NEAR(events[1]->m_Time, 0.012f, 1e-6f);  // the clock before the frame's own time
  int fps = 0;
  EXPECT_TRUE(m_spGame->GetValueInt("FPS", fps));
  EXPECT_EQ(fps, 83);
}

TEST_F(RenderControllerTest, FixedRateFramesCountTheirOwnTime) {
  m_spRender->SetValueFloat("FixedFrameRate", 25.0f);
  m_spRender->Idle(0.02f);
  m_spRender->Idle(0.3f);
  std::vector<float> const frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  for (float elapsed : frames) EXPECT_FLOAT_EQ(elapsed, 0.04f);

  // A rate beyond 10000 frames a second reports 10000.
  m_spRender->SetValueFloat("FixedFrameRate", 100000.0f);
  m_spRender->Idle(0.02f);
  int fps = 0;
  EXPECT_TRUE(m_spGame->GetValueInt("FPS", fps));
  EXPECT_EQ(fps, 10000);
}

TEST_F(RenderControllerTest, InactiveApplicationRendersOnlyWhenForced) {
  m_spGame->SetIsActive(false);
  m_spRender->Idle(0.1f);
  m_spRender->Idle(0.1f);
  EXPECT_TRUE(Frames().empty());
  EXPECT_NEAR(m_spRender->GetRenderTime(), 0.0f, 1e-6f);
  m_spGame->SetSettingInt("NETWORK", "ForceRendering", 1);
  m_spRender->Idle(0.1f);  // this step reads the setting
  m_spRender->Idle(0.1f);
  EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(RenderControllerTest, TheTimeScaleStretchesFramesAndTheClock) {
  m_spRender->SetTimeScale(2.0f);
  m_spRender->Idle(0.02f);
  m_spRender->Idle(0.02f);
  std::vector<float> const frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_FLOAT_EQ(frames[0], 0.04f);
  EXPECT_FLOAT_EQ(m_spRender->GetRenderTime(), 0.08f);
}

TEST_F(RenderControllerTest, PreparesTheSceneBeforeDrawingIt) {
  StartRenderer();
  cl_SmartPointer<cl_RenderSetupController> setup = new cl_RenderSetupController();
  m_spGame->AttachModule("RenderSetupCtrl", *setup);
  EXPECT_FALSE(setup->Init(m_spGame));  // once only
  ASSERT_TRUE(m_spGame->EnableModule("RenderCtrl", 0));
  ASSERT_TRUE(m_spGame->EnableModule("RenderSetupCtrl", 0));
  m_spRender->Idle(0.02f);  // posts the frame
  m_spGame->Deliver();
  ASSERT_EQ(record::Calls().size(), 2u);
  EXPECT_EQ(record::Calls()[0].m_Kind, record::EN_CALL_SETUP_FRAME);
  EXPECT_EQ(record::Calls()[1].m_Kind, record::EN_CALL_RENDER_FRAME);
  EXPECT_FLOAT_EQ(static_cast<float>(record::Calls()[1].m_Args[1]), 0.02f);
}

TEST_F(RenderControllerTest, WithoutCameraNothingIsPreparedOrDrawn) {
  cl_SmartPointer<cl_RenderSetupController> setup = new cl_RenderSetupController();
  m_spGame->AttachModule("RenderSetupCtrl", *setup);
  EXPECT_TRUE(setup->RenderFrame(0.0f, 0.1f, true));
  EXPECT_EQ(cl_RenderSetupController::GetSetupScene(), nullptr);
  EXPECT_EQ(m_spRender->RenderFrame(0.0f, 0.1f), EVENT_NOT_HANDLED);
  // The camera is found once it exists.
  StartRenderer();
  setup->RenderFrame(0.0f, 0.1f, true);
  m_spRender->RenderFrame(0.0f, 0.1f);
  EXPECT_EQ(CountCalls(record::EN_CALL_RENDER_FRAME), 1);
}

}  // namespace
}  // namespace moduletest

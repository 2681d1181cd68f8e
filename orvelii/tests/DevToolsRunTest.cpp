// The developer switches on the built program and data pack, in this process: a day recorded
// with a screenshot at the day's line and a camera flight, its recording measured, a measuring
// run without a recording; and the same measuring run and a screenshot with a window under Xvfb.
#include <vector>

#include "ProgramFixture.h"
#include "drawcore/Camera3D.h"
#include "orvelii/CameraRecording.h"
#include "orvelii/DevToolsController.h"
#include "orvelii/ScreenShotSaveCtrl.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace programtest {
namespace {

using yarvo::orvelii::cl_CameraPlayController;
using yarvo::orvelii::cl_CameraSaveController;
using yarvo::orvelii::cl_ScreenShotSaveCtrl;

// A JPEG file starts with the bytes FF D8. The casts are needed because plain char may be signed:
// FF would then read as -1 and never equal 0xFF. The size test comes first, so an empty file gives
// false and is not indexed.
bool IsJpeg(std::string const& bytes) {
  return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8;
}

// The camera records the measuring run draws: those from the recording's start on.
int MeasuredFrames(std::string const& bytes) {
  yarvo::orvelii::st_CameraRecording recording;
  yarvo::orvelii::ReadCameraRecording(reinterpret_cast<unsigned char const*>(bytes.data()),
                                      bytes.size(), recording);
  int frames = 0;
  // Each comparison adds 0 or 1. The limit lies a little below zero, so a frame at time 0 counts
  // while one at -0.5 does not.
  for (auto const& frame : recording.m_CameraFrames) frames += frame.m_FrameTime > -0.01f;
  return frames;
}

// Counts line ends, so text after the last newline is not counted. The values file matches the
// frame count only if each value ends its own line.
int Lines(std::string const& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

class DevToolsRun : public ProgramTest {};

TEST_F(DevToolsRun, ARecordedDayIsMeasuredAlongItsRecording) {
  st_Run const day = RunProgram(m_User, "Days=1 Seed=5 Record=1 ShotEachDay=1 CameraPath=1");
  // Stops the test here on failure and prints the program's output, since all checks below read
  // what this run left behind.
  ASSERT_EQ(day.m_Code, 0) << ::testing::PrintToString(day.m_Lines);
  EXPECT_EQ(day.m_Lines.back(), "screenshot: " + (m_User / "shots" / "Shot0000.JPG").string());
  EXPECT_TRUE(IsJpeg(ReadUserFile("shots/Shot0000.JPG")));
  std::string const recording = ReadUserFile(cl_CameraSaveController::kFile);
  int const frames = MeasuredFrames(recording);
  // Keeps the comparisons below from agreeing on an empty recording, where both sides would be 0.
  EXPECT_GT(frames, 10);

  // Uses the same user folder as the first run, which is how the replay finds the recording just
  // written.
  st_Run const measured = RunProgram(m_User, "Replay=1 Measure=1");
  ASSERT_EQ(measured.m_Code, 0) << ::testing::PrintToString(measured.m_Lines);
  EXPECT_EQ(measured.m_Lines.back(),
            "render statistics: " + (m_User / cl_CameraPlayController::kStatsFile).string() + " " +
                (m_User / cl_CameraPlayController::kValuesFile).string());
  std::string const stats = ReadUserFile(cl_CameraPlayController::kStatsFile);
  // rfind with position 0 can only match at the start, so this is a prefix test. The times that
  // follow differ from run to run and are left out.
  EXPECT_EQ(stats.rfind("Results: \nNumber of Frames: " + std::to_string(frames) +
                            "\nMedian Frame Time(ms): ",
                        0),
            0u)
      << stats;
  EXPECT_EQ(Lines(ReadUserFile(cl_CameraPlayController::kValuesFile)), frames);
  // The measuring run's setting never reaches the user's configuration.
  EXPECT_EQ(ReadUserFile("UserConfig.ini").find("MeasureRendering"), std::string::npos);
}

TEST_F(DevToolsRun, AMeasuringRunWithoutARecordingWritesZeroFrames) {
  ASSERT_EQ(Run("Replay=1 Measure=1", nullptr, 100000), 0);
  // With no frames there are no measured times, so the whole text is fixed and can be compared
  // exactly.
  EXPECT_EQ(ReadUserFile(cl_CameraPlayController::kStatsFile),
            "Results: \nNumber of Frames: 0\nMedian Frame Time(ms): 0.000000\nMax Frame "
            "Time(ms): 0.000000\nMin Frame Time(ms): 0.000000\n");
  EXPECT_TRUE(fs::exists(m_User / cl_CameraPlayController::kValuesFile));
}

TEST_F(DevToolsRun, UnderXvfbTheKeyShotIsJpegAndTheMeasuringRunEndsWithZero) {
  // Declared first and so destroyed last: its lifetime spans the display and both runs.
  yarvo::platform::window::testing::cl_OutsideLibraryLeaks const outsideLeaks;
  std::string why;
  if (!yarvo::shellkit::testing::StartVirtualDisplay(why))
    GTEST_SKIP() << "Xvfb cannot start here: " << why;
  // Three frames over the sample world's middle, drawn with a window in a process of its own.
  std::vector<unsigned char> bytes;
  // The frames lie at times 0, 0.1 and 0.2 and at x 4000, 4050 and 4100. None is before the start,
  // so the statistics must count 3.
  for (int i = 0; i < 3; ++i) {
    yarvo::orvelii::st_CameraFrameRecord frame;
    frame.m_FrameTime = 0.1f * static_cast<float>(i);
    frame.m_Dt = 0.1f;
    frame.m_Position = yarvo::services::cl_Vector3(4000.0f + 50.0f * i, 600.0f, 4000.0f);
    frame.m_Rotation.RotateZXY(30.0f, 45.0f, 0.0f);
    yarvo::orvelii::AppendRecord(bytes, frame);
  }
  WriteUserFile(cl_CameraSaveController::kFile, std::string(bytes.begin(), bytes.end()));
  st_Run const measured = RunProgram(m_User, "Days=1 Replay=1 Measure=1", "ORVELII_HEADLESS=0");

  // Clears the variable in this process too, so that the run below opens a window; the setting
  // passed to RunProgram was for the other process.
  unsetenv("ORVELII_HEADLESS");
  yarvo::shellkit::testing::ResetFrame();
  bool windowed = false;
  bool poster = false;
  bool restored = false;
  std::string shot;
  int const code = Run(
      "Days=1",
      [&](cl_OrvelIIGame& game, int) {
        auto* shots = yarvo::DynamicCast<cl_ScreenShotSaveCtrl>(
            game.GetModuleByName(cl_ScreenShotSaveCtrl::kModuleName));
        // Waits for a turn with a world to draw. Once shot holds a name, later turns return here,
        // so the pictures are taken once.
        if (!shots || !shot.empty() || !World()) return;
        windowed =
            yarvo::platform::window::GetRunMode() == yarvo::platform::window::en_RunMode::Windowed;
        shot = shots->SaveScreenShot();
        // A small poster of the drawn view: 2 x 2 tiles of the window's view at most.
        if (auto* camera = yarvo::DynamicCast<yarvo::drawcore::i_Camera3D>(
                yarvo::kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam"))) {
          // The poster shot changes the view while it draws its tiles; the width kept here shows
          // whether it was put back.
          float const width = camera->GetViewWidth();
          game.SetSettingFloat("GFX", "Poster_HorRes", 300.0f);
          game.SetSettingFloat("GFX", "Poster_VertRes", 200.0f);
          poster = shots->SavePosterShot();
          restored = camera->GetViewWidth() == width;
        }
        // Sent even if the camera was not found: the run still ends, and poster stays false for
        // the check below.
        game.SendCustomMessage("Game", "quit");
      },
      3000);
  // The checks below need only the collected values and the files, so the display can go first.
  yarvo::shellkit::testing::StopVirtualDisplay();

  EXPECT_EQ(measured.m_Code, 0) << ::testing::PrintToString(measured.m_Lines);
  // The newline after the 3 belongs to the test: without it, 30 frames would match as well.
  EXPECT_EQ(ReadUserFile(cl_CameraPlayController::kStatsFile)
                .rfind("Results: \nNumber of Frames: 3\n", 0),
            0u);
  EXPECT_EQ(Lines(ReadUserFile(cl_CameraPlayController::kValuesFile)), 3);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(windowed);
  EXPECT_EQ(shot, "shots/Shot0000.JPG");
  EXPECT_TRUE(IsJpeg(ReadUserFile(shot)));
  EXPECT_TRUE(poster);
  EXPECT_TRUE(restored);
  // Three bytes for each pixel and no header: 300 x 200 x 3 = 180000 bytes.
  EXPECT_EQ(ReadUserFile(cl_ScreenShotSaveCtrl::kPosterFile).size(), 300u * 200u * 3u);
  EXPECT_TRUE(IsJpeg(ReadUserFile("shots/PosterShot_1_x0_y0.JPG")));
}

}  // namespace
}  // namespace programtest

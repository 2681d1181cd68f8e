// Camera recordings: the recorder appends every render frame (with the camera's pose), physics
// frame and input event of a running game to "CameraPos.dat"; the player reads it back and
// replays it (the camera follows the poses, the input goes to the game again, the simulation
// advances only by the recorded physics frames) or, with GAME/MeasureRendering set, draws every
// recorded camera frame once, timed, and writes "RenderStats.txt" and "RenderValues.txt". The
// game's scripts or switches attach them; the game owns them.
//
// "CameraPos.dat" is little-endian records without a header, each opened by a u32 type:
//   0 camera frame, 88 bytes: type, physics time, frame time, dt (f32 each), 4 unused bytes,
//     position (3 f32), 4 unused bytes, the rotation matrix's 12 floats row by row and 4 zero
//     bytes;
//   1 input event: type, physics time, frame time (f32), event type (u32), identifier (u32
//     length, characters), value (f32), second value (u32), device class (i32), device input
//     ID (u32 length, characters), general input class, input class (i32), button state (one
//     byte), absolute axis, axis and button data (i32 each);
//   2 physics frame, 12 bytes: type, time, length (f32).
// Strings are at most kMaxRecordString bytes; a longer one, or one longer than the bytes left,
// drops its record whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Camera3D;
}

namespace yarvo::orvelii {

class cl_CameraCorrectionController;

enum en_CameraRecordType : uint32_t {
  EN_RECORD_CAMERA_FRAME = 0,   // a render frame and the camera's pose
  EN_RECORD_INPUT = 1,          // an input event
  EN_RECORD_PHYSICS_FRAME = 2,  // a physics frame
};

inline constexpr std::size_t kCameraFrameRecordBytes = 88;
inline constexpr std::size_t kPhysicsFrameRecordBytes = 12;
inline constexpr std::size_t kMaxRecordString = 256;

struct st_CameraFrameRecord {
  float m_PhysicsTime = 0.0f;
  float m_FrameTime = 0.0f;
  float m_Dt = 0.0f;
  services::cl_Vector3 m_Position;
  services::cl_Matrix3x4 m_Rotation;
};

struct st_InputRecord {
  float m_PhysicsTime = 0.0f;
  float m_FrameTime = 0.0f;
  uint32_t m_EventType = 0;
  std::string m_Identifier;
  float m_Value = 0.0f;
  uint32_t m_SecondValue = 0;
  int32_t m_DeviceClass = 0;
  std::string m_InputID;
  int32_t m_GeneralInputClass = 0;
  int32_t m_InputClass = 0;
  bool m_ButtonState = false;
  int32_t m_AbsoluteAxisData = 0;
  int32_t m_AxisData = 0;
  int32_t m_ButtonData = 0;
};

struct st_PhysicsFrameRecord {
  float m_Time = 0.0f;
  float m_Length = 0.0f;
};

// The three lists of a recording, each in file order.
struct st_CameraRecording {
  std::vector<st_CameraFrameRecord> m_CameraFrames;
  std::vector<st_PhysicsFrameRecord> m_PhysicsFrames;
  std::vector<st_InputRecord> m_Inputs;
};

// One record's bytes.
void AppendRecord(std::vector<unsigned char>& out, st_CameraFrameRecord const& record);
void AppendRecord(std::vector<unsigned char>& out, st_InputRecord const& record);
void AppendRecord(std::vector<unsigned char>& out, st_PhysicsFrameRecord const& record);
// Reads a recording's bytes: an unknown type logs "Unknown type" and the next 32 bits are read
// as a type; a record cut short by the end, or with an over-long string, is dropped. The number
// of records dropped or of unknown types met.
int ReadCameraRecording(unsigned char const* data, std::size_t size, st_CameraRecording& out);

class cl_CameraSaveController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kFile = "CameraPos.dat";

  cl_CameraSaveController();
  ~cl_CameraSaveController() override;
  char const* NameOfClass() const override { return "cl_CameraSaveController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Starts "CameraPos.dat" empty.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // A new time base; the file goes on.
  bool Enable(int priority) override;
  // Each appends its record, the file opened and closed around it; all answer 2.
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType PhysicsFrame(float time, float length) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

 private:
  void Append(std::vector<unsigned char> bytes);

  bool m_Initialised = false;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  float m_StartTime = 0.0f;
  bool m_FirstFrame = true;
  float m_PhysicsTime = 0.0f;
  float m_FrameTime = 0.0f;
};

class cl_CameraPlayController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kStatsFile = "RenderStats.txt";
  static constexpr char const* kValuesFile = "RenderValues.txt";

  // Statistics of a measuring run: durations in clock ticks (nanoseconds).
  struct st_Measurement {
    int m_Frames = 0;
    int64_t m_Sum = 0;  // of each duration divided by the number of camera records
    int64_t m_Max = 0;
    int64_t m_Min = 0;  // 0 without frames
    std::vector<int64_t> m_Durations;
  };
  // The clock the measuring run reads, in nanoseconds; the os layer's monotonic clock unless a
  // test sets another (an empty function restores it).
  static void SetClock(std::function<int64_t()> clock);
  static constexpr double kTicksPerMs = 1.0e6;
  // The two files' texts.
  static std::string StatsText(st_Measurement const& measurement);
  static std::string ValuesText(st_Measurement const& measurement);

  cl_CameraPlayController();
  ~cl_CameraPlayController() override;
  char const* NameOfClass() const override { return "cl_CameraPlayController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Loads the recording; in measuring mode measures, leaves the game state and answers false.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Takes over the simulation's pace and the input controller's idle work.
  bool Enable(int priority) override;
  // One step of the replay; 2.
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  // Simulation commands run at once on "\World" (1); others pass (2).
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override;

  // Reads "CameraPos.dat" from the write root; a missing file leaves the lists empty.
  void LoadRecording();
  // Draws every recorded camera frame once, timed, and writes the two files.
  st_Measurement RunMeasurement();

  st_CameraRecording const& GetRecording() const { return m_Recording; }
  void SetRecording(st_CameraRecording recording);
  cl_CameraCorrectionController* GetCorrector() const { return m_spCorrector; }

 private:
  void ReplayInput(float limit);
  void ReplayPhysics(float limit);

  bool m_Initialised = false;
  st_CameraRecording m_Recording;
  std::size_t m_NextPhysics = 0;
  std::size_t m_NextInput = 0;
  float m_StartTime = 0.0f;
  bool m_FirstFrame = true;
  cl_SmartPointer<cl_CameraCorrectionController> m_spCorrector;
};

}  // namespace yarvo::orvelii

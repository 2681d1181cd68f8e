// The bytes of "CameraPos.dat", the recorder that appends them and the player that replays
// them or measures the drawing along them.
#include "orvelii/CameraRecording.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "orvelii/CamDriveController.h"
#include "os/ByteOrder.h"
#include "os/Clock.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimCommand.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"

namespace yarvo::orvelii {

// Records the camera, the input events and the physics frames of a session as one stream of tagged
// records, and plays it back. The recorder's event handlers turn each record into bytes with
// AppendRecord and append them to the file; ReadCameraRecording does the reverse and sorts the
// records into three lists. On render frames the player blends the pose between two camera
// records, then dispatches the input and physics events that have come due. In a measuring run
// Init instead draws the recorded frames in one go and writes down the times. Writer and reader
// must keep the same field order.
YARVO_IMPLEMENT_CLASS(cl_CameraSaveController, playcore::cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_CameraPlayController, playcore::cl_GameModule, 0)

namespace {

using services::cl_Matrix3x4;
using services::cl_Quaternion;
using services::cl_Vector3;

constexpr int kRecorderInputPriority = 100;
constexpr int kPlayerPriority = 101;
// Frames recorded before the recording's start carry a negative time and are not measured.
constexpr float kFirstMeasuredTime = -0.01f;

services::cl_LogSystem* CameraRecordingLog() { return services::cl_LogSystem::GetInstance(); }

drawcore::i_Camera3D* CameraRecordingMainCamera() {
  return ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam", false));
}

// One clock for the whole program, made on first use; while it is empty, Now falls back on the
// monotonic clock.
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}

int64_t Now() { return Clock() ? Clock()() : platform::os::MonotonicNs(); }

// ---- bytes

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  platform::os::AppendLE32(out, value);
}
void PutF32(std::vector<unsigned char>& out, float value) {
  PutU32(out, std::bit_cast<uint32_t>(value));
}
void PutString(std::vector<unsigned char>& out, std::string const& text) {
  // Longer text is cut to the cap. The reader drops a record whose string exceeds it, so without
  // the cut the recorder could write records that cannot be replayed.
  std::size_t const n = text.size() < kMaxRecordString ? text.size() : kMaxRecordString;
  PutU32(out, static_cast<uint32_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads little-endian values off the front of the bytes; once short, every read fails.
class cl_Reader {
 public:
  // Holds a pointer into the caller's bytes and copies only the values it reads, so the bytes must
  // outlive the reader.
  cl_Reader(unsigned char const* data, std::size_t size) : m_pData(data), m_Left(size) {}
  bool U32(uint32_t& value) {
    if (m_Left < 4) return Short();
    value = platform::os::GetLE32(m_pData);
    Skip(4);
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
  }
  bool F32(float& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = std::bit_cast<float>(raw);
    return true;
  }
  bool Byte(bool& value) {
    if (m_Left < 1) return Short();
    value = *m_pData != 0;
    Skip(1);
    return true;
  }
  // A string's length is checked against the bytes left before anything is taken; a length
  // over the cap still consumes the string (its record is dropped by the caller).
  bool String(std::string& text, bool& tooLong) {
    uint32_t n = 0;
    if (!U32(n)) return false;
    // Compared with the bytes left and not added to the pointer, so a huge length cannot overflow:
    // with 10 bytes left, n = 4000000000 ends the read.
    if (n > m_Left) return Short();
    // Only ever switched on, so that one long string out of two marks the record; the caller
    // starts it at false.
    tooLong = tooLong || n > kMaxRecordString;
    if (n <= kMaxRecordString) text.assign(reinterpret_cast<char const*>(m_pData), n);
    Skip(n);
    return true;
  }
  bool Bytes(std::size_t n) {
    if (n > m_Left) return Short();
    Skip(n);
    return true;
  }
  bool AtEnd() const { return m_Left == 0; }

 private:
  bool Short() {
    // Emptied so that a smaller read cannot succeed after a failed one: with 3 bytes left, a
    // failed U32 would otherwise leave a Byte to be read out of place.
    m_Left = 0;
    return false;
  }
  void Skip(std::size_t n) {
    m_pData += n;
    m_Left -= n;
  }
  unsigned char const* m_pData;
  std::size_t m_Left;
};

bool ReadCameraFrame(cl_Reader& in, st_CameraFrameRecord& record) {
  // The three skipped words are the zeros that AppendRecord writes. With the type, which the
  // caller has read, the record takes 88 bytes: 4 + 12 + 4 + 12 + 4 + 48 + 4.
  bool ok = in.F32(record.m_PhysicsTime) && in.F32(record.m_FrameTime) && in.F32(record.m_Dt) &&
            in.Bytes(4) && in.F32(record.m_Position.x) && in.F32(record.m_Position.y) &&
            in.F32(record.m_Position.z) && in.Bytes(4);
  for (int row = 0; ok && row < 4; ++row)
    for (int column = 0; ok && column < 3; ++column) ok = in.F32(record.m_Rotation.m[row][column]);
  return ok && in.Bytes(4);
}

// False when the record is cut short; `bad` when it came whole but must be dropped.
bool ReadInput(cl_Reader& in, st_InputRecord& record, bool& bad) {
  // The chain stops at the first field that is short, and its order is the file's layout. Apart
  // from the text of its two strings, a record takes 57 bytes, counting its type and both lengths.
  return in.F32(record.m_PhysicsTime) && in.F32(record.m_FrameTime) && in.U32(record.m_EventType) &&
         in.String(record.m_Identifier, bad) && in.F32(record.m_Value) &&
         in.U32(record.m_SecondValue) && in.I32(record.m_DeviceClass) &&
         in.String(record.m_InputID, bad) && in.I32(record.m_GeneralInputClass) &&
         in.I32(record.m_InputClass) && in.Byte(record.m_ButtonState) &&
         in.I32(record.m_AbsoluteAxisData) && in.I32(record.m_AxisData) &&
         in.I32(record.m_ButtonData);
}

}  // namespace

void AppendRecord(std::vector<unsigned char>& out, st_CameraFrameRecord const& record) {
  PutU32(out, EN_RECORD_CAMERA_FRAME);
  PutF32(out, record.m_PhysicsTime);
  PutF32(out, record.m_FrameTime);
  PutF32(out, record.m_Dt);
  PutU32(out, 0);
  PutF32(out, record.m_Position.x);
  PutF32(out, record.m_Position.y);
  PutF32(out, record.m_Position.z);
  PutU32(out, 0);
  for (auto const& row : record.m_Rotation.m)
    for (float value : row) PutF32(out, value);
  PutU32(out, 0);
}

void AppendRecord(std::vector<unsigned char>& out, st_InputRecord const& record) {
  PutU32(out, EN_RECORD_INPUT);
  PutF32(out, record.m_PhysicsTime);
  PutF32(out, record.m_FrameTime);
  PutU32(out, record.m_EventType);
  PutString(out, record.m_Identifier);
  PutF32(out, record.m_Value);
  PutU32(out, record.m_SecondValue);
  PutU32(out, static_cast<uint32_t>(record.m_DeviceClass));
  PutString(out, record.m_InputID);
  PutU32(out, static_cast<uint32_t>(record.m_GeneralInputClass));
  PutU32(out, static_cast<uint32_t>(record.m_InputClass));
  // The button state takes one byte and the strings vary in length, so later records need not
  // start at a multiple of four.
  out.push_back(record.m_ButtonState ? 1 : 0);
  PutU32(out, static_cast<uint32_t>(record.m_AbsoluteAxisData));
  PutU32(out, static_cast<uint32_t>(record.m_AxisData));
  PutU32(out, static_cast<uint32_t>(record.m_ButtonData));
}

void AppendRecord(std::vector<unsigned char>& out, st_PhysicsFrameRecord const& record) {
  PutU32(out, EN_RECORD_PHYSICS_FRAME);
  PutF32(out, record.m_Time);
  PutF32(out, record.m_Length);
}

// Adds to out without emptying it and returns the number of drops. A record cut off by the end
// counts as one and ends the reading, while those before it are kept: two whole records and half a
// third give two entries and 1. One to three stray bytes at the end are too few for a type and are
// not counted.
int ReadCameraRecording(unsigned char const* data, std::size_t size, st_CameraRecording& out) {
  cl_Reader in(data, size);
  int dropped = 0;
  uint32_t type = 0;
  while (in.U32(type)) {
    switch (type) {
      case EN_RECORD_CAMERA_FRAME: {
        st_CameraFrameRecord record;
        if (!ReadCameraFrame(in, record)) return dropped + 1;
        out.m_CameraFrames.push_back(record);
        break;
      }
      case EN_RECORD_INPUT: {
        st_InputRecord record;
        bool bad = false;
        if (!ReadInput(in, record, bad)) return dropped + 1;
        if (bad) {
          CameraRecordingLog()->LogError(
              "@subsystem #E CameraPos.dat: an input record's string is too long");
          ++dropped;
        } else {
          out.m_Inputs.push_back(std::move(record));
        }
        break;
      }
      case EN_RECORD_PHYSICS_FRAME: {
        st_PhysicsFrameRecord record;
        if (!in.F32(record.m_Time) || !in.F32(record.m_Length)) return dropped + 1;
        out.m_PhysicsFrames.push_back(record);
        break;
      }
      default:
        // Records carry no length, so an unknown one cannot be skipped as a whole: the next four
        // bytes are taken for a type, and if that is unknown too it counts again.
        CameraRecordingLog()->LogError("@subsystem #E CameraPos.dat: Unknown type %u", type);
        ++dropped;
        break;
    }
  }
  return dropped;
}

// ---- the recorder

cl_CameraSaveController::cl_CameraSaveController() {
  m_spCamera = CameraRecordingMainCamera();
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), kRecorderInputPriority);
}

cl_CameraSaveController::~cl_CameraSaveController() {
  if (m_Initialised) Exit();
}

bool cl_CameraSaveController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  // Empties the file of an earlier session, since Append only adds. Enable does not, so a
  // recording that is disabled and enabled again goes on in the same file.
  services::cl_FileSystem::GetInstance()->WriteFile(kFile, "", 0);
  m_Initialised = true;
  return true;
}

bool cl_CameraSaveController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

bool cl_CameraSaveController::Enable(int priority) {
  m_FirstFrame = true;
  return cl_GameModule::Enable(priority);
}

void cl_CameraSaveController::Append(std::vector<unsigned char> bytes) {
  // Each record opens and closes the file: a crash loses at most the record being written.
  services::cl_FileDataStream file;
  // A file that does not open costs this record and nothing more; the handlers carry on.
  if (!file.Open(kFile, 2, services::cl_FileDataStream::EN_FILE_APPEND,
                 services::cl_FileSystem::EN_LOCATION_WRITE))
    return;
  file.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  file.Close();
}

playcore::EventReturnType cl_CameraSaveController::RenderFrame(float time, float elapsed) {
  if (m_FirstFrame) {
    // Frame times count from the first render frame: frames at 12.0 and 12.5 are stored as 0.0 and
    // 0.5. Physics times are stored as they come.
    m_StartTime = time;
    m_FirstFrame = false;
  }
  st_CameraFrameRecord record;
  record.m_PhysicsTime = m_PhysicsTime;
  record.m_FrameTime = time - m_StartTime;
  record.m_Dt = elapsed;
  // The camera may not have existed when the module was made, so the search is repeated until it
  // is found.
  if (!m_spCamera) m_spCamera = CameraRecordingMainCamera();
  if (m_spCamera) {
    m_spCamera->GetPosition(record.m_Position);
    m_spCamera->GetRotationMatrix(record.m_Rotation);
  }
  std::vector<unsigned char> bytes;
  AppendRecord(bytes, record);
  Append(bytes);
  // Kept for InputEvent, which stamps its records with the time of the latest render frame.
  m_FrameTime = record.m_FrameTime;
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_CameraSaveController::PhysicsFrame(float time, float length) {
  std::vector<unsigned char> bytes;
  AppendRecord(bytes, st_PhysicsFrameRecord{time, length});
  Append(bytes);
  m_PhysicsTime = time;
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_CameraSaveController::InputEvent(playcore::cl_InputEvent* event) {
  if (!event) return playcore::EVENT_NOT_HANDLED;
  st_InputRecord record;
  record.m_PhysicsTime = m_PhysicsTime;
  record.m_FrameTime = m_FrameTime;
  record.m_EventType = static_cast<uint32_t>(event->m_EventType);
  if (event->m_Identifier.GetBuffer()) record.m_Identifier = event->m_Identifier.GetBuffer();
  record.m_Value = event->m_Value1;
  record.m_SecondValue = static_cast<uint32_t>(event->m_Value2);
  if (event->m_spDevice) record.m_DeviceClass = event->m_spDevice->GetDeviceClass();
  if (shellkit::cl_DeviceInput* input = event->m_spInputData) {
    if (input->GetInputID().GetBuffer()) record.m_InputID = input->GetInputID().GetBuffer();
    record.m_GeneralInputClass = input->GetGeneralInputClass();
    record.m_InputClass = input->GetInputClass();
    record.m_ButtonState = input->GetButtonState();
    record.m_AbsoluteAxisData = input->GetAbsoluteAxisData();
    record.m_AxisData = input->GetAxisData();
    record.m_ButtonData = input->GetButtonData();
  }
  std::vector<unsigned char> bytes;
  AppendRecord(bytes, record);
  Append(bytes);
  return playcore::EVENT_NOT_HANDLED;
}

// ---- the player

void cl_CameraPlayController::SetClock(std::function<int64_t()> clock) {
  // An empty function brings the system's monotonic clock back.
  Clock() = std::move(clock);
}

cl_CameraPlayController::cl_CameraPlayController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), kPlayerPriority);
}

cl_CameraPlayController::~cl_CameraPlayController() {
  if (m_Initialised) Exit();
}

void cl_CameraPlayController::SetRecording(st_CameraRecording recording) {
  m_Recording = std::move(recording);
  m_NextPhysics = 0;
  m_NextInput = 0;
}

void cl_CameraPlayController::LoadRecording() {
  std::vector<unsigned char> bytes;
  st_CameraRecording recording;
  // A file that cannot be read leaves the recording empty, and RenderFrame then returns before it
  // touches the camera.
  if (services::cl_FileSystem::GetInstance()->ReadFile(cl_CameraSaveController::kFile, bytes,
                                                       services::cl_FileSystem::EN_LOCATION_WRITE))
    ReadCameraRecording(bytes.data(), bytes.size(), recording);
  SetRecording(std::move(recording));
}

bool cl_CameraPlayController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  LoadRecording();
  playcore::i_Game* own = GetGame();
  if (own && own->GetSettingInt("GAME", "MeasureRendering", 0) != 0) {
    // The measuring run happens here in full, before the module is ever enabled, and then leaves
    // the game state. As m_Initialised stays unset, the destructor does not call Exit.
    RunMeasurement();
    own->PopGameState();
    return false;
  }
  m_spCorrector = new cl_CameraCorrectionController();
  if (own) {
    own->AttachModule(cl_CameraCorrectionController::kModuleName, *m_spCorrector);
    own->EnableModule(cl_CameraCorrectionController::kModuleName, 0);
  }
  m_Initialised = true;
  return true;
}

bool cl_CameraPlayController::Exit() {
  if (!m_Initialised) return false;
  if (m_spCorrector) {
    m_spCorrector->Disable();
    if (playcore::i_Game* game = GetGame())
      game->DetachModule(cl_CameraCorrectionController::kModuleName);
    m_spCorrector = nullptr;
  }
  cl_GameModule::Exit();
  SetRecording(st_CameraRecording());
  m_Initialised = false;
  return true;
}

bool cl_CameraPlayController::Enable(int priority) {
  m_FirstFrame = true;
  if (playcore::i_Game* game = GetGame()) {
    // Without their idle events the two modules no longer act on their own; ReplayPhysics and
    // ReplayInput dispatch the recorded events, and ProcessCommand takes the simulation commands.
    int const idle = static_cast<int>(playcore::cl_IdleEvent::m_cs);
    // The recording sets the pace now: the simulation runs only its recorded frames.
    if (playcore::cl_GameModule* simulation = game->GetModuleByName("SimulationController")) {
      game->UnregisterEventReceiver(*simulation, idle);
      if (auto* controller = ::yarvo::DynamicCast<playcore::cl_SimulationController>(simulation))
        controller->EnableCommandDispatching(false);
    }
    if (playcore::cl_GameModule* input = game->GetModuleByName("InputCtrl"))
      game->UnregisterEventReceiver(*input, idle);
  }
  return cl_GameModule::Enable(priority);
}

playcore::EventReturnType cl_CameraPlayController::RenderFrame(float time, float elapsed) {
  drawcore::i_Camera3D* camera = CameraRecordingMainCamera();
  auto const& frames = m_Recording.m_CameraFrames;
  if (m_FirstFrame) {
    // The first frame thus plays at the first record's m_Dt and not at 0: with an m_Dt of 0.02,
    // now begins at 0.02.
    m_StartTime = frames.empty() ? time : time - frames.front().m_Dt;
    m_FirstFrame = false;
  }
  float const now = time - m_StartTime;
  if (frames.empty()) return playcore::EVENT_NOT_HANDLED;

  // Looks for the first record later than now; the one before it is where the blend starts. The
  // comparison is strict, so a record at exactly now counts as passed.
  std::size_t next = 0;
  while (next < frames.size() && !(frames[next].m_FrameTime > now)) ++next;
  // Past the last record the camera rests at the last pose.
  std::size_t prev = next == 0 ? 0 : next - 1;
  if (next == frames.size()) {
    next = 0;
    prev = frames.size() - 1;
  }
  st_CameraFrameRecord const& from = frames[prev];
  st_CameraFrameRecord const& to = frames[next];
  // Records at 1.0 and 1.5 give 0.5 for now = 1.25. Past the end, with the last record at 8, the
  // first at 0 and now at 9, the result is 1 / -8 and is clamped to 0, the last pose. Before the
  // first record, from and to are the same, so the share does not matter.
  float f = (now - from.m_FrameTime) / (to.m_FrameTime - from.m_FrameTime);
  // Two equal times can give 0 / 0. The clamp would let that through, as comparisons with NaN are
  // false.
  if (std::isnan(f)) f = 0.0f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);

  cl_Vector3 const position = from.m_Position + (to.m_Position - from.m_Position) * f;
  cl_Quaternion a;
  cl_Quaternion b;
  // Blending the matrices cell by cell would not in general give a rotation, so the turn is
  // blended as quaternions.
  a.SetRotation(from.m_Rotation);
  b.SetRotation(to.m_Rotation);
  cl_Matrix3x4 rotation;
  a.Slerp(b, f).GetRotation(rotation);
  if (camera) {
    camera->SetPosition(position);
    camera->SetRotationMatrix(rotation);
  }
  if (m_spCorrector) {
    m_spCorrector->SetPosition(position);
    m_spCorrector->SetRotation(rotation);
  }
  // Input goes out before the physics frames, so that the steps dispatched next already find it
  // applied.
  ReplayInput(now + elapsed);
  // The share f carries over to physics time: with 2.0 and 2.2 in the two records and f = 0.5, the
  // recorded steps before 2.1 run.
  ReplayPhysics(from.m_PhysicsTime + (to.m_PhysicsTime - from.m_PhysicsTime) * f);
  return playcore::EVENT_NOT_HANDLED;
}

void cl_CameraPlayController::ReplayInput(float limit) {
  playcore::i_Game* game = GetGame();
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::GetInstance();
  auto const& inputs = m_Recording.m_Inputs;
  // The cursor is a member, so an event goes out once and not again on later frames. It moves past
  // skipped events too, or one missing device would block the rest.
  for (; m_NextInput < inputs.size() && inputs[m_NextInput].m_FrameTime < limit; ++m_NextInput) {
    st_InputRecord const& record = inputs[m_NextInput];
    shellkit::cl_Device* device =
        devices ? devices->GetDeviceByClass(record.m_DeviceClass) : nullptr;
    shellkit::cl_DeviceInput* input =
        device ? device->GetInputByID(record.m_InputID.c_str()) : nullptr;
    // A device the recording had and this machine has not: the event is skipped.
    if (!input || !game) continue;
    // Written into the input object before the dispatch, since a receiver may read the object and
    // not just the event.
    input->SetAbsoluteAxisData(record.m_AbsoluteAxisData);
    input->SetAxisData(record.m_AxisData);
    input->SetButtonData(record.m_ButtonData);
    input->SetButtonState(record.m_ButtonState, false, -1, -1);
    cl_SmartPointer<playcore::cl_InputEvent> event =
        new playcore::cl_InputEvent(game->GetModuleByName("InputCtrl"), device, input,
                                    static_cast<shellkit::EN_DEVICE_EVENTTYPE>(record.m_EventType));
    event->m_Value1 = record.m_Value;
    event->m_Value2 = static_cast<float>(record.m_SecondValue);
    event->m_Identifier = record.m_Identifier.c_str();
    game->DispatchEvent(*event);
  }
}

void cl_CameraPlayController::ReplayPhysics(float limit) {
  playcore::i_Game* game = GetGame();
  auto const& physics = m_Recording.m_PhysicsFrames;
  for (; m_NextPhysics < physics.size() && physics[m_NextPhysics].m_Time < limit; ++m_NextPhysics) {
    if (!game) continue;
    cl_SmartPointer<playcore::cl_PhysicsFrameEvent> event = new playcore::cl_PhysicsFrameEvent(
        this, physics[m_NextPhysics].m_Time, physics[m_NextPhysics].m_Length);
    game->DispatchEvent(*event);
  }
}

playcore::CommandReturnType cl_CameraPlayController::ProcessCommand(playcore::cl_Command& command) {
  // Only simulation commands are taken, and they go straight to the world, because Enable has
  // switched off the simulation module's dispatching. They count as consumed even when there is no
  // world.
  auto* simulation = ::yarvo::DynamicCast<playcore::cl_SimCommand>(&command);
  if (!simulation) return playcore::COMMAND_NOT_HANDLED;
  if (auto* world = ::yarvo::DynamicCast<playcore::cl_SimWorld>(
          kernel::cl_Core::GetInstance()->FindNode("\\World", false)))
    world->ProcessCommand(*simulation);
  return playcore::COMMAND_CONSUMED;
}

// ---- the measuring run

std::string cl_CameraPlayController::StatsText(st_Measurement const& measurement) {
  char text[512];
  std::snprintf(text, sizeof(text),
                "Results: \nNumber of Frames: %i\nMedian Frame Time(ms): %4f\nMax Frame "
                "Time(ms): %4f\nMin Frame Time(ms): %4f\n",
                measurement.m_Frames, static_cast<double>(measurement.m_Sum) / kTicksPerMs,
                static_cast<double>(measurement.m_Max) / kTicksPerMs,
                static_cast<double>(measurement.m_Min) / kTicksPerMs);
  return text;
}

std::string cl_CameraPlayController::ValuesText(st_Measurement const& measurement) {
  std::string out;
  for (int64_t duration : measurement.m_Durations) {
    char line[64];
    // The 4 is a least width and sets no precision, so six decimals are printed: 16.5 gives
    // "16.500000, ".
    std::snprintf(line, sizeof(line), "%4f, \n", static_cast<double>(duration) / kTicksPerMs);
    out += line;
  }
  return out;
}

// Draws the frames back to back, without waiting for their recorded times. Scripts, world and
// camera are brought up to a frame before it is drawn, so their cost stays out of the timing. The
// input and physics records are not used.
cl_CameraPlayController::st_Measurement cl_CameraPlayController::RunMeasurement() {
  st_Measurement result;
  drawcore::i_Camera3D* camera = CameraRecordingMainCamera();
  auto* world = ::yarvo::DynamicCast<playcore::cl_SimWorld>(
      kernel::cl_Core::GetInstance()->FindNode("\\World", false));
  auto* scripts = ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr", false));
  if (!camera)
    CameraRecordingLog()->LogWarning("@subsystem #W cl_CameraPlayController: no camera to measure");
  auto const& frames = m_Recording.m_CameraFrames;
  int64_t const count = static_cast<int64_t>(frames.size());
  bool first = true;
  for (st_CameraFrameRecord const& frame : frames) {
    // Written as a negated test, so that NaN is skipped too. A time of -0.5 is skipped and 0.0 is
    // measured.
    if (!(frame.m_FrameTime > kFirstMeasuredTime)) continue;
    if (scripts) scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, frame.m_Dt);
    if (world) world->ProcessUpdate(frame.m_FrameTime, frame.m_Dt);
    if (camera) {
      camera->SetPosition(frame.m_Position);
      camera->SetRotationMatrix(frame.m_Rotation);
    }
    // Only the drawing is timed.
    int64_t const start = Now();
    if (camera) {
      camera->SetupFrame(frame.m_FrameTime, frame.m_Dt, true);
      camera->RenderFrame(frame.m_FrameTime, frame.m_Dt, 0);
    }
    int64_t const duration = Now() - start;
    result.m_Durations.push_back(duration);
    ++result.m_Frames;
    result.m_Sum += duration / count;
    if (duration > result.m_Max) result.m_Max = duration;
    // The flag lets the opening duration become the minimum whatever m_Min held; a starting value
    // of 0 would otherwise never be undercut.
    if (first || duration < result.m_Min) result.m_Min = duration;
    first = false;
  }
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string const stats = StatsText(result);
  std::string const values = ValuesText(result);
  // The second file is not tried once the first has failed; the caller gets the result either way.
  if (!files->WriteFile(kStatsFile, stats.data(), stats.size()) ||
      !files->WriteFile(kValuesFile, values.data(), values.size()))
    CameraRecordingLog()->LogWarning(
        "@subsystem #W cl_CameraPlayController: the render statistics were not "
        "written");
  return result;
}

}  // namespace yarvo::orvelii

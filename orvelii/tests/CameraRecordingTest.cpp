// Camera recordings: the exact bytes of the fixed records, what the reader does with damaged
// files, a recording made by the recorder and read back by the player, the replay's poses, input
// and physics frames, and the measuring run's statistics on an injected clock.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HeadlessDevices.h"
#include "ModuleFixture.h"
#include "orvelii/CamDriveController.h"
#include "orvelii/CameraRecording.h"
#include "playcore/SimCommand.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"
#include "shellkit/input/DeviceManager.h"

namespace {

using namespace yarvo;
using orvelii::cl_CameraPlayController;
using orvelii::cl_CameraSaveController;
using orvelii::st_CameraFrameRecord;
using orvelii::st_CameraRecording;
using orvelii::st_InputRecord;
using orvelii::st_PhysicsFrameRecord;
using services::cl_Matrix3x4;
using services::cl_Vector3;
using C = shellkit::cl_DeviceConstants;
namespace fs = std::filesystem;

// One overload for each record type, each starting from an empty buffer, so that a test can write
// a whole recording as a sum of records.
std::vector<unsigned char> Bytes(st_CameraFrameRecord const& record) {
  std::vector<unsigned char> out;
  orvelii::AppendRecord(out, record);
  return out;
}
std::vector<unsigned char> Bytes(st_InputRecord const& record) {
  std::vector<unsigned char> out;
  orvelii::AppendRecord(out, record);
  return out;
}
std::vector<unsigned char> Bytes(st_PhysicsFrameRecord const& record) {
  std::vector<unsigned char> out;
  orvelii::AppendRecord(out, record);
  return out;
}
// The left side is taken by value and extended, so the operands stay as they were and can be used
// again in other sums.
std::vector<unsigned char> operator+(std::vector<unsigned char> a,
                                     std::vector<unsigned char> const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds a pose turned by heading alone. The arguments are not in the record's order: the physics
// time, first in the file, comes last here and is 0 unless given.
st_CameraFrameRecord Frame(float time, float dt, cl_Vector3 position, float heading,
                           float physics = 0.0f) {
  st_CameraFrameRecord record;
  record.m_PhysicsTime = physics;
  record.m_FrameTime = time;
  record.m_Dt = dt;
  record.m_Position = position;
  record.m_Rotation.RotateZXY(0, heading, 0);
  return record;
}

TEST(CameraRecordBytes, TheFixedRecordsAreLaidOutByteForByte) {
  // The values are exact in binary floating point, so their bytes can be written out by hand and
  // compared without tolerance.
  st_CameraFrameRecord frame;
  frame.m_PhysicsTime = 1.0f;
  frame.m_FrameTime = 2.0f;
  frame.m_Dt = 0.5f;
  frame.m_Position = cl_Vector3(-2.0f, 0.25f, 4.0f);
  // Fills the matrix row by row: i = 5 goes to row 1, column 2, with the value 6, found below as
  // 00 00 C0 40. Twelve different values would show two swapped elements.
  for (int i = 0; i < 12; ++i) frame.m_Rotation.m[i / 3][i % 3] = static_cast<float>(i + 1);
  std::vector<unsigned char> const expected = {
      0x00, 0x00, 0x00, 0x00,  // type 0, camera frame
      0x00, 0x00, 0x80, 0x3F,  // physics time 1.0
      0x00, 0x00, 0x00, 0x40,  // frame time 2.0
      0x00, 0x00, 0x00, 0x3F,  // dt 0.5
      0x00, 0x00, 0x00, 0x00,  // unused
      0x00, 0x00, 0x00, 0xC0,  // x -2.0
      0x00, 0x00, 0x80, 0x3E,  // y 0.25
      0x00, 0x00, 0x80, 0x40,  // z 4.0
      0x00, 0x00, 0x00, 0x00,  // unused
      // the rotation's twelve floats row by row (1 .. 12), then 4 zero bytes
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // row 0
      0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40,  // row 1
      0x00, 0x00, 0xE0, 0x40, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x10, 0x41,  // row 2
      0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x30, 0x41, 0x00, 0x00, 0x40, 0x41,  // row 3
      0x00, 0x00, 0x00, 0x00,                                                  // padding
  };
  // Checks the table itself first, so that a wrong table is told apart from a wrong writer. The
  // groups add up to 4 + 12 + 4 + 12 + 4 + 48 + 4 = 88 bytes.
  ASSERT_EQ(expected.size(), orvelii::kCameraFrameRecordBytes);
  EXPECT_EQ(Bytes(frame), expected);

  // 0.1 has no exact float; the nearest is 0x3DCCCCCD, lowest byte first in the file. The record
  // has no padding: 3 fields of 4 bytes make 12.
  std::vector<unsigned char> const physics = {
      0x02, 0x00, 0x00, 0x00,  // type 2, physics frame
      0x00, 0x00, 0x20, 0x41,  // time 10.0
      0xCD, 0xCC, 0xCC, 0x3D,  // length 0.1
  };
  ASSERT_EQ(physics.size(), orvelii::kPhysicsFrameRecordBytes);
  EXPECT_EQ(Bytes(st_PhysicsFrameRecord{10.0f, 0.1f}), physics);

  st_CameraRecording read;
  // The second record is found only if the reader moves on by exactly the 88 bytes of the first,
  // its unused fields included.
  std::vector<unsigned char> const both = expected + physics;
  EXPECT_EQ(orvelii::ReadCameraRecording(both.data(), both.size(), read), 0);
  ASSERT_EQ(read.m_CameraFrames.size(), 1u);
  EXPECT_EQ(read.m_CameraFrames[0].m_Position, frame.m_Position);
  // Compared exactly: a float written and read as its four bytes comes back unchanged.
  EXPECT_TRUE(read.m_CameraFrames[0].m_Rotation == frame.m_Rotation);
  EXPECT_EQ(read.m_CameraFrames[0].m_Dt, 0.5f);
  ASSERT_EQ(read.m_PhysicsFrames.size(), 1u);
  EXPECT_EQ(read.m_PhysicsFrames[0].m_Length, 0.1f);
}

TEST(CameraRecordBytes, DamagedRecordsAreDroppedWholeAndReadingGoesOn) {
  st_InputRecord input;
  input.m_FrameTime = 0.5f;
  input.m_Identifier = "MAKE_SCREENSHOT";
  input.m_InputID = "key 30";
  input.m_DeviceClass = C::DEVICEKEYBOARD;
  // Each damaged case starts with these two whole records, so the counts also show that later
  // damage does not cost what was read before.
  std::vector<unsigned char> const good = Bytes(Frame(0, 0.1f, {}, 0)) + Bytes(input);
  // A type the reader does not know, with nothing after it. The reader steps over these four bytes
  // alone, which is why the physics record behind them is still found.
  std::vector<unsigned char> unknown = {0x07, 0x00, 0x00, 0x00};
  // An identifier of 300 characters: the record comes whole but is refused.
  std::vector<unsigned char> longString = Bytes(input);
  {
    // In an input record 16 bytes come before the identifier's length, the length fills bytes 16
    // to 19 and the characters start at 20. The offsets below depend on that layout and must
    // change with it.
    std::vector<unsigned char> bytes = Bytes(input);
    // Rewrite the identifier's length and characters by hand: the writer caps them.
    longString.assign(bytes.begin(), bytes.begin() + 16);
    // The length as four bytes, lowest first: 0x012C is 256 + 44 = 300.
    unsigned char const length[] = {0x2C, 0x01, 0x00, 0x00};
    longString.insert(longString.end(), length, length + 4);
    longString.insert(longString.end(), 300, 'x');
    // Goes on behind the old identifier, at 20 + 15 = 35, so the record's remaining fields are
    // unchanged and in their place.
    longString.insert(longString.end(), bytes.begin() + 20 + input.m_Identifier.size(),
                      bytes.end());
  }
  // A length past the end of the bytes.
  std::vector<unsigned char> pastEnd = Bytes(input);
  // The two low bytes turn the length from 15 into 0xFFFF = 65535, far more than is left in the
  // buffer.
  pastEnd[16] = 0xFF, pastEnd[17] = 0xFF;

  struct st_Case {
    char const* m_What;
    std::vector<unsigned char> m_Bytes;
    std::size_t m_Frames, m_Inputs, m_Physics;
    bool m_Unknown;
  };
  std::vector<unsigned char> const physics = Bytes(st_PhysicsFrameRecord{1, 0.1f});
  // 87 of the 88 bytes: one missing byte is enough for the record to be dropped.
  std::vector<unsigned char> cutShort = Bytes(Frame(1, 0, {}, 0));
  cutShort.pop_back();
  // The two string cases differ in what follows. Over the cap, the characters are all there, so
  // the reader can step over the record and still finds the physics frame. Past the end, there is
  // no telling where the next record starts, so reading stops and the physics count is 0.
  std::vector<st_Case> const cases = {
      {"whole", good + physics, 1, 1, 1, false},
      {"a camera frame cut short", good + cutShort, 1, 1, 0, false},
      {"a type cut short", good + std::vector<unsigned char>{0x02, 0x00}, 1, 1, 0, false},
      {"an unknown type", good + unknown + physics, 1, 1, 1, true},
      {"a string over the cap", good + longString + physics, 1, 1, 1, false},
      {"a string past the end", good + pastEnd + physics, 1, 1, 0, false},
      {"nothing", {}, 0, 0, 0, false},
  };
  for (st_Case const& row : cases) {
    SCOPED_TRACE(row.m_What);
    // A new capture for each row, so an error logged for one case does not count for the next.
    services::cl_LogCapture log;
    st_CameraRecording read;
    orvelii::ReadCameraRecording(row.m_Bytes.data(), row.m_Bytes.size(), read);
    EXPECT_EQ(read.m_CameraFrames.size(), row.m_Frames);
    EXPECT_EQ(read.m_Inputs.size(), row.m_Inputs);
    EXPECT_EQ(read.m_PhysicsFrames.size(), row.m_Physics);
    EXPECT_EQ(log.Contains(services::EN_LOG_LEVEL_ERROR, "Unknown type"), row.m_Unknown);
    // An input record that survives must be the good one: a long identifier cut down to the cap
    // would show up here as a run of x.
    for (st_InputRecord const& record : read.m_Inputs)
      EXPECT_EQ(record.m_Identifier, "MAKE_SCREENSHOT");
  }
}

// A world that only counts the commands it is given.
class cl_CountingWorld : public playcore::cl_SimWorld {
 public:
  // Answers true without running the command, so the count shows only that it arrived.
  bool ProcessCommand(playcore::cl_SimCommand&) override {
    ++m_Commands;
    return true;
  }
  int m_Commands = 0;
};

// The tests call the modules' frame and event methods directly and read the results from the
// game's event list, the camera and the files in the write root. The keyboard is a headless one;
// its A key supplies the input ID that recorded events are matched by.
class CameraRecording : public moduletest::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
    ASSERT_TRUE(m_Devices.Start("recording", 800, 600));
    m_pKeyboard = m_Devices.Get()->GetKeyboard();
    ASSERT_NE(m_pKeyboard, nullptr);
    m_pKey = m_pKeyboard->GetKeyByClass(C::DEVICEINPUT_KEYBOARD_A);
    ASSERT_NE(m_pKey, nullptr);
  }
  void TearDown() override {
    // Events still queued are delivered and the seen ones dropped before the devices stop, because
    // input events hold a pointer to their device.
    m_spGame->Deliver();
    m_spGame->m_Events.clear();
    // The clock belongs to the class and not to a player, so without this the readings of one test
    // would reach the next.
    cl_CameraPlayController::SetClock({});
    // Most tests attach just one of the two, so a name that is not attached is passed as well.
    for (char const* name : {"Player", "Recorder"}) m_spGame->DetachModule(name);
    m_Devices.Stop();
    ModuleFixture::TearDown();
  }
  fs::path User(char const* name) { return m_Root / "user" / name; }
  // A missing file and an empty one both give an empty vector. A test that needs the difference
  // has to ask for the file's existence too.
  std::vector<unsigned char> FileBytes(char const* name) {
    std::ifstream in(User(name), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  std::string FileText(char const* name) {
    std::vector<unsigned char> bytes = FileBytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
  // Puts bytes where the recorder would, replacing what was there. The stream is a temporary and
  // closes at the end of the statement, so the file is complete before a player reads it.
  void WriteRecording(std::vector<unsigned char> const& bytes) {
    std::ofstream(User(cl_CameraSaveController::kFile), std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The order matters: attaching makes the player read the recording file, so the recording given
  // here is set afterwards, and enabling comes last so that the replay starts with it.
  cl_CameraPlayController& Player(st_CameraRecording recording) {
    m_spPlayer = new cl_CameraPlayController();
    m_spGame->AttachModule("Player", *m_spPlayer);
    m_spPlayer->SetRecording(std::move(recording));
    m_spGame->EnableModule("Player", 0);
    return *m_spPlayer;
  }
  // The identifier carries the time in hundredths, 0.35 giving "PRESS_35", so a list of names
  // shows which records were replayed and in what order.
  st_InputRecord KeyRecord(float frameTime, int deviceClass = C::DEVICEKEYBOARD) {
    st_InputRecord record;
    record.m_FrameTime = frameTime;
    record.m_EventType = shellkit::EN_DEVICE_BUTTONPRESSED;
    record.m_Identifier = "PRESS_" + std::to_string(static_cast<int>(frameTime * 100));
    record.m_DeviceClass = deviceClass;
    // The player finds the device by its class and the input by this ID, so the ID is taken from
    // the live key.
    record.m_InputID = m_pKey->GetInputID().GetBuffer();
    record.m_ButtonState = true;
    record.m_ButtonData = 0x80;
    return record;
  }
  // Names of the input events seen since the test began, oldest first. Nothing is cleared between
  // frames, so a second call repeats the first one's names.
  std::vector<std::string> Replayed() {
    std::vector<std::string> out;
    for (auto* event : EventsOf<playcore::cl_InputEvent>())
      out.push_back(event->m_Identifier.GetBuffer() ? event->m_Identifier.GetBuffer() : "");
    return out;
  }

  gametest_support::cl_HeadlessDevices m_Devices;
  shellkit::cl_Device* m_pKeyboard = nullptr;
  shellkit::cl_DeviceInput* m_pKey = nullptr;
  cl_SmartPointer<cl_CameraPlayController> m_spPlayer;
};

TEST_F(CameraRecording, TheRecorderWritesWhatThePlayerReadsBack) {
  // Three bytes that form no record; attaching the recorder must empty the file even before it is
  // enabled.
  WriteRecording({1, 2, 3});  // an older recording goes
  cl_SmartPointer<cl_CameraSaveController> recorder = new cl_CameraSaveController();
  m_spGame->AttachModule("Recorder", *recorder);
  EXPECT_TRUE(FileBytes(cl_CameraSaveController::kFile).empty());
  m_spGame->EnableModule("Recorder", 0);

  m_spCamera->SetPosition(cl_Vector3(1, 2, 3));
  cl_Matrix3x4 turned;
  turned.RotateZXY(10, 20, 30);
  m_spCamera->SetRotationMatrix(turned);
  // The first drawn frame sets the recording's zero: 50.0 is stored as 0.0, and the frame at 50.25
  // further down as 0.25.
  EXPECT_EQ(recorder->RenderFrame(50.0f, 0.02f), playcore::EVENT_NOT_HANDLED);
  // The recorder keeps this time and stamps it on later records, so the input and the second
  // camera frame carry 7.5.
  EXPECT_EQ(recorder->PhysicsFrame(7.5f, 0.1f), playcore::EVENT_NOT_HANDLED);
  // Button and axis data are set on the key itself, as the recorder takes them from the input and
  // not from the event.
  m_pKey->SetButtonData(0x80);
  m_pKey->SetAxisData(-3);
  cl_SmartPointer<playcore::cl_InputEvent> event =
      new playcore::cl_InputEvent(nullptr, m_pKeyboard, m_pKey, shellkit::EN_DEVICE_BUTTONPRESSED);
  event->m_Identifier = "MAKE_SCREENSHOT";
  event->m_Value1 = 1.0f;
  EXPECT_EQ(recorder->InputEvent(event), playcore::EVENT_NOT_HANDLED);
  m_spCamera->SetPosition(cl_Vector3(4, 5, 6));
  recorder->RenderFrame(50.25f, 0.25f);
  // Two camera frames, one physics frame and one input record, whose size is that of an empty one
  // plus its strings: 15 characters of "MAKE_SCREENSHOT" and the key's ID. The recorder is still
  // attached, so the records must reach the file as they are made and not at the end.
  EXPECT_EQ(
      FileBytes(cl_CameraSaveController::kFile).size(),
      88u + 12u + 88u + Bytes(st_InputRecord()).size() + 15u + m_pKey->GetInputID().GetLength());

  // Attaching alone loads the file; the player is not enabled in this test.
  cl_SmartPointer<cl_CameraPlayController> player = new cl_CameraPlayController();
  m_spGame->AttachModule("Player", *player);
  st_CameraRecording const& read = player->GetRecording();
  ASSERT_EQ(read.m_CameraFrames.size(), 2u);
  EXPECT_EQ(read.m_CameraFrames[0].m_FrameTime, 0.0f);
  EXPECT_EQ(read.m_CameraFrames[0].m_Position, cl_Vector3(1, 2, 3));
  // The matrix must come back exactly, not merely close, as its floats are stored unconverted.
  EXPECT_TRUE(read.m_CameraFrames[0].m_Rotation == turned);
  EXPECT_EQ(read.m_CameraFrames[1].m_FrameTime, 0.25f);
  EXPECT_EQ(read.m_CameraFrames[1].m_PhysicsTime, 7.5f);
  ASSERT_EQ(read.m_PhysicsFrames.size(), 1u);
  EXPECT_EQ(read.m_PhysicsFrames[0].m_Time, 7.5f);
  ASSERT_EQ(read.m_Inputs.size(), 1u);
  st_InputRecord const& input = read.m_Inputs[0];
  EXPECT_EQ(input.m_Identifier, "MAKE_SCREENSHOT");
  EXPECT_EQ(input.m_DeviceClass, C::DEVICEKEYBOARD);
  EXPECT_EQ(input.m_InputID, m_pKey->GetInputID().GetBuffer());
  EXPECT_EQ(input.m_InputClass, C::DEVICEINPUT_KEYBOARD_A);
  EXPECT_EQ(input.m_ButtonData, 0x80);
  EXPECT_EQ(input.m_AxisData, -3);
  EXPECT_EQ(input.m_PhysicsTime, 7.5f);
  EXPECT_EQ(input.m_Value, 1.0f);
  // The player holds its corrector while attached.
  EXPECT_NE(m_spGame->GetModuleByName(orvelii::cl_CameraCorrectionController::kModuleName),
            nullptr);
  // The corrector belongs to the player, so detaching the player has to take it away too, or it
  // would keep hold of the camera.
  m_spGame->DetachModule("Player");
  EXPECT_EQ(m_spGame->GetModuleByName(orvelii::cl_CameraCorrectionController::kModuleName),
            nullptr);
}

TEST_F(CameraRecording, TheReplayStartsAtTheFirstDtAndSlerpsThePoses) {
  st_CameraRecording recording;
  recording.m_CameraFrames = {Frame(0.0f, 0.25f, cl_Vector3(0, 0, 0), 0.0f, 0.0f),
                              Frame(1.0f, 0.25f, cl_Vector3(10, 0, 0), 90.0f, 1.0f)};
  // One frame before, one exactly at and one after the physics time of 0.25 that the first drawn
  // frame reaches.
  recording.m_PhysicsFrames = {{0.2f, 0.1f}, {0.25f, 0.1f}, {0.3f, 0.1f}};
  cl_CameraPlayController& player = Player(recording);
  // Whatever the clock says, the first frame stands at the first record's dt: a quarter of the
  // way from the first pose to the second.
  EXPECT_EQ(player.RenderFrame(100.0f, 0.25f), playcore::EVENT_NOT_HANDLED);
  cl_Vector3 position;
  cl_Matrix3x4 rotation;
  m_spCamera->GetPosition(position);
  m_spCamera->GetRotationMatrix(rotation);
  // A quarter of the way from 0 to 10.
  EXPECT_NEAR(position.x, 2.5f, 1e-4f);
  cl_Matrix3x4 expected;
  // Turning at an even rate gives 90 * 0.25 = 22.5 degrees. Blending the matrix elements instead
  // would give about 18.4, well outside the tolerance.
  expected.RotateZXY(0, 22.5f, 0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(rotation.m[row][column], expected.m[row][column], 1e-4f);
  EXPECT_EQ(player.GetCorrector()->GetPosition(), position);
  // The physics frames strictly below a quarter of the way (0.25 physics time) ran.
  auto const physics = EventsOf<playcore::cl_PhysicsFrameEvent>();
  // 0.2 is below 0.25 and ran; the frame at exactly 0.25 waits for the next drawn frame.
  ASSERT_EQ(physics.size(), 1u);
  EXPECT_EQ(physics[0]->m_Time, 0.2f);

  // Past the last record the camera rests at the last pose.
  player.RenderFrame(105.0f, 0.25f);
  m_spCamera->GetPosition(position);
  EXPECT_EQ(position, cl_Vector3(10, 0, 0));
  // The list keeps growing, so 3 means that the two waiting frames ran and the first was not run
  // again.
  EXPECT_EQ(EventsOf<playcore::cl_PhysicsFrameEvent>().size(), 3u);
}

TEST_F(CameraRecording, InputReplaysStrictlyBelowTheLimitAndSkipsMissingDevices) {
  st_CameraRecording recording;
  recording.m_CameraFrames = {Frame(0.0f, 0.25f, {}, 0), Frame(2.0f, 0.25f, {}, 0)};
  st_InputRecord gone = KeyRecord(0.3f, 7777);  // a device this machine does not have
  st_InputRecord noInput = KeyRecord(0.31f);
  // Here the keyboard is found but has no input with this ID, the second way in which a record
  // cannot be replayed.
  noInput.m_InputID = "no such input";
  // The two records that cannot be replayed stand between playable ones, so "PRESS_35" arrives
  // only if skipping goes on to the next record. The times rise, as they would in a real
  // recording.
  recording.m_Inputs = {KeyRecord(0.1f), gone,           noInput, KeyRecord(0.35f),
                        KeyRecord(0.5f), KeyRecord(0.7f)};
  cl_CameraPlayController& player = Player(recording);
  // elapsed 0.25, limit 0.5: the record at exactly 0.5 waits for the next frame.
  player.RenderFrame(10.0f, 0.25f);
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"PRESS_10", "PRESS_35"}));
  auto const events = EventsOf<playcore::cl_InputEvent>();
  EXPECT_EQ(events[0]->m_spDevice.Get(), m_pKeyboard);
  EXPECT_EQ(events[0]->m_EventType, shellkit::EN_DEVICE_BUTTONPRESSED);
  // The replay also puts the recorded data back on the live key, for code that asks the device
  // instead of waiting for the event.
  EXPECT_EQ(m_pKey->GetButtonData(), 0x80);
  // Now elapsed is 0.5 and the limit 0.75, which lets through both the waiting 0.5 and the 0.7.
  player.RenderFrame(10.25f, 0.25f);
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"PRESS_10", "PRESS_35", "PRESS_50", "PRESS_70"}));
}

TEST_F(CameraRecording, SimulationCommandsRunAtOnceOnTheWorld) {
  cl_SmartPointer<cl_CountingWorld> world = new cl_CountingWorld();
  // The player looks for the world under this name, so it must be registered before the command is
  // given.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*world, "\\World"));
  // An empty recording will do, as commands do not depend on the replay.
  cl_CameraPlayController& player = Player({});
  cl_SmartPointer<playcore::cl_SimCommand> simulation = new playcore::cl_SimCommand();
  cl_SmartPointer<playcore::cl_Command> other = new playcore::cl_Command();
  EXPECT_EQ(player.ProcessCommand(*simulation), playcore::COMMAND_CONSUMED);
  // Only simulation commands are taken; a plain command is left to the other modules.
  EXPECT_EQ(player.ProcessCommand(*other), playcore::COMMAND_NOT_HANDLED);
  // Counted without delivering the event queue, so the command ran inside the call.
  EXPECT_EQ(world->m_Commands, 1);
  // The registration is global and would otherwise leave this world to be found by later tests.
  kernel::cl_Core::GetInstance()->UnregisterNode(*world);
}

// A clock that answers the next of its readings, two a measured frame.
void Clock(std::vector<int64_t> readings) {
  // The readings and the position are shared, because the clock is stored as a function object
  // that may be copied; copies with their own position would start again at the first reading.
  auto shared = std::make_shared<std::vector<int64_t>>(std::move(readings));
  auto at = std::make_shared<std::size_t>(0);
  // Once the readings are used up the clock answers 0, so a test must give two for each frame it
  // expects to be measured.
  cl_CameraPlayController::SetClock(
      [shared, at]() { return *at < shared->size() ? (*shared)[(*at)++] : int64_t{0}; });
}

TEST_F(CameraRecording, TheMeasuringRunCountsOnlyRecordedFramesAndAveragesOverAll) {
  // Three camera records, one before the recording's start: two frames measured, each of their
  // durations divided by 3.
  WriteRecording(Bytes(Frame(-0.02f, 0.02f, {}, 0)) + Bytes(Frame(0.0f, 0.02f, {}, 0)) +
                 Bytes(Frame(0.02f, 0.02f, {}, 0)));
  // Each frame takes a reading before and after: 7 - 1 = 6 ms and 13 - 10 = 3 ms. The 3 ms between
  // the frames belong to neither.
  Clock({1'000'000, 7'000'000, 10'000'000, 13'000'000});  // 6 ms, then 3 ms
  // With this setting Init does the whole run itself, and so it has to be set before Init is
  // called.
  m_spGame->SetSettingInt("GAME", "MeasureRendering", 1);
  cl_SmartPointer<cl_CameraPlayController> player = new cl_CameraPlayController();
  // The run is over when Init returns, and false keeps the player from being used for an ordinary
  // replay.
  EXPECT_FALSE(player->Init(m_spGame));
  // The value on the median line is 6/3 + 3/3 = 3.0: divided by all three records, though two were
  // measured. Over the two alone it would be 4.5. The maximum and minimum are undivided.
  EXPECT_EQ(FileText(cl_CameraPlayController::kStatsFile),
            "Results: \nNumber of Frames: 2\nMedian Frame Time(ms): 3.000000\nMax Frame "
            "Time(ms): 6.000000\nMin Frame Time(ms): 3.000000\n");
  // One line for each measured frame, in the order drawn and not divided.
  EXPECT_EQ(FileText(cl_CameraPlayController::kValuesFile), "6.000000, \n3.000000, \n");
  // Both frames were drawn at their recorded times.
  EXPECT_EQ(CountCalls(platform::renderer::testing::EN_CALL_RENDER_FRAME), 2);
}

// There is no recording file here, so there is neither a record count to divide by nor a first
// value for the minimum and maximum. All of them must come out as 0.
TEST_F(CameraRecording, AMeasuringRunWithoutFramesWritesZeros) {
  m_spGame->SetSettingInt("GAME", "MeasureRendering", 1);
  cl_SmartPointer<cl_CameraPlayController> player = new cl_CameraPlayController();
  EXPECT_FALSE(player->Init(m_spGame));
  EXPECT_EQ(FileText(cl_CameraPlayController::kStatsFile),
            "Results: \nNumber of Frames: 0\nMedian Frame Time(ms): 0.000000\nMax Frame "
            "Time(ms): 0.000000\nMin Frame Time(ms): 0.000000\n");
  // Asked separately, because FileText would give the same empty text if the file had not been
  // written.
  EXPECT_TRUE(fs::exists(User(cl_CameraPlayController::kValuesFile)));
  EXPECT_EQ(FileText(cl_CameraPlayController::kValuesFile), "");
}

TEST_F(CameraRecording, LongFramesDoNotOverflowTheSum) {
  // Two frames of 5 s each over two records: their sum in nanoseconds is past 32 bits.
  WriteRecording(Bytes(Frame(0.0f, 0.02f, {}, 0)) + Bytes(Frame(0.02f, 0.02f, {}, 0)));
  // Each frame is 5,000,000,000 ns, already past the 32-bit limit of 4,294,967,295. Halved for the
  // two records and added up, that is 5,000,000,000 again, or 5000 ms.
  Clock({0, 5'000'000'000, 5'000'000'000, 10'000'000'000});
  m_spGame->SetSettingInt("GAME", "MeasureRendering", 1);
  cl_SmartPointer<cl_CameraPlayController> player = new cl_CameraPlayController();
  EXPECT_FALSE(player->Init(m_spGame));
  EXPECT_NE(
      FileText(cl_CameraPlayController::kStatsFile).find("Median Frame Time(ms): 5000.000000"),
      std::string::npos);
}

}  // namespace

// The speech controller on the sound system double: dialogue identifiers and what they delete,
// the turn of a plain line into a 3D one, the silence of a fast game, the waiting queue and its
// lowering under dialogue, the states, the acknowledgements and the refused names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "SoundSystemDouble.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/SpeechCtrl.h"
#include "playcore/Command.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Log.h"
#include "services/Random.h"

namespace speechtest {
namespace {

using sounddouble::cl_NotingSample;
using sounddouble::cl_SoundSystemDouble;
using yarvo::cl_SmartPointer;
using yarvo::orvelii::cl_OrvelSpeechCtrl;

// Gives each test a new controller on the sound double, with a bare game and a speaker that stands
// in no world. Tests act through the controller and then read what the double and its samples
// noted; changes of speed, queue or playing state are looked at after a Frame().
class SpeechCtrlTest : public ::testing::Test {
 protected:
  // The double is registered before the controller is initialised, so that from its first call the
  // controller can meet no other sound system under that path.
  void SetUp() override {
    m_spSounds = new cl_SoundSystemDouble();
    // The length given for samples; the offset test below needs it, where 3999 ms still plays and
    // 4000 ms does not.
    m_spSounds->m_LengthMs = 4000;
    ASSERT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    m_spGame = new lockstep::cl_BareGame();
    m_spSpeech = new cl_OrvelSpeechCtrl();
    ASSERT_TRUE(m_spSpeech->Init(m_spGame));
    // A second Init on a running controller must be refused, just as the second Exit in TearDown
    // is.
    EXPECT_FALSE(m_spSpeech->Init(m_spGame));
    ASSERT_TRUE(m_spSpeech->Enable(0));
    m_spSpeaker = new yarvo::playcore::cl_SimObject();
    // The acknowledgement test counts random draws; a fixed seed makes that count the same on each
    // run.
    yarvo::services::cl_LocalRand::SetSeedForTests(119);
  }
  // The controller is shut down and let go while the double is still registered, so samples it
  // still holds have a sound system to go back to. Unregistering comes last for that reason.
  void TearDown() override {
    m_spSpeech->Disable();
    EXPECT_TRUE(m_spSpeech->Exit());
    EXPECT_FALSE(m_spSpeech->Exit());
    m_spSpeech = nullptr;
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
  }
  // The cast is unchecked and relies on the double making its samples as cl_NotingSample. An
  // unknown identifier gives null, which the cast keeps, so callers check before reading.
  cl_NotingSample* Noting(int id) const {
    return static_cast<cl_NotingSample*>(m_spSpeech->GetDialogSample(id));
  }
  cl_NotingSample* Queued() const {
    return static_cast<cl_NotingSample*>(m_spSpeech->GetQueuedSample());
  }
  void Frame() { m_spSpeech->RenderFrame(0.0f, 0.05f); }
  // Sends one command as the game would and returns the controller's answer. The volume is fixed
  // at 0.5, which the acknowledgement test reads back from the sample.
  int Command(int channel, char const* file = nullptr) {
    cl_SmartPointer<yarvo::playcore::cl_Command> command = new yarvo::playcore::cl_Command();
    // A negative channel leaves the property unset instead of sending the negative number.
    if (channel >= 0) command->SetValueInt("Channel", channel);
    if (file) command->SetValueString("Filename", file);
    command->SetValueFloat("Volume", 0.5f);
    return m_spSpeech->ProcessCommand(*command);
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
  cl_SmartPointer<lockstep::cl_BareGame> m_spGame;
  cl_SmartPointer<cl_OrvelSpeechCtrl> m_spSpeech;
  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spSpeaker;
  // Captures from the fixture's construction on, so a test that searches the text clears it first.
  yarvo::services::cl_LogCapture m_Log;
};

// Identifiers 0 to 19 can stand together; handing out 20 deletes 20 - 20 = 0. The first line is
// played so that it owns a sample, and since the others never play, exactly one sample is handed
// back.
TEST_F(SpeechCtrlTest, TheTwentyFirstDialogueDeletesTheFirstAndIdentifiersWrap) {
  int const first = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_EQ(first, 0);
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(first, false, true, 0));
  m_spSpeech->StopDialogSample(first);  // deleted whether or not it plays
  for (int i = 1; i < 20; ++i) m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_NE(m_spSpeech->GetDialogSample(first), nullptr);
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav"), 20);
  EXPECT_EQ(m_spSpeech->GetDialogSample(first), nullptr);
  EXPECT_EQ(m_spSounds->m_Freed.size(), 1u);

  // Near the turn the one deleted is 20 below in plain arithmetic plus 10000.
  m_spSpeech->SetNextDialogId(9981);
  // Takes 9981. The next identifier is then set forward to 10000, the highest one, after which the
  // count goes on at 0.
  int const old = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(old, false, true, 0));
  m_spSpeech->SetNextDialogId(10000);
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav"), 10000);
  EXPECT_EQ(m_spSpeech->GetNextDialogId(), 0);
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav"), 0);
  // Identifier 0 looks for 0 - 20 + 10000 = 9980, so 9981 survives it; identifier 1 gives 9981 and
  // deletes it. As 0 and 10000 are both in use, a line lives one identifier longer across the
  // turn.
  EXPECT_NE(m_spSpeech->GetDialogSample(old), nullptr);
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav"), 1);  // deletes 9981
  EXPECT_EQ(m_spSpeech->GetDialogSample(old), nullptr);
}

// The same identifier is played first plain and then as a voice. The change is refused while the
// plain sample sounds; once stopped, that sample is exchanged for a 3D one with its own range,
// volume and loop count.
TEST_F(SpeechCtrlTest, AVoiceLineMadeAsAnEffectBecomesA3DSample) {
  int const id = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(id, false, true, 0));
  EXPECT_FALSE(m_spSpeech->IsVoiceSample(id));
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(id, true, true, 0)) << "it still plays";
  m_spSpeech->StopDialogSample(id);
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(id, true, false, 1000));
  EXPECT_TRUE(m_spSpeech->IsVoiceSample(id));
  cl_NotingSample* voice = Noting(id);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->m_Min, 200.0f);
  EXPECT_EQ(voice->m_Max, 1000000000.0f);
  EXPECT_EQ(voice->m_Loops, 1u);
  EXPECT_EQ(voice->m_Volume, 1.0f);
  EXPECT_EQ(m_spSounds->m_Asked.back(), "line.wav @c3");
  EXPECT_EQ(m_spSounds->m_Freed.size(), 1u) << "the plain sample went back";

  // An offset at or past the line's length plays nothing.
  m_spSpeech->StopDialogSample(id);
  // The border itself: an offset equal to the length of 4000 ms is refused, one millisecond less
  // is accepted.
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(id, true, false, 4000));
  EXPECT_TRUE(m_spSpeech->PlayNextDialogSample(id, true, false, 3999));
}

// A speaker that shows the model it is given.
class cl_ModelledSpeaker : public yarvo::orvelgameobjects::cl_OrvelObject {
 public:
  // Null until a test sets m_spShown, so one class serves for both the speaker with a model and
  // the one without.
  yarvo::drawcore::i_Object3D* GetModel() override { return m_spShown; }
  cl_SmartPointer<yarvo::drawcore::i_Object3D> m_spShown;
};

// The voice goes with the speaker's model where it shows one, else it sounds where the speaker
// stands; a speaker that left the world places it nowhere.
TEST_F(SpeechCtrlTest, AVoiceFollowsTheSpeakersModelElseSoundsWhereTheSpeakerStands) {
  // The world and the speakers need the object library, and the model needs a renderer, so these
  // are set up first and taken down in reverse at the end.
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  ASSERT_TRUE(yarvo::orvelgameobjects::InitLib(*core));
  yarvo::platform::renderer::InitLib(*core);
  yarvo::drawcore::i_Renderer3D* renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
      yarvo::platform::renderer::kRendererClassName);
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->Init(640, 480, 2, false, "1", 0));
  cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world =
      new yarvo::orvelgameobjects::cl_OrvelWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  ASSERT_TRUE(core->RegisterNode(*world, "\\World"));
  cl_SmartPointer<cl_ModelledSpeaker> shown = new cl_ModelledSpeaker();
  shown->m_spShown = renderer->CreateCamera();  // any model serves
  cl_SmartPointer<cl_ModelledSpeaker> unshown = new cl_ModelledSpeaker();
  unshown->SetPosition(yarvo::services::cl_Vector3(10.0f, 2.0f, -30.0f));
  int id = 900;
  // Both speakers get their own identifier, 900 and 901, before they join the world. The fixture's
  // speaker is left out on purpose as the one in no world.
  for (cl_ModelledSpeaker* speaker : {shown.Get(), unshown.Get()}) {
    speaker->SetID(id++);
    world->AttachObject(*speaker);
  }

  // The full list of calls is compared in order, so a voice that is placed only after it starts,
  // or placed twice, fails too.
  struct st_Case {
    yarvo::playcore::cl_SimObject* m_pSpeaker;
    std::vector<std::string> m_Calls;
  } const cases[] = {
      {shown, {"attach", "play restart"}},
      {unshown, {"at position", "play restart"}},
      {m_spSpeaker, {"play restart"}},  // in no world
  };
  for (st_Case const& c : cases) {
    int const line = m_spSpeech->AddDialogSample(c.m_pSpeaker, "line.wav");
    ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(line, true, false, 0));
    cl_NotingSample* voice = Noting(line);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->m_Calls, c.m_Calls);
    if (c.m_pSpeaker == unshown.Get()) {
      EXPECT_EQ(voice->m_Position.x, 10.0f);
      EXPECT_EQ(voice->m_Position.z, -30.0f);
    }
    m_spSpeech->StopDialogSample(line);
  }

  // The speakers leave the world while it is still running; only then may the model, the world and
  // the renderer go, in that order.
  for (cl_ModelledSpeaker* speaker : {shown.Get(), unshown.Get()}) world->DetachObject(*speaker);
  shown->m_spShown = nullptr;  // the model goes before its renderer
  world->Exit();
  core->UnregisterNode("\\World");
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
}

TEST_F(SpeechCtrlTest, AFastGameSilencesDialogueOnceAndRefusesNewLines) {
  m_spGame->SetValueString("SessionType", "LOCALHOST");
  // The session type and this module are there so that the speed can be changed at all; the
  // assertion on the speed below stops the test if it did not take.
  m_spGame->AttachModule("SimulationController", "cl_SimulationController");
  int const id = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(id, true, true, 0));
  m_spGame->SetSimulationSpeed(2.0f);
  ASSERT_GT(m_spGame->GetSimulationSpeed(), 1.0f);
  // The controller notices the speed in its frame step, not when the speed is set. The frame after
  // the return to 1.0 is needed for the same reason.
  Frame();
  EXPECT_TRUE(m_spSpeech->IsFastMode());
  EXPECT_EQ(m_spSpeech->GetDialogSample(id), nullptr);
  // A line can still be added in a fast game and gets its identifier; only playing is refused. It
  // is kept, and the same identifier plays once the speed is back to normal.
  int const next = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(next, false, true, 0));
  m_spGame->SetSimulationSpeed(1.0f);
  Frame();
  EXPECT_FALSE(m_spSpeech->IsFastMode());
  EXPECT_TRUE(m_spSpeech->PlayNextDialogSample(next, false, true, 0));
}

TEST_F(SpeechCtrlTest, TheQueuePlaysInOrderAndDucksUnderDialogue) {
  // Refused names use up no identifier: the first accepted file below still gets 0.
  EXPECT_EQ(m_spSpeech->QueueSound(""), -1);
  EXPECT_EQ(m_spSpeech->QueueSound(nullptr), -1);
  std::vector<int> ids;
  for (char const* file : {"a.wav", "b.wav", "c.wav", "d.wav"})
    ids.push_back(m_spSpeech->QueueSound(file));
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(m_spSpeech->GetSampleState(ids[1]), cl_OrvelSpeechCtrl::EN_SAMPLE_WAITING);
  // Taking one from the middle keeps the others in their order.
  EXPECT_TRUE(m_spSpeech->RemoveQueuedSound(ids[1]));
  EXPECT_FALSE(m_spSpeech->RemoveQueuedSound(ids[1]));
  EXPECT_EQ(m_spSpeech->GetWaitingIds(), (std::vector<int>{0, 2, 3}));

  // Queueing alone starts nothing; the frame step takes the first waiting sound and plays it.
  Frame();
  EXPECT_EQ(m_spSpeech->GetQueuedId(), ids[0]);
  EXPECT_EQ(m_spSpeech->GetSampleState(ids[0]), cl_OrvelSpeechCtrl::EN_SAMPLE_PLAYING);
  // An identifier that was never given out also counts as done, so this state does not prove that
  // a sound was ever heard.
  EXPECT_EQ(m_spSpeech->GetSampleState(99), cl_OrvelSpeechCtrl::EN_SAMPLE_DONE);
  cl_NotingSample* queued = Queued();
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->m_Volume, 1.0f);

  int const line = m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav");
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(line, false, true, 0));
  Frame();
  EXPECT_FLOAT_EQ(queued->m_Volume, 0.2f);
  EXPECT_TRUE(m_spSpeech->IsDucked());
  // One dialogue gives way to another before the next frame, so the queued sound has dialogue over
  // it at each frame until the second line ends.
  m_spSpeech->DeleteSample(line);
  ASSERT_TRUE(m_spSpeech->PlayNextDialogSample(m_spSpeech->AddDialogSample(m_spSpeaker, "line.wav"),
                                               false, true, 0));
  Frame();
  // Dialogue identifiers run on, so the second line is line + 1. Stopping the sample itself, past
  // the controller, stands for a sound that ends on its own; the next frame has to find that out
  // and restore the volume.
  Noting(line + 1)->Stop();
  Frame();
  EXPECT_FLOAT_EQ(queued->m_Volume, 1.0f);
  EXPECT_FALSE(m_spSpeech->IsDucked());

  // The one playing ends; the next waiting one starts. A sound the engine cannot make fails.
  queued->Stop();
  Frame();
  // A single frame both retires the finished sound and starts the next. That is ids[2], as ids[1]
  // was taken out while waiting.
  EXPECT_EQ(m_spSpeech->GetQueuedId(), ids[2]);
  EXPECT_EQ(m_spSpeech->GetSampleState(ids[0]), cl_OrvelSpeechCtrl::EN_SAMPLE_DONE);
  // Removal works on the playing sound as well and empties the slot at once, without waiting for a
  // frame.
  EXPECT_TRUE(m_spSpeech->RemoveQueuedSound(ids[2]));
  EXPECT_EQ(m_spSpeech->GetQueuedId(), -1);
  m_spSpeech->QueueSound("missing.wav");
  Frame();  // d.wav
  Queued()->Stop();
  Frame();  // missing.wav
  EXPECT_EQ(m_spSpeech->GetSampleState(ids[3]), cl_OrvelSpeechCtrl::EN_SAMPLE_FAILED);
}

TEST_F(SpeechCtrlTest, CommandsByChannelAndTheAcknowledgementsShare) {
  struct st_Case {
    int m_Channel;  // -1: none
    int m_Answer;
  } const cases[] = {{-1, 2}, {0, 1}, {1, 1}, {3, 1}, {4, 2}, {-2, 2}};
  // Channels 0, 1 and 3 answer 1 even without a file name; channel 4 and a command without a
  // channel answer 2.
  for (st_Case const& c : cases) EXPECT_EQ(Command(c.m_Channel), c.m_Answer) << c.m_Channel;

  // Six times in ten a new sample is asked for; the one before it goes back.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Command(2, "ack.wav"), 1);
  int const played = static_cast<int>(m_spSounds->m_Asked.size());
  EXPECT_NEAR(played, 600, 60);
  // One less than asked for, because the last sample is still held as the one-shot sample read
  // below.
  EXPECT_EQ(static_cast<int>(m_spSounds->m_Freed.size()), played - 1);
  cl_NotingSample* last = static_cast<cl_NotingSample*>(m_spSpeech->GetOneShotSample());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_Volume, 0.5f);
  EXPECT_EQ(last->m_Loops, 1u);

  // Never over a queued sound that plays.
  m_spSpeech->QueueSound("news.wav");
  Frame();
  // Counted after the frame, since starting the queued sound asks for a sample too. With six draws
  // in ten, fifty commands without a single request cannot sensibly be chance.
  size_t const asked = m_spSounds->m_Asked.size();
  for (int i = 0; i < 50; ++i) Command(2, "ack.wav");
  EXPECT_EQ(m_spSounds->m_Asked.size(), asked);
}

TEST_F(SpeechCtrlTest, NamesThatLeaveTheirFolderAndFilesTheEngineLacksAreRefused) {
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "../line.wav"), -1);
  // A dialogue name may hold no folder at all, while the queue accepts one below its root, as
  // "speech/news.wav" shows. That one gets 0, so the refused names before it used no identifier.
  EXPECT_EQ(m_spSpeech->AddDialogSample(m_spSpeaker, "speech/line.wav"), -1);
  EXPECT_EQ(m_spSpeech->AddDialogSample(nullptr, "line.wav"), -1);
  EXPECT_EQ(m_spSpeech->QueueSound("../../etc/passwd"), -1);
  EXPECT_EQ(m_spSpeech->QueueSound("/etc/passwd"), -1);
  EXPECT_EQ(m_spSpeech->QueueSound("speech/news.wav"), 0);

  // A file the engine lacks is not noticed when the line is added, only when it is played. The
  // line stays after the failed voice attempt, so the plain attempt runs as well and each logs its
  // own message.
  int const id = m_spSpeech->AddDialogSample(m_spSpeaker, "missing.wav");
  m_Log.Clear();
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(id, true, true, 0));
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(id, false, true, 0));
  std::string text;
  for (auto const& record : m_Log.GetRecords()) text += std::string(record.m_Text) + "\n";
  EXPECT_NE(text.find("@Voice cl_OrvelSpeechCtrl Cannot Init Dialog Sample:" + std::to_string(id) +
                      ", missing.wav"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("@Sfx cl_OrvelSpeechCtrl Cannot Init Dialog Sample: " + std::to_string(id) +
                      ", missing.wav"),
            std::string::npos)
      << text;
  // An identifier that was never given out is neither playable nor playing, and asking about it
  // must do no harm.
  EXPECT_FALSE(m_spSpeech->PlayNextDialogSample(77, false, true, 0));
  EXPECT_FALSE(m_spSpeech->IsSamplePlaying(77));
}

}  // namespace
}  // namespace speechtest

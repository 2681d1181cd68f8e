// A game object's sounds: the looping sound it carries, paused while the camera shows another
// area and attached again after a load, and the names its sounds may have.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "SoundSystemDouble.h"
#include "drawcore/SoundEngine.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using yarvo::drawcore::i_3DSample;
using yarvo::drawcore::i_Object3D;
using yarvo::drawcore::i_Sample;

using sounddouble::cl_NotingSample;
using sounddouble::cl_SoundSystemDouble;

class ObjectSoundTest : public OrvelWorldFixture {
 public:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    m_spSounds = new cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    // The camera controller finds the world where the program keeps it.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  }
  void TearDown() override {
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    OrvelWorldFixture::TearDown();
  }
  cl_OrvelObject* Object() {
    return yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelObject", nullptr)));
  }
  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
};

TEST_F(ObjectSoundTest, AnAttachedSoundLoopsAtTheObjectAndIsKeptInItsProperties) {
  cl_OrvelObject* object = Object();
  ASSERT_TRUE(object->Attach3DSound("ambient/mill.wav", 0.7f));
  ASSERT_EQ(m_spSounds->m_Samples.size(), 1u);
  cl_NotingSample& sample = *m_spSounds->m_Samples[0];
  EXPECT_EQ(m_spSounds->m_Asked, (std::vector<std::string>{"ambient/mill.wav @c4"}));
  EXPECT_EQ(object->Get3DSound(), &sample);
  EXPECT_EQ(sample.m_Calls, (std::vector<std::string>{"at position", "play restart"}));  // no model
  EXPECT_EQ(sample.m_Min, 200.0f);
  EXPECT_EQ(sample.m_Max, 1.0e9f);
  EXPECT_EQ(sample.m_Volume, 0.7f);
  EXPECT_EQ(sample.m_Loops, 0u);  // endless
  kernel::cl_String name;
  EXPECT_TRUE(object->GetValueString("SampleName", name));
  EXPECT_STREQ(name.GetBuffer(), "ambient/mill.wav");
  EXPECT_EQ(object->GetValueFloat("SampleVolume"), 0.7f);

  // A second sound takes the first one's place.
  ASSERT_TRUE(object->Attach3DSound("ambient/well.wav", 0.2f));
  EXPECT_EQ(m_spSounds->m_Freed, (std::vector<i_Sample*>{&sample}));
  EXPECT_EQ(sample.m_Calls.back(), "detach");

  EXPECT_TRUE(object->Detach3DSound());
  EXPECT_EQ(object->Get3DSound(), nullptr);
  EXPECT_EQ(m_spSounds->m_Freed.size(), 2u);
  float volume = 0.0f;
  EXPECT_FALSE(object->GetValueString("SampleName", name));
  EXPECT_FALSE(object->GetValueFloat("SampleVolume", volume));
}

// An object that goes hands its looping sound back: nothing goes on playing at a place that is
// gone.
TEST_F(ObjectSoundTest, AnObjectThatGoesHandsItsSoundBack) {
  cl_SmartPointer<cl_OrvelObject> object = new cl_OrvelObject();
  ASSERT_TRUE(object->Attach3DSound("ambient/mill.wav", 0.7f));
  ASSERT_EQ(m_spSounds->m_Samples.size(), 1u);
  cl_NotingSample& sample = *m_spSounds->m_Samples[0];
  object = nullptr;
  EXPECT_EQ(m_spSounds->m_Freed, (std::vector<i_Sample*>{&sample}));
  EXPECT_EQ(sample.m_Calls,
            (std::vector<std::string>{"at position", "play restart", "stop", "detach"}));
}

TEST_F(ObjectSoundTest, SoundsThatCannotBeHadAreLoggedFailures) {
  cl_OrvelObject* object = Object();
  struct st_Case {
    char const* sample;
    char const* logged;
    bool asked;  // the sound system was asked
  } const cases[] = {
      {"missing.wav", "Possibly wrong filename missing.wav", true},
      {"../music/theme.ogg", "the sample ../music/theme.ogg leaves the sample folder", false},
      {"/etc/passwd", "the sample /etc/passwd leaves the sample folder", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.sample);
    m_spSounds->m_Asked.clear();
    services::cl_LogCapture log;
    EXPECT_FALSE(object->Attach3DSound(c.sample, 1.0f));
    EXPECT_TRUE(moduletest::Logged(log, c.logged));
    EXPECT_EQ(!m_spSounds->m_Asked.empty(), c.asked);
    EXPECT_EQ(object->Get3DSound(), nullptr);
    float volume = 0.0f;
    EXPECT_FALSE(object->GetValueFloat("SampleVolume", volume));
  }
  // Speech is confined alike.
  services::cl_LogCapture log;
  object->Say("../music/theme.ogg", 1.0f);
  object->SayVariation("..", 1.0f);
  EXPECT_TRUE(moduletest::Logged(
      log, "cl_OrvelObject::Say : the sample ../music/theme.ogg leaves the sample folder"));
  EXPECT_TRUE(moduletest::Logged(log, "cl_OrvelObject::SayVariation"));

  // A sample that does not start stays with the object (it loops when it plays), but is not
  // kept in the properties.
  m_spSounds->m_Plays = false;
  EXPECT_FALSE(object->Attach3DSound("ambient/mill.wav", 1.0f));
  ASSERT_NE(object->Get3DSound(), nullptr);
  EXPECT_EQ(m_spSounds->m_Samples.back()->m_Loops, 0u);
  float volume = 0.0f;
  EXPECT_FALSE(object->GetValueFloat("SampleVolume", volume));
}

TEST_F(ObjectSoundTest, TheSoundPausesWhileTheCameraShowsAnotherAreaCheckedOnceAMinute) {
  cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(*m_spGame);
  ASSERT_TRUE(camera);
  cl_OrvelObject* object = Object();
  cl_SmartPointer<playcore::cl_SimObject> room = new playcore::cl_SimObject();
  room->SetID(77);
  ASSERT_TRUE(object->Attach3DSound("ambient/mill.wav", 1.0f));
  cl_NotingSample& sample = *m_spSounds->m_Samples[0];
  sample.m_Calls.clear();

  // Outdoors, like the object: the sound plays on.
  object->PingMinute();
  EXPECT_TRUE(sample.m_Calls.empty());
  // The camera goes into a room and out again within the minute: nothing changes.
  huddouble::ArriveIn(*camera, room->GetID(), room->GetID());
  camera->EnterTerrain();
  object->PingMinute();
  EXPECT_TRUE(sample.m_Calls.empty());
  // In the room at the ping: stopped once, however many minutes it stays.
  huddouble::ArriveIn(*camera, room->GetID(), room->GetID());
  object->PingMinute();
  object->PingMinute();
  EXPECT_EQ(sample.m_Calls, (std::vector<std::string>{"stop"}));
  EXPECT_TRUE(object->IsSoundPausedByArea());
  // Back outdoors: started again where it was.
  camera->EnterTerrain();
  object->PingMinute();
  EXPECT_EQ(sample.m_Calls, (std::vector<std::string>{"stop", "play"}));
  EXPECT_FALSE(object->IsSoundPausedByArea());
}

TEST_F(ObjectSoundTest, ALoadedObjectGetsItsSoundAgainAtTheNextMinute) {
  cl_OrvelObject* object = Object();
  object->SetValueString("SampleName", "ambient/mill.wav");
  object->SetValueFloat("SampleVolume", 0.4f);
  ASSERT_TRUE(object->InitRenderData());
  EXPECT_EQ(object->Get3DSound(), nullptr);
  object->PingMinute();
  ASSERT_NE(object->Get3DSound(), nullptr);
  EXPECT_EQ(m_spSounds->m_Samples[0]->m_Volume, 0.4f);
  object->PingMinute();
  EXPECT_EQ(m_spSounds->m_Samples.size(), 1u);  // once

  // An empty name attaches nothing.
  cl_OrvelObject* other = Object();
  other->SetValueString("SampleName", "");
  other->SetValueFloat("SampleVolume", 0.4f);
  other->InitRenderData();
  other->PingMinute();
  EXPECT_EQ(other->Get3DSound(), nullptr);
}

}  // namespace
}  // namespace worldtest

// 3D samples that follow renderer objects or stand at a place, their hearing range, and the
// listener records of the 3D event manager.
#include "SoundTest.h"
#include "drawcore/EventManager3D.h"

using namespace soundtest;
using yarvo::drawcore::cl_3DSoundObjectListener;
using yarvo::drawcore::cl_EventManager3D;
using yarvo::drawcore::cl_FMod3DSample;
using yarvo::drawcore::i_3DSample;
using yarvo::drawcore::i_Object3D;
using yarvo::services::EN_LOG_LEVEL_WARNING;

namespace {

class Sound3D : public cl_SoundEngineTest {
 protected:
  void SetUp() override {
    cl_SoundEngineTest::SetUp();
    m_spObject = new cl_FakeObject();
    m_pEngine->Update({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  }
  void Listen(cl_Vector3 const& at) { m_pEngine->Update(at, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}); }

  yarvo::cl_SmartPointer<cl_FakeObject> m_spObject;
};

TEST_F(Sound3D, FollowsItsObjectInAndOutOfHearingRange) {
  auto* sample = static_cast<cl_FMod3DSample*>(m_pEngine->Get3DSampleCS("bell.wav", "c1"));
  ASSERT_NE(sample, nullptr);
  sample->SetLoopCount(0);
  sample->AttachToObject(m_spObject);
  EXPECT_EQ(sample->GetObject(), m_spObject.Get());
  ASSERT_TRUE(sample->Play(false));
  EXPECT_TRUE(sample->IsPlaying());

  // 50 distance units at 100 world units each: 5000 units away it is out of range.
  m_spObject->m_Position = cl_Vector3(0, 0, 5000.0f);
  Listen({0, 0, 0});
  EXPECT_FALSE(sample->IsPlaying());
  EXPECT_TRUE(sample->IsSuspended());
  // The listener comes after it: the endless sound starts again by itself.
  Listen({0, 0, 4000.0f});
  EXPECT_TRUE(sample->IsPlaying());
  EXPECT_FALSE(sample->IsSuspended());

  // The object goes away: the sound stays where the listener stands and keeps playing, and
  // the record under the gone object's address goes with the sample.
  i_Object3D const* gone = m_spObject.Get();
  m_spObject = nullptr;
  EXPECT_EQ(sample->GetObject(), nullptr);
  sample->SetPosition({0, 0, 4000.0f});
  Listen({0, 0, 4000.0f});
  EXPECT_TRUE(sample->IsPlaying());
  sample->DetachFromObject();
  EXPECT_EQ(cl_EventManager3D::GetInstance()->GetListener(gone), nullptr);
  m_pEngine->FreeSample(sample);
}

TEST_F(Sound3D, SingleShotsNeedAnObjectOrAPlaceInRange) {
  m_Log.Clear();
  EXPECT_FALSE(m_pEngine->DoSingleShot3DSampleCS("click.wav", 1.0f, 1, nullptr, "c1"));
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_WARNING, "click.wav"));
  EXPECT_EQ(m_pEngine->GetSampleCount(), 0);

  EXPECT_TRUE(m_pEngine->DoSingleShot3DSampleCS("click.wav", 1.0f, 2, m_spObject, "c1"));
  cl_Vector3 far(0, 0, 6000.0f);
  EXPECT_TRUE(m_pEngine->DoSingleShot3DSampleCSPos("bell.wav", 1.0f, 1, far, "c1"));
  EXPECT_EQ(m_pEngine->GetSampleCount(), 2);
  EXPECT_TRUE(m_pEngine->IsSamplePlaying("click"));
  Frame(10);  // the far one never started and goes
  EXPECT_EQ(m_pEngine->GetSampleCount(), 1);
  Frame(250);  // the second play of the near one follows the first
  EXPECT_TRUE(m_pEngine->IsSamplePlaying("click"));
  Frame(250);
  EXPECT_EQ(m_pEngine->GetSampleCount(), 0);
}

TEST_F(Sound3D, AStopEndsThePlayButCountedPlaysGoOn) {
  auto* counted = static_cast<cl_FMod3DSample*>(m_pEngine->Get3DSampleCS("click.wav", "c1"));
  auto* endless = static_cast<cl_FMod3DSample*>(m_pEngine->Get3DSampleCS("click.wav", "c1"));
  counted->SetLoopCount(2);
  endless->SetLoopCount(0);
  counted->SetPosition({10, 0, 0});
  ASSERT_TRUE(counted->Play(false));
  ASSERT_TRUE(endless->Play(false));
  counted->Stop();
  endless->Stop();
  Frame(10);
  Frame(10);
  EXPECT_TRUE(counted->IsPlaying());
  EXPECT_FALSE(endless->IsPlaying());
  yarvo::kernel::cl_String name;
  counted->GetFileName(name);
  EXPECT_STREQ(name.GetBuffer(), "click.wav");
}

TEST_F(Sound3D, WithoutInnerSampleItAnswersTheEmptyValues) {
  cl_FMod3DSample empty;
  EXPECT_EQ(empty.GetLoopCount(), 0xFFFFFFFFu);
  EXPECT_EQ(empty.GetVolume(), -1.0f);
  EXPECT_EQ(empty.GetPan(), -1.0f);
  EXPECT_FALSE(empty.Play(false));
  EXPECT_FALSE(empty.SetMinMaxDistance(1.0f, 2.0f));
  yarvo::kernel::cl_String name("x");
  empty.GetFileName(name);
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(Sound3D, ListenersAreRecordedWhileAttached) {
  cl_EventManager3D* events = cl_EventManager3D::GetInstance();
  auto* first = static_cast<cl_FMod3DSample*>(m_pEngine->Get3DSampleCS("click.wav", "c1"));
  auto* second = static_cast<cl_FMod3DSample*>(m_pEngine->Get3DSampleCS("click.wav", "c1"));
  first->AttachToObject(m_spObject);
  second->AttachToObject(m_spObject);
  // One listener per object: the first stays.
  EXPECT_EQ(events->GetListener(m_spObject), &first->GetListener());
  events->Trigger("Hit", m_spObject, 1, 2.0);  // the sound's listener does not react
  // Detaching either removes the object's record.
  second->DetachFromObject();
  EXPECT_EQ(events->GetListener(m_spObject), nullptr);
  events->RemoveEventListener(m_spObject, first->GetListener());  // nothing left: no change
  events->Trigger("Hit", m_spObject);

  // Attaching elsewhere first leaves the old object.
  yarvo::cl_SmartPointer<cl_FakeObject> other = new cl_FakeObject();
  second->AttachToObject(m_spObject);
  second->AttachToObject(other);
  EXPECT_EQ(events->GetListener(m_spObject), nullptr);
  EXPECT_EQ(events->GetListener(other), &second->GetListener());
  m_pEngine->FreeSample(second);
  EXPECT_EQ(events->GetListener(other), nullptr);

  // The null object is a key like any other; its record stays after detaching.
  first->AttachToObject(nullptr);
  EXPECT_EQ(events->GetListener(nullptr), &first->GetListener());
  first->DetachFromObject();
  EXPECT_EQ(events->GetListener(nullptr), &first->GetListener());
  cl_3DSoundObjectListener later;
  events->AddEventListener(nullptr, later);
  EXPECT_EQ(events->GetListener(nullptr), &first->GetListener());
  // ... but not beyond the life of its sample.
  m_pEngine->FreeSample(first);
  EXPECT_EQ(events->GetListener(nullptr), nullptr);
}

}  // namespace

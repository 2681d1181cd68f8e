/*
 * Plays loaded samples on voices of the audio layer, either plainly or placed in 3D. The plain
 * sample keeps volume, pan, frequency and loop count itself, so they outlive a voice and are
 * applied again to the next one. The 3D sample owns a plain one, feeds its voice the position and
 * velocity of the attached object, and suspends the sound when it leaves the audible range. Both
 * depend on repeated Update calls: the plain one to notice the end of a play and start the next,
 * the 3D one to follow its object and resume a suspended sound.
 */
#include <climits>

#include "Voice.h"
#include "audio/Audio.h"
#include "drawcore/FModSoundEngine.h"

namespace yarvo::drawcore {

namespace audio = platform::audio;

YARVO_IMPLEMENT_CLASS(cl_FModSample, i_Sample, 0)

cl_FModSample::cl_FModSample(st_FModSoundData* data, float channelVolume,
                             kernel::cl_String const& channel)
    : m_pData(data),
      m_pChannel(cl_FModSoundEngine::GetInstance()->FindChannel(channel)),
      m_ChannelVolume(channelVolume) {
  // Counts this sample as a user of the data; the destructor gives that use back.
  if (m_pData) ++m_pData->m_Users;
}

cl_FModSample::~cl_FModSample() {
  // The voice goes first, so this sample no longer plays the data when it gives up its use of it.
  ReleaseChannel();
  if (m_pData) m_pData->ReleaseUser();
}

bool cl_FModSample::HoldsChannel() const { return HoldsVoice(m_FModChannel); }

void cl_FModSample::ReleaseChannel() { ReleaseVoice(m_FModChannel); }

// Multiplies the sample's own volume by that of its channel, read anew each time: 0.5 on a channel
// at 0.5 is passed on as 0.25. Without a voice nothing is sent; StartChannel calls this again once
// there is one.
void cl_FModSample::UpdateVolume() {
  if (!HoldsChannel()) return;
  if (m_pChannel) m_ChannelVolume = m_pChannel->GetVolume();
  audio::SetVolume(m_FModChannel, ToLevelStep(m_Volume * m_ChannelVolume));
}

void cl_FModSample::SetVolume(float volume) {
  m_Volume = volume;
  UpdateVolume();
}

void cl_FModSample::SetPan(float pan) {
  m_Pan = pan;
  if (HoldsChannel()) audio::SetPan(m_FModChannel, pan);
}

// 0 stands for no chosen frequency: it is stored but not sent, so a running voice keeps its rate.
void cl_FModSample::SetFrequency(int frequency) {
  m_Frequency = frequency;
  if (HoldsChannel() && frequency != 0) audio::SetFrequency(m_FModChannel, frequency);
}

// A count of 0 loops without end inside the layer; other counts are worked off play by play in
// Update.
void cl_FModSample::SetLoopCount(unsigned int count) {
  m_LoopCount = count;
  audio::SetLoop(m_FModChannel, count == 0);  // refused while the sample has no voice
}

int cl_FModSample::GetFrequency() {
  return HoldsChannel() ? audio::GetFrequency(m_FModChannel) : 0;
}

bool cl_FModSample::IsPlaying() { return HoldsChannel() && audio::IsPlaying(m_FModChannel); }

bool cl_FModSample::IsPaused() { return HoldsChannel() && audio::GetPaused(m_FModChannel); }

bool cl_FModSample::SetPaused(bool paused) {
  return HoldsChannel() && audio::SetPaused(m_FModChannel, paused);
}

void cl_FModSample::Stop() {
  if (!HoldsChannel()) return;
  ReleaseChannel();
  m_Stopped = true;
}

int cl_FModSample::GetLength() {
  if (!m_pData || m_pData->m_Kind != st_FModSoundData::EN_SAMPLE) return 0;
  audio::st_SampleDefaults defaults;
  if (!audio::GetSampleDefaults(m_pData->m_Handle, &defaults) || defaults.frequency <= 0) return 0;
  // The result is in milliseconds at the sample's default rate, whatever SetFrequency chose: a
  // length of 44100 at 22050 gives 2000.
  return static_cast<int>(audio::GetSampleLength(m_pData->m_Handle) * 1000 / defaults.frequency);
}

int cl_FModSample::GetLengthMs() { return GetLength(); }

void cl_FModSample::SetCurrentPosition(unsigned int position) {
  if (m_FModChannel != -1) audio::SetPosition(m_FModChannel, position);
}

void cl_FModSample::GetFileName(kernel::cl_String& name) {
  name = m_pData ? m_pData->m_Name : kernel::cl_String();
}

// Makes sure there is a voice and applies the stored settings to it. A new voice starts paused, so
// none of it is heard before volume, pan and frequency are in place; the caller decides when to
// unpause.
bool cl_FModSample::StartChannel() {
  if (!HoldsChannel()) {
    ReleaseChannel();
    int const sample =
        m_pData && m_pData->m_Kind == st_FModSoundData::EN_SAMPLE ? m_pData->m_Handle : -1;
    m_FModChannel = audio::Play(sample, true);
    if (m_FModChannel == -1) {
      audio::GetLastError();
      return false;
    }
    if (!audio::SetReserved(m_FModChannel, true)) {
      audio::GetLastError();
    } else if (m_Frequency == 0) {
      // With no frequency chosen, the first voice's rate is remembered and given to later voices
      // too.
      m_Frequency = GetFrequency();
    }
  }
  if (HoldsChannel()) {
    UpdateVolume();
    audio::SetPan(m_FModChannel, m_Pan);
    if (m_Frequency != 0) audio::SetFrequency(m_FModChannel, m_Frequency);
  }
  if (m_LoopCount == 0) audio::SetLoop(m_FModChannel, true);
  return true;
}

// A voice already sounding is left alone, apart from going back to the start on restart. Otherwise
// StartChannel supplies the voice and the pause is lifted last.
bool cl_FModSample::Play(bool restart) {
  m_Started = true;
  // A voice whose sound ended before an update noticed cannot be resumed: start afresh.
  if (!HoldsChannel() || !IsPlaying()) ReleaseChannel();
  if (IsPlaying() && !IsPaused()) {
    if (restart) audio::SetPosition(m_FModChannel, 0);
    return true;
  }
  if (!StartChannel()) return false;
  m_Stopped = false;
  SetPaused(false);
  if (restart) audio::SetPosition(m_FModChannel, 0);
  return true;
}

// Unlike Play, leaves a new voice paused, so that the 3D sample can place it before it is heard. A
// play already sounding goes on; a paused one is dropped for a fresh voice.
bool cl_FModSample::StartPaused() {
  if (!HoldsChannel()) ReleaseChannel();
  if (IsPlaying() && !IsPaused()) {
    m_Stopped = false;
    m_Started = true;
    return true;
  }
  ReleaseChannel();
  if (!StartChannel()) return false;
  m_Stopped = false;
  m_Started = true;
  return true;
}

void cl_FModSample::Update() {
  if (!m_Started || m_Stopped) return;
  if (HoldsChannel() && m_LoopCount == 0) return;  // loops in the layer until stopped
  if (IsPlaying() || IsPaused()) return;
  // The play has ended.
  ReleaseChannel();
  // Checking for 0 first keeps the count from being lowered below it.
  if (m_Stopped || m_LoopCount == 0) return;
  // The count includes the play that just ended: with 3, the first two ends lower it to 2 and 1
  // and play again, the third lowers it to 0 and the sound is over.
  --m_LoopCount;
  if (m_LoopCount >= 1) Play(false);
}

YARVO_IMPLEMENT_CLASS(cl_FMod3DSample, i_3DSample, 0)

cl_FMod3DSample::cl_FMod3DSample() : m_Listener(this) {}

cl_FMod3DSample::cl_FMod3DSample(st_FModSoundData* data, float channelVolume,
                                 kernel::cl_String const& channel)
    : m_pInner(new cl_FModSample(data, channelVolume, channel)), m_Listener(this) {}

cl_FMod3DSample::~cl_FMod3DSample() {
  DetachFromObject();
  // A record left under an object that went away, or under the null object, would point at
  // this listener once it is gone.
  cl_EventManager3D* events = cl_EventManager3D::GetInstance();
  // Removal goes by object alone, so this check keeps another sample's listener under the same key
  // from being erased.
  if (events->GetListener(m_pListenerKey) == &m_Listener) {
    events->RemoveEventListener(m_pListenerKey, m_Listener);
  }
  delete m_pInner;
}

void cl_FMod3DSample::SetVolume(float volume) {
  if (m_pInner) m_pInner->SetVolume(volume);
}
float cl_FMod3DSample::GetVolume() { return m_pInner ? m_pInner->GetVolume() : -1.0f; }
void cl_FMod3DSample::SetPan(float pan) {
  if (m_pInner) m_pInner->SetPan(pan);
}
float cl_FMod3DSample::GetPan() { return m_pInner ? m_pInner->GetPan() : -1.0f; }
void cl_FMod3DSample::SetLoopCount(unsigned int count) {
  if (m_pInner) m_pInner->SetLoopCount(count);
}
// Without a sound the answer cannot be 0, which already means endless looping.
unsigned int cl_FMod3DSample::GetLoopCount() {
  return m_pInner ? m_pInner->GetLoopCount() : UINT_MAX;
}
int cl_FMod3DSample::GetLength() { return m_pInner ? m_pInner->GetLength() : 0; }
int cl_FMod3DSample::GetLengthMs() { return m_pInner ? m_pInner->GetLengthMs() : 0; }
bool cl_FMod3DSample::IsPlaying() { return m_pInner && m_pInner->IsPlaying(); }
bool cl_FMod3DSample::SetPaused(bool paused) {
  if (!m_pInner) return false;
  // Remembered even when the call below returns false for want of a voice.
  m_Paused = paused;
  return m_pInner->SetPaused(paused);
}
void cl_FMod3DSample::Stop() {
  // Without this, Update could take the sound for one cut off by distance and start it again.
  m_Suspended = false;
  if (m_pInner) m_pInner->Stop();
}
void cl_FMod3DSample::GetFileName(kernel::cl_String& name) {
  if (m_pInner) {
    m_pInner->GetFileName(name);
  } else {
    name = kernel::cl_String();
  }
}
int cl_FMod3DSample::GetFrequency() { return m_pInner ? m_pInner->GetFrequency() : 0; }
void cl_FMod3DSample::SetFrequency(int frequency) {
  if (m_pInner) m_pInner->SetFrequency(frequency);
}
void cl_FMod3DSample::EnableReleaseWhenDone(bool enable) {
  if (m_pInner) m_pInner->EnableReleaseWhenDone(enable);
}
bool cl_FMod3DSample::IsReleaseWhenDoneEnabled() {
  return m_pInner && m_pInner->IsReleaseWhenDoneEnabled();
}
int cl_FMod3DSample::GetTime() { return m_pInner ? m_pInner->GetTime() : -1; }
void cl_FMod3DSample::SetTime(int milliseconds) {
  if (m_pInner) m_pInner->SetTime(milliseconds);
}
void cl_FMod3DSample::SetCurrentPosition(unsigned int position) {
  if (m_pInner) audio::SetPosition(m_pInner->GetFModChannel(), position);
}

// The distances go to the loaded sample, which other users of the same data share, not to this
// voice.
bool cl_FMod3DSample::SetMinMaxDistance(float minimum, float maximum) {
  if (!m_pInner) return false;
  st_FModSoundData* data = m_pInner->GetData();
  int const sample = data && data->m_Kind == st_FModSoundData::EN_SAMPLE ? data->m_Handle : -1;
  return audio::SetSampleMinMaxDistance(sample, minimum, maximum);
}

// Detaching first stops the current play and drops the old object's record. A null object counts
// as attached too, which is why m_HasObject is kept apart from the pointer.
void cl_FMod3DSample::AttachToObject(i_Object3D* object) {
  DetachFromObject();
  m_pObject = object;
  m_HasObject = true;
  m_pListenerKey = object;
  cl_EventManager3D::GetInstance()->AddEventListener(object, m_Listener);
  Update();
}

void cl_FMod3DSample::DetachFromObject() {
  if (!m_HasObject) return;
  m_HasObject = false;
  // An object attached as null keeps its record; one that went away loses it like any other.
  if (m_pListenerKey) {
    cl_EventManager3D::GetInstance()->RemoveEventListener(m_pListenerKey, m_Listener);
    m_pListenerKey = nullptr;
  }
  m_pObject = nullptr;
  if (m_pInner) m_pInner->Stop();
}

// With no object, the sound stays at its own stored position and the velocity is cleared.
void cl_FMod3DSample::GetSoundPosition(services::cl_Vector3& position,
                                       services::cl_Vector3* velocity) {
  if (i_Object3D* object = m_pObject.Get()) {
    object->GetWorldPosition(position);
    if (velocity) object->GetVelocity(*velocity);
  } else {
    position = m_Position;
    if (velocity) velocity->Clear();
  }
}

bool cl_FMod3DSample::IsInAudibleRange() {
  if (!m_pInner) return false;
  audio::st_Vec3 listener;
  audio::GetListener(&listener, nullptr, nullptr, nullptr);
  services::cl_Vector3 position;
  GetSoundPosition(position, nullptr);
  services::cl_Vector3 const offset =
      (position - services::cl_Vector3(listener.x, listener.y, listener.z)) *
      cl_FModSoundEngine::GetInstance()->GetInverseDistanceFactor();
  // The limit applies after scaling: with a factor of 0.5, an offset of 80 counts as 40 and is in
  // range, while one of 100 counts as 50 and is out.
  return offset.Scalar() < 50.0f;
}

// Out of range this returns false but marks the sound as suspended, so a later Update can start
// it.
bool cl_FMod3DSample::Play(bool restart) {
  if (!m_pInner || !IsInAudibleRange()) {
    m_Suspended = true;
    return false;
  }
  if (restart) m_pInner->Stop();
  m_pInner->StartPaused();
  // The voice is still paused here, so Update can place it before it is heard. The flag keeps that
  // Update from calling Play again.
  m_InPlay = true;
  Update();
  m_InPlay = false;
  m_pInner->SetPaused(false);
  m_Suspended = false;
  return true;
}

void cl_FMod3DSample::Update() {
  if (!m_pInner) return;
  // Stops the inner sample directly, because this class's own Stop would clear the suspension.
  if (!IsInAudibleRange() && IsPlaying()) {
    m_pInner->Stop();
    m_Suspended = true;
    return;
  }
  if (!m_InPlay) {
    // An endless sound that has lost its voice is not going, nor is one never started; if
    // suspended, they are tried again below. While still out of range, Play merely suspends them
    // once more.
    bool const going =
        m_pInner->WasStarted() && (m_pInner->GetLoopCount() != 0 || m_pInner->IsPlaying());
    if (!going && m_Suspended) {
      // Play lifts the pause, so the earlier state is saved here and put back afterwards.
      bool const paused = IsPaused();
      Play(false);
      SetPaused(paused);
      return;
    }
    m_pInner->ClearStopped();
  }
  m_pInner->Update();
  if (m_pInner->HoldsChannel()) {
    services::cl_Vector3 position;
    services::cl_Vector3 velocity;
    GetSoundPosition(position, &velocity);
    audio::Set3D(m_pInner->GetFModChannel(), {position.x, position.y, position.z},
                 {velocity.x, velocity.y, velocity.z});
  }
}

}  // namespace yarvo::drawcore

/*
 * Gives the game one sound engine object that passes its calls to the engine supplied by the
 * factory, and adds timed volume fades. The forwarding methods of cl_SoundEngine fetch the
 * implementation anew for each call, so they reach the new engine after an old one was deleted.
 * Variants taking plain C strings wrap them in cl_String where the target needs it. cl_SoundFade
 * works apart from this: Fade records the start, target and slope, and Update has to be called
 * repeatedly with times from the same clock until the target is reached.
 */
#include "drawcore/SoundEngine.h"

#include "drawcore/FModSoundEngine.h"
#include "kernel/SingletonManager.h"

namespace yarvo::drawcore {

YARVO_IMPLEMENT_INTERFACE(i_Sound, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_Sample, i_Sound, 0)
YARVO_IMPLEMENT_INTERFACE(i_3DSample, i_Sample, 0)
YARVO_IMPLEMENT_INTERFACE(i_SampleGroup, i_Sample, 0)
YARVO_IMPLEMENT_INTERFACE(i_SoundStream, i_Sound, 0)
YARVO_IMPLEMENT_INTERFACE(i_SoundChannel, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_SoundEngine, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_SoundEngine, i_SoundEngine, 0)
YARVO_IMPLEMENT_CLASS(cl_SoundFade, cl_Root, 0)

cl_SoundEngine* cl_SoundEngine::m_instance = nullptr;
// The engine last registered with the singleton manager. After that manager has deleted it the
// pointer is stale, so it is compared with the current engine and replaced before it is returned.
i_SoundEngine* cl_SoundEngineFactory::ms_pImplementation = nullptr;

// The singleton manager deletes the engine when the application ends; a later start in the same
// process (tests, a restarted game) gets a fresh one instead of the deleted one.
i_SoundEngine* cl_SoundEngineFactory::GetSoundEngineImplementationInstance() {
  cl_FModSoundEngine* engine = cl_FModSoundEngine::GetInstance();
  // This runs for every forwarded call, so registration is limited to the case where the engine
  // has changed. Registering the same engine again and again would list it for deletion more than
  // once.
  if (ms_pImplementation != engine) {
    ms_pImplementation = engine;
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(engine);
  }
  return ms_pImplementation;
}

cl_SoundEngine::cl_SoundEngine() = default;

// Callers should not store the result beyond the call at hand, since the engine can be deleted and
// replaced while cl_SoundEngine lives on.
i_SoundEngine* cl_SoundEngine::Implementation() {
  return cl_SoundEngineFactory::GetSoundEngineImplementationInstance();
}

cl_SoundEngine* cl_SoundEngine::GetInstance() {
  if (!m_instance) {
    m_instance = new cl_SoundEngine();
    // The one reference until the game registers the node under "\SoundSystem".
    m_instance->AddRef();
  }
  return m_instance;
}

// Has to succeed before samples or streams can be requested; until then the engine behind it
// returns null for them.
bool cl_SoundEngine::Init(kernel::cl_String const& window, kernel::cl_String const& sampleFolder,
                          kernel::cl_String const& streamFolder, int mixingRate,
                          int softwareChannels, float distanceFactor) {
  return Implementation()->Init(window, sampleFolder, streamFolder, mixingRate, softwareChannels,
                                distanceFactor);
}
void cl_SoundEngine::EnableHW3DBuffers(bool enable) { Implementation()->EnableHW3DBuffers(enable); }
bool cl_SoundEngine::GetHW3DBuffersEnabledState() {
  return Implementation()->GetHW3DBuffersEnabledState();
}
bool cl_SoundEngine::CreateSoundChannelCS(kernel::cl_String const& channel) {
  return Implementation()->CreateSoundChannelCS(channel);
}
bool cl_SoundEngine::SetSoundChannelVolumeCS(kernel::cl_String const& channel, float volume) {
  return Implementation()->SetSoundChannelVolumeCS(channel, volume);
}
float cl_SoundEngine::GetSoundChannelVolumeCS(kernel::cl_String const& channel) {
  return Implementation()->GetSoundChannelVolumeCS(channel);
}
bool cl_SoundEngine::SetSoundChannelVolume(char const* channel, float volume) {
  return Implementation()->SetSoundChannelVolumeCS(kernel::cl_String(channel), volume);
}
float cl_SoundEngine::GetSoundChannelVolume(char const* channel) {
  return Implementation()->GetSoundChannelVolumeCS(kernel::cl_String(channel));
}
bool cl_SoundEngine::CreateSoundChannel(char const* channel) {
  return Implementation()->CreateSoundChannelCS(kernel::cl_String(channel));
}
int cl_SoundEngine::GetMixingRate() { return Implementation()->GetMixingRate(); }
void cl_SoundEngine::SetRolloffFactor(float factor) { Implementation()->SetRolloffFactor(factor); }
void cl_SoundEngine::SetDistanceFactor(float factor) {
  Implementation()->SetDistanceFactor(factor);
}
// The sample starts with the next Update, not here, and may be deleted by the engine once it has
// finished.
void cl_SoundEngine::AddSampleToPlayQueue(i_Sample* sample) {
  Implementation()->AddSampleToPlayQueue(sample);
}
void cl_SoundEngine::Update(cl_Vector3 const& position, cl_Vector3 const& velocity,
                            cl_Vector3 const& forward, cl_Vector3 const& up) {
  Implementation()->Update(position, velocity, forward, up);
}
// Leaves the listener where the last call of the longer version put it; queued starts, sound
// updates and the release of finished sounds happen in both.
void cl_SoundEngine::Update() { Implementation()->Update(); }
void cl_SoundEngine::Close() { Implementation()->Close(); }
void cl_SoundEngine::SetMasterVolume(float volume) { Implementation()->SetMasterVolume(volume); }
float cl_SoundEngine::GetMasterVolume() const { return Implementation()->GetMasterVolume(); }
i_Sample* cl_SoundEngine::GetSampleCS(kernel::cl_String const& file,
                                      kernel::cl_String const& channel) {
  return Implementation()->GetSampleCS(file, channel);
}
i_3DSample* cl_SoundEngine::Get3DSampleCS(kernel::cl_String const& file,
                                          kernel::cl_String const& channel) {
  return Implementation()->Get3DSampleCS(file, channel);
}
i_SoundStream* cl_SoundEngine::GetStreamCS(kernel::cl_String const& file,
                                           kernel::cl_String const& channel) {
  return Implementation()->GetStreamCS(file, channel);
}
// Goes through the cl_String version of this class, so both forms take the same path and return a
// sample owned by the engine.
i_3DSample* cl_SoundEngine::Get3DSample(char const* file, char const* channel) {
  return Get3DSampleCS(kernel::cl_String(file), kernel::cl_String(channel));
}
i_Sample* cl_SoundEngine::GetSample(char const* file, char const* channel) {
  return GetSampleCS(kernel::cl_String(file), kernel::cl_String(channel));
}
i_SoundStream* cl_SoundEngine::GetStream(char const* file, char const* channel) {
  return GetStreamCS(kernel::cl_String(file), kernel::cl_String(channel));
}
// The pointer is invalid afterwards, because the engine deletes the sample it lists.
void cl_SoundEngine::FreeSample(i_Sample* sample) { Implementation()->FreeSample(sample); }
void cl_SoundEngine::FreeStream(i_SoundStream* stream) { Implementation()->FreeStream(stream); }
void cl_SoundEngine::FreeAllSamples() { Implementation()->FreeAllSamples(); }
void cl_SoundEngine::FreeAllStreams() { Implementation()->FreeAllStreams(); }
bool cl_SoundEngine::DoSingleShot3DSampleCS(kernel::cl_String const& file, float volume,
                                            unsigned int loops, i_Object3D* object,
                                            kernel::cl_String const& channel) {
  return Implementation()->DoSingleShot3DSampleCS(file, volume, loops, object, channel);
}
bool cl_SoundEngine::DoSingleShot3DSampleCSPos(kernel::cl_String const& file, float volume,
                                               unsigned int loops, cl_Vector3& position,
                                               kernel::cl_String const& channel) {
  return Implementation()->DoSingleShot3DSampleCSPos(file, volume, loops, position, channel);
}
bool cl_SoundEngine::DoSingleShot3DSample(char const* file, float volume, unsigned int loops,
                                          i_Object3D* object, char const* channel) {
  return Implementation()->DoSingleShot3DSampleCS(kernel::cl_String(file), volume, loops, object,
                                                  kernel::cl_String(channel));
}
bool cl_SoundEngine::DoSingleShotSampleCS(kernel::cl_String const& file, float volume,
                                          unsigned int loops, kernel::cl_String const& channel) {
  return Implementation()->DoSingleShotSampleCS(file, volume, loops, channel);
}
bool cl_SoundEngine::DoSingleShotSample(char const* file, float volume, unsigned int loops,
                                        char const* channel) {
  return Implementation()->DoSingleShotSampleCS(kernel::cl_String(file), volume, loops,
                                                kernel::cl_String(channel));
}
bool cl_SoundEngine::DoSingleShotStream(char const* file, float volume, char const* channel) {
  return Implementation()->DoSingleShotStream(file, volume, channel);
}
bool cl_SoundEngine::DoSingleShot3DSampleVariation(char const* folder, float volume,
                                                   unsigned int loops, i_Object3D* object,
                                                   char const* channel) {
  return Implementation()->DoSingleShot3DSampleVariation(folder, volume, loops, object, channel);
}
bool cl_SoundEngine::DoSingleShot3DSampleVariationPos(char const* folder, float volume,
                                                      unsigned int loops, cl_Vector3& position,
                                                      char const* channel) {
  return Implementation()->DoSingleShot3DSampleVariationPos(folder, volume, loops, position,
                                                            channel);
}
bool cl_SoundEngine::DoSingleShotSampleVariation(char const* folder, float volume,
                                                 unsigned int loops, char const* channel) {
  return Implementation()->DoSingleShotSampleVariation(folder, volume, loops, channel);
}
bool cl_SoundEngine::IsSamplePlaying(char const* text) {
  return Implementation()->IsSamplePlaying(text);
}
bool cl_SoundEngine::IsStreamPlaying(char const* text, bool stop) {
  return Implementation()->IsStreamPlaying(text, stop);
}
void cl_SoundEngine::SetStandardMinMaxDistance(float minimum, float maximum) {
  Implementation()->SetStandardMinMaxDistance(minimum, maximum);
}
bool cl_SoundEngine::ReserveStreamChannel(i_SoundStream* stream, bool reserve) {
  return Implementation()->ReserveStreamChannel(stream, reserve);
}
void cl_SoundEngine::Pause(bool pause) { Implementation()->Pause(pause); }

// Starts from the sound's present volume, so a new fade begun during a running one continues
// without a jump. Example: from 1.0 to 0.2 in 4 s gives a rate of -0.2 per second. Without a sound
// nothing is recorded.
void cl_SoundFade::Fade(float target, float duration, float now) {
  if (!m_pSound) return;
  m_Done = false;
  m_TargetVolume = target;
  m_Duration = duration;
  m_StartVolume = m_pSound->GetVolume();
  // A fade without duration has no slope: it ends at the target on its first update.
  m_Rate = duration > 0.0f ? (target - m_StartVolume) / duration : 0.0f;
  m_StartTime = now;
  m_LastUpdate = now;
}

// Sets the target itself instead of a computed value, so rounding in the slope cannot leave the
// volume slightly off. m_pSound must not be null; Update has checked that before it calls.
void cl_SoundFade::Finish(float now) {
  m_pSound->SetVolume(m_TargetVolume);
  m_Done = true;
  m_LastUpdate = now;
}

// A finished fade returns at once, so the volume can be changed by others afterwards without being
// overwritten.
void cl_SoundFade::Update(float now) {
  if (!m_pSound || m_Done) return;
  // After a long gap between updates, the start is moved forward so that just m_AutoCorrect of the
  // gap counts and the fade does not leap ahead. Example: start 10, last update 11, now 14 and a
  // limit of 0.5 move the start by 2.5 to 12.5; the elapsed time is 1.5, the first second plus
  // 0.5. A limit of 0 turns this off.
  if (m_AutoCorrect > 0.0f && now - m_LastUpdate > m_AutoCorrect) {
    m_StartTime += now - m_LastUpdate - m_AutoCorrect;
  }
  // Tested after the correction, since moving the start also moves the end. A duration of 0 has to
  // finish here, because its rate is 0 and the volume would otherwise stay at the start value.
  if (m_StartTime + m_Duration < now || !(m_Duration > 0.0f)) {
    Finish(now);
    return;
  }
  float const elapsed = now - m_StartTime;
  // The time lies before the start, as when the caller's clock was set back; the fade then goes
  // straight to its target instead of running the slope backwards.
  if (elapsed < 0.0f) {
    Finish(now);
    return;
  }
  // Computed from the start volume and not from the last one, so errors do not add up over many
  // updates. With the start at 1.0 and a rate of -0.2, 1.5 s give 0.7.
  m_pSound->SetVolume(m_StartVolume + elapsed * m_Rate);
  // The next call measures its gap from here, so this has to be stored on each step for the
  // correction above to work.
  m_LastUpdate = now;
}

}  // namespace yarvo::drawcore

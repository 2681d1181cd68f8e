// The sound engine as the game sees it: the core node "\SoundSystem" (cl_SoundEngine), which
// passes every call to the working implementation, the interfaces of the sounds it hands out
// and of its named volume groups, and the volume fade. The engine owns every sound it hands
// out: callers never delete one, they free it through the engine. Volumes and pans run from 0
// to 1; used from the main thread only.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

class i_Object3D;

// A sound the engine made: a sample, a 3D sample or a stream.
class i_Sound : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Sound() = default;
  i_Sound(i_Sound const&) = default;
  i_Sound& operator=(i_Sound const&) = default;
  ~i_Sound() override = default;

  virtual void SetVolume(float volume) = 0;
  virtual float GetVolume() = 0;
  virtual void SetPan(float pan) = 0;
  virtual float GetPan() = 0;
  // Plays per start; 0 endlessly.
  virtual void SetLoopCount(unsigned int count) = 0;
  virtual unsigned int GetLoopCount() = 0;
  // Samples: milliseconds; streams: bytes.
  virtual int GetLength() = 0;
  virtual int GetLengthMs() = 0;
  // Starts (or continues) the sound; with restart from its beginning.
  virtual bool Play(bool restart) = 0;
  virtual bool IsPlaying() = 0;
  virtual bool SetPaused(bool paused) = 0;
  virtual bool IsPaused() = 0;
  virtual void Stop() = 0;
  // Per-frame work, called by the engine.
  virtual void Update() = 0;
  virtual void GetFileName(kernel::cl_String& name) = 0;
  virtual int GetFrequency() = 0;
  // Hz; 0 keeps the file's own.
  virtual void SetFrequency(int frequency) = 0;
  // The engine deletes a sound so marked once it has finished.
  virtual void EnableReleaseWhenDone(bool) {}
  virtual bool IsReleaseWhenDoneEnabled() { return false; }
  // Play position in milliseconds; -1 where there is none.
  virtual int GetTime() = 0;
  virtual void SetTime(int milliseconds) = 0;
};

class i_Sample : public i_Sound {
  YARVO_DECLARE_INTERFACE()

 public:
  // Offset in sample frames.
  virtual void SetCurrentPosition(unsigned int position) = 0;
};

// A sample placed in the 3D world: at a renderer object it follows, or at a fixed position.
class i_3DSample : public i_Sample {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual void AttachToObject(i_Object3D* object) = 0;
  virtual void DetachFromObject() = 0;
  // Where the sound is while no object is attached.
  virtual void SetPosition(services::cl_Vector3 position) = 0;
  virtual bool SetMinMaxDistance(float minimum, float maximum) = 0;
};

// Reserved for groups of samples played as one; nothing makes or calls them. Its two further
// operations hold the interface's slots after those of i_Sample; no class implements them.
class i_SampleGroup : public i_Sample {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual bool AddSample(i_Sample* sample) = 0;
  virtual bool RemoveSample(i_Sample* sample) = 0;
};

class i_SoundStream : public i_Sound {
  YARVO_DECLARE_INTERFACE()
};

// A named volume group: a sound's output volume is its own volume times its channel's.
class i_SoundChannel : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual void SetVolume(float volume) = 0;
  virtual float GetVolume() = 0;
  virtual void GetChannelName(kernel::cl_String& name) = 0;
};

class i_SoundEngine : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  using cl_Vector3 = services::cl_Vector3;

  i_SoundEngine() = default;
  i_SoundEngine(i_SoundEngine const&) = default;
  i_SoundEngine& operator=(i_SoundEngine const&) = default;
  ~i_SoundEngine() override = default;

  virtual bool Init(kernel::cl_String const& window, kernel::cl_String const& sampleFolder,
                    kernel::cl_String const& streamFolder, int mixingRate, int softwareChannels,
                    float distanceFactor) = 0;
  virtual void EnableHW3DBuffers(bool enable) = 0;
  virtual bool GetHW3DBuffersEnabledState() = 0;
  virtual bool CreateSoundChannelCS(kernel::cl_String const& channel) = 0;
  virtual bool SetSoundChannelVolumeCS(kernel::cl_String const& channel, float volume) = 0;
  virtual float GetSoundChannelVolumeCS(kernel::cl_String const& channel) = 0;
  virtual bool SetSoundChannelVolume(char const*, float) { return false; }
  virtual float GetSoundChannelVolume(char const*) { return 0.0f; }
  virtual bool CreateSoundChannel(char const*) { return false; }
  virtual int GetMixingRate() = 0;
  virtual void SetRolloffFactor(float factor) = 0;
  virtual void SetDistanceFactor(float factor) = 0;
  virtual void AddSampleToPlayQueue(i_Sample* sample) = 0;
  // The listener form, once per rendered frame.
  virtual void Update(cl_Vector3 const& position, cl_Vector3 const& velocity,
                      cl_Vector3 const& forward, cl_Vector3 const& up) = 0;
  virtual void Update() = 0;
  virtual void Close() = 0;
  virtual void SetMasterVolume(float volume) = 0;
  virtual float GetMasterVolume() const = 0;
  virtual i_Sample* GetSampleCS(kernel::cl_String const& file,
                                kernel::cl_String const& channel) = 0;
  virtual i_3DSample* Get3DSampleCS(kernel::cl_String const& file,
                                    kernel::cl_String const& channel) = 0;
  virtual i_SoundStream* GetStreamCS(kernel::cl_String const& file,
                                     kernel::cl_String const& channel) = 0;
  virtual i_3DSample* Get3DSample(char const*, char const*) { return nullptr; }
  virtual i_Sample* GetSample(char const*, char const*) { return nullptr; }
  virtual i_SoundStream* GetStream(char const*, char const*) { return nullptr; }
  virtual void FreeSample(i_Sample* sample) = 0;
  virtual void FreeStream(i_SoundStream* stream) = 0;
  virtual void FreeAllSamples() = 0;
  virtual void FreeAllStreams() = 0;
  virtual bool DoSingleShot3DSampleCS(kernel::cl_String const& file, float volume,
                                      unsigned int loops, i_Object3D* object,
                                      kernel::cl_String const& channel) = 0;
  virtual bool DoSingleShot3DSampleCSPos(kernel::cl_String const& file, float volume,
                                         unsigned int loops, cl_Vector3& position,
                                         kernel::cl_String const& channel) = 0;
  virtual bool DoSingleShot3DSample(char const*, float, unsigned int, i_Object3D*, char const*) {
    return false;
  }
  virtual bool DoSingleShotSampleCS(kernel::cl_String const& file, float volume, unsigned int loops,
                                    kernel::cl_String const& channel) = 0;
  virtual bool DoSingleShotSample(char const*, float, unsigned int, char const*) { return false; }
  virtual bool DoSingleShotStream(char const* file, float volume, char const* channel) = 0;
  virtual bool DoSingleShot3DSampleVariation(char const* folder, float volume, unsigned int loops,
                                             i_Object3D* object, char const* channel) = 0;
  virtual bool DoSingleShot3DSampleVariationPos(char const* folder, float volume,
                                                unsigned int loops, cl_Vector3& position,
                                                char const* channel) = 0;
  virtual bool DoSingleShotSampleVariation(char const* folder, float volume, unsigned int loops,
                                           char const* channel) = 0;
  // Whether a sample (stream) whose file name contains the text is playing.
  virtual bool IsSamplePlaying(char const* text) = 0;
  virtual bool IsStreamPlaying(char const* text, bool stop) = 0;
  // The distances every 3D single shot gets.
  virtual void SetStandardMinMaxDistance(float minimum, float maximum) = 0;
  virtual bool ReserveStreamChannel(i_SoundStream* stream, bool reserve) = 0;
  virtual void Pause(bool pause) = 0;
};

// The engine the game holds and registers as "\SoundSystem"; every call goes to the working
// implementation, the text forms through the string forms.
class cl_SoundEngine : public i_SoundEngine {
  YARVO_DECLARE_CLASS()

 public:
  cl_SoundEngine();
  cl_SoundEngine(cl_SoundEngine const&) = default;
  cl_SoundEngine& operator=(cl_SoundEngine const&) = default;
  ~cl_SoundEngine() override = default;

  // Made on the first call; the core node tree owns it once the game registered it.
  static cl_SoundEngine* GetInstance();

  bool Init(kernel::cl_String const& window, kernel::cl_String const& sampleFolder,
            kernel::cl_String const& streamFolder, int mixingRate, int softwareChannels,
            float distanceFactor) override;
  void EnableHW3DBuffers(bool enable) override;
  bool GetHW3DBuffersEnabledState() override;
  bool CreateSoundChannelCS(kernel::cl_String const& channel) override;
  bool SetSoundChannelVolumeCS(kernel::cl_String const& channel, float volume) override;
  float GetSoundChannelVolumeCS(kernel::cl_String const& channel) override;
  bool SetSoundChannelVolume(char const* channel, float volume) override;
  float GetSoundChannelVolume(char const* channel) override;
  bool CreateSoundChannel(char const* channel) override;
  int GetMixingRate() override;
  void SetRolloffFactor(float factor) override;
  void SetDistanceFactor(float factor) override;
  void AddSampleToPlayQueue(i_Sample* sample) override;
  void Update(cl_Vector3 const& position, cl_Vector3 const& velocity, cl_Vector3 const& forward,
              cl_Vector3 const& up) override;
  void Update() override;
  void Close() override;
  void SetMasterVolume(float volume) override;
  float GetMasterVolume() const override;
  i_Sample* GetSampleCS(kernel::cl_String const& file, kernel::cl_String const& channel) override;
  i_3DSample* Get3DSampleCS(kernel::cl_String const& file,
                            kernel::cl_String const& channel) override;
  i_SoundStream* GetStreamCS(kernel::cl_String const& file,
                             kernel::cl_String const& channel) override;
  i_3DSample* Get3DSample(char const* file, char const* channel) override;
  i_Sample* GetSample(char const* file, char const* channel) override;
  i_SoundStream* GetStream(char const* file, char const* channel) override;
  void FreeSample(i_Sample* sample) override;
  void FreeStream(i_SoundStream* stream) override;
  void FreeAllSamples() override;
  void FreeAllStreams() override;
  bool DoSingleShot3DSampleCS(kernel::cl_String const& file, float volume, unsigned int loops,
                              i_Object3D* object, kernel::cl_String const& channel) override;
  bool DoSingleShot3DSampleCSPos(kernel::cl_String const& file, float volume, unsigned int loops,
                                 cl_Vector3& position, kernel::cl_String const& channel) override;
  bool DoSingleShot3DSample(char const* file, float volume, unsigned int loops, i_Object3D* object,
                            char const* channel) override;
  bool DoSingleShotSampleCS(kernel::cl_String const& file, float volume, unsigned int loops,
                            kernel::cl_String const& channel) override;
  bool DoSingleShotSample(char const* file, float volume, unsigned int loops,
                          char const* channel) override;
  bool DoSingleShotStream(char const* file, float volume, char const* channel) override;
  bool DoSingleShot3DSampleVariation(char const* folder, float volume, unsigned int loops,
                                     i_Object3D* object, char const* channel) override;
  bool DoSingleShot3DSampleVariationPos(char const* folder, float volume, unsigned int loops,
                                        cl_Vector3& position, char const* channel) override;
  bool DoSingleShotSampleVariation(char const* folder, float volume, unsigned int loops,
                                   char const* channel) override;
  bool IsSamplePlaying(char const* text) override;
  bool IsStreamPlaying(char const* text, bool stop) override;
  void SetStandardMinMaxDistance(float minimum, float maximum) override;
  bool ReserveStreamChannel(i_SoundStream* stream, bool reserve) override;
  void Pause(bool pause) override;

 private:
  // The engine the calls go to: a singleton of the singleton manager, looked up on each call.
  static i_SoundEngine* Implementation();

  static cl_SoundEngine* m_instance;
};

class cl_SoundEngineFactory {
 public:
  // The FMOD engine singleton, registered with the singleton manager on the first call.
  static i_SoundEngine* GetSoundEngineImplementationInstance();

 private:
  static i_SoundEngine* ms_pImplementation;
};

// Moves a sound's volume in a straight line to a target within a time. The times are the
// caller's clock in seconds, the same for Fade and Update.
class cl_SoundFade : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  void SetSound(i_Sound* sound) { m_pSound = sound; }
  void Fade(float target, float duration, float now);
  void Update(float now);
  // A stall between two updates longer than this (seconds; 0 off) shifts the fade instead of
  // letting the volume jump.
  void SetAutoCorrect(float limit) { m_AutoCorrect = limit; }
  bool FadeDone() const { return m_Done; }
  float GetDuration() const { return m_Duration; }
  float GetDestVolume() const { return m_TargetVolume; }

 private:
  void Finish(float now);

  i_Sound* m_pSound = nullptr;  // not owned
  float m_StartTime = 0.0f;
  float m_Duration = 0.0f;
  float m_StartVolume = 0.0f;
  float m_TargetVolume = 0.0f;
  float m_Rate = 0.0f;
  float m_LastUpdate = 0.0f;
  float m_AutoCorrect = 0.0f;
  bool m_Done = true;
};

}  // namespace yarvo::drawcore

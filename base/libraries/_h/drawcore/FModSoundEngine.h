// The working sound engine over the sound layer (platform/audio): named channels, the cache of
// loaded files shared by all sounds of one file name (unloaded after 30 s without users),
// samples, 3D samples and streams it makes and owns, single shots and random variations, the
// play queue and the per-frame update that deletes finished sounds. One engine per process,
// the singleton handed out by cl_SoundEngineFactory; main thread only.
#pragma once

#include <vector>

#include "drawcore/EventManager3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/WeakPointer.h"
#include "services/Resource.h"

namespace yarvo::drawcore {

class cl_FModSample;

// One loaded file, shared by the sounds made on it.
struct st_FModSoundData {
  enum en_Kind { EN_EMPTY = 0, EN_SAMPLE = 1, EN_STREAM = 2 };

  int m_Handle = -1;         // the layer's sample or stream; -1 while empty
  int m_Users = 0;           // sounds made on this entry and not yet destroyed
  kernel::cl_String m_Name;  // the file name as the caller gave it
  int m_Kind = EN_EMPTY;
  cl_SmartPointer<services::i_Resource> m_spResource;  // the file's bytes (samples only)
  double m_LastRelease = 0.0;  // seconds of the process clock when a user last went away

  void Unload();
  void ReleaseUser();  // one user fewer, never below 0
};

// A sample file as the resource manager reads it: a copy of its bytes.
class cl_FModSampleResource : public services::i_Resource {
  YARVO_DECLARE_CLASS()

 public:
  cl_FModSampleResource() = default;
  ~cl_FModSampleResource() override;

  char const* NameOfClass() const override { return "cl_FModSampleResource"; }
  char const* NameOfBaseClass() const override { return "i_Resource"; }

  int MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) override;
  bool CleanBuffer() override;
  unsigned char const* GetBytes() const { return m_pBytes; }

 private:
  unsigned char* m_pBytes = nullptr;  // owned
};

class cl_FModSoundChannel : public i_SoundChannel {
  YARVO_DECLARE_CLASS()

 public:
  cl_FModSoundChannel() = default;
  explicit cl_FModSoundChannel(kernel::cl_String const& name) : m_Name(name) {}

  // Clamped to 0..1 (not a number gives 1); the volume of every sound on the channel follows.
  void SetVolume(float volume) override;
  float GetVolume() override { return m_Volume; }
  void GetChannelName(kernel::cl_String& name) override { name = m_Name; }
  kernel::cl_String const& GetName() const { return m_Name; }
  // The object's own name (as every root answers it) stays reachable beside this one.
  char const* GetName(bool printable) const override { return yarvo::cl_Root::GetName(printable); }

 private:
  kernel::cl_String m_Name;
  float m_Volume = 1.0f;
};

class cl_FModSample : public i_Sample {
  YARVO_DECLARE_CLASS()

 public:
  cl_FModSample() = default;
  cl_FModSample(st_FModSoundData* data, float channelVolume, kernel::cl_String const& channel);
  ~cl_FModSample() override;

  void SetVolume(float volume) override;
  float GetVolume() override { return m_Volume; }
  void SetPan(float pan) override;
  float GetPan() override { return m_Pan; }
  void SetLoopCount(unsigned int count) override;
  unsigned int GetLoopCount() override { return m_LoopCount; }
  int GetLength() override;
  int GetLengthMs() override;
  bool Play(bool restart) override;
  bool IsPlaying() override;
  bool SetPaused(bool paused) override;
  bool IsPaused() override;
  void Stop() override;
  void Update() override;
  void GetFileName(kernel::cl_String& name) override;
  int GetFrequency() override;
  void SetFrequency(int frequency) override;
  void EnableReleaseWhenDone(bool enable) override { m_ReleaseWhenDone = enable; }
  bool IsReleaseWhenDoneEnabled() override { return m_ReleaseWhenDone; }
  int GetTime() override { return -1; }
  void SetTime(int) override {}
  void SetCurrentPosition(unsigned int position) override;

  // The start of a 3D sample: takes a channel but leaves it paused.
  bool StartPaused();
  // Whether the sound has a voice of the layer reserved for it.
  bool HoldsChannel() const;
  void UpdateVolume();
  void ReleaseChannel();
  int GetFModChannel() const { return m_FModChannel; }
  bool WasStarted() const { return m_Started; }
  void ClearStopped() { m_Stopped = false; }
  st_FModSoundData* GetData() const { return m_pData; }
  i_SoundChannel* GetChannel() const { return m_pChannel; }

 private:
  bool StartChannel();

  st_FModSoundData* m_pData = nullptr;   // not owned
  i_SoundChannel* m_pChannel = nullptr;  // not owned
  int m_FModChannel = -1;
  unsigned int m_LoopCount = 1;
  int m_Frequency = 0;
  float m_ChannelVolume = 1.0f;
  float m_Volume = 1.0f;
  float m_Pan = 0.5f;
  bool m_Stopped = false;
  bool m_ReleaseWhenDone = false;
  bool m_Started = false;
};

class cl_FMod3DSample : public i_3DSample {
  YARVO_DECLARE_CLASS()

 public:
  cl_FMod3DSample();
  cl_FMod3DSample(st_FModSoundData* data, float channelVolume, kernel::cl_String const& channel);
  ~cl_FMod3DSample() override;
  cl_FMod3DSample(cl_FMod3DSample const&) = delete;
  cl_FMod3DSample& operator=(cl_FMod3DSample const&) = delete;

  void SetVolume(float volume) override;
  float GetVolume() override;
  void SetPan(float pan) override;
  float GetPan() override;
  void SetLoopCount(unsigned int count) override;
  unsigned int GetLoopCount() override;
  int GetLength() override;
  int GetLengthMs() override;
  bool Play(bool restart) override;
  bool IsPlaying() override;
  bool SetPaused(bool paused) override;
  bool IsPaused() override { return m_Paused; }
  void Stop() override;
  void Update() override;
  void GetFileName(kernel::cl_String& name) override;
  int GetFrequency() override;
  void SetFrequency(int frequency) override;
  void EnableReleaseWhenDone(bool enable) override;
  bool IsReleaseWhenDoneEnabled() override;
  int GetTime() override;
  void SetTime(int milliseconds) override;
  void SetCurrentPosition(unsigned int position) override;
  void AttachToObject(i_Object3D* object) override;
  void DetachFromObject() override;
  void SetPosition(services::cl_Vector3 position) override { m_Position = position; }
  bool SetMinMaxDistance(float minimum, float maximum) override;

  // Whether the sound is nearer than 50 distance units to the listener.
  bool IsInAudibleRange();
  bool IsSuspended() const { return m_Suspended; }
  cl_FModSample* GetInner() const { return m_pInner; }
  i_Object3D* GetObject() const { return m_pObject.Get(); }
  cl_3DSoundObjectListener const& GetListener() const { return m_Listener; }

 private:
  void GetSoundPosition(services::cl_Vector3& position, services::cl_Vector3* velocity);

  cl_FModSample* m_pInner = nullptr;     // owned
  cl_WeakPointer<i_Object3D> m_pObject;  // cleared by itself when the object goes
  bool m_HasObject = false;              // attached (to a null object too), until DetachFromObject
  i_Object3D const* m_pListenerKey = nullptr;  // the object the listener was offered for
  cl_3DSoundObjectListener m_Listener;
  services::cl_Vector3 m_Position;
  bool m_InPlay = false;
  bool m_Paused = false;
  bool m_Suspended = false;
};

class cl_FModStream : public i_SoundStream {
  YARVO_DECLARE_CLASS()

 public:
  cl_FModStream() = default;
  cl_FModStream(st_FModSoundData* data, kernel::cl_String const& channel);
  ~cl_FModStream() override;

  void SetVolume(float volume) override;
  float GetVolume() override { return m_Volume; }
  void SetPan(float pan) override;
  float GetPan() override { return m_Pan; }
  void SetLoopCount(unsigned int count) override { m_LoopCount = count; }
  unsigned int GetLoopCount() override { return m_LoopCount; }
  int GetLength() override;
  int GetLengthMs() override;
  bool Play(bool restart) override;
  bool IsPlaying() override;
  bool SetPaused(bool paused) override;
  bool IsPaused() override { return m_Paused; }
  void Stop() override;
  void Update() override;
  void GetFileName(kernel::cl_String& name) override;
  int GetFrequency() override;
  void SetFrequency(int frequency) override;
  void EnableReleaseWhenDone(bool enable) override { m_ReleaseWhenDone = enable; }
  bool IsReleaseWhenDoneEnabled() override { return m_ReleaseWhenDone; }
  int GetTime() override;
  void SetTime(int milliseconds) override;

  // Takes a voice for the stream, started paused and reserved.
  bool OpenChannel();
  bool HoldsChannel() const;
  void UpdateVolume();
  void ReleaseChannel();
  int GetFModChannel() const { return m_FModChannel; }
  i_SoundChannel* GetChannel() const { return m_pChannel; }
  st_FModSoundData* GetData() const { return m_pData; }

 private:
  int StreamHandle() const;

  int m_FModChannel = -1;
  st_FModSoundData* m_pData = nullptr;  // not owned
  unsigned int m_LoopCount = 1;
  i_SoundChannel* m_pChannel = nullptr;  // not owned
  float m_Pan = 0.5f;
  float m_Volume = 1.0f;
  int m_Frequency = 0;
  bool m_Paused = false;
  bool m_ReleaseWhenDone = false;
};

// Registered by name only: it adds no operations of its own, so it stays abstract like its
// interface, and the registry's create function for it makes a plain root object.
class cl_FModSampleGroup : public i_SampleGroup {
 public:
  static st_ObjectCreateStruct m_cs;
  st_ObjectCreateStruct* GetCreateStruct() const override { return &m_cs; }
};

class cl_FModSoundEngine : public i_SoundEngine {
  YARVO_DECLARE_CLASS()

 public:
  cl_FModSoundEngine() = default;
  ~cl_FModSoundEngine() override;
  cl_FModSoundEngine(cl_FModSoundEngine const&) = delete;
  cl_FModSoundEngine& operator=(cl_FModSoundEngine const&) = delete;

  static cl_FModSoundEngine* GetInstance();

  // The window handle is not used by the sound layer. The output the layer opens is chosen by
  // the environment (ORVELII_AUDIO) or SetOutput.
  bool Init(kernel::cl_String const& window, kernel::cl_String const& sampleFolder,
            kernel::cl_String const& streamFolder, int mixingRate, int softwareChannels,
            float distanceFactor) override;
  void EnableHW3DBuffers(bool enable) override { m_HW3DBuffers = enable; }
  bool GetHW3DBuffersEnabledState() override { return m_HW3DBuffers; }
  bool CreateSoundChannelCS(kernel::cl_String const& channel) override;
  bool SetSoundChannelVolumeCS(kernel::cl_String const& channel, float volume) override;
  float GetSoundChannelVolumeCS(kernel::cl_String const& channel) override;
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
  void FreeSample(i_Sample* sample) override;
  void FreeStream(i_SoundStream* stream) override;
  void FreeAllSamples() override;
  void FreeAllStreams() override;
  bool DoSingleShot3DSampleCS(kernel::cl_String const& file, float volume, unsigned int loops,
                              i_Object3D* object, kernel::cl_String const& channel) override;
  bool DoSingleShot3DSampleCSPos(kernel::cl_String const& file, float volume, unsigned int loops,
                                 cl_Vector3& position, kernel::cl_String const& channel) override;
  bool DoSingleShotSampleCS(kernel::cl_String const& file, float volume, unsigned int loops,
                            kernel::cl_String const& channel) override;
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
  void Pause(bool) override {}

  // The sound layer's output for the next Init: "openal", "null", "wave:<file>"; empty lets the
  // environment choose.
  void SetOutput(char const* output) { m_Output = output ? output : ""; }
  bool IsInitialised() const { return m_Initialised; }
  float GetInverseDistanceFactor() const { return m_InverseDistanceFactor; }
  i_SoundChannel* FindChannel(kernel::cl_String const& name) const;
  // Re-applies the volume of every sound on the channel.
  void ApplyChannelVolume(i_SoundChannel* channel);
  // The cache entry of a file name, null when it is not loaded.
  st_FModSoundData const* FindSoundData(kernel::cl_String const& name) const;
  int GetSampleCount() const { return static_cast<int>(m_Samples.size()); }
  // A sample the engine holds, in creation order; null outside.
  i_Sample* GetSampleAt(int index) const {
    return index >= 0 && index < GetSampleCount() ? m_Samples[static_cast<std::size_t>(index)]
                                                  : nullptr;
  }
  int GetStreamCount() const { return static_cast<int>(m_Streams.size()); }
  int GetCacheSize() const { return static_cast<int>(m_Cache.size()); }
  int GetPlayQueueSize() const { return static_cast<int>(m_PlayQueue.size()); }
  // Seconds of the process clock, the time base of the cache.
  static double Now();

 private:
  st_FModSoundData* FindData(kernel::cl_String const& name) const;
  st_FModSoundData* CreateSoundData();
  // Takes the entry out of the cache, unloaded, into the free pool.
  void PoolSoundData(st_FModSoundData* data);
  bool LoadSample(st_FModSoundData* data, kernel::cl_String const& file, unsigned mode);
  st_FModSoundData* GetLoadedSample(kernel::cl_String const& file, bool threeD);
  bool PickVariation(char const* folder, kernel::cl_String& file);
  void PlayQueuedSamples();
  void ReleaseFinishedSounds();
  void FreeAllSoundData();
  static void DeleteSample(i_Sample* sample);

  kernel::cl_String m_SampleFolder;
  kernel::cl_String m_StreamFolder;
  std::string m_Output;
  bool m_Initialised = false;
  bool m_HW3DBuffers = true;
  float m_InverseDistanceFactor = 1.0f;
  std::vector<i_Sample*> m_Samples;           // owned, in creation order
  std::vector<st_FModSoundData*> m_Cache;     // owned
  std::vector<st_FModSoundData*> m_FreePool;  // owned
  std::vector<i_SoundChannel*> m_Channels;    // owned, in creation order
  std::vector<i_SoundStream*> m_Streams;      // owned
  std::vector<i_Sample*> m_PlayQueue;         // members of m_Samples
  float m_StandardMinDistance = 1.0f;
  float m_StandardMaxDistance = 1000000000.0f;
  static double ms_LastPurge;  // < 0 until the first frame update
  static cl_FModSoundEngine* ms_pInstance;
};

// A 0..1 level truncated to one of 256 steps (n / 255), as volumes have always been set; pans
// pass unchanged, so that the centre stays the centre.
float ToLevelStep(float level);

}  // namespace yarvo::drawcore

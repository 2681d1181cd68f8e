/*
 * Plays samples and streams through the platform audio layer and shares loaded data between them.
 * A request by file name looks in m_Cache, loads on a miss, and wraps the st_FModSoundData entry
 * in a new sound object that the engine owns and lists in m_Samples or m_Streams. Entries count
 * their users; an unused one is unloaded by FreeSample at once or by the purge later, and its
 * struct goes to m_FreePool for reuse. Init has to succeed before sounds can be had, and Update
 * has to run regularly, since it starts queued samples, deletes finished sounds and drives the
 * purge.
 */
#include "drawcore/FModSoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataReader.h"
#include "audio/Audio.h"
#include "os/Clock.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

namespace yarvo::drawcore {

namespace audio = platform::audio;
using services::cl_LogSystem;

YARVO_IMPLEMENT_CLASS(cl_FModSoundEngine, i_SoundEngine, 0)
YARVO_IMPLEMENT_CLASS(cl_FModSoundChannel, i_SoundChannel, 0)
YARVO_IMPLEMENT_CLASS(cl_FModSampleResource, services::i_Resource, 0)
st_ObjectCreateStruct cl_FModSampleGroup::m_cs("cl_FModSampleGroup", &cl_Root::CreateInstance,
                                               &i_SampleGroup::m_cs, 0);

// A negative value means that no purge period has begun yet; ReleaseFinishedSounds then starts one
// instead of purging at once.
double cl_FModSoundEngine::ms_LastPurge = -1.0;
cl_FModSoundEngine* cl_FModSoundEngine::ms_pInstance = nullptr;

namespace {

// Data without users stays loaded this long after its last user went, so a sound repeated
// within half a minute costs no reloading; the purge looks at most this often.
constexpr double kIdleExpiry = 30.0;
constexpr double kPurgeInterval = 15.0;

// Takes the first matching pointer out of the list without deleting the object. The pointer is
// compared, not followed, so callers can use the result to reject an object the list does not
// hold.
template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
  auto const found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

}  // namespace

// Rounds a level down to a multiple of 1/255: 0.5 gives floor(127.5) = 127, so about 0.498. A
// value that is not a number fails the first comparison and becomes 0.
float ToLevelStep(float level) {
  if (!(level > 0.0f)) return 0.0f;
  if (level >= 1.0f) return 1.0f;
  return std::floor(level * 255.0f) / 255.0f;
}

cl_FModSampleResource::~cl_FModSampleResource() { delete[] m_pBytes; }

// Replaces the held bytes with a private copy and returns its size. The old buffer goes first, so
// empty input or a failed allocation leaves the resource without bytes and returns 0.
int cl_FModSampleResource::MakeBuffer(unsigned char* data, int size, kernel::cl_String&) {
  delete[] m_pBytes;
  m_pBytes = nullptr;
  if (!data || size <= 0) return 0;
  m_pBytes = new (std::nothrow) unsigned char[size];
  if (!m_pBytes) return 0;
  std::memcpy(m_pBytes, data, static_cast<std::size_t>(size));
  return size;
}

bool cl_FModSampleResource::CleanBuffer() {
  if (HasData()) {
    delete[] m_pBytes;
    m_pBytes = nullptr;
  }
  return true;
}

// Releases whatever the entry holds and leaves it empty. The kind selects the call that fits the
// handle; an entry that is still EN_EMPTY, such as one whose load failed, skips both. Resetting
// the kind keeps a second Unload from releasing the handle again.
void st_FModSoundData::Unload() {
  if (m_spResource) {
    m_spResource->Free();
    m_spResource = nullptr;
  }
  if (m_Kind == EN_SAMPLE) {
    audio::FreeSample(m_Handle);
  } else if (m_Kind == EN_STREAM) {
    audio::CloseStream(m_Handle);
  }
  m_Handle = -1;
  m_Kind = EN_EMPTY;
}

// The time is stamped at each release, but the purge reads it just for entries without users, so
// the moment the last user went is what counts.
void st_FModSoundData::ReleaseUser() {
  m_LastRelease = cl_FModSoundEngine::Now();
  if (m_Users > 0) --m_Users;
}

// Clamps to 0..1, so 1.7 becomes 1 and -0.2 becomes 0. Sounds already bound to the channel would
// keep their old level, so the engine is asked to refresh them.
void cl_FModSoundChannel::SetVolume(float volume) {
  if (!(volume < 1.0f)) {
    volume = 1.0f;  // not a number lands here too
  } else if (volume < 0.0f) {
    volume = 0.0f;
  }
  m_Volume = volume;
  cl_FModSoundEngine::GetInstance()->ApplyChannelVolume(this);
}

cl_FModSoundEngine* cl_FModSoundEngine::GetInstance() {
  if (!ms_pInstance) ms_pInstance = new cl_FModSoundEngine();
  return ms_pInstance;
}

// Close returns early on an engine that is not initialised, yet channels can be created before
// Init, so leftovers are deleted here. After a full Close the containers are empty.
cl_FModSoundEngine::~cl_FModSoundEngine() {
  Close();
  FreeAllSoundData();
  for (i_SoundChannel* channel : m_Channels) delete channel;
  m_Channels.clear();
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

double cl_FModSoundEngine::Now() { return static_cast<double>(platform::os::MonotonicNs()) * 1e-9; }

// If the output does not open, the folders are still stored, but GetLoadedSample, GetStreamCS and
// Update return early. distanceFactor must not be 0, as its inverse is taken.
bool cl_FModSoundEngine::Init(kernel::cl_String const& /*window*/,
                              kernel::cl_String const& sampleFolder,
                              kernel::cl_String const& streamFolder, int mixingRate,
                              int softwareChannels, float distanceFactor) {
  m_InverseDistanceFactor = 1.0f / distanceFactor;
  m_StreamFolder = streamFolder;
  m_SampleFolder = sampleFolder;
  m_Initialised = audio::Open(mixingRate, softwareChannels, m_Output.c_str());
  audio::SetDistanceFactor(distanceFactor);
  if (m_Initialised) {
    // Sample files are found under the sample folder, in the language's folder first.
    services::cl_ResourceManager::GetInstance()->RegisterResourceClass("cl_FModSampleResource",
                                                                       m_SampleFolder, true);
    audio::SetStreamBufferMs(500);
  } else {
    cl_LogSystem::GetInstance()->LogMessage("subsystem", services::EN_LOG_MESSAGE_ERROR,
                                            "Error initializing Soundsystem !");
  }
  return m_Initialised;
}

// The cast relies on CreateSoundChannelCS, which puts nothing but cl_FModSoundChannel objects in
// the list.
i_SoundChannel* cl_FModSoundEngine::FindChannel(kernel::cl_String const& name) const {
  for (i_SoundChannel* channel : m_Channels) {
    if (static_cast<cl_FModSoundChannel*>(channel)->GetName() == name) return channel;
  }
  return nullptr;
}

bool cl_FModSoundEngine::CreateSoundChannelCS(kernel::cl_String const& channel) {
  if (!FindChannel(channel)) m_Channels.push_back(new cl_FModSoundChannel(channel));
  return true;
}

bool cl_FModSoundEngine::SetSoundChannelVolumeCS(kernel::cl_String const& channel, float volume) {
  i_SoundChannel* found = FindChannel(channel);
  if (!found) return false;
  found->SetVolume(volume);
  return true;
}

// An unknown channel reads as full volume, which GetSampleCS and Get3DSampleCS then hand to the
// new sample.
float cl_FModSoundEngine::GetSoundChannelVolumeCS(kernel::cl_String const& channel) {
  i_SoundChannel* found = FindChannel(channel);
  return found ? found->GetVolume() : 1.0f;
}

int cl_FModSoundEngine::GetMixingRate() { return audio::GetOutputRate(); }

void cl_FModSoundEngine::SetRolloffFactor(float factor) { audio::SetRolloffFactor(factor); }

void cl_FModSoundEngine::SetDistanceFactor(float factor) {
  m_InverseDistanceFactor = 1.0f / factor;
  audio::SetDistanceFactor(factor);
}

// Defers the start to the next Update. The queue does not own the sample, so freeing one has to
// take it out of here too, as FreeSample does.
void cl_FModSoundEngine::AddSampleToPlayQueue(i_Sample* sample) {
  if (!sample) return;
  // With the flag set, ReleaseFinishedSounds deletes the sample once it neither plays nor is
  // paused, so the caller must not hold on to the pointer.
  if (sample->GetLoopCount() != 0) sample->EnableReleaseWhenDone(true);
  m_PlayQueue.push_back(sample);
}

void cl_FModSoundEngine::Update(cl_Vector3 const& position, cl_Vector3 const& velocity,
                                cl_Vector3 const& forward, cl_Vector3 const& up) {
  if (!m_Initialised) return;
  audio::SetListener({position.x, position.y, position.z}, {velocity.x, velocity.y, velocity.z},
                     {forward.x, forward.y, forward.z}, {up.x, up.y, up.z});
  Update();
}

// The order matters: a queued sample may carry the release flag without playing yet, so it has to
// be started before ReleaseFinishedSounds looks at it, or it would be deleted unheard.
void cl_FModSoundEngine::Update() {
  if (!m_Initialised) return;
  PlayQueuedSamples();
  audio::Update();
  for (std::size_t i = 0; i < m_Samples.size(); ++i) m_Samples[i]->Update();
  for (std::size_t i = 0; i < m_Streams.size(); ++i) m_Streams[i]->Update();
  ReleaseFinishedSounds();
}

// Swapping the queue out first makes a sample queued during this loop wait for the next update,
// and keeps the loop's iterators valid.
void cl_FModSoundEngine::PlayQueuedSamples() {
  std::vector<i_Sample*> queue;
  queue.swap(m_PlayQueue);
  for (i_Sample* sample : queue) sample->Play(false);
}

// Deletes finished sounds marked for release, then unloads idle data if a purge is due. Paused
// sounds are kept, because they can still be resumed.
void cl_FModSoundEngine::ReleaseFinishedSounds() {
  double const now = Now();
  if (ms_LastPurge < 0.0) ms_LastPurge = now;
  // The index advances only when nothing was erased, since an erase moves the next element into
  // the same place.
  for (std::size_t i = 0; i < m_Samples.size();) {
    i_Sample* sample = m_Samples[i];
    if (sample->IsReleaseWhenDoneEnabled() && !sample->IsPlaying() && !sample->IsPaused()) {
      m_Samples.erase(m_Samples.begin() + static_cast<std::ptrdiff_t>(i));
      RemoveFrom(m_PlayQueue, sample);
      DeleteSample(sample);
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < m_Streams.size();) {
    i_SoundStream* stream = m_Streams[i];
    if (stream->IsReleaseWhenDoneEnabled() && !stream->IsPlaying() && !stream->IsPaused()) {
      m_Streams.erase(m_Streams.begin() + static_cast<std::ptrdiff_t>(i));
      delete stream;
    } else {
      ++i;
    }
  }
  // Example: data last used at 100 s has idled 20 s at a purge at 120 s and stays; the next purge,
  // just after 135 s, finds 35 s and unloads it. Idle data can thus outlive kIdleExpiry by a purge
  // interval or more.
  if (now - ms_LastPurge > kPurgeInterval) {
    ms_LastPurge = now;
    for (std::size_t i = 0; i < m_Cache.size();) {
      st_FModSoundData* data = m_Cache[i];
      if (data->m_Users == 0 && now - data->m_LastRelease > kIdleExpiry) {
        PoolSoundData(data);
      } else {
        ++i;
      }
    }
  }
}

// Sounds go before their data, because a stream's destructor still writes to its entry, and the
// data goes before the audio output its handles belong to.
void cl_FModSoundEngine::Close() {
  if (!m_Initialised) return;
  FreeAllSamples();
  FreeAllStreams();
  FreeAllSoundData();
  audio::Close();
  for (i_SoundChannel* channel : m_Channels) delete channel;
  m_Channels.clear();
  // The purge schedule served the cache that is gone; an engine opened again starts its own.
  ms_LastPurge = -1.0;
  // Cleared last, because FreeAllSamples and FreeAllStreams do nothing once the engine counts as
  // not initialised.
  m_Initialised = false;
}

void cl_FModSoundEngine::SetMasterVolume(float volume) {
  if (m_Initialised) audio::SetMasterVolume(ToLevelStep(volume));
}

float cl_FModSoundEngine::GetMasterVolume() const { return audio::GetMasterVolume(); }

// Samples and streams share this list of names, so callers have to check m_Kind before they use
// the handle.
st_FModSoundData* cl_FModSoundEngine::FindData(kernel::cl_String const& name) const {
  for (st_FModSoundData* data : m_Cache) {
    if (data->m_Name == name) return data;
  }
  return nullptr;
}

st_FModSoundData const* cl_FModSoundEngine::FindSoundData(kernel::cl_String const& name) const {
  return FindData(name);
}

// The entry returned is already in m_Cache but not loaded. The caller has to fill it or pass it to
// PoolSoundData.
st_FModSoundData* cl_FModSoundEngine::CreateSoundData() {
  st_FModSoundData* data;
  if (m_FreePool.empty()) {
    data = new st_FModSoundData();
  } else {
    data = m_FreePool.front();
    m_FreePool.erase(m_FreePool.begin());
    // A pooled entry never has users; its old name must not find it before it is loaded.
    data->m_Name = kernel::cl_String();
  }
  m_Cache.push_back(data);
  return data;
}

// Keeps the emptied struct for reuse. It enters the pool only if it came out of the cache, so one
// struct cannot be pooled twice. Sounds still pointing to it would lose their data, so m_Users
// should be 0.
void cl_FModSoundEngine::PoolSoundData(st_FModSoundData* data) {
  data->Unload();
  if (RemoveFrom(m_Cache, data)) m_FreePool.push_back(data);
}

// Pooled entries were unloaded on their way into the pool and just need deleting. Sounds hold
// plain pointers to entries and must be gone before this runs.
void cl_FModSoundEngine::FreeAllSoundData() {
  for (st_FModSoundData* data : m_Cache) {
    data->Unload();
    delete data;
  }
  for (st_FModSoundData* data : m_FreePool) delete data;
  m_Cache.clear();
  m_FreePool.clear();
}

// Gets the bytes through a resource, then has the audio layer make a sample from them. Kind,
// resource and name are set last, so after a failure the new entry is still empty and Unload has
// nothing to release.
bool cl_FModSoundEngine::LoadSample(st_FModSoundData* data, kernel::cl_String const& file,
                                    unsigned mode) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  cl_SmartPointer<services::i_Resource> resource =
      services::cl_ResourceManager::GetInstance()->CreateResource("cl_FModSampleResource", file,
                                                                  false);
  auto* bytes = ::yarvo::DynamicCast<cl_FModSampleResource>(resource.Get());
  if (!bytes) {
    log->LogError("@SOUNDSYSTEM Get3DSampleCS::CreateResource failure: %s", file.GetBuffer());
    return false;
  }
  bytes->FillBuffer();
  int const size = bytes->GetBufferSize();
  // A missing or empty buffer yields -1, so one check for a negative handle covers it together
  // with a failed load.
  data->m_Handle = bytes->GetBytes() && size > 0
                       ? audio::LoadSample(bytes->GetBytes(), static_cast<std::size_t>(size), mode)
                       : -1;
  if (data->m_Handle < 0) {
    log->LogError("@Soundsystem FSOUND_Sample_Load failure");
    log->LogError("@SOUNDSYSTEM Get3DSampleCS::InitSample failure: %s", file.GetBuffer());
    bytes->Free();
    return false;
  }
  // The defaults are read first so that everything except volume and pan keeps the value it got
  // from the load.
  audio::st_SampleDefaults defaults;
  audio::GetSampleDefaults(data->m_Handle, &defaults);
  defaults.volume = 1.0f;
  defaults.pan = 0.5f;
  audio::SetSampleDefaults(data->m_Handle, defaults);
  data->m_Kind = st_FModSoundData::EN_SAMPLE;
  data->m_spResource = resource;
  data->m_Name = file;
  return true;
}

st_FModSoundData* cl_FModSoundEngine::GetLoadedSample(kernel::cl_String const& file, bool threeD) {
  if (!m_Initialised) return nullptr;
  st_FModSoundData* data = FindData(file);
  if (data) {
    // An entry of that name that holds a stream is no sample.
    return data->m_Kind == st_FModSoundData::EN_SAMPLE ? data : nullptr;
  }
  data = CreateSoundData();
  if (!LoadSample(data, file, threeD ? audio::LOAD_3D : audio::LOAD_2D)) {
    // Nothing of a failed load stays in the cache: the next call tries the file afresh.
    PoolSoundData(data);
    return nullptr;
  }
  return data;
}

// The engine owns the returned sample. Callers give it back through FreeSample or mark it for
// release when done, and must not delete it.
i_Sample* cl_FModSoundEngine::GetSampleCS(kernel::cl_String const& file,
                                          kernel::cl_String const& channel) {
  st_FModSoundData* data = GetLoadedSample(file, false);
  if (!data) return nullptr;
  auto* sample = new cl_FModSample(data, GetSoundChannelVolumeCS(channel), channel);
  m_Samples.push_back(sample);
  return sample;
}

i_3DSample* cl_FModSoundEngine::Get3DSampleCS(kernel::cl_String const& file,
                                              kernel::cl_String const& channel) {
  st_FModSoundData* data = GetLoadedSample(file, true);
  if (!data) return nullptr;
  auto* sample = new cl_FMod3DSample(data, GetSoundChannelVolumeCS(channel), channel);
  m_Samples.push_back(sample);
  return sample;
}

// Reuses a cached entry or opens the file below the stream folder. A cache entry is made only
// after the open succeeded, so a failure leaves nothing to undo.
i_SoundStream* cl_FModSoundEngine::GetStreamCS(kernel::cl_String const& file,
                                               kernel::cl_String const& channel) {
  if (!m_Initialised) return nullptr;
  st_FModSoundData* data = FindData(file);
  if (!data) {
    services::cl_ResourceManager* resources = services::cl_ResourceManager::GetInstance();
    services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
    kernel::cl_String name;
    if (!resources->BuildLocalizedFilenameNoClass(m_StreamFolder, file, name)) return nullptr;
    kernel::cl_String full;
    files->AppendSubDirToPath(full, resources->GetRootDir(), name);
    files->ConvertDelimiter(full);
    // Read through the file system, inside the game's roots and never outside them.
    int const handle = audio::OpenStream(detail::OpenDataReader(full), file);
    if (handle < 0) return nullptr;
    data = CreateSoundData();
    data->m_Handle = handle;
    data->m_Kind = st_FModSoundData::EN_STREAM;
    data->m_Name = file;
  }
  // A cached stream may stand where an earlier play left it, so it is rewound. The kind is checked
  // because an entry of that name may hold a sample instead.
  if (data->m_Kind == st_FModSoundData::EN_STREAM) audio::SetStreamTimeMs(data->m_Handle, 0);
  auto* stream = new cl_FModStream(data, channel);
  m_Streams.push_back(stream);
  return stream;
}

void cl_FModSoundEngine::DeleteSample(i_Sample* sample) {
  // The 3D sample's destructor detaches it and deletes its inner sample.
  delete sample;
}

// The pointer is looked up in m_Samples before it is followed, so a sample the engine does not
// list is ignored.
void cl_FModSoundEngine::FreeSample(i_Sample* sample) {
  if (!m_Initialised || !sample || !RemoveFrom(m_Samples, sample)) return;
  RemoveFrom(m_PlayQueue, sample);
  // The data pointer has to be fetched while the sample exists; the user count is read after the
  // deletion, when this sample should no longer count.
  st_FModSoundData* data = nullptr;
  if (auto* plain = ::yarvo::DynamicCast<cl_FModSample>(sample)) {
    data = plain->GetData();
  } else if (auto* placed = ::yarvo::DynamicCast<cl_FMod3DSample>(sample)) {
    data = placed->GetInner() ? placed->GetInner()->GetData() : nullptr;
  }
  DeleteSample(sample);
  // The data goes at once unless other sounds still play from it.
  if (data && data->m_Users == 0) PoolSoundData(data);
}

// Unlike FreeSample, this leaves the data in the cache, where a repeat finds it until the idle
// purge takes it.
void cl_FModSoundEngine::FreeStream(i_SoundStream* stream) {
  if (!m_Initialised || !stream || !RemoveFrom(m_Streams, stream)) return;
  delete stream;
}

// The swap empties m_Samples before the first deletion, so code run by a destructor cannot meet
// pointers to deleted samples there.
void cl_FModSoundEngine::FreeAllSamples() {
  if (!m_Initialised || m_Samples.empty()) return;
  m_PlayQueue.clear();
  std::vector<i_Sample*> samples;
  samples.swap(m_Samples);
  for (i_Sample* sample : samples) DeleteSample(sample);
}

void cl_FModSoundEngine::FreeAllStreams() {
  if (!m_Initialised || m_Streams.empty()) return;
  std::vector<i_SoundStream*> streams;
  streams.swap(m_Streams);
  for (i_SoundStream* stream : streams) delete stream;
}

// Starts a sample that the caller never sees: the release flag leaves its deletion to
// ReleaseFinishedSounds. False means that the sample could not be had.
bool cl_FModSoundEngine::DoSingleShotSampleCS(kernel::cl_String const& file, float volume,
                                              unsigned int loops,
                                              kernel::cl_String const& channel) {
  i_Sample* sample = GetSampleCS(file, channel);
  if (!sample) return false;
  sample->EnableReleaseWhenDone(true);
  sample->SetLoopCount(loops);
  sample->Play(false);
  sample->SetVolume(volume);
  return true;
}

bool cl_FModSoundEngine::DoSingleShot3DSampleCS(kernel::cl_String const& file, float volume,
                                                unsigned int loops, i_Object3D* object,
                                                kernel::cl_String const& channel) {
  if (!object) {
    // Without an object the shot would never start: report it instead of claiming success.
    cl_LogSystem::GetInstance()->LogWarning(
        "@SOUNDSYSTEM #W DoSingleShot3DSampleCS: no object for %s", file.GetBuffer());
    return false;
  }
  i_3DSample* sample = Get3DSampleCS(file, channel);
  if (!sample) return false;
  sample->EnableReleaseWhenDone(true);
  // The standard distances are read at the time of the shot; changing them later does not affect
  // this sound.
  sample->SetMinMaxDistance(m_StandardMinDistance, m_StandardMaxDistance);
  sample->SetLoopCount(loops);
  sample->AttachToObject(object);
  sample->Play(false);
  sample->SetVolume(volume);
  return true;
}

bool cl_FModSoundEngine::DoSingleShot3DSampleCSPos(kernel::cl_String const& file, float volume,
                                                   unsigned int loops, cl_Vector3& position,
                                                   kernel::cl_String const& channel) {
  i_3DSample* sample = Get3DSampleCS(file, channel);
  if (!sample) return false;
  sample->EnableReleaseWhenDone(true);
  sample->SetMinMaxDistance(m_StandardMinDistance, m_StandardMaxDistance);
  sample->SetLoopCount(loops);
  sample->SetPosition(position);
  sample->Play(false);
  sample->SetVolume(volume);
  return true;
}

bool cl_FModSoundEngine::DoSingleShotStream(char const* file, float volume, char const* channel) {
  i_SoundStream* stream = GetStreamCS(kernel::cl_String(file), kernel::cl_String(channel));
  if (!stream) return false;
  stream->EnableReleaseWhenDone(true);
  stream->Play(false);
  stream->SetVolume(volume);
  return true;
}

// Picks a random file from a folder below the sample folder. The result is folder plus file name,
// without the root and sample folder, because sample files are looked up relative to that folder.
bool cl_FModSoundEngine::PickVariation(char const* folder, kernel::cl_String& file) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!files->IsInitialised() || !folder) return false;
  kernel::cl_String path(services::cl_ResourceManager::GetInstance()->GetRootDir());
  path += m_SampleFolder;
  path += "/";
  path += folder;
  files->ConvertDelimiter(path);
  int const count = files->GetFileCount(path);
  if (count <= 0) return false;
  // Not the world's generator: which variation sounds is no part of the simulation.
  int const k = std::rand() % count;
  kernel::cl_String name;
  int const listing = files->FindFirst(path, name, services::cl_FileSystem::EN_LOCATION_ANY,
                                       services::cl_FileSystem::EN_FIND_FILES);
  if (listing < 0) return false;
  bool found = true;
  // FindFirst already delivered entry 0, so k more steps reach entry k: with 4 files and a random
  // value of 10, k is 2 and the third file is taken. A listing shorter than the count ends the
  // loop early.
  for (int step = 0; step < k && found; ++step) found = files->FindNext(listing, name);
  files->FindClose(listing);
  if (!found || name.IsEmpty()) return false;
  file = kernel::cl_String(folder);
  file += "/";
  file += name;
  files->ConvertDelimiter(file);
  return true;
}

bool cl_FModSoundEngine::DoSingleShotSampleVariation(char const* folder, float volume,
                                                     unsigned int loops, char const* channel) {
  kernel::cl_String file;
  if (!PickVariation(folder, file)) return false;
  return DoSingleShotSampleCS(file, volume, loops, kernel::cl_String(channel));
}

bool cl_FModSoundEngine::DoSingleShot3DSampleVariation(char const* folder, float volume,
                                                       unsigned int loops, i_Object3D* object,
                                                       char const* channel) {
  kernel::cl_String file;
  if (!PickVariation(folder, file)) return false;
  return DoSingleShot3DSampleCS(file, volume, loops, object, kernel::cl_String(channel));
}

bool cl_FModSoundEngine::DoSingleShot3DSampleVariationPos(char const* folder, float volume,
                                                          unsigned int loops, cl_Vector3& position,
                                                          char const* channel) {
  kernel::cl_String file;
  if (!PickVariation(folder, file)) return false;
  return DoSingleShot3DSampleCSPos(file, volume, loops, position, kernel::cl_String(channel));
}

// Matches part of a file name: "step" finds a playing "steps/stone2.wav".
bool cl_FModSoundEngine::IsSamplePlaying(char const* text) {
  if (!text) return false;
  kernel::cl_String name;
  for (i_Sample* sample : m_Samples) {
    if (!sample->IsPlaying()) continue;
    sample->GetFileName(name);
    if (name.Find(text) >= 0) return true;
  }
  return false;
}

// With stop set, just the first match is stopped; the result is still true, as it was playing when
// found.
bool cl_FModSoundEngine::IsStreamPlaying(char const* text, bool stop) {
  if (!text) return false;
  kernel::cl_String name;
  for (i_SoundStream* stream : m_Streams) {
    if (!stream->IsPlaying()) continue;
    stream->GetFileName(name);
    if (name.Find(text) >= 0) {
      if (stop) stream->Stop();
      return true;
    }
  }
  return false;
}

void cl_FModSoundEngine::SetStandardMinMaxDistance(float minimum, float maximum) {
  m_StandardMinDistance = minimum;
  m_StandardMaxDistance = maximum;
}

// Accepts only streams that this engine lists. OpenChannel reserves a newly opened voice itself,
// so passing false takes that reservation back.
bool cl_FModSoundEngine::ReserveStreamChannel(i_SoundStream* stream, bool reserve) {
  auto* own = ::yarvo::DynamicCast<cl_FModStream>(stream);
  if (!own || std::find(m_Streams.begin(), m_Streams.end(), stream) == m_Streams.end()) {
    return false;
  }
  if (!own->OpenChannel()) return false;
  return audio::SetReserved(own->GetFModChannel(), reserve);
}

void cl_FModSoundEngine::ApplyChannelVolume(i_SoundChannel* channel) {
  for (i_SoundStream* stream : m_Streams) {
    auto* own = static_cast<cl_FModStream*>(stream);
    if (own->GetChannel() == channel) own->UpdateVolume();
  }
  for (i_Sample* sample : m_Samples) {
    // m_Samples mixes plain and 3D samples; a 3D one has its level set through its inner sample.
    cl_FModSample* plain = ::yarvo::DynamicCast<cl_FModSample>(sample);
    if (!plain) {
      auto* placed = ::yarvo::DynamicCast<cl_FMod3DSample>(sample);
      plain = placed ? placed->GetInner() : nullptr;
    }
    if (plain && plain->GetChannel() == channel) plain->UpdateVolume();
  }
}

}  // namespace yarvo::drawcore

/*
 * Connects the game to the sound engine: Init starts the engine, creates the channels and applies
 * the volumes from the settings, and each render frame moves the listener to the main camera. It
 * also answers how long a sample lasts, from the database or from the sample itself, and remembers
 * the answers until Exit. BuildSampleLengthFile uses the second way to write a list of the speech
 * samples. Engine and camera may both be missing, so the methods test for them before use.
 */
#include "playcore/SoundGameModule.h"

#include <cstdio>
#include <string_view>

#include "drawcore/Camera3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Database.h"
#include "services/Entry.h"
#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Table.h"
#include "shellkit/Application.h"
#include "shellkit/ProcessInfo.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SoundGameModule, cl_GameModule, 0)

namespace {

services::cl_LogSystem* SoundGameModuleLog() { return services::cl_LogSystem::GetInstance(); }

constexpr char const* kSpeechFolder = "sfx/speech";

struct st_ChannelVolume {
  char const* m_Channel;
  char const* m_Setting;  // of the section "SFX"; null: fixed at 1.0
};
// Init goes through this table twice, first to create the channels and then to set their volumes,
// so a new channel needs only a row here.
constexpr st_ChannelVolume kChannels[] = {
    {"c1", "athmo_music_volume"}, {"c2", "athmo_sfx_volume"}, {"c3", "speech_volume"},
    {"c4", "sound_3d_volume"},    {"gui_sfx", nullptr},
};

// The sample's name as the table "Sound" keeps it: no folders, no four-character extension.
std::string TableName(std::string_view name) {
  // "speech/anna/hello.ogg" becomes "hello". A name with fewer than four characters after its last
  // slash becomes empty, which keeps the subtraction from wrapping round.
  std::size_t const slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

}  // namespace

// Camera and engine are looked up only here; one that is created later is not picked up by this
// module.
cl_SoundGameModule::cl_SoundGameModule() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  m_spCamera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam"));
  m_spSoundEngine = ::yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem"));
  // A start without renderer or sound keeps the module: it answers and idles.
  if (!m_spSoundEngine)
    SoundGameModuleLog()->LogWarning(
        "@soundsystem #W SoundGameModule : no \\SoundSystem; sound stays off");
  if (!m_spCamera)
    SoundGameModuleLog()->LogWarning(
        "@soundsystem #W SoundGameModule : no \\Renderer\\MainCam; the listener stays put");
  SetStdEvent(cl_RenderFrameEvent::m_cs, 0);
}

cl_SoundGameModule::~cl_SoundGameModule() {
  if (m_bInitialized) Exit();
}

bool cl_SoundGameModule::Init(i_Game* game) {
  cl_GameModule::Init(game);
  if (m_bInitialized) return false;
  m_vListenerPos = m_vListenerForward = m_vListenerTop = services::cl_Vector3();
  m_iNumChannels = 4;
  // Without a game, each volume is 1.0, the same default that a missing setting gets.
  auto setting = [game](char const* key) {
    return game ? game->GetSettingFloat("SFX", key, 1.0f) : 1.0f;
  };
  float const master = setting("master_volume");

  if (m_spSoundEngine) {
    kernel::cl_String window;
    if (shellkit::i_Application* application = shellkit::i_Application::GetInstance())
      if (shellkit::cl_ProcessInfo* info = application->GetProcessInfo())
        window = info->GetMainWindowHandle();
    // Samples (effects, speech) come from "/sfx", music streams from "/msx".
    m_spSoundEngine->Init(window, "/sfx", "/msx", 44100, 32, 100.0f);
    m_spSoundEngine->SetRolloffFactor(1.0f);
    m_spSoundEngine->SetDistanceFactor(100.0f);
    m_spSoundEngine->SetStandardMinMaxDistance(200.0f, 1.0e9f);
    m_spSoundEngine->EnableHW3DBuffers(false);
    // A channel that cannot be created is logged and the loop goes on, so one failure does not
    // cost the others.
    for (st_ChannelVolume const& channel : kChannels) {
      if (m_spSoundEngine->CreateSoundChannelCS(channel.m_Channel))
        SoundGameModuleLog()->LogInfo("@soundsystem Sound channel %s created", channel.m_Channel);
      else
        SoundGameModuleLog()->LogError("@soundsystem Sound channel %s could not be created",
                                       channel.m_Channel);
    }
  }
  // The volumes follow the engine's Init and the creation of the channels they apply to. Without
  // an engine these calls do nothing, so they need no check here.
  SetMasterVolume(master);
  for (st_ChannelVolume const& channel : kChannels)
    SetChannelVolume(channel.m_Channel, channel.m_Setting ? setting(channel.m_Setting) : 1.0f);
  // Gives the listener the camera's position at once, before the first render frame updates it.
  if (m_spCamera) m_spCamera->GetPosition(m_vListenerPos);
  m_bInitialized = true;
  return true;
}

// Closes the engine and empties both length caches even if Init never completed; the result is
// then false and the base Exit is not called.
bool cl_SoundGameModule::Exit() {
  if (m_spSoundEngine) m_spSoundEngine->Close();
  m_mapDBSampleLength.clear();
  m_mapSampleLength.clear();
  if (!m_bInitialized) return false;
  cl_GameModule::Exit();
  m_bInitialized = false;
  return true;
}

// The listener's vectors follow the camera even without an engine; only the hand-over to the
// engine is left out.
EventReturnType cl_SoundGameModule::RenderFrame(float, float) {
  if (!m_spCamera) return EVENT_NOT_HANDLED;
  m_spCamera->GetPosition(m_vListenerPos);
  m_vListenerForward = m_spCamera->GetDirection();
  m_vListenerTop = m_spCamera->GetUpVector();
  // The engine takes the top reversed, at unit length.
  m_vListenerTop.Normalize(-1.0f);
  if (m_spSoundEngine)
    m_spSoundEngine->Update(m_vListenerPos, services::cl_Vector3(), m_vListenerForward,
                            m_vListenerTop);
  return EVENT_NOT_HANDLED;
}

// False when there is no engine, when the name is null, or when the engine refuses the change.
bool cl_SoundGameModule::SetChannelVolume(char const* channel, float volume) {
  return m_spSoundEngine && channel && m_spSoundEngine->SetSoundChannelVolumeCS(channel, volume);
}

void cl_SoundGameModule::SetMasterVolume(float volume) {
  if (m_spSoundEngine) m_spSoundEngine->SetMasterVolume(volume);
}

// Returns the length in milliseconds, or -1 if it is not known. The two sources have separate
// caches, since the database and the sample may give different lengths for one name.
int cl_SoundGameModule::GetSampleLength(char const* name, bool fromDatabase) {
  if (!name) return -1;
  if (fromDatabase) {
    auto const cached = m_mapDBSampleLength.find(name);
    if (cached != m_mapDBSampleLength.end()) return cached->second;
    int length = -1;
    services::cl_Database* database = services::cl_Database::GetInstance();
    services::cl_Table* table = database ? database->GetTable("Sound") : nullptr;
    // The search compares entry 1 of the records, so a table with fewer than two entries is not
    // searched.
    if (table && table->GetRecordDesc().GetNumberOfEntries() > 1) {
      std::string const key = TableName(name);
      // The table holds seconds. Adding 0.5 before the cast rounds to the nearest millisecond:
      // 1.2346 becomes 1235.1 and is stored as 1235.
      if (services::cl_Record* record = table->FindRecord(1, services::cl_Entry(key.c_str())))
        length = static_cast<int>(record->GetFloat("length", 0.0f) * 1000.0f + 0.5f);
    }
    // A failed lookup is stored too, as -1, so a record added later is not seen until Exit clears
    // the cache. The key is the full name, although the search uses the shortened one.
    m_mapDBSampleLength[name] = length;
    return length;
  }
  if (!m_spSoundEngine) return -1;
  auto const cached = m_mapSampleLength.find(name);
  if (cached != m_mapSampleLength.end()) return cached->second;
  drawcore::i_Sample* sample = m_spSoundEngine->GetSampleCS(name, "");
  // Unlike the database branch, a failure is not stored here, so the next call asks the engine
  // again.
  if (!sample) return -1;
  // The length has to be read before FreeSample gives the sample back.
  int const length = sample->GetLengthMs();
  m_spSoundEngine->FreeSample(sample);
  m_mapSampleLength[name] = length;
  return length;
}

// Writes one block of lines for each folder below the speech folder. If the folder cannot be
// mounted, it returns false before the output file is opened. If no folder is found, the file is
// still created, without lines.
bool cl_SoundGameModule::BuildSampleLengthFile() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(true);
  if (files->AddMountPoint(kSpeechFolder) == -1) return false;
  // A generated file: into the write root, never the data tree.
  services::cl_FileDataStream out;
  if (!out.Open(kSampleLengthFile, 2)) return false;
  kernel::cl_String folder;
  int const handle =
      files->FindFirst(kSpeechFolder, folder, services::cl_FileSystem::EN_LOCATION_ANY,
                       services::cl_FileSystem::EN_FIND_DIRS);
  if (handle >= 0) {
    // FindFirst already delivers the first name, so the loop handles it before it asks for the
    // next; an empty first name means there is nothing to do.
    for (bool more = !folder.IsEmpty(); more; more = files->FindNext(handle, folder)) {
      // A new string for each folder, because the helper appends; reusing one would write the
      // earlier folders again.
      kernel::cl_String text;
      BuildSampleLengthFileDir(folder.GetBuffer(), files, &text);
      out.WriteBuffer(reinterpret_cast<unsigned char*>(text.GetBuffer()), text.GetLength());
    }
    // A handle that was opened must be closed, whatever the loop found.
    files->FindClose(handle);
  }
  return out.Close();
}

// Appends one line per file in the folder to the text. A folder that cannot be searched adds
// nothing and still counts as success; only a null argument gives false.
bool cl_SoundGameModule::BuildSampleLengthFileDir(char const* folder,
                                                  services::cl_FileSystem* files,
                                                  kernel::cl_String* text) {
  if (!folder || !files || !text) return false;
  std::string const path = std::string(kSpeechFolder) + "/" + folder;
  kernel::cl_String file;
  int const handle = files->FindFirst(path.c_str(), file, services::cl_FileSystem::EN_LOCATION_ANY,
                                      services::cl_FileSystem::EN_FIND_FILES);
  if (handle < 0) return true;
  for (bool more = !file.IsEmpty(); more; more = files->FindNext(handle, file)) {
    // This name leaves out "sfx", unlike the search path above, because the engine looks for
    // samples under "/sfx". The folder "anna" is searched as "sfx/speech/anna", and its file is
    // measured as "speech/anna/hello.ogg".
    std::string const sample = std::string("speech/") + folder + "/" + file.GetBuffer();
    float const seconds = static_cast<float>(GetSampleLength(sample.c_str(), false)) * 0.001f;
    char line[512];
    // Only the bare file name is written, without its folder: hello.ogg with 1500 ms gives
    // "hello.ogg,1.500000;".
    std::snprintf(line, sizeof line, "%s,%f;\n", file.GetBuffer(), static_cast<double>(seconds));
    *text += line;
  }
  files->FindClose(handle);
  return true;
}

}  // namespace yarvo::playcore

// The speech: dialogue samples by identifier, the waiting queue of voice messages with its
// lowering under dialogue, the acknowledgements, and the silence of a game running fast.
#include "orvelii/SpeechCtrl.h"

#include <algorithm>

#include "LocalDraw.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Log.h"

namespace yarvo::orvelii {

// Plays dialogue samples, queued voice messages and short acknowledgements through one sound
// engine. AddDialogSample hands out an identifier, and PlayNextDialogSample makes the sample for
// it on first use, in m_Voices or m_Effects. QueueSound only appends to m_Waiting; RenderFrame
// starts the entries one at a time, oldest first, and frees each when it ends. It also lowers the
// queued message while a plain dialogue sample speaks. Enable must have found the sound engine, or
// nothing sounds.
YARVO_IMPLEMENT_CLASS(cl_OrvelSpeechCtrl, playcore::cl_GameModule, 0)

namespace {

using drawcore::i_3DSample;
using drawcore::i_Sample;

// Acknowledgements play six times in ten (draws 0 to 5).
constexpr int kAcknowledgeLimit = 6;

services::cl_LogSystem* SpeechCtrlLog() { return services::cl_LogSystem::GetInstance(); }

orvelgameobjects::cl_OrvelWorld* SpeechCtrlCurrentWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? ::yarvo::DynamicCast<orvelgameobjects::cl_OrvelWorld>(
                    core->FindNode("\\World", false))
              : nullptr;
}

}  // namespace

cl_OrvelSpeechCtrl::cl_OrvelSpeechCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
}

cl_OrvelSpeechCtrl::~cl_OrvelSpeechCtrl() {
  if (m_Initialised) Exit();
  m_Voices.clear();
  m_Effects.clear();
  m_DialogFiles.clear();
  m_DialogSpeakers.clear();
  m_Waiting.clear();
}

bool cl_OrvelSpeechCtrl::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_spGame = game;
  SeedLocalDraws();
  m_Initialised = true;
  return true;
}

bool cl_OrvelSpeechCtrl::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  // The game owns the module: a reference kept past Exit would keep both alive.
  m_spGame = nullptr;
  m_Initialised = false;
  return true;
}

bool cl_OrvelSpeechCtrl::Enable(int priority) {
  // The result may be null, so each use of the engine tests it; without one no samples are made.
  m_spSoundEngine = ::yarvo::DynamicCast<drawcore::i_SoundEngine>(
      kernel::cl_Core::GetInstance()->FindNode("\\SoundSystem", false));
  return cl_GameModule::Enable(priority);
}

bool cl_OrvelSpeechCtrl::Disable() { return cl_GameModule::Disable(); }

playcore::EventReturnType cl_OrvelSpeechCtrl::InputEvent(playcore::cl_InputEvent*) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::CommandReturnType cl_OrvelSpeechCtrl::ProcessCommand(playcore::cl_Command& command) {
  int channel = 0;
  if (!command.GetValueInt("Channel", channel)) return playcore::COMMAND_NOT_HANDLED;
  switch (channel) {
    case 0:
    case 1:
    case 3:
      return playcore::COMMAND_CONSUMED;
    case 2: {
      kernel::cl_String file;
      command.GetValueString("Filename", file);
      float volume = 1.0f;
      command.GetValueFloat("Volume", volume);
      PlayAcknowledgement(file.GetBuffer() ? file.GetBuffer() : "", volume);
      return playcore::COMMAND_CONSUMED;
    }
    default:
      return playcore::COMMAND_NOT_HANDLED;
  }
}

// ---- identifiers and samples

int cl_OrvelSpeechCtrl::IdBelow(int id, int distance) {
  // Counts back round the ring of identifiers: from 2, five back is -3, which becomes kLastId - 3.
  int const below = id - distance;
  return below < 0 ? below + kLastId : below;
}

// Takes the pointer by reference to clear the caller's copy, so a freed sample cannot be reached
// through it again.
void cl_OrvelSpeechCtrl::FreeSampleOf(i_Sample*& sample) {
  if (!sample) return;
  sample->Stop();
  if (m_spSoundEngine) m_spSoundEngine->FreeSample(sample);
  sample = nullptr;
}

i_Sample* cl_OrvelSpeechCtrl::GetDialogSample(int id) const {
  // An identifier sits in at most one of the two maps: PlayNextDialogSample deletes it from one
  // before it adds it to the other.
  if (auto voice = m_Voices.find(id); voice != m_Voices.end()) return voice->second;
  if (auto effect = m_Effects.find(id); effect != m_Effects.end()) return effect->second;
  return nullptr;
}

// ---- the queue

int cl_OrvelSpeechCtrl::QueueSound(char const* file, int) {
  if (!file || !*file) return -1;
  // A message's sound is a file of the sound folder; a name that would leave it is refused.
  if (!kernel::IsConfinedPath(file)) {
    SpeechCtrlLog()->LogWarning(
        "@Voice #W cl_OrvelSpeechCtrl: QueueSound: %s leaves the sound folder", file);
    return -1;
  }
  int const id = m_NextQueueId;
  // The entry waits with full volume. Nothing is loaded until RenderFrame reaches it, so a file
  // that cannot be loaded shows up only then.
  m_Waiting.push_back({id, 1.0f, file});
  m_NextQueueId = NextId(m_NextQueueId);
  return id;
}

bool cl_OrvelSpeechCtrl::RemoveQueuedSound(int id) {
  // The playing message is no longer in m_Waiting, so it needs its own case. Clearing the pointer
  // lets the next RenderFrame start the entry after it.
  if (id == m_QueuedId && m_pQueuedSample) {
    FreeSampleOf(m_pQueuedSample);
    m_QueuedId = -1;
    return true;
  }
  auto const found = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                                  [id](st_Waiting const& entry) { return entry.m_Id == id; });
  if (found == m_Waiting.end()) return false;
  // The others keep their order: the queue plays oldest first.
  m_Waiting.erase(found);
  return true;
}

int cl_OrvelSpeechCtrl::GetSampleState(int id) const {
  if (m_StartFailed) return EN_SAMPLE_FAILED;
  if (id == m_QueuedId && m_pQueuedSample) return EN_SAMPLE_PLAYING;
  for (st_Waiting const& entry : m_Waiting) {
    if (entry.m_Id == id) return EN_SAMPLE_WAITING;
  }
  return EN_SAMPLE_DONE;
}

std::vector<int> cl_OrvelSpeechCtrl::GetWaitingIds() const {
  std::vector<int> ids;
  for (st_Waiting const& entry : m_Waiting) ids.push_back(entry.m_Id);
  return ids;
}

// ---- dialogue

int cl_OrvelSpeechCtrl::AddDialogSample(playcore::cl_SimObject* speaker, char const* file) {
  if (!speaker || !file || !*file) return -1;
  // A panel names a file of the speech folder, never a path.
  if (!kernel::IsPlainFileName(file)) {
    SpeechCtrlLog()->LogWarning(
        "@Voice #W cl_OrvelSpeechCtrl: AddDialogSample: %s is no plain file name", file);
    return -1;
  }
  int const id = m_NextDialogId;
  m_DialogFiles[id] = file;
  // The speaker is kept by its ID, not by pointer, since the object may be gone from the world
  // before the line is played.
  m_DialogSpeakers[id] = speaker->GetID();
  // Adding a line frees the sample kKeptDialogs places back, so old samples do not pile up. Its
  // file name stays in m_DialogFiles, and playing that identifier later makes the sample anew.
  DeleteSample(IdBelow(id, kKeptDialogs));
  m_NextDialogId = NextId(m_NextDialogId);
  return id;
}

bool cl_OrvelSpeechCtrl::PlayNextDialogSample(int id, bool voice, bool fromStart, int offsetMs) {
  if (m_FastMode || IsSamplePlaying(id)) return false;
  auto const fileEntry = m_DialogFiles.find(id);
  // An identifier never added plays nothing and is not worth a line in the log.
  if (fileEntry == m_DialogFiles.end()) return false;
  std::string const file = fileEntry->second;
  // An offset at or past the end leaves nothing to play: with a length of 2000 ms, 2000 is refused
  // and 1999 goes on. A sample not made yet has no length to test.
  if (i_Sample* existing = GetDialogSample(id); existing && existing->GetLengthMs() <= offsetMs)
    return false;
  if (!m_spSoundEngine) return false;

  i_Sample* sample = nullptr;
  if (voice) {
    if (auto found = m_Voices.find(id); found != m_Voices.end()) {
      sample = found->second;
    } else if (m_Effects.count(id)) {
      // Made as a plain sample before: it becomes a 3D one at the speaker.
      DeleteSample(id);
      // The identifier is now in neither map, so this call goes straight to making the sample and
      // does not recurse again.
      return PlayNextDialogSample(id, voice, fromStart, offsetMs);
    } else {
      i_3DSample* placed = m_spSoundEngine->Get3DSample(file.c_str(), kChannel);
      if (!placed) {
        SpeechCtrlLog()->LogError("@Voice cl_OrvelSpeechCtrl Cannot Init Dialog Sample:%i, %s", id,
                                  file.c_str());
        return false;
      }
      placed->SetMinMaxDistance(kMinDistance, kMaxDistance);
      orvelgameobjects::cl_OrvelWorld* world = SpeechCtrlCurrentWorld();
      auto const speakerEntry = m_DialogSpeakers.find(id);
      playcore::cl_SimObject* speaker = world && speakerEntry != m_DialogSpeakers.end()
                                            ? world->GetObjectByID(speakerEntry->second)
                                            : nullptr;
      // With a model the sample follows the speaker; without one it stays where the speaker stands
      // now. A speaker no longer found leaves the position unset.
      if (speaker) {
        auto* object = ::yarvo::DynamicCast<orvelgameobjects::cl_OrvelObject>(speaker);
        if (drawcore::i_Object3D* model = object ? object->GetModel() : nullptr)
          placed->AttachToObject(model);
        else
          placed->SetPosition(speaker->GetPosition());
      }
      // Stored before Play, so a sample that fails to start is kept for the next try and
      // DeleteSample can free it.
      m_Voices[id] = placed;
      sample = placed;
    }
    if (!sample->Play(true)) return false;
  } else {
    if (m_Voices.count(id)) {
      DeleteSample(id);
      return PlayNextDialogSample(id, voice, fromStart, offsetMs);
    }
    if (auto found = m_Effects.find(id); found != m_Effects.end()) {
      sample = found->second;
    } else {
      sample = m_spSoundEngine->GetSample(file.c_str(), kChannel);
      if (!sample) {
        SpeechCtrlLog()->LogError("@Sfx cl_OrvelSpeechCtrl Cannot Init Dialog Sample: %i, %s", id,
                                  file.c_str());
        return false;
      }
      m_Effects[id] = sample;
    }
    if (!sample->Play(true)) return false;
    // Only plain samples set this, so only they lower the queued message; a 3D voice does not.
    m_CurrentDialogId = id;
  }
  sample->SetLoopCount(1);
  sample->SetVolume(1.0f);
  if (!fromStart) {
    // Turns milliseconds into sample positions: 1500 ms at a rate of 44100 gives 66150. The
    // product is taken in 64 bits, since 60000 ms at that rate already exceeds a 32-bit int.
    long long const position =
        static_cast<long long>(offsetMs) * m_spSoundEngine->GetMixingRate() / 1000;
    sample->SetCurrentPosition(static_cast<unsigned>(position < 0 ? 0 : position));
  }
  return true;
}

bool cl_OrvelSpeechCtrl::IsSamplePlaying(int id, int) {
  i_Sample* sample = GetDialogSample(id);
  return sample && sample->IsPlaying();
}

void cl_OrvelSpeechCtrl::StopDialogSample(int id) {
  if (i_Sample* sample = GetDialogSample(id)) sample->Stop();
  m_CurrentDialogId = -1;
}

void cl_OrvelSpeechCtrl::DeleteSample(int id) {
  if (auto voice = m_Voices.find(id); voice != m_Voices.end()) {
    // FreeSampleOf clears only this local copy, so the map entry has to be erased as well; left
    // behind, it would point to a freed sample.
    i_Sample* sample = voice->second;
    m_Voices.erase(voice);
    FreeSampleOf(sample);
  } else if (auto effect = m_Effects.find(id); effect != m_Effects.end()) {
    i_Sample* sample = effect->second;
    m_Effects.erase(effect);
    FreeSampleOf(sample);
  }
  m_CurrentDialogId = -1;
}

// ---- acknowledgement and frame

void cl_OrvelSpeechCtrl::PlayAcknowledgement(char const* file, float volume) {
  if (LocalDraw(10) >= kAcknowledgeLimit) return;
  if (m_pQueuedSample && m_pQueuedSample->IsPlaying()) return;
  // An earlier acknowledgement is cut off here, even when the new one then cannot be loaded.
  FreeSampleOf(m_pOneShot);
  if (!m_spSoundEngine || !*file) return;
  if (!kernel::IsConfinedPath(file)) {
    SpeechCtrlLog()->LogWarning("@Sfx #W cl_OrvelSpeechCtrl: %s leaves the sound folder", file);
    return;
  }
  m_pOneShot = m_spSoundEngine->GetSample(file, kChannel);
  if (!m_pOneShot) return;
  m_pOneShot->Play(true);
  m_pOneShot->SetLoopCount(1);
  m_pOneShot->SetVolume(volume);
}

void cl_OrvelSpeechCtrl::StopAllSpeech() {
  FreeSampleOf(m_pOneShot);
  // The newest line is one place behind m_NextDialogId, so steps back from kKeptDialogs to 1 cover
  // the latest kKeptDialogs lines. The queued message is not touched and plays on.
  for (int back = kKeptDialogs; back >= 1; --back) {
    int const id = IdBelow(m_NextDialogId, back);
    if (IsSamplePlaying(id)) DeleteSample(id);
  }
}

playcore::EventReturnType cl_OrvelSpeechCtrl::RenderFrame(float, float) {
  playcore::i_Game* game = GetGame();
  if (game && game->GetSimulationSpeed() > 1.0f) {
    // Only the first fast frame stops the speech; after that m_FastMode alone makes
    // PlayNextDialogSample refuse.
    if (!m_FastMode) {
      m_FastMode = true;
      StopAllSpeech();
    }
  } else {
    m_FastMode = false;
  }

  if (m_CurrentDialogId != -1) {
    bool const speaking = IsSamplePlaying(m_CurrentDialogId);
    if (speaking && m_pQueuedSample && !m_Ducked) {
      m_pQueuedSample->SetVolume(kDuckedShare * m_QueuedVolume);
      m_Ducked = true;
    } else if (!speaking && m_pQueuedSample && m_Ducked) {
      m_pQueuedSample->SetVolume(m_QueuedVolume);
      m_Ducked = false;
    }
  }

  // Runs before the next entry is taken, so the following message starts in the same frame in
  // which the last is found finished.
  if (m_pQueuedSample && !m_pQueuedSample->IsPlaying()) {
    FreeSampleOf(m_pQueuedSample);
    m_QueuedId = -1;
  }

  if (!m_pQueuedSample && !m_Waiting.empty()) {
    // A copy, since the erase below destroys or overwrites the front entry.
    st_Waiting const next = m_Waiting.front();
    m_Waiting.erase(m_Waiting.begin());
    m_QueuedId = next.m_Id;
    m_QueuedVolume = next.m_Volume;
    m_QueuedFile = next.m_File;
    // The heads-up display drops the entry here while it shows a building of type 23 during its
    // cutscene, once the display exists.
    i_Sample* sample =
        m_spSoundEngine ? m_spSoundEngine->GetSample(m_QueuedFile.c_str(), kChannel) : nullptr;
    if (sample) {
      sample->Play(true);
      sample->SetLoopCount(1);
      sample->SetVolume(m_QueuedVolume);
      m_pQueuedSample = sample;
      // A new message starts at its own volume; if a plain dialogue sample still speaks, the next
      // frame lowers it.
      m_Ducked = false;
      m_StartFailed = false;
    } else {
      // The entry has already left the queue, so one file that cannot be loaded does not block the
      // ones behind it.
      m_StartFailed = true;
      m_QueuedId = -1;
    }
  }
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii

/*
 * Plays background music one stream at a time through a state machine that RenderFrame advances
 * once per frame. Requests mostly just store the wanted piece in m_strNextMusic and set the state;
 * the frames then fade the old stream out, open the new one and fade it in. Instant requests skip
 * this and swap the stream at once. In atmosphere mode a finished piece is followed by a pause and
 * a command asking the game for new music, while a playlist chooses its next track itself.
 */
#include "playcore/MusicGameModule.h"

#include <cstdint>
#include <cstring>

#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Random.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_MusicGameModule, cl_GameModule, 0)

namespace {

services::cl_LogSystem* MusicGameModuleLog() { return services::cl_LogSystem::GetInstance(); }

constexpr char const* kMusicChannel = "c1";
constexpr char const* kSpecialEvents = "songspecialevents";
constexpr int kSpecialColumns = 6;
constexpr float kFadeCorrection = 0.2f;

}  // namespace

cl_MusicGameModule::cl_MusicGameModule() {
  m_spSoundEngine = ::yarvo::DynamicCast<drawcore::i_SoundEngine>(
      kernel::cl_Core::GetInstance()->FindNode("\\SoundSystem"));
  if (!m_spSoundEngine)
    MusicGameModuleLog()->LogWarning(
        "@orvelmusic #W MusicGameModule : no \\SoundSystem; music stays off");
  SetStdEvent(cl_RenderFrameEvent::m_cs, 0);
}

cl_MusicGameModule::~cl_MusicGameModule() {
  m_pFader.reset();
  if (m_bInitialized) Exit();
}

bool cl_MusicGameModule::Init(i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  m_fMusicVolume = game ? game->GetSettingFloat("SFX", "master_volume", 1.0f) : 1.0f;
  float const probability = game ? game->GetSettingFloat("SFX", "music_prob", 1.0f) : 1.0f;
  // A music_prob of 0.25 gives a pause of 75 and 1.0 gives none. Minimum and maximum are equal
  // here, so the pause has a fixed length until SetFrequentness sets a wider range.
  int const pause = static_cast<int>((1.0f - probability) * 100.0f);
  SetFrequentness(pause, pause);
  m_pStream = nullptr;
  m_bFadingOut = m_bFadingIn = m_bSwitchAfterFade = m_bSpecialMusic = false;
  m_iState = EN_MUSIC_START_NEXT;
  m_bInitialized = true;
  return true;
}

bool cl_MusicGameModule::Exit() {
  if (!m_bInitialized) return false;
  cl_GameModule::Exit();
  m_bInitialized = false;
  return true;
}

bool cl_MusicGameModule::AddPlaylist(kernel::cl_String const& name,
                                     std::vector<kernel::cl_String> const& tracks) {
  // A name that is already present keeps its old tracks, and the result is false.
  return m_mapPlaylists.emplace(name, tracks).second;
}

bool cl_MusicGameModule::StartPlaylistPlayBack(kernel::cl_String const& name, bool) {
  // Asking again for the last requested list does not restart it. The request is remembered even
  // when the list turns out to be unknown.
  if (name == m_strPlaylistRequest) return false;
  m_strPlaylistRequest = name;
  m_bAtmosphereMode = false;
  auto const playlist = m_mapPlaylists.find(name);
  if (playlist == m_mapPlaylists.end()) return false;
  m_strCurrentPlaylist = name;
  int const count = static_cast<int>(playlist->second.size());
  // GotoNextPlaylistTrack below moves on by one before the first track plays: with 5 tracks and a
  // random value of 7 the index is 2, and track index 3 is heard.
  m_iTrackIndex = count > 0 ? services::cl_LocalRand::Rand() % count : 0;
  MusicGameModuleLog()->LogInfo("@Random %i", m_iTrackIndex);
  GotoNextPlaylistTrack();
  m_bAtmosphereMode = false;
  ChangeAthmoMusicInstantly();
  return true;
}

bool cl_MusicGameModule::GotoNextPlaylistTrack() {
  auto const playlist = m_mapPlaylists.find(m_strCurrentPlaylist);
  if (playlist == m_mapPlaylists.end() || playlist->second.empty()) return false;
  int const count = static_cast<int>(playlist->second.size());
  // Wraps after the last track: with 3 tracks, index 2 leads to (2 + 3 + 1) % 3 = 0.
  m_iTrackIndex = (m_iTrackIndex + count + 1) % count;
  m_strNextMusic = playlist->second[static_cast<std::size_t>(m_iTrackIndex)];
  return true;
}

// An instant request counts only in atmosphere mode. It marks the piece as special, and until that
// piece ends, requests that are not instant are ignored. Those otherwise switch to atmosphere
// mode, which ends playlist playback, and leave the fade to RenderFrame.
void cl_MusicGameModule::ChangeMusic(kernel::cl_String const* name, bool instant) {
  if (!name) return;
  if (instant) {
    if (!m_bAtmosphereMode) return;
    m_bSpecialMusic = true;
    m_strNextMusic = *name;
    ChangeAthmoMusicInstantly();
    return;
  }
  if (m_bSpecialMusic) return;
  m_bAtmosphereMode = true;
  m_strNextMusic = *name;
  m_iState = EN_MUSIC_CHANGE;
}

// Every filled column may be picked, the last included; a row without any changes nothing.
void cl_MusicGameModule::ChangeMusic(int recordID, bool instant) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return;
  std::vector<kernel::cl_String> pieces;
  for (int column = 1; column <= kSpecialColumns; ++column) {
    char name[8];
    std::snprintf(name, sizeof name, "var%i", column);
    char const* text = database->GetRecordString(kSpecialEvents, recordID, name);
    if (text && *text && std::strcmp(text, "none") != 0) pieces.emplace_back(text);
  }
  if (pieces.empty()) return;
  // If only var1 and var4 are filled, pieces holds two names, and a random value of 5 picks index
  // 1, the one from var4.
  kernel::cl_String const piece =
      pieces[static_cast<std::size_t>(services::cl_LocalRand::Rand()) % pieces.size()];
  ChangeMusic(&piece, instant);
}

void cl_MusicGameModule::FreeStream() {
  if (!m_pStream) return;
  m_pStream->Stop();
  // The fader must let go of the stream before the engine takes it back, or its next update would
  // use a freed stream.
  if (m_pFader) m_pFader->SetSound(nullptr);
  m_spSoundEngine->FreeStream(m_pStream);
  m_pStream = nullptr;
}

// On failure m_pStream stays null, which sends RenderFrame back to EN_MUSIC_START_NEXT in the next
// frame.
bool cl_MusicGameModule::ChangeAthmoMusicInstantly() {
  if (!m_spSoundEngine) return false;
  FreeStream();
  m_pStream = m_spSoundEngine->GetStreamCS(m_strNextMusic, kMusicChannel);
  if (!m_pStream) return false;
  m_pStream->SetLoopCount(1);  // stops when finished
  m_pStream->Play(true);
  m_iState = EN_MUSIC_PLAYING;
  return true;
}

void cl_MusicGameModule::MenuMode(bool menu) {
  m_bAtmosphereMode = !menu;
  // Leaving the menu empties the next piece, so EN_MUSIC_START_NEXT waits until a new one is asked
  // for.
  if (!menu) m_strNextMusic = "";
}

void cl_MusicGameModule::SwapMute() {
  if (!m_spSoundEngine) return;
  // Any level above 0 becomes 0, and 0 becomes 1.0; the level before muting is not kept.
  m_spSoundEngine->SetMasterVolume(m_spSoundEngine->GetMasterVolume() <= 0.0f ? 1.0f : 0.0f);
}

void cl_MusicGameModule::SetFrequentness(int minimum, int maximum) {
  m_iPauseMin = minimum;
  m_iPauseMax = maximum;
  // A pause already running is set to the new minimum when it lies outside the new range: with 20
  // to 40, a remaining 50 becomes 20, and so does a remaining 5.
  if (m_iState == EN_MUSIC_PAUSING &&
      (m_fPauseLeft < static_cast<float>(minimum) || m_fPauseLeft > static_cast<float>(maximum)))
    m_fPauseLeft = static_cast<float>(minimum);
}

// From the stream's volume now to `target`.
bool cl_MusicGameModule::StartFade(float target, float duration, float time) {
  // Replaces a fader that is still at work, as happens when a change comes in during a fade-in.
  m_pFader = std::make_unique<drawcore::cl_SoundFade>();
  m_pFader->SetSound(m_pStream);
  m_pFader->SetAutoCorrect(kFadeCorrection);
  m_pFader->Fade(target, duration, time);
  return true;
}

EventReturnType cl_MusicGameModule::RenderFrame(float time, float elapsed) {
  // Without a stream there is nothing to fade or watch. A change requested since the last frame
  // goes straight to starting its piece, and the state checks below can rely on m_pStream.
  if (!m_pStream) m_iState = EN_MUSIC_START_NEXT;

  if (m_iState == EN_MUSIC_PLAYING && !m_pStream->IsPlaying()) {
    // The special piece has ended, so ordinary change requests are accepted again.
    m_bSpecialMusic = false;
    m_iState = EN_MUSIC_PAUSING;
    if (m_bAtmosphereMode) {
      // With limits of 20 and 40, a random value halfway up its range gives a pause of 30.
      m_fPauseLeft = static_cast<float>(m_iPauseMin) +
                     static_cast<float>(m_iPauseMax - m_iPauseMin) *
                         static_cast<float>(services::cl_LocalRand::Rand()) /
                         static_cast<float>(services::cl_LocalRand::ms_RandMax);
    } else {
      // The next track is chosen now and no new pause length is drawn.
      GotoNextPlaylistTrack();
    }
  }

  switch (m_iState) {
    case EN_MUSIC_PAUSING:
      m_fPauseLeft -= elapsed;
      if (m_fPauseLeft < 0.0f) {
        cl_SmartPointer<cl_Command> request = new cl_Command();
        request->SetValueString("Type", "RequestNewMusic");
        if (i_Game* game = GetGame()) game->DispatchCommand(*request);
        // Set after the dispatch, so a ChangeMusic made while the command is handled keeps its
        // piece but not its EN_MUSIC_CHANGE state.
        m_iState = EN_MUSIC_START_NEXT;
        m_bNewMusicRequested = true;
      }
      break;

    case EN_MUSIC_CHANGE:
      // A fade-out under way is left to finish; it will pick up the newer m_strNextMusic.
      if (m_bFadingOut) {
        m_iState = EN_MUSIC_FADING_OUT;
      } else if (m_bFadingIn) {
        StartFade(0.0f, m_fFadeOutTime, time);
        m_fFadeOutTime = 2.0f;
        m_bSwitchAfterFade = true;
        m_iState = EN_MUSIC_FADING_OUT;
      } else if (!m_pFader) {
        StartFade(0.0f, m_fFadeOutTime, time);
        // Back to the default, so a different fade-out time holds for one change only.
        m_fFadeOutTime = 2.0f;
        m_bFadingOut = true;
        m_iState = EN_MUSIC_FADING_OUT;
      } else {
        MusicGameModuleLog()->LogError("@orvelmusic #E Sound fader was not deleted");
        // The state stays EN_MUSIC_CHANGE, so the next frame finds no fader and starts the
        // fade-out.
        m_pFader.reset();
      }
      break;

    case EN_MUSIC_FADING_OUT:
      if (!m_pFader) {
        m_iState = EN_MUSIC_START_NEXT;
        break;
      }
      m_pFader->Update(time);
      if (m_pFader->FadeDone()) {
        m_pFader.reset();
        if (m_bSwitchAfterFade) {
          ChangeAthmoMusicInstantly();
          m_bSwitchAfterFade = false;
        }
        // The stream is only paused here; EN_MUSIC_START_NEXT frees it in the next frame and opens
        // m_strNextMusic. The check is needed because the switch above may have found no stream.
        if (m_pStream) m_pStream->SetPaused(true);
        m_iState = EN_MUSIC_START_NEXT;
        m_bFadingOut = false;
      }
      break;

    case EN_MUSIC_START_NEXT: {
      if (m_pFader) m_pFader->SetSound(nullptr);
      if (!m_spSoundEngine) break;
      FreeStream();
      // Nothing chosen yet (no playlist, no request answered) is no missing stream: wait quietly.
      if (m_strNextMusic.IsEmpty()) break;
      m_pStream = m_spSoundEngine->GetStreamCS(m_strNextMusic, kMusicChannel);
      if (!m_pStream) {
        MusicGameModuleLog()->LogError(
            "@orvelmusic #E Sound stream %s not found",
            m_strNextMusic.GetBuffer() ? m_strNextMusic.GetBuffer() : "");
        break;
      }
      m_pStream->SetLoopCount(1);
      m_pStream->SetVolume(0.0f);
      m_pStream->Play(true);
      // An answer to RequestNewMusic plays from its beginning without a fade-in; the call frees
      // the stream just opened and opens the piece anew.
      if (m_bNewMusicRequested) {
        m_bNewMusicRequested = false;
        ChangeAthmoMusicInstantly();
        break;
      }
      // The start is spread over the whole piece; it is used when enough of the piece remains
      // after it, else the piece plays from its beginning.
      int const length = m_pStream->GetLengthMs();
      // The product needs 64 bits: 300000 ms times a random 20000 is 6 billion. Dividing by one
      // more than the largest random value keeps the start below the length.
      int const start = length > 0 ? static_cast<int>(static_cast<int64_t>(length) *
                                                      services::cl_LocalRand::Rand() /
                                                      (services::cl_LocalRand::ms_RandMax + 1))
                                   : 0;
      if (length - start < kMinRemainingMs) {
        ChangeAthmoMusicInstantly();
        break;
      }
      if (m_pFader) {
        MusicGameModuleLog()->LogError("@orvelmusic #E Sound fader was not deleted");
        m_pFader.reset();
      }
      m_pStream->SetTime(start);
      StartFade(m_fMusicVolume, kFadeInSeconds, time);
      m_bFadingIn = true;
      m_iState = EN_MUSIC_FADING_IN;
      break;
    }

    case EN_MUSIC_FADING_IN:
      if (!m_pFader) {
        m_iState = EN_MUSIC_PLAYING;
        break;
      }
      m_pFader->Update(time);
      if (m_pFader->FadeDone()) {
        m_pFader.reset();
        m_bFadingIn = false;
        m_iState = EN_MUSIC_PLAYING;
      }
      break;

    default:
      break;
  }
  return EVENT_NOT_HANDLED;
}

}  // namespace yarvo::playcore

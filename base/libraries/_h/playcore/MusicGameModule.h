// The music module "MusicCtrl": plays the game's music as one stream at a time on the channel
// "c1", with fades between pieces. In playlist mode (menus, credits) it plays a named list from a
// random track on; in atmosphere mode the game names the next piece, by file or by a row of
// "songspecialevents", and after each piece a random pause the module asks for new music with the
// command "RequestNewMusic". Its work happens in its render-frame step.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class cl_SoundFade;
class i_SoundEngine;
class i_SoundStream;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_MusicGameModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // The states of the playing machine.
  enum en_State : int {
    EN_MUSIC_PLAYING = 1,
    EN_MUSIC_CHANGE = 2,
    EN_MUSIC_START_NEXT = 3,
    EN_MUSIC_FADING_OUT = 4,
    EN_MUSIC_FADING_IN = 5,
    EN_MUSIC_PAUSING = 9,
  };
  // A random start is used only when at least this much of the piece remains after it, in ms.
  static constexpr int kMinRemainingMs = 15000;
  static constexpr float kFadeInSeconds = 2.0f;

  cl_MusicGameModule();
  ~cl_MusicGameModule() override;
  char const* NameOfClass() const override { return "cl_MusicGameModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  EventReturnType RenderFrame(float time, float elapsed) override;

  bool AddPlaylist(kernel::cl_String const& name, std::vector<kernel::cl_String> const& tracks);
  bool StartPlaylistPlayBack(kernel::cl_String const& name, bool unused);
  bool GotoNextPlaylistTrack();
  void ChangeMusic(kernel::cl_String const* name, bool instant);
  // One of the filled pieces of that "songspecialevents" row, picked at random.
  void ChangeMusic(int recordID, bool instant);
  bool ChangeAthmoMusicInstantly();
  void MenuMode(bool menu);
  void FadeOutAll() { m_strNextMusic = ""; }
  void SwapMute();
  void SetFrequentness(int minimum, int maximum);

  int GetState() const { return m_iState; }
  int GetPauseMin() const { return m_iPauseMin; }
  int GetPauseMax() const { return m_iPauseMax; }
  float GetPauseLeft() const { return m_fPauseLeft; }
  kernel::cl_String const& GetNextMusic() const { return m_strNextMusic; }
  drawcore::i_SoundStream* GetStream() const { return m_pStream; }
  bool IsSpecialMusic() const { return m_bSpecialMusic; }
  bool IsAtmosphereMode() const { return m_bAtmosphereMode; }

 private:
  void FreeStream();
  // A fader on the stream from its volume now to `target` over `duration` from `time`.
  bool StartFade(float target, float duration, float time);

  bool m_bInitialized = false;
  bool m_bFadingOut = false;
  bool m_bFadingIn = false;
  bool m_bSwitchAfterFade = false;
  bool m_bSpecialMusic = false;
  float m_fFadeOutTime = 2.0f;
  cl_SmartPointer<drawcore::i_SoundEngine> m_spSoundEngine;
  drawcore::i_SoundStream* m_pStream = nullptr;  // the engine's
  int m_iPauseMin = 0;
  int m_iPauseMax = 0;
  kernel::cl_String m_strPlaylistRequest;
  float m_fMusicVolume = 1.0f;
  std::unique_ptr<drawcore::cl_SoundFade> m_pFader;
  kernel::cl_String m_strNextMusic;
  int m_iState = EN_MUSIC_START_NEXT;
  bool m_bAtmosphereMode = false;
  float m_fPauseLeft = 0.0f;
  bool m_bNewMusicRequested = false;
  std::map<kernel::cl_String, std::vector<kernel::cl_String>> m_mapPlaylists;
  kernel::cl_String m_strCurrentPlaylist;
  int m_iTrackIndex = 0;
};

}  // namespace yarvo::playcore

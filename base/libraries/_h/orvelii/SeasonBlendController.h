// The turn of each game day, which is the turn of a season: the game module "SeasonBlender" rings
// a church bell shortly before midnight, fades the picture to black, shows the new season and
// year in the middle of the screen and fades back in; it also fades the picture in when the game
// starts. The effect is local presentation. In a single-player game it sets the normal speed
// while the blend runs and gives back the player's choice afterwards; in a multiplayer game the
// speed belongs to the session's host and the blend leaves it alone. The state "Game" attaches
// it; the game owns it.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::playcore {
class cl_WinLabel;
}
namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}

namespace yarvo::orvelii {

class cl_SeasonBlendController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "SeasonBlender";
  static constexpr char const* kBellSample = "Locations/bell_stroke_church_loop+0.wav";
  static constexpr char const* kBellChannel = "c2";
  static constexpr char const* kFont = "sylfaen_10pt_0-255.tga";
  // A time, given as its total of minutes, as the name of its season and its year.
  static constexpr char const* kSeasonLabel = "%1j";
  static constexpr char const* kFirstText = "Spring, 1803";
  // Minutes of the day: the bell rings after the first, the blend starts after the second; a
  // minute this far below the last one seen means the day turned between two frames.
  static constexpr int kBellMinute = 1425;
  static constexpr int kBlendMinute = 1436;
  static constexpr int kDayTurned = 1380;
  static constexpr float kStartFade = 2.0f;
  static constexpr int kLabelWidth = 256;
  static constexpr int kLabelHeight = 64;

  enum en_State : int {
    EN_IDLE = 0,
    EN_FADING_OUT = 1,
    EN_BLACK = 2,
    EN_TEXT = 3,
    EN_FADING_IN = 4,       // after the text
    EN_FADING_IN_ONLY = 5,  // at the start or after StartBlend
  };

  cl_SeasonBlendController();
  ~cl_SeasonBlendController() override;
  char const* NameOfClass() const override { return "cl_SeasonBlendController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Makes the black overlay over the whole screen and the season label in its middle, reads
  // GFX/ShowSeasons and starts the game's fade-in of 2 s.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  playcore::EventReturnType RenderFrame(float time, float step) override;

  // A fade-in from black over `time` seconds; 0 ends any running blend at the next frame with a
  // clear screen.
  void StartBlend(float time);

  int GetState() const { return m_State; }
  float GetTimer() const { return m_Timer; }
  float GetOverlayAlpha() const { return m_OverlayAlpha; }
  bool IsOverlayHidden() const { return m_bOverlayHidden; }
  bool HasBellRung() const { return m_bBellRung; }
  playcore::cl_WinLabel* GetOverlay() const { return m_spOverlay; }
  playcore::cl_WinLabel* GetSeasonLabel() const { return m_spSeasonLabel; }

 private:
  void SetOverlayAlpha(float alpha);
  void ShowSeason(orvelgameobjects::cl_OrvelWorld const& world);
  // Normal speed for the blend, on this machine's own game only.
  void SetNormalSpeed();
  void RestoreSpeed();
  bool IsMultiplayer() const;

  bool m_bInitialised = false;
  int m_State = EN_IDLE;
  float m_Timer = 0.0f;
  float m_FadeLength = 1.0f;
  bool m_bBellRung = false;
  bool m_bOverlayHidden = true;
  float m_OverlayAlpha = 0.0f;
  float m_LastMinute = 0.0f;
  bool m_bShowSeasons = true;
  cl_SmartPointer<playcore::cl_WinLabel> m_spOverlay;
  cl_SmartPointer<playcore::cl_WinLabel> m_spSeasonLabel;
};

}  // namespace yarvo::orvelii

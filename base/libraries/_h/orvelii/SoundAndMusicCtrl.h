// The choice of background music: the game module "SoundMusicCtrl" picks a playlist name from
// the database by where the player looks (outdoors the town under the camera, the water, the
// season, the time of day and the player's churches; indoors the type of the building entered)
// and hands it to the framework's music module "MusicCtrl", which plays it. Music is chosen on
// each peer alone and never enters the simulation. The game's initialisation attaches it by class
// name and owns it.
#pragma once

#include <array>
#include <string>

#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::orvelii {

class cl_SoundAndMusicCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "SoundMusicCtrl";
  // Seconds collected before an update step runs (a step needs more than this).
  static constexpr float kUpdateInterval = 1.0f;
  // A new choice waits this long; one that has played longer than this gives way at once.
  static constexpr float kChangeDelay = 15.0f;
  static constexpr float kQuickChange = 0.1f;
  static constexpr int kBuildingRange = 3000;
  static constexpr int kDraws = 20;
  static constexpr int kColumns = 6;
  static constexpr char const* kNoPiece = "none";
  static constexpr char const* kEmptyDrawsText = "@BUG6174 Seems fixed !";

  // Records of "songspecialevents".
  enum en_MusicRecord : int {
    EN_MUSIC_TOWN = 1,  // towns of level 1 and of unknown levels; 2 to 5 follow the level
    EN_MUSIC_WINTER = 6,
    EN_MUSIC_SPRING = 7,
    EN_MUSIC_SUMMER = 8,
    EN_MUSIC_AUTUMN = 9,
    EN_MUSIC_NO_SEASON = 10,
    EN_MUSIC_NIGHT_SEASON = 11,
    EN_MUSIC_NIGHT_PLACE = 12,
    EN_MUSIC_WATER = 28,
    EN_MUSIC_CHURCH_A = 36,  // a player who owns catholic churches only
    EN_MUSIC_CHURCH_B = 37,  // evangelical ones only, or (six times in ten) both kinds
  };

  cl_SoundAndMusicCtrl();
  ~cl_SoundAndMusicCtrl() override;
  char const* NameOfClass() const override { return "cl_SoundAndMusicCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  bool Disable() override;
  // The update step; always not handled.
  playcore::EventReturnType RenderFrame(float time, float step) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;
  // "StartOutdoorMusic", "StartIndoorMusic" (with "Proto") and "RequestNewMusic" are consumed.
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override;

  // Chooses the music for where the camera is now and hands it to the music module.
  void SelectMusic();
  // The place choice for an eye position outdoors.
  int GetOutdoorMusicId(services::cl_Vector3 const& eye);
  int GetSeasonMusicId();
  // A piece of a record of "songspecialevents"; false without one, and a record without pieces
  // fades the music out.
  bool PickEventSong(int record, std::string& name);
  // The place choice after the churches the local player owns (a draw when both kinds).
  int ApplyChurches(int place);

  // ---- the rules of a choice, each on its own
  // The record of a town level: 2 to 4 their own, 5 and 6 the capitals', any other the first.
  static int TownLevelMusic(int level);
  // The record of a season (the world's `en_Season` values); the season-less one otherwise.
  static int SeasonMusic(int season);
  // The place choice after the player's churches; `draw` (0 to 9) decides for both kinds.
  static int ChurchMusic(int place, bool ownsTypeA, bool ownsTypeB, int draw);
  // The church music a building of that type (a row of "BuildingTypes") brings: the catholic
  // church's EN_MUSIC_CHURCH_A, the evangelical church's EN_MUSIC_CHURCH_B, else 0.
  static int ChurchMusicOf(int buildingType);
  // Whether buildings of that type say nothing about the town around them.
  static bool IsSkippedType(int type);

  int GetCurrentMusic() const { return m_CurrentMusic; }
  float GetCountdown() const { return m_Countdown; }
  float GetPlayTime() const { return m_PlayTime; }
  float GetUpdateTime() const { return m_UpdateTime; }
  int GetIndoorType() const { return m_IndoorType; }
  int GetLastIndoorType() const { return m_LastIndoorType; }
  bool IsChangeRequested() const { return m_ChangeRequested; }

 private:
  // Reads the six columns of a record into the candidates ("none" and names that would leave
  // the music folder count as empty); false when all are empty.
  bool ReadCandidates(char const* table, int record);
  // Up to 20 draws of a column; false, with the log line, when none hits a filled one.
  bool DrawCandidate(std::string& name);
  void PlayBuildingMusic(int type);
  void Play(std::string const& name);

  bool m_Initialised = false;
  int m_LastIndoorType = 0;
  float m_UpdateTime = 0.0f;
  bool m_ChangeRequested = false;
  bool m_Night = false;
  float m_Countdown = -1.0f;
  int m_IndoorType = -1;
  float m_PlayTime = -1.0f;
  int m_CurrentMusic = EN_MUSIC_TOWN;
  std::array<std::string, kColumns> m_Candidates;
};

}  // namespace yarvo::orvelii

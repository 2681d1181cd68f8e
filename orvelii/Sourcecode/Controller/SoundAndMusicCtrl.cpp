// The music choice: the update step that schedules a choice, the place, season and church
// choices outdoors, the building's music indoors, and the draws among a record's pieces.
#include "orvelii/SoundAndMusicCtrl.h"

#include <cstdio>
#include <vector>

#include "LocalDraw.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "drawcore/Terrain3D.h"
#include "playcore/CameraMode.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/MusicGameModule.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelii {

// Chooses the music from where the camera stands and hands the piece to the music module. Commands
// and a change of day and night mark a request; RenderFrame turns it into a countdown, and
// SelectMusic runs when that ends, or at once for RequestNewMusic. Over the terrain, place, owned
// churches and season settle a record number; elsewhere the building type last named by
// StartIndoorMusic does. ReadCandidates fills the shared m_Candidates and DrawCandidate picks from
// it, so the read must come first.
YARVO_IMPLEMENT_CLASS(cl_SoundAndMusicCtrl, playcore::cl_GameModule, 0)

namespace {

using orvelgameobjects::cl_Building;
using orvelgameobjects::cl_OrvelWorld;

// Outdoor records hold their pieces in this table. Indoors the path has two steps: the building
// type's record in kBuildings gives, under kLocationMusic, the number of a record in kVariations.
constexpr char const* kSpecialEvents = "songspecialevents";
constexpr char const* kVariations = "songvariation";
constexpr char const* kBuildings = "Buildings";
constexpr char const* kLocationMusic = "locationmusic";
constexpr char const* kMusicCtrl = "MusicCtrl";
constexpr char const* kSoundAndMusicCtrlCameraCtrl = "CameraCtrl";
// Six draws in ten (0 to 5) give the second church's music, or keep the place.
constexpr int kShareLimit = 5;

services::cl_LogSystem* SoundAndMusicCtrlLog() { return services::cl_LogSystem::GetInstance(); }

cl_OrvelWorld* SoundAndMusicCtrlCurrentWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? ::yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

}  // namespace

cl_SoundAndMusicCtrl::cl_SoundAndMusicCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
}

cl_SoundAndMusicCtrl::~cl_SoundAndMusicCtrl() {
  if (m_Initialised) Exit();
}

bool cl_SoundAndMusicCtrl::Init(playcore::i_Game* game) {
  // A second Init in a row changes nothing and reports false, so the draws are not seeded again
  // before an Exit.
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  SeedLocalDraws();
  m_Initialised = true;
  return true;
}

bool cl_SoundAndMusicCtrl::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

bool cl_SoundAndMusicCtrl::Enable(int priority) { return cl_GameModule::Enable(priority); }

bool cl_SoundAndMusicCtrl::Disable() { return cl_GameModule::Disable(); }

playcore::EventReturnType cl_SoundAndMusicCtrl::InputEvent(playcore::cl_InputEvent*) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::CommandReturnType cl_SoundAndMusicCtrl::ProcessCommand(playcore::cl_Command& command) {
  kernel::cl_String type;
  if (!command.GetValueString("Type", type)) return playcore::COMMAND_NOT_HANDLED;
  if (type == "StartOutdoorMusic") {
    m_ChangeRequested = true;
    // PlayBuildingMusic skips a type equal to the last one; forgetting it lets the same building
    // start its music again on the next visit.
    m_LastIndoorType = -1;
    return playcore::COMMAND_CONSUMED;
  }
  if (type == "StartIndoorMusic") {
    int proto = 0;
    if (!command.GetValueInt("Proto", proto)) return playcore::COMMAND_CONSUMED;
    m_IndoorType = proto;
    m_ChangeRequested = true;
    m_LastIndoorType = -1;
    return playcore::COMMAND_CONSUMED;
  }
  if (type == "RequestNewMusic") {
    // The choice is made right here, so a countdown under way is dropped; otherwise a second
    // choice would follow when it ran out.
    if (m_Countdown > 0.0f) m_Countdown = -1.0f;
    SelectMusic();
    m_LastIndoorType = -1;
    return playcore::COMMAND_CONSUMED;
  }
  return playcore::COMMAND_NOT_HANDLED;
}

playcore::EventReturnType cl_SoundAndMusicCtrl::RenderFrame(float, float step) {
  m_UpdateTime += step;
  // Steps are gathered until they pass the interval, and the whole sum then counts as elapsed
  // time, so uneven frames lose nothing.
  if (m_UpdateTime <= kUpdateInterval) return playcore::EVENT_NOT_HANDLED;
  float const elapsed = m_UpdateTime;
  if (m_PlayTime > -1.0f) m_PlayTime += elapsed;
  if (m_ChangeRequested) {
    // A fresh request sets the full delay again, even over a running countdown, so requests in
    // quick succession end in one choice.
    m_Countdown = kChangeDelay;
    m_ChangeRequested = false;
  }
  if (cl_OrvelWorld* world = SoundAndMusicCtrlCurrentWorld()) {
    bool const night = world->IsNight();
    if (night != m_Night) {
      m_Night = night;
      m_ChangeRequested = true;
    }
  }
  // A change of day and night: a young choice plays on, an old one gives way almost at once.
  if (m_ChangeRequested) {
    m_Countdown = m_PlayTime <= kChangeDelay ? kChangeDelay : kQuickChange;
    m_ChangeRequested = false;
  }
  if (m_Countdown > 0.0f) {
    // A countdown set above already loses this update's time. With 0.5 left and 0.6 elapsed it
    // falls to -0.1, the choice is made, and -1 then marks that none is pending.
    m_Countdown -= elapsed;
    if (m_Countdown <= 0.0f) {
      SelectMusic();
      m_Countdown = -1.0f;
    }
  }
  m_UpdateTime = 0.0f;
  return playcore::EVENT_NOT_HANDLED;
}

// ---- the rules

int cl_SoundAndMusicCtrl::TownLevelMusic(int level) {
  // The three lower levels serve as record numbers themselves, and both capitals share one record.
  // A level outside the list takes the general town record.
  switch (level) {
    case orvelgameobjects::EN_CITYLEVEL_VILLAGE:
    case orvelgameobjects::EN_CITYLEVEL_SMALLTOWN:
    case orvelgameobjects::EN_CITYLEVEL_TOWN:
      return level;
    case orvelgameobjects::EN_CITYLEVEL_CAPITAL:
    case orvelgameobjects::EN_CITYLEVEL_IMPERIALCAPITAL:
      return orvelgameobjects::EN_CITYLEVEL_CAPITAL;
    default:
      return EN_MUSIC_TOWN;
  }
}

int cl_SoundAndMusicCtrl::SeasonMusic(int season) {
  switch (season) {
    case orvelgameobjects::EN_SEASON_SPRING:
      return EN_MUSIC_SPRING;
    case orvelgameobjects::EN_SEASON_SUMMER:
      return EN_MUSIC_SUMMER;
    case orvelgameobjects::EN_SEASON_AUTUMN:
      return EN_MUSIC_AUTUMN;
    case orvelgameobjects::EN_SEASON_WINTER:
      return EN_MUSIC_WINTER;
    default:
      return EN_MUSIC_NO_SEASON;
  }
}

// Owning just one kind of church overrides the place, and owning none leaves it alone. The draw
// counts only when both kinds are owned: 3 gives EN_MUSIC_CHURCH_B, 7 gives EN_MUSIC_CHURCH_A.
int cl_SoundAndMusicCtrl::ChurchMusic(int place, bool ownsTypeA, bool ownsTypeB, int draw) {
  if (ownsTypeA && !ownsTypeB) return EN_MUSIC_CHURCH_A;
  if (ownsTypeB && !ownsTypeA) return EN_MUSIC_CHURCH_B;
  if (ownsTypeA && ownsTypeB) return draw <= kShareLimit ? EN_MUSIC_CHURCH_B : EN_MUSIC_CHURCH_A;
  return place;
}

int cl_SoundAndMusicCtrl::ChurchMusicOf(int buildingType) {
  switch (buildingType) {
    case orvelgameobjects::EN_BUILDINGTYPE_CHURCH_CATH:
      return EN_MUSIC_CHURCH_A;
    case orvelgameobjects::EN_BUILDINGTYPE_CHURCH_EV:
      return EN_MUSIC_CHURCH_B;
    default:
      return 0;
  }
}

// Buildings of these types have no say in the town level; GetOutdoorMusicId passes over them
// before it asks for their town.
bool cl_SoundAndMusicCtrl::IsSkippedType(int type) {
  switch (type) {
    case 3:
    case 12:
    case 15:
    case 18:
    case 30:
    case 33:
      return true;
    default:
      return false;
  }
}

// ---- the choice

int cl_SoundAndMusicCtrl::GetOutdoorMusicId(services::cl_Vector3 const& eye) {
  // The tests run from the strongest to the weakest: night hides water and towns, and water hides
  // the towns around it. A missing world, terrain or index falls back to the general town record.
  if (m_Night) return EN_MUSIC_NIGHT_PLACE;
  cl_OrvelWorld* world = SoundAndMusicCtrlCurrentWorld();
  drawcore::i_Terrain3D* terrain = world ? world->GetTerrain3D() : nullptr;
  if (!terrain) return EN_MUSIC_TOWN;
  if (terrain->GetWaterHeight(eye.x, eye.z) > terrain->GetHeightAt(eye.x, eye.z))
    return EN_MUSIC_WATER;
  playcore::cl_SpacialObjectIndex* index = world->GetSpacialObjIndex();
  if (!index) return EN_MUSIC_TOWN;
  std::vector<playcore::cl_SimObject*> found;
  index->Find(found, eye, kBuildingRange, -1, 0, &cl_Building::m_cs);
  // Zero means no town level yet. Levels are compared, not towns: for buildings with levels 0, 3,
  // 3, 2 in this order the walk takes 3 and stops at the last one. A building without a town
  // counts as 0 and also stops it once a level is known.
  int level = 0;
  for (playcore::cl_SimObject* object : found) {
    auto* building = ::yarvo::DynamicCast<cl_Building>(object);
    if (!building || IsSkippedType(building->GetType())) continue;
    orvelgameobjects::cl_Settlement* town = building->GetSettlement();
    int const here = town ? static_cast<int>(town->GetCityLevel()) : 0;
    // The first town found decides; a building of another town ends the walk.
    if (level != 0 && here != level) break;
    level = here;
  }
  return TownLevelMusic(level);
}

int cl_SoundAndMusicCtrl::GetSeasonMusicId() {
  if (m_Night) return EN_MUSIC_NIGHT_SEASON;
  cl_OrvelWorld* world = SoundAndMusicCtrlCurrentWorld();
  return world ? SeasonMusic(world->Season()) : EN_MUSIC_NO_SEASON;
}

int cl_SoundAndMusicCtrl::ApplyChurches(int place) {
  cl_OrvelWorld* world = SoundAndMusicCtrlCurrentWorld();
  orvelgameobjects::cl_Dynasty* dynasty = world ? world->GetLocalPlayerDynasty() : nullptr;
  kernel::cl_CoreNode* buildings = dynasty ? dynasty->GetBuildingNode() : nullptr;
  if (!buildings) return place;
  bool typeA = false;
  bool typeB = false;
  for (int i = 0; i < buildings->GetLinkCnt(); ++i) {
    auto* building = ::yarvo::DynamicCast<cl_Building>(buildings->GetLinkAt(i));
    if (!building) continue;
    int const church = ChurchMusicOf(building->GetType());
    typeA = typeA || church == EN_MUSIC_CHURCH_A;
    typeB = typeB || church == EN_MUSIC_CHURCH_B;
  }
  // The draw is taken only when it decides.
  return ChurchMusic(place, typeA, typeB, typeA && typeB ? LocalDraw(10) : 0);
}

void cl_SoundAndMusicCtrl::SelectMusic() {
  playcore::i_Game* game = GetGame();
  auto* camera = game ? ::yarvo::DynamicCast<orvelgameobjects::cl_OrvelCameraCtrl>(
                            game->GetModuleByName(kSoundAndMusicCtrlCameraCtrl))
                      : nullptr;
  if (!camera || !camera->IsTerrain()) {
    PlayBuildingMusic(m_IndoorType);
    return;
  }
  playcore::cl_CameraMode* mode = camera->GetCameraMode();
  if (!mode) return;
  int record = ApplyChurches(GetOutdoorMusicId(mode->GetEyePos()));
  int const season = GetSeasonMusicId();
  // Draws 6 to 9 replace the place or church with the season. With both kinds of church and even
  // draws that makes 40 in 100 for the season, 36 for EN_MUSIC_CHURCH_B and 24 for
  // EN_MUSIC_CHURCH_A.
  if (LocalDraw(10) > kShareLimit) record = season;
  std::string name;
  if (PickEventSong(record, name)) Play(name);
  m_CurrentMusic = record;
}

// ---- the pieces

bool cl_SoundAndMusicCtrl::ReadCandidates(char const* table, int record) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  bool any = false;
  for (int column = 0; column < kColumns; ++column) {
    std::string& candidate = m_Candidates[static_cast<size_t>(column)];
    // Clearing each slot first keeps pieces of an earlier record from being drawn, also when there
    // is no database or the column is skipped.
    candidate.clear();
    if (!database) continue;
    char key[8];
    std::snprintf(key, sizeof key, "var%i", column + 1);
    char const* text = database->GetRecordString(table, record, key);
    if (!text || !*text || std::string_view(text) == kNoPiece) continue;
    // A piece is a file of the music folder; a name that would leave it is never played.
    if (!kernel::IsConfinedPath(text)) {
      SoundAndMusicCtrlLog()->LogWarning(
          "@orvelmusic #W cl_SoundAndMusicCtrl: %s %i: %s leaves the music folder", table, record,
          text);
      continue;
    }
    candidate = text;
    any = true;
  }
  return any;
}

bool cl_SoundAndMusicCtrl::DrawCandidate(std::string& name) {
  // Empty slots are drawn too, so with even draws each filled slot has the same chance. A record
  // with few pieces can miss on all kDraws tries; then name stays untouched and nothing new is
  // played.
  for (int i = 0; i < kDraws; ++i) {
    std::string const& candidate = m_Candidates[static_cast<size_t>(LocalDraw(kColumns))];
    if (!candidate.empty()) {
      name = candidate;
      return true;
    }
  }
  SoundAndMusicCtrlLog()->LogInfo("%s", kEmptyDrawsText);
  return false;
}

bool cl_SoundAndMusicCtrl::PickEventSong(int record, std::string& name) {
  // A record without pieces means silence: the running music fades. When pieces exist but the
  // draws miss, the running music goes on instead.
  if (!ReadCandidates(kSpecialEvents, record)) {
    playcore::i_Game* game = GetGame();
    if (auto* music = game ? ::yarvo::DynamicCast<playcore::cl_MusicGameModule>(
                                 game->GetModuleByName(kMusicCtrl))
                           : nullptr)
      music->FadeOutAll();
    return false;
  }
  return DrawCandidate(name);
}

void cl_SoundAndMusicCtrl::PlayBuildingMusic(int type) {
  if (!SoundAndMusicCtrlCurrentWorld() || type == m_LastIndoorType) return;
  // Noted before the pieces are read, so a type without pieces is not looked up again until a
  // command resets it or another type comes.
  m_LastIndoorType = type;
  services::cl_Database* database = services::cl_Database::GetInstance();
  int const record = database ? database->GetRecordInt(kBuildings, type, kLocationMusic, 0) : 0;
  if (!ReadCandidates(kVariations, record)) return;
  std::string name;
  if (DrawCandidate(name)) Play(name);
}

void cl_SoundAndMusicCtrl::Play(std::string const& name) {
  playcore::i_Game* game = GetGame();
  auto* music =
      game ? ::yarvo::DynamicCast<playcore::cl_MusicGameModule>(game->GetModuleByName(kMusicCtrl))
           : nullptr;
  if (!music) return;
  kernel::cl_String const piece(name.c_str());
  music->ChangeMusic(&piece, false);
  // Set only after a piece was handed over; RenderFrame measures from here whether a choice is
  // still young.
  m_PlayTime = 0.0f;
}

}  // namespace yarvo::orvelii

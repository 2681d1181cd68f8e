// The run: its switches, the start and day lines, and the savegame check after the last day.
#include "orvelii/GameRunController.h"

#include <cstdio>

#include "ViewMask.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/CutsceneController.h"
#include "orvelii/OrvelIIGame.h"
#include "orvelii/TestSuite.h"
#include "orvelii/Testing.h"
#include "orvelii/WorldSessionController.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimulationController.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "shellkit/ProcessInfo.h"
#include "window/Window.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_GameRunController, playcore::cl_GameModule, 0)

cl_GameRunController::en_Outcome cl_GameRunController::ms_Outcome =
    cl_GameRunController::EN_RUN_NOT_STARTED;

namespace {

using kernel::cl_String;
using orvelgameobjects::cl_Dynasty;
using orvelgameobjects::cl_OrvelWorld;

// The property a savegame's world carries its next frame ID in (the simulation controller's).
constexpr char kNextFrameMark[] = "NextFrameID";

services::cl_LogSystem* GameRunCtrlLog() { return services::cl_LogSystem::GetInstance(); }

// A null buffer becomes "", because building a std::string from null is undefined. The pointer is
// to be used while the string it came from still lives; DynastyName copies it into a std::string
// before its local name goes.
char const* TextOf(cl_String const& text) { return text.GetBuffer() ? text.GetBuffer() : ""; }

char const* SeasonName(orvelgameobjects::en_Season season) {
  switch (season) {
    case orvelgameobjects::EN_SEASON_SPRING:
      return "spring";
    case orvelgameobjects::EN_SEASON_SUMMER:
      return "summer";
    case orvelgameobjects::EN_SEASON_AUTUMN:
      return "autumn";
    case orvelgameobjects::EN_SEASON_WINTER:
      return "winter";
    default:
      return "no season";
  }
}

// The format must take exactly one double. snprintf cuts the result to 63 characters and the
// ending zero.
std::string Printed(char const* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

// A dynasty's name for a line of text: its display name, else its number.
std::string DynastyName(cl_Dynasty& dynasty) {
  cl_String name(dynasty.GetObjectName());
  if (!name.IsEmpty()) return TextOf(name);
  // A nameless dynasty with number 3 reads "dynasty 3".
  return "dynasty " + std::to_string(dynasty.GetDynastyNumber());
}

// Null when there is no core yet, no node at that path, or a node of another class; Idle then
// waits for a later turn.
cl_OrvelWorld* CurrentWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? ::yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

// Gives the path for the text of a printed line; nothing is opened here. If the file system can't
// resolve the name, the write root and the name are joined by hand.
std::string WriteRootFile(char const* name) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  cl_String path;
  if (files->ResolvePath(name, path, services::cl_FileSystem::EN_LOCATION_WRITE, true))
    return TextOf(path);
  return std::string(files->GetWriteRootPath()) + "/" + name;
}

}  // namespace

// ---- switches and outcome

void cl_GameRunController::ReadSwitches(playcore::i_Game& game,
                                        shellkit::cl_CommandLineInfo& line) {
  // Turns command line switches into game properties and settings, which Start and other modules
  // read later, so it has to run before the session starts. Parameters without a name and names
  // not listed below are passed over without a message.
  cl_String parameter;
  for (bool more = line.FirstParam(parameter); more; more = line.NextParam(parameter)) {
    cl_String name;
    cl_String value;
    if (!shellkit::cl_CommandLineInfo::GetParamName(parameter, name)) continue;
    shellkit::cl_CommandLineInfo::GetParamValueString(parameter, value);
    if (name == "Days") {
      // Start picks this up as the number of days after which the run ends.
      game.SetValueInt(kDaysProperty, value.ToInteger());
    } else if (name == "Seed") {
      game.SetValueInt(kSeedProperty, value.ToInteger());
    } else if (name == "Campaign") {
      game.SetSettingString("GAME", "Campaign", TextOf(value));
    } else if (name == "Load") {
      game.SetSettingString("GAME", "LoadGame", TextOf(value));
    } else if (name == "CutscenePreview") {
      game.SetValueInt(cl_CutsceneController::kSwitchProperty, value.ToInteger());
    } else if (name == kAutoInputProperty || name == kTestSuiteProperty) {
      // For these two the switch and the property share one name, so the name itself is the key.
      game.SetValueInt(TextOf(name), value.ToInteger());
    }
  }
}

// 0 means success to the calling process. A run that never started and a run that failed both fall
// to the default and give 1.
int cl_GameRunController::ExitCode(bool headless) {
  switch (ms_Outcome) {
    case EN_RUN_DONE:
      return 0;
    // Closing the window ends a game at any time; without a window only the last day does.
    case EN_RUN_GOING:
      return headless ? 1 : 0;
    default:
      return 1;
  }
}

// ---- lines

std::string cl_GameRunController::DayLine(cl_OrvelWorld& world, int day, double framesPerSecond) {
  // Builds one line such as "day 3 (round 7), summer, year 1402 | player Miller: money 5000,
  // members 4 | shadow dynasties 2 | 10.0 frames/s". The day is the run's own count and the round
  // is the world's, so the two can differ.
  std::string line = "day " + std::to_string(day) + " (round " + std::to_string(world.Round()) +
                     "), " + SeasonName(world.Season()) + ", year " +
                     std::to_string(world.GetExactYear());
  int shadows = 0;
  if (kernel::cl_CoreNode* dynasties = world.GetDynastyNode()) {
    for (int i = 0; i < dynasties->GetChildCnt(); ++i) {
      auto* dynasty = ::yarvo::DynamicCast<cl_Dynasty>(dynasties->GetChildAt(i));
      if (!dynasty) continue;
      // Shadow dynasties are counted for the end of the line and not listed one by one.
      if (dynasty->IsShadowDynasty()) {
        ++shadows;
        continue;
      }
      line += std::string(" | ") + (dynasty->IsPlayer() ? "player " : "computer ") +
              DynastyName(*dynasty) +
              Printed(": money %.0f", static_cast<double>(dynasty->GetMoney())) + ", members " +
              std::to_string(dynasty->GetMemberCount()) + (dynasty->IsDead() ? " (dead)" : "");
    }
  }
  line += " | shadow dynasties " + std::to_string(shadows);
  line += Printed(" | %.1f frames/s", framesPerSecond);
  return line;
}

// Gives the bytes of a savegame of this world with the view masked, so that two worlds can be
// compared byte by byte. An empty result means the save failed, which Finish has to tell apart
// from a match.
std::vector<unsigned char> cl_GameRunController::MaskedSave(cl_OrvelWorld& world) {
  return viewmask::WithViewMasked(world, [&world]() {
    kernel::cl_SerializeStream out;
    // Left uncompressed so that the position of the first differing byte, which Finish prints,
    // points into the plain data.
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(world);
    services::cl_MemStream memory;
    if (!out.Save(memory)) return std::vector<unsigned char>();
    // Copied out because the memory stream ends with this function.
    return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
  });
}

// ---- the module

cl_GameRunController::cl_GameRunController() {
  // Asks for the idle event; the run advances entirely from Idle.
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), 0);
  m_ProcessStart = std::chrono::steady_clock::now();
}

cl_GameRunController::~cl_GameRunController() = default;

// Flushed after each line, because output to a pipe or a file is buffered and a line could
// otherwise show up much later than the day it reports.
void cl_GameRunController::Say(std::string const& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  GameRunCtrlLog()->LogText("Run", 0, line.c_str());
}

// Called once a turn: it starts the run when world and session are there, prints a line when the
// round changes, and finishes after the last day. Each way out returns not handled, so the idle
// event stays open to other modules.
playcore::EventReturnType cl_GameRunController::Idle(float) {
  playcore::i_Game* game = GetGame();
  if (!game) return playcore::EVENT_NOT_HANDLED;
  // The hook gets the turn count before it is raised, and it is still called after the run has
  // finished.
  if (auto* self = ::yarvo::DynamicCast<cl_OrvelIIGame>(game)) testing::CallTurnHook(*self, m_Turn);
  ++m_Turn;
  if (m_Finished) return playcore::EVENT_NOT_HANDLED;
  // The test scene runs in place of a world session: closing its window ends it as it ends a
  // game.
  if (ms_Outcome == EN_RUN_NOT_STARTED) {
    playcore::cl_GameModule* scene = game->GetModuleByName(cl_TestSuite::kModuleName);
    if (scene && scene->IsEnabled()) ms_Outcome = EN_RUN_GOING;
  }
  cl_OrvelWorld* world = CurrentWorld();
  auto* session = game->GetModuleByName(cl_WorldSessionController::kModuleName);
  if (!world || !session || !session->IsEnabled()) return playcore::EVENT_NOT_HANDLED;
  if (!m_Started) Start(*world);
  // A change of round is what ends a day. If the round moved on by several between two calls, that
  // still counts as one day and gives one line.
  if (world->Round() == m_LastRound) return playcore::EVENT_NOT_HANDLED;

  auto const now = std::chrono::steady_clock::now();
  // Real time, not game time: 1200 turns in 60 seconds print as 20.0 frames/s. A span of zero
  // seconds prints 0.0 and avoids the division.
  double const seconds = std::chrono::duration<double>(now - m_DayStart).count();
  double const frames = static_cast<double>(m_Turn - m_FramesAtDay);
  m_LastRound = world->Round();
  ++m_DaysDone;
  Say(DayLine(*world, m_DaysDone, seconds > 0.0 ? frames / seconds : 0.0));
  m_DayStart = now;
  m_FramesAtDay = m_Turn;
  // With m_Days at 0 the run has no end of its own.
  if (m_Days > 0 && m_DaysDone >= m_Days) Finish(*world);
  return playcore::EVENT_NOT_HANDLED;
}

void cl_GameRunController::Start(cl_OrvelWorld& world) {
  playcore::i_Game* game = GetGame();
  m_Started = true;
  ms_Outcome = EN_RUN_GOING;
  m_Headless = platform::window::GetRunMode() == platform::window::en_RunMode::Headless;
  // The default goes in first and the Days property, if set, replaces it. With a window the
  // default of 0 leaves the game open-ended.
  m_Days = m_Headless ? kHeadlessDays : 0;
  game->GetValueInt(kDaysProperty, m_Days);
  // Without a display the loop never waits for the clock: each turn is one 0.1 s frame.
  if (m_Headless) {
    for (char const* module : {"SimulationController", "RenderCtrl"}) {
      if (playcore::cl_GameModule* found = game->GetModuleByName(module))
        found->SetValueFloat("FixedFrameRate", kHeadlessFrameRate);
    }
  }
  // Taken from the world as it stands, so the comparison in Idle right after this call sees no
  // change and the day under way isn't reported as done.
  m_LastRound = world.Round();
  // Printed as 0 when no session controller of this class is found.
  unsigned seed = 0;
  if (auto* session = ::yarvo::DynamicCast<cl_WorldSessionController>(
          game->GetModuleByName(cl_WorldSessionController::kModuleName)))
    seed = session->GetSeed();
  cl_String location;
  world.GetValueString("File Location", location);
  cl_String campaign = world.GetCampaignName();
  Say("OrvelII: " + platform::window::GetRunModeText() + " | campaign " +
      (campaign.IsEmpty() ? std::string("none") : std::string(TextOf(campaign))) + " | world " +
      TextOf(location) + " | seed " + std::to_string(seed) + " | days " +
      (m_Days > 0 ? std::to_string(m_Days) : std::string("no end")) + " | log " +
      WriteRootFile("logfile.log"));
  // The clock starts after the setup and the opening line, so the first day's frame rate doesn't
  // include them.
  m_DayStart = std::chrono::steady_clock::now();
  m_FramesAtDay = m_Turn;
}

// Saves the game, loads the file into a second world and compares both worlds' bytes, then asks
// the game to quit.
void cl_GameRunController::Finish(cl_OrvelWorld& world) {
  m_Finished = true;
  // Set to failed up front, so each early way out leaves a failing exit code; the single place
  // that changes it is the match at the end.
  ms_Outcome = EN_RUN_FAILED;
  playcore::i_Game* game = GetGame();
  auto* controller = ::yarvo::DynamicCast<playcore::cl_SimulationController>(
      game->GetModuleByName("SimulationController"));
  cl_SmartPointer<playcore::cl_SaveGameEvent> save = new playcore::cl_SaveGameEvent();
  save->m_FileName = kRunSave;
  // The event carries its result in m_Error, and an empty text means success. Set beforehand, this
  // message stays when there is no controller to process the event.
  save->m_Error = "no simulation controller";
  services::cl_FileSystem::GetInstance()->CreateDirectory("Savegames");
  if (controller) controller->ProcessEvent(*save);
  if (!save->m_Error.IsEmpty()) {
    Say(std::string("savegame ") + kRunSave + " not written: " + TextOf(save->m_Error));
    game->SendCustomMessage("Game", "quit");
    return;
  }
  Say("savegame: " + WriteRootFile(kRunSave));

  // Taken in the same Idle call as the savegame, so no turn passes between the two.
  std::vector<unsigned char> const before = MaskedSave(world);
  services::cl_FileSerializeStream stream;
  // Set before Load, so that the limit holds while the file's objects are being made.
  stream.LimitClasses(cl_OrvelWorld::SavegameClasses());
  bool const loaded = stream.Load(kRunSave);
  cl_SmartPointer<cl_OrvelWorld> fresh;
  // Takes the first world in the file and stops there; after a failed load the loop doesn't run
  // and fresh stays null.
  for (int i = 0; loaded && i < stream.GetSerializeableCnt() && !fresh; ++i)
    fresh = ::yarvo::DynamicCast<cl_OrvelWorld>(stream.GetSerializeable(i));
  if (!fresh) {
    char const* error = stream.GetLastError();
    Say(std::string("loads again: no, ") + (error && *error ? error : "no world in it"));
  } else {
    // The file carries the frame the game had reached, a mark the controller takes off the world
    // it attaches; the fresh world is never attached, so it is taken off here.
    if (fresh->GetProperty(kNextFrameMark)) fresh->RemoveProperty(kNextFrameMark);
    // The bytes must be taken before Exit, while the fresh world is still whole.
    std::vector<unsigned char> const after = MaskedSave(*fresh);
    fresh->Exit();
    // Ends at the first differing byte, or at the shorter length if one save is the start of the
    // other: saves of 1000 and 1200 bytes with the same first 1000 part at byte 1000.
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    // Two failed saves are both empty and would compare as equal, so an empty one doesn't count as
    // a match.
    if (!before.empty() && before == after) {
      Say("loads again: same world");
      ms_Outcome = EN_RUN_DONE;
    } else {
      Say("loads again: a different world (the saves part at byte " + std::to_string(at) + " of " +
          std::to_string(before.size()) + " and " + std::to_string(after.size()) + ")");
    }
  }
  game->SendCustomMessage("Game", "quit");
}

}  // namespace yarvo::orvelii

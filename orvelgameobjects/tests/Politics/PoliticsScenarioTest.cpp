// A town's politics played through on the sample campaign, headless: the timed steps of
// "scenarios/Politics.scenario" become office, poll and court commands that travel through the
// real local relay (each in its network form) and run in their frames. The town's offices, the
// fees, the bribe, the fixed vote and its re-election, the day's office income and the court's
// sentence come out as the game's rules say; a second run of the same seed writes the same sync
// log and the same save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "HudDouble.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/CourtCase.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/PollController.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "lua.h"
#include "playcore/ScriptHelpers.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace politicsscenariotest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

constexpr int kFramesPerMinute = 10;  // frames of 0.1 s
constexpr char kScenario[] = "scenarios/Politics.scenario";

// ---- the scenario file

struct st_Step {
  int m_Minute = 0;  // game minutes after the start
  std::string m_Kind;
  std::vector<std::string> m_Words;
  std::map<std::string, std::string> m_Args;
  int m_Line = 0;
};

// The steps of the file, or an error naming the line.
bool ReadScenario(std::istream& in, std::vector<st_Step>& steps, std::string& error) {
  std::string text;
  int line = 0;
  int last = 0;
  while (std::getline(in, text)) {
    ++line;
    if (size_t const hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string time;
    if (!(words >> time)) continue;
    st_Step step;
    step.m_Line = line;
    int hours = 0, minutes = 0;
    char colon = 0;
    std::istringstream clock(time);
    if (!(clock >> hours >> colon >> minutes) || colon != ':' || hours < 0 || minutes < 0 ||
        minutes > 59 || !clock.eof()) {
      error = "line " + std::to_string(line) + ": a time is H:MM, not " + time;
      return false;
    }
    step.m_Minute = hours * 60 + minutes;
    if (step.m_Minute < last) {
      error = "line " + std::to_string(line) + ": the steps go back in time";
      return false;
    }
    last = step.m_Minute;
    if (!(words >> step.m_Kind)) {
      error = "line " + std::to_string(line) + ": a time without a step";
      return false;
    }
    for (std::string word; words >> word;) {
      if (size_t const equals = word.find('='); equals != std::string::npos) {
        step.m_Args[word.substr(0, equals)] = word.substr(equals + 1);
      } else {
        step.m_Words.push_back(word);
      }
    }
    steps.push_back(std::move(step));
  }
  return true;
}

// ---- one run

// What a run leaves: the town's offices, the money booked, the messages, the save and sync log.
struct st_Run {
  std::vector<std::string> failures;         // steps that could not be carried out
  std::vector<std::string> errors;           // error lines of the log
  std::vector<std::string> news;             // the HUD's type-7 messages, in order
  std::map<std::string, int> ids;            // the scenario's sims by name
  std::map<std::string, std::string> facts;  // what the test looked at, by name and game time
  std::map<int, std::vector<int>> deeds;     // memory events of the deeds done, by actor
  t_Bytes syncLog;
  t_Bytes save;
  t_Bytes resaved;
};

class PoliticsScenario : public DataPackDayTest {
 protected:
  // The sample campaign's new game with the seed, the player's character made from a description.
  // The test binding `binding` joins the scripts' functions when given.
  cl_OrvelWorld* StartSample(unsigned seed, bool (*binding)(void*) = nullptr) {
    FreshScripts();
    if (binding) yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("test", binding);
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
        "orvelgameobjects", &OrvelGameObjects_ScriptBinding);
    // The game's parser, so that the town's news read as they are told.
    yarvo::playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
    cl_BareGame& game = MakeLocalGame(m_spController);
    m_pGame = &game;
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    m_spHud = huddouble::cl_HudDouble::Attach(game);

    AddPlayerDescription(game);

    cl_OrvelWorld* world =
        StartSampleCampaign({.m_Seed = seed, .m_Player = "Ada", .m_SyncLog = true});
    if (!world) return nullptr;
    return world;
  }

  void Frame() {
    m_pGame->Turn(*m_spController, 0.1f);
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
        yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }

  void EndRun(cl_OrvelWorld& world, st_Run& run) {
    for (auto const& event : m_spHud->m_Events) {
      if (event->m_Type != cl_HUDGameEvent::EN_TYPE_NEWS) continue;
      auto* text = yarvo::DynamicCast<yarvo::playcore::i_TextObject>(event->m_spObject.Get());
      run.news.push_back(text ? text->GetLocalizedText().ToUtf8().GetBuffer() : "");
    }
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream syncBytes;
    sync->WriteLog(syncBytes, sync->GetFirstHeldID(),
                   sync->GetLastID() - sync->GetFirstHeldID() + 1);
    run.syncLog.assign(syncBytes.GetData(), syncBytes.GetData() + syncBytes.GetSize());
    StopSyncLog();
    run.save = Uncompressed(world);
    yarvo::services::cl_MemStream source(run.save.data(), static_cast<int>(run.save.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    EXPECT_TRUE(loaded);
    if (loaded) {
      run.resaved = Uncompressed(*loaded);
      loaded->Exit();
    }
    m_spController->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    m_spHud = nullptr;
    m_spController = nullptr;
    yarvo::playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  }

  // Runs the steps for `minutes` game minutes; `observe` sees the world each time a minute is
  // complete.
  using t_Observer = std::function<void(int minute, cl_OrvelWorld&, class cl_Replay&, st_Run&)>;
  st_Run Run(unsigned seed, std::vector<st_Step> const& steps, int minutes,
             t_Observer const& observe);

  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
};

// Carries the scenario's steps out on a world that has just started.
class cl_Replay {
 public:
  cl_Replay(cl_OrvelWorld& world, cl_SimulationController& controller, st_Run& run)
      : m_World(world), m_Controller(controller), m_Run(run) {
    m_pPlayer = world.GetLocalPlayerDynasty();
    if (m_pPlayer && m_pPlayer->GetMember(0))
      m_Run.ids["player"] = m_pPlayer->GetMember(0)->GetID();
  }

  void Do(st_Step const& step) {
    std::string const& kind = step.m_Kind;
    bool done = false;
    if (kind == "town") {
      done = Town(step);
    } else if (kind == "money") {
      done =
          m_pPlayer && m_pPlayer->CreditMoney(static_cast<float>(std::atoi(Word(step, 0).c_str())),
                                              "ScenarioPurse");
    } else if (kind == "member") {
      done = Member(step);
    } else if (kind == "appoint") {
      cl_Sim* sim = SimOf(Word(step, 0));
      cl_Office* office =
          m_pTree ? m_pTree->GetOffice(Int(step, "level"), Int(step, "index")) : nullptr;
      done = sim && office && sim->SetOffice(office, true);
    } else if (kind == "apply" || kind == "reelect") {
      done = OfficeCommand(
          step, kind == "apply" ? cl_OfficeCommand::EN_APPLY : cl_OfficeCommand::EN_REELECT);
    } else if (kind == "bribe") {
      cl_Sim* briber = SimOf(Word(step, 0));
      cl_Sim* voter = SimOf(Arg(step, "voter"));
      done = briber && voter &&
             EventCommand(cl_EventCommand::EN_BRIBE,
                          {{"TargetID", voter->GetID()}, {"InitiatorID", briber->GetID()}});
    } else if (kind == "fix") {
      done = EventCommand(cl_EventCommand::EN_FIX_VOTE,
                          {{"VoterID", Int(step, "voter")}, {"ResultID", Int(step, "result")}});
    } else if (kind == "recount") {
      done = EventCommand(cl_EventCommand::EN_RECOMPUTE, {{"TargetID", 0}});
    } else if (kind == "deed") {
      done = Deed(step);
    } else if (kind == "accuse") {
      done = Accuse(step);
    }
    if (!done) m_Run.failures.push_back("line " + std::to_string(step.m_Line) + ": " + kind);
  }

  cl_OfficeTree* Tree() const { return m_pTree; }
  cl_Court* Court() const { return m_pTown ? m_pTown->GetCourt() : nullptr; }
  cl_Sim* SimOf(std::string const& name) {
    if (name.rfind("holder:", 0) == 0) {
      unsigned level = 0, index = 0;
      if (std::sscanf(name.c_str(), "holder:%u:%u", &level, &index) != 2 || !m_pTree)
        return nullptr;
      cl_Office* office = m_pTree->GetOffice(level, index);
      return office ? yarvo::DynamicCast<cl_Sim>(m_World.GetObjectByID(office->GetHolderID()))
                    : nullptr;
    }
    if (name.rfind("computer:", 0) == 0) {
      // The head of the n-th computer dynasty, in the order of their IDs.
      int const wanted = std::atoi(name.c_str() + 9);
      int n = 0;
      auto* list = m_World.GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs));
      for (size_t i = 0; list && i < list->size(); ++i) {
        auto* dynasty = yarvo::DynamicCast<cl_Dynasty>((*list)[i]);
        if (!dynasty || dynasty->IsPlayer() || dynasty->IsShadowDynasty()) continue;
        if (n++ == wanted) return dynasty->GetMember(0);
      }
      return nullptr;
    }
    auto const found = m_Run.ids.find(name);
    return found == m_Run.ids.end()
               ? nullptr
               : yarvo::DynamicCast<cl_Sim>(m_World.GetObjectByID(found->second));
  }

 private:
  static std::string Word(st_Step const& step, size_t i) {
    return i < step.m_Words.size() ? step.m_Words[i] : "";
  }
  static std::string Arg(st_Step const& step, char const* name) {
    auto const found = step.m_Args.find(name);
    return found == step.m_Args.end() ? "" : found->second;
  }
  static int Int(st_Step const& step, char const* name) {
    return std::atoi(Arg(step, name).c_str());
  }

  bool Town(st_Step const& step) {
    for (int i = 0; i < m_World.GetSettlementCount(); ++i) {
      cl_Settlement* town = m_World.GetSettlement(i);
      if (town && town->GetName() && Word(step, 0) == town->GetName()) m_pTown = town;
    }
    m_pTree = m_pTown ? m_pTown->GetOfficeTree() : nullptr;
    return m_pTree != nullptr;
  }

  // A new sim of the player's dynasty at the town hall, as a campaign's "BossCreate" makes one.
  bool Member(st_Step const& step) {
    if (!m_pTown || !m_pPlayer) return false;
    cl_Building* hall = m_pTown->GetFirstBuildingOf(-1, 23, -1, -1, false);
    cl_Sim* sim = cl_Sim::Create(&m_World, hall, -1, 1, 0, 2);
    if (!sim || !m_pPlayer->AddMember(*sim)) return false;
    m_Run.ids[Word(step, 0)] = sim->GetID();
    return true;
  }

  // The command travels as the player's peer sends it: a host would take it from that peer.
  bool Send(cl_SimCommand& command) {
    if (!m_pPlayer || !cl_OrvelCommandServer::MayPlayerActFor(m_World, m_pPlayer->GetID(), command))
      return false;
    return m_Controller.ProcessCommand(static_cast<cl_Command&>(command)) == COMMAND_CONSUMED;
  }

  bool OfficeCommand(st_Step const& step, int type) {
    cl_Sim* sim = SimOf(Word(step, 0));
    if (!sim || !m_pTree) return false;
    cl_SmartPointer<cl_OfficeCommand> command = new cl_OfficeCommand();
    command->SetTarget(m_pTree->GetID());
    command->m_iType = type;
    command->m_uLevel = static_cast<uint32_t>(Int(step, "level"));
    command->m_uIndex = static_cast<uint32_t>(Int(step, "index"));
    command->m_iSimID = sim->GetID();
    return Send(*command);
  }

  // The deed as a measure's script commits it: it leaves a memory event in the world's memory and
  // the actor's (his dynasty's), and those near who notice it remember it.
  bool Deed(st_Step const& step) {
    cl_Sim* actor = SimOf(Word(step, 0));
    cl_Sim* victim = SimOf(Arg(step, "victim"));
    cl_Action* actions = m_World.GetActionClass();
    cl_ActionData* deed =
        actor && victim && actions
            ? actions->CommitAction(actor, actor, victim, nullptr, Arg(step, "action").c_str())
            : nullptr;
    if (!deed || deed->m_MemoryEventID == -1) return false;
    m_Run.deeds[actor->GetID()].push_back(deed->m_MemoryEventID);
    return true;
  }

  bool Accuse(st_Step const& step) {
    cl_Sim* accuser = SimOf(Word(step, 0));
    cl_Sim* accused = SimOf(Arg(step, "accused"));
    cl_Court* court = m_pTown ? m_pTown->GetCourt() : nullptr;
    if (!accuser || !accused || !court) return false;
    cl_SmartPointer<cl_CourtCommand> command = new cl_CourtCommand();
    command->SetTarget(court->GetID());
    command->m_iType = cl_CourtCommand::EN_ACCUSE;
    command->m_iAccusedID = accused->GetID();
    command->m_iAccuserID = accuser->GetID();
    for (int id : m_Run.deeds[accused->GetID()]) command->m_Evidence.Add(id);
    return Send(*command);
  }

  // The town's running poll: the re-election of the tree, else the trial of the court.
  cl_PollController* RunningPoll() const {
    if (cl_PollController* poll = m_pTree ? m_pTree->GetCurrentPoll() : nullptr) return poll;
    cl_Court* court = m_pTown ? m_pTown->GetCourt() : nullptr;
    for (int slot = 0; court && slot < court->GetCaseSlotCnt(); ++slot) {
      cl_CourtCase* courtCase = court->GetCase(slot);
      if (courtCase && courtCase->GetController()) return courtCase->GetController();
    }
    return nullptr;
  }

  bool EventCommand(int type, std::vector<std::pair<char const*, int>> const& values) {
    cl_PollController* poll = RunningPoll();
    if (!poll) return false;
    cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
    command->SetTarget(poll->GetID());
    command->SetType(type);
    for (auto const& [name, value] : values) command->SetValueInt(name, value);
    return Send(*command);
  }

  cl_OrvelWorld& m_World;
  cl_SimulationController& m_Controller;
  st_Run& m_Run;
  cl_Dynasty* m_pPlayer = nullptr;
  cl_Settlement* m_pTown = nullptr;
  cl_OfficeTree* m_pTree = nullptr;
};

st_Run PoliticsScenario::Run(unsigned seed, std::vector<st_Step> const& steps, int minutes,
                             t_Observer const& observe) {
  st_Run run;
  cl_LogCapture log;
  cl_OrvelWorld* world = StartSample(seed);
  if (!world) return run;
  int const start = world->GetTime().GetTotal();
  cl_Replay replay(*world, *m_spController, run);
  size_t next = 0;
  for (int frame = 0; frame < minutes * kFramesPerMinute; ++frame) {
    int const now = world->GetTime().GetTotal() - start;
    for (; next < steps.size() && steps[next].m_Minute <= now; ++next) replay.Do(steps[next]);
    Frame();
    int const after = world->GetTime().GetTotal() - start;
    if (after != now && observe) observe(after, *world, replay, run);
  }
  for (auto const& record : log.GetRecords()) {
    if (record.m_Level == EN_LOG_LEVEL_ERROR) run.errors.push_back(record.m_Text);
  }
  EndRun(*world, run);
  return run;
}

std::vector<st_Step> LoadScenario() {
  std::ifstream in(std::string(ORVELII_SOURCE_DATA_DIR) + "/" + kScenario);
  std::vector<st_Step> steps;
  std::string error;
  EXPECT_TRUE(in.good()) << kScenario;
  EXPECT_TRUE(ReadScenario(in, steps, error)) << error;
  return steps;
}

// The privileges of each office of the tree, "<type>: <names>" in the tree's order.
std::vector<std::string> Privileges(cl_OfficeTree& tree) {
  std::vector<std::string> out;
  for (unsigned l = 0; l <= tree.GetMaxOfficeLevel(); ++l) {
    cl_OfficeLevel* level = tree.GetOfficeLevel(l);
    for (unsigned i = 0; level && i < level->GetOfficeCnt(); ++i) {
      cl_Office* office = level->GetOffice(i);
      std::string text = std::to_string(office->GetType()) + ":";
      for (int p = 0; p < office->GetNumPrivileges(); ++p)
        text += std::string(" ") + office->GetPrivilegeName(p).GetBuffer();
      out.push_back(text);
    }
  }
  return out;
}

cl_OfficeTree* TreeOf(cl_OrvelWorld& world, char const* town) {
  for (int i = 0; i < world.GetSettlementCount(); ++i) {
    cl_Settlement* settlement = world.GetSettlement(i);
    if (settlement && settlement->GetName() && std::string(town) == settlement->GetName())
      return settlement->GetOfficeTree();
  }
  return nullptr;
}

TEST(PoliticsScenarioFile, TimesAreHoursAndMinutesThatNeverGoBack) {
  struct st_Case {
    char const* text;
    bool ok;
    char const* error;
  };
  st_Case const cases[] = {
      {"0:00 town Ashford\n 1:05 apply player level=0 index=2 # a comment\n", true, ""},
      {"# only comments\n\n", true, ""},
      {"0:60 town Ashford\n", false, "line 1: a time is H:MM, not 0:60"},
      {"1h town Ashford\n", false, "line 1: a time is H:MM, not 1h"},
      {"0:10 town Ashford\n0:05 member Bert\n", false, "line 2: the steps go back in time"},
      {"0:10\n", false, "line 1: a time without a step"},
  };
  for (st_Case const& c : cases) {
    std::istringstream in(c.text);
    std::vector<st_Step> steps;
    std::string error;
    EXPECT_EQ(ReadScenario(in, steps, error), c.ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::istringstream in("0:00 town Ashford\n25:05 apply player level=0 index=2\n");
  std::vector<st_Step> steps;
  std::string error;
  ASSERT_TRUE(ReadScenario(in, steps, error));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].m_Minute, 25 * 60 + 5);
  EXPECT_EQ(steps[1].m_Kind, "apply");
  EXPECT_EQ(steps[1].m_Words, std::vector<std::string>{"player"});
  EXPECT_EQ(steps[1].m_Args.at("level"), "0");
  EXPECT_EQ(steps[1].m_Args.at("index"), "2");
  EXPECT_EQ(steps[1].m_Line, 2);
}

// Game minutes of the day (the sample game starts at midnight).
constexpr int At(int hour, int minute) { return hour * 60 + minute; }

std::string Ids(std::vector<int> const& ids) {
  std::string text;
  for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return text;
}

// The facts of the day the test looks at, noted as text so that two runs compare whole.
void Observe(int minute, cl_OrvelWorld& world, cl_Replay& replay, st_Run& run) {
  cl_OfficeTree* tree = replay.Tree();
  cl_Sim* player = replay.SimOf("player");
  cl_Sim* watchman = replay.SimOf("holder:0:2");
  cl_Dynasty* dynasty = player ? player->GetDynasty() : nullptr;
  if (!tree || !player || !watchman || !dynasty) return;
  auto const note = [&run, minute](std::string const& what, std::string const& value) {
    run.facts[what + " @" + std::to_string(minute / 60) + ":" + (minute % 60 < 10 ? "0" : "") +
              std::to_string(minute % 60)] = value;
  };
  auto const booked = [dynasty](char const* name) {
    return std::to_string(static_cast<int>(dynasty->GetValueFloat(name)));
  };
  auto const applicants = [tree](unsigned level, unsigned index) {
    std::vector<int> ids;
    cl_Office* office = tree->GetOffice(level, index);
    for (int a = 0; office && a < office->GetApplicantCnt(); ++a)
      ids.push_back(office->GetApplicant(a));
    return Ids(ids);
  };
  auto const holder = [tree](unsigned level, unsigned index) {
    cl_Office* office = tree->GetOffice(level, index);
    return office ? std::to_string(office->GetHolderID()) : std::string("none");
  };
  auto const blocked = [tree](unsigned level, unsigned index) {
    cl_Office* office = tree->GetOffice(level, index);
    return office && office->GetBlocked() ? "yes" : "no";
  };
  cl_PollController* poll = tree->GetCurrentPoll();
  auto const row = [poll](int voter) {
    if (!poll) return std::string("no poll");
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", static_cast<double>(poll->GetVoteValue(voter, 0)),
                  static_cast<double>(poll->GetVoteValue(voter, 1)));
    return std::string(text);
  };
  switch (minute) {
    case At(0, 1):
      note("mayor", holder(1, 0));
      note("constable", holder(0, 0));
      note("watchman", holder(0, 2));
      note("tax collector", holder(0, 3));
      note("scribe", holder(0, 1));
      note("land reeve", holder(0, 4));
      note("steward", holder(0, 5));
      for (char const* name : {"player", "Bert", "Cara"})
        note(name, std::to_string(replay.SimOf(name)->GetID()));
      break;
    case At(0, 11):
    case At(0, 16):
      note("constable applicants", applicants(0, 0));
      note("fees", booked("SpendForcharge appliance fee"));
      break;
    case At(0, 26): {
      cl_OfficeLevel* level = tree->GetOfficeLevel(1);
      note("level 1 events", std::to_string(level ? level->GetEvents().size() : 0));
      break;
    }
    case At(1, 26):
      if (poll) {
        std::vector<int> voters, participants, results;
        for (int v = 0; v < poll->GetVoterCnt(); ++v) voters.push_back(poll->GetVoter(v)->simID);
        for (int p = 0; p < poll->GetParticipantCnt(); ++p)
          participants.push_back(poll->GetParticipant(p));
        for (int r = 0; r < poll->GetResultCnt(); ++r)
          results.push_back(static_cast<int>(poll->GetResult(r)));
        note("poll", std::string(poll->GetName() ? poll->GetName() : "") + " type " +
                         std::to_string(poll->GetPollType()) + " voters " + Ids(voters) +
                         " participants " + Ids(participants) + " results " + Ids(results));
      }
      note("mayor blocked", blocked(1, 0));
      break;
    case At(1, 29):
    case At(1, 31):
      note("favour of the watchman for the player",
           std::to_string(watchman->GetCharacterSystem()->GetFavor(*player)));
      note("watchman's votes", row(2));
      note("bribes", booked("SpendForVoter bribing"));
      break;
    case At(1, 36):
    case At(1, 41):
      note("Bert's votes", row(3));
      break;
    case At(1, 56): {
      auto* former =
          yarvo::DynamicCast<cl_Sim>(world.GetObjectByID(std::stoi(run.facts["mayor @0:01"])));
      note("former mayor holds an office", former && former->HasOffice() ? "yes" : "no");
      note("mayor", holder(1, 0));
      note("mayor blocked", blocked(1, 0));
      note("poll running", poll ? "yes" : "no");
      break;
    }
    case At(2, 1):
      note("mayor applicants", applicants(1, 0));
      note("fees", booked("SpendForcharge appliance fee"));
      break;
    case At(13, 6):
    case At(14, 6):
    case At(14, 11):
    case At(14, 36):
    case At(16, 6):
    case At(17, 11):
    case At(17, 36): {
      cl_Court* court = replay.Court();
      std::string cases;
      for (int slot = 0; court && slot < court->GetCaseSlotCnt(); ++slot) {
        cl_CourtCase const* filed = court->GetCase(slot);
        if (!filed) {
          cases += "[empty]";
          continue;
        }
        std::vector<int> judges(filed->m_Judges.begin(), filed->m_Judges.end());
        cases += "[" + std::to_string(filed->m_iAccusedID) + " by " +
                 std::to_string(filed->m_iAccuserID) + " severity " +
                 std::to_string(filed->m_iSeverity) + " judges " + Ids(judges);
        if (cl_CourtCaseController* trial = filed->GetController())
          cases += " trial voting " + std::to_string(trial->GetResult(trial->GetWinner()));
        cases += "]";
      }
      note("court", cases);
      // Evidence is used up once its case is closed.
      auto const deeds = run.deeds.find(std::stoi(run.facts["Bert @0:01"]));
      cl_SimMemory* memory = world.GetMemory();
      if (deeds != run.deeds.end() && memory)
        note("Bert's deed remembered",
             memory->GetEventById(deeds->second.front(), 0) ? "yes" : "no");
      note("tax collector", holder(0, 3));
      note("Bert holds an office", replay.SimOf("Bert")->HasOffice() ? "yes" : "no");
      note("fines", booked("SpendForCourt Fine"));
      note("Cara lives", replay.SimOf("Cara")->GetState(STATE_DEAD) ? "no" : "yes");
      note("mayor", holder(1, 0));
      break;
    }
    case At(12, 1):
    case At(23, 51):
    case At(23, 56):
      note("office income", booked("GotForOfficeIncome"));
      note("mayor", holder(1, 0));
      break;
    default:
      break;
  }
}

TEST_F(PoliticsScenario, ADayOfTownPoliticsFollowsTheRulesAndReplaysAlike) {
  std::vector<st_Step> const steps = LoadScenario();
  ASSERT_FALSE(steps.empty());
  st_Run const first = Run(77, steps, At(24, 0), Observe);
  EXPECT_TRUE(first.failures.empty()) << first.failures.size() << " steps failed, the first "
                                      << (first.failures.empty() ? "" : first.failures.front());
  EXPECT_TRUE(first.errors.empty()) << first.errors.size() << " error lines, the first "
                                    << (first.errors.empty() ? "" : first.errors.front());
  auto const fact = [&first](std::string const& key) {
    auto const found = first.facts.find(key);
    return found == first.facts.end() ? std::string("(not seen)") : found->second;
  };
  std::string const player = fact("player @0:01"), bert = fact("Bert @0:01"),
                    cara = fact("Cara @0:01");
  std::string const mayor = fact("mayor @0:01");

  // The shadow dynasties hold the offices but for the player's Bert, the tax collector.
  EXPECT_NE(mayor, "0");
  EXPECT_EQ(fact("tax collector @0:01"), bert);
  // Two applications, each for the fee of 500; the office's holder defends it first. The repeated
  // application is refused before any fee.
  EXPECT_EQ(fact("constable applicants @0:11"),
            fact("constable @0:01") + " " + player + " " + cara);
  EXPECT_EQ(fact("fees @0:11"), "-1000");
  EXPECT_EQ(fact("constable applicants @0:16"), fact("constable applicants @0:11"));
  EXPECT_EQ(fact("fees @0:16"), "-1000");
  // One re-election event for the office, however often it is asked for.
  EXPECT_EQ(fact("level 1 events @0:26"), "1");
  // An hour after the request was seen the re-election runs, voted by the six holders of level 0
  // with the player who asked among the participants; the office is blocked meanwhile.
  EXPECT_EQ(fact("poll @1:26").rfind("Reelection type 1 voters " + fact("constable @0:01"), 0), 0u)
      << fact("poll @1:26");
  EXPECT_NE(fact("poll @1:26").find(fact("watchman @0:01") + " " + bert), std::string::npos)
      << fact("poll @1:26");
  EXPECT_NE(fact("poll @1:26").find(" " + player + " results 0 1"), std::string::npos)
      << fact("poll @1:26");
  EXPECT_EQ(fact("mayor blocked @1:26"), "yes");
  // The bribe costs 1000, raises the watchman's favour for the player by 10 and recounts: half of
  // that favour more against the holder, 0.1 more for deposing him.
  EXPECT_EQ(fact("bribes @1:29"), "0");
  EXPECT_EQ(fact("bribes @1:31"), "-1000");
  EXPECT_EQ(std::stoi(fact("favour of the watchman for the player @1:31")),
            std::stoi(fact("favour of the watchman for the player @1:29")) + 10);
  // Half the player's favour counts, halved in whole numbers towards zero: 0.1, or 0.08 from below
  // indifference (50).
  int const above = std::stoi(fact("favour of the watchman for the player @1:29")) - 50;
  float const raised = 0.02f * static_cast<float>((above + 10) / 2 - above / 2);
  EXPECT_NEAR(std::stof(fact("watchman's votes @1:31")),
              std::stof(fact("watchman's votes @1:29")) + raised, 0.006f);
  // Bert's vote is fixed to depose; a recount leaves it fixed.
  EXPECT_EQ(fact("Bert's votes @1:36"), "1.00 -1.00");
  EXPECT_EQ(fact("Bert's votes @1:41"), "1.00 -1.00");
  // The poll has ended: the mayor is deposed, the office free and open again, the town told.
  EXPECT_EQ(fact("mayor @1:56"), "0");
  EXPECT_EQ(fact("mayor blocked @1:56"), "no");
  EXPECT_EQ(fact("poll running @1:56"), "no");
  EXPECT_EQ(fact("former mayor holds an office @1:56"), "no");
  bool deposedNews = false;
  for (std::string const& text : first.news)
    deposedNews = deposedNews || text.find("was reelected from") != std::string::npos;
  EXPECT_TRUE(deposedNews);
  EXPECT_EQ(fact("mayor applicants @2:01"), cara);
  EXPECT_EQ(fact("fees @2:01"), "-1500");
  // The day's office income: level 1 pays Cara 250 at 23:55, not before.
  EXPECT_EQ(fact("mayor @12:01"), cara);
  EXPECT_EQ(fact("office income @23:51"), "0");
  EXPECT_EQ(fact("office income @23:56"), "250");

  // The court: Bert's assault (alignment 80) makes a case of severity 30, judged by the mayor and
  // the holders of level 0 but the accused; the trial opens at the first five minutes after the
  // hour has passed. The mayor acquits her kinsman, the five indifferent judges score 30 / 3 = 10:
  // loss of all offices, carried out and told; the evidence is used up.
  std::string const judges = cara + " " + fact("constable @0:01") + " " + fact("scribe @0:01") +
                             " " + fact("watchman @0:01") + " " + fact("land reeve @0:01") + " " +
                             fact("steward @0:01");
  EXPECT_EQ(fact("court @13:06"),
            "[" + bert + " by " + player + " severity 30 judges " + judges + "]");
  EXPECT_EQ(fact("court @14:06"), fact("court @13:06"));
  EXPECT_EQ(fact("court @14:11"),
            "[" + bert + " by " + player + " severity 30 judges " + judges + " trial voting 3]");
  EXPECT_EQ(fact("Bert's deed remembered @14:11"), "yes");
  EXPECT_EQ(fact("court @14:36"), "[empty]");
  EXPECT_EQ(fact("Bert holds an office @14:36"), "no");
  EXPECT_EQ(fact("tax collector @14:36"), "0");
  EXPECT_EQ(fact("Bert's deed remembered @14:36"), "no");
  // Cara's murderous deed (alignment 100): severity 50, judged by level 0 alone (she is the
  // mayor), 50 / 3 = 16 lies nearest the fine: 1000 booked as the court's fine. The case takes
  // the free slot.
  std::string const levelZero = fact("constable @0:01") + " " + fact("scribe @0:01") + " " +
                                fact("watchman @0:01") + " " + fact("land reeve @0:01") + " " +
                                fact("steward @0:01");
  EXPECT_EQ(fact("court @16:06"),
            "[" + cara + " by " + player + " severity 50 judges " + levelZero + "]");
  EXPECT_EQ(fact("court @17:11"),
            "[" + cara + " by " + player + " severity 50 judges " + levelZero + " trial voting 4]");
  EXPECT_EQ(fact("fines @17:11"), "0");
  EXPECT_EQ(fact("court @17:36"), "[empty]");
  EXPECT_EQ(fact("fines @17:36"), "-1000");
  EXPECT_EQ(fact("Cara lives @17:36"), "yes");
  EXPECT_EQ(fact("mayor @17:36"), cara);
  int sentences = 0;
  for (std::string const& text : first.news) {
    if (text.find("was sentenced to loose all charges") != std::string::npos ||
        text.find("was sentenced to a fine of 1000") != std::string::npos)
      ++sentences;
  }
  EXPECT_EQ(sentences, 2);

  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.resaved == first.save)
      << "differ first at " << FirstDifference(first.save, first.resaved);
  st_Run const second = Run(77, steps, At(24, 0), Observe);
  EXPECT_EQ(second.facts, first.facts);
  EXPECT_TRUE(second.syncLog == first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

TEST_F(PoliticsScenario, TheSampleOfficeScriptsNameTheirPrivilegesAsTheOfficesAreMadeAndLoaded) {
  std::vector<std::string> const expected = {"1:",
                                             "2:",
                                             "4:",
                                             "1650: ChangeTurnoverTax CollectTaxes",
                                             "1651: SellLand",
                                             "1652: SearchSuspect LockTownHall",
                                             "3:"};
  cl_LogCapture log;
  cl_OrvelWorld* world = StartSample(5);
  ASSERT_NE(world, nullptr);
  cl_OfficeTree* tree = TreeOf(*world, "Brookby");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Privileges(*tree), expected);
  ASSERT_NE(tree->GetOfficeByPrivilege("SellLand"), nullptr);
  EXPECT_EQ(tree->GetOfficeByPrivilege("SellLand")->GetOfficeType(), 9);
  // The privileges are not saved: a loaded world's offices name them again.
  t_Bytes const save = Uncompressed(*world);
  yarvo::services::cl_MemStream source(save.data(), static_cast<int>(save.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  cl_OfficeTree* loadedTree = TreeOf(*loaded, "Brookby");
  ASSERT_NE(loadedTree, nullptr);
  EXPECT_EQ(Privileges(*loadedTree), Privileges(*tree));
  EXPECT_TRUE(Uncompressed(*loaded) == save);
  loaded->Exit();
  for (auto const& record : log.GetRecords())
    EXPECT_NE(record.m_Level, EN_LOG_LEVEL_ERROR) << record.m_Text;
  st_Run run;
  EndRun(*world, run);
}

}  // namespace
}  // namespace politicsscenariotest

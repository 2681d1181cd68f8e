// The sample campaign's computer dynasties left to their plan trees for ten game days, headless:
// the data pack's plans start measures on the dynasties' people (each plan notes what it did in
// the log), buy or raise workshops, buy a title where its workshop limit stops the dynasty, hire,
// gather squads that walk to the dynasty's buildings, and court and marry: a spouse of another
// class lets the labour planner buy a workshop of that class. Each dynasty ends with more than the
// one workshop its labour planner buys in the first hour; a squad forms and acts; and a second run
// of the same seed saves the same bytes. The run prints a table of each computer dynasty's money,
// members, buildings, their levels and workers at every day's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"

namespace samplecomputerplans {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace services = yarvo::services;

constexpr int kFramesPerMinute = 10;  // frames of 0.1 s
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kDays = 10;

// What the plans note in the log, by the dynasty they plan for and the deed ("Hire starts
// HireWorker", "Expand buys a workshop"), and every error line.
class cl_StartedMeasures : public services::i_LogModule {
 public:
  cl_StartedMeasures() { services::cl_LogSystem::GetInstance()->Attach(this); }
  ~cl_StartedMeasures() override { services::cl_LogSystem::GetInstance()->Detach(this); }
  cl_StartedMeasures(cl_StartedMeasures const&) = delete;
  cl_StartedMeasures& operator=(cl_StartedMeasures const&) = delete;

  void Write(services::st_LogRecord const& record) override {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (record.m_Level == services::EN_LOG_LEVEL_ERROR) m_Errors.push_back(record.m_Text);
    // "AI plan <plan>: dynasty <id> <deed>"
    static std::string const kPlan = "AI plan ";
    std::string const& text = record.m_Text;
    size_t const at = text.find(kPlan);
    size_t const colon = at == std::string::npos ? at : text.find(": dynasty ", at);
    if (colon == std::string::npos) return;
    size_t const id = colon + 10;
    size_t const deed = text.find(' ', id);
    if (deed == std::string::npos) return;
    std::string const plan = text.substr(at + kPlan.size(), colon - at - kPlan.size());
    ++m_ByDynasty[std::atoi(text.c_str() + id)][plan + " " + text.substr(deed + 1)];
  }

  std::mutex m_Lock;
  std::map<int, std::map<std::string, int>> m_ByDynasty;  // dynasty ID → deed → times
  std::vector<std::string> m_Errors;
};

struct st_Day {
  int money = 0;
  int members = 0;
  int buildings = 0;
  int workers = 0;
  int levels = 0;  // the buildings' levels summed
};

struct st_Dynasty {
  int id = 0;
  std::vector<st_Day> days;
  st_Day start;                      // two hours in, after the labour planner's purchase
  std::map<std::string, int> deeds;  // what its plans noted, by plan and deed
  int squadsFormed = 0;              // squads its members led
  int squadsActed = 0;               // of them, squads that got ready and set off
};

struct st_Run {
  std::vector<st_Dynasty> computers;
  std::vector<std::string> errors;
  t_Bytes save;
};

class SampleComputerPlans : public DataPackDayTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    AddPlayerDescription(game);
    UseGameFilterManager();

    cl_StartedMeasures log;
    cl_OrvelWorld* world = StartSampleCampaign({.m_Seed = seed, .m_Player = "Ada"});
    if (!world) return run;

    std::vector<cl_Dynasty*> computers;
    if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
        if (dynasty && dynasty->IsComputer() && !dynasty->IsShadowDynasty()) {
          computers.push_back(dynasty);
          run.computers.push_back({});
          run.computers.back().id = dynasty->GetID();
        }
      }
    }

    // The squads seen led by a member of each dynasty, and those of them seen on their way.
    std::vector<std::set<cl_AISquad*>> formed(computers.size());
    std::vector<std::set<cl_AISquad*>> acted(computers.size());
    std::vector<cl_SmartPointer<cl_AISquad>> held;  // so that no address is reused
    yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    for (int day = 0; day < kDays; ++day) {
      for (int minute = 0; minute < kMinutesPerDay; ++minute) {
        for (int frame = 0; frame < kFramesPerMinute; ++frame) {
          game.Turn(*controller, 0.1f);
          scripts->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
          // A squad near its destination may gather, go and end within a game minute.
          for (size_t k = 0; k < computers.size(); ++k) {
            for (int i = 0; i < computers[k]->GetMemberCount(); ++i) {
              cl_Sim* member = computers[k]->GetMember(i);
              cl_AISquad* squad = member ? member->SquadGet() : nullptr;
              if (!squad || squad->GetLeader() != member) continue;
              if (formed[k].insert(squad).second) held.emplace_back(squad);
              if (squad->GetState() == SQUAD_EXECUTING) acted[k].insert(squad);
            }
          }
        }
        if (day == 0 && minute == 2 * 60) {
          for (size_t k = 0; k < computers.size(); ++k) run.computers[k].start = Row(*computers[k]);
        }
      }
      for (size_t k = 0; k < computers.size(); ++k)
        run.computers[k].days.push_back(Row(*computers[k]));
    }

    {
      std::lock_guard<std::mutex> guard(log.m_Lock);
      for (size_t k = 0; k < computers.size(); ++k) {
        run.computers[k].squadsFormed = static_cast<int>(formed[k].size());
        run.computers[k].squadsActed = static_cast<int>(acted[k].size());
        run.computers[k].deeds = log.m_ByDynasty[computers[k]->GetID()];
      }
      run.errors = log.m_Errors;
    }
    run.save = Uncompressed(*world);
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return run;
  }

  static st_Day Row(cl_Dynasty& dynasty) {
    st_Day row{static_cast<int>(dynasty.GetMoney()), dynasty.GetMemberCount(), 0,
               dynasty.GetWorkerCount(-1), 0};
    for (cl_Building* building : dynasty.Buildings()) {
      ++row.buildings;
      row.levels += building->GetLevel();
    }
    return row;
  }

  // The table of the run: a row per day, a column group per computer dynasty.
  static void Print(st_Run const& run) {
    std::printf("day");
    for (st_Dynasty const& dynasty : run.computers)
      std::printf(" | dynasty %d: money members buildings levels workers", dynasty.id);
    std::printf("\n");
    for (size_t day = 0; day < kDays; ++day) {
      std::printf("%3zu", day + 1);
      for (st_Dynasty const& dynasty : run.computers) {
        if (day >= dynasty.days.size()) continue;
        st_Day const& row = dynasty.days[day];
        std::printf(" | %*d %7d %9d %6d %7d", 17, row.money, row.members, row.buildings, row.levels,
                    row.workers);
      }
      std::printf("\n");
    }
    for (st_Dynasty const& dynasty : run.computers) {
      std::printf("dynasty %d: squads formed %d, acted %d; the plans:", dynasty.id,
                  dynasty.squadsFormed, dynasty.squadsActed);
      for (auto const& [deed, count] : dynasty.deeds) std::printf(" [%s] %d", deed.c_str(), count);
      std::printf("\n");
    }
  }
};

TEST_F(SampleComputerPlans, TheComputerDynastiesActThroughTheirPlansForTenDaysAndSaveAlike) {
  st_Run const first = Run(77);
  Print(first);
  ASSERT_EQ(first.computers.size(), 2u);
  EXPECT_TRUE(first.errors.empty())
      << first.errors.size()
      << " error lines, the first: " << (first.errors.empty() ? "" : first.errors.front());
  int squadsActed = 0;
  int marriages = 0;
  int grown = 0;
  for (st_Dynasty const& dynasty : first.computers) {
    SCOPED_TRACE(dynasty.id);
    ASSERT_EQ(dynasty.days.size(), static_cast<size_t>(kDays));
    EXPECT_GT(dynasty.deeds.count("Visit starts MoveTo"), 0u) << "the family's visits";
    // One workshop is all a starting title allows: the dynasty expands by rising a rank.
    EXPECT_GT(dynasty.deeds.count("Expand starts BuyNobilityTitle"), 0u);
    // The labour planner buys one workshop beside the home in the first hour; the plans add a
    // building, a level or a worker.
    st_Day const& last = dynasty.days.back();
    EXPECT_TRUE(last.buildings > dynasty.start.buildings || last.levels > dynasty.start.levels ||
                last.workers > dynasty.start.workers)
        << "buildings " << last.buildings << ", levels " << last.levels << ", workers "
        << last.workers;
    EXPECT_GT(last.money, 0) << "the plans spent the dynasty into debt";
    EXPECT_GE(last.members, 1);
    EXPECT_GT(dynasty.deeds.count("Court starts Flirt"), 0u) << "an unmarried head courts";
    squadsActed += dynasty.squadsActed;
    if (dynasty.deeds.count("Court marries")) marriages += dynasty.deeds.at("Court marries");
    if (last.buildings > dynasty.start.buildings) ++grown;
  }
  EXPECT_GT(squadsActed, 0) << "no squad formed and went on its way";
  EXPECT_GT(marriages, 0) << "no courtship ended in a wedding";
  // A spouse of another class opens the workshops of that class to the labour planner.
  EXPECT_GT(grown, 0) << "no dynasty added a workshop";

  st_Run const second = Run(77);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace samplecomputerplans

// economy: the economy's tuning core for the designers who balance the data pack.
//   economy <data pack folder> <work folder> <command>...
// reads the pack's database, builds its item table and need model and runs the commands in
// order over one tuning state, printing each page it is asked for:
//   needs                                    the needs page: population, weights, workshop hours
//   population <total> <p1> <p2> <p3> <p4>   the total and the shares of ranks 1 to 4 in percent
//   weight <need> <rank> <value>             one need weight (needs 2 to 11, ranks 1 to 5)
//   item <id>                                the item page of one item
//   need <need>                              the goods of one need by rank
//   load <file>                              a market definition from the work folder
//   save [<file>]                            the page as a market definition ("market.val")
// Files are named inside the work folder; the data pack is only read. Exit code 0 when every
// command did its work, 1 otherwise (the other commands still run).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/EconomyTuning.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/FileSystem.h"

using namespace yarvo;
using orvelgameobjects::cl_EconomyTuning;

namespace {

// A whole number; false when the text is none.
bool Number(char const* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// The data pack read, the work folder the write root, the game library started and a world
// whose need model knows the pack's goods.
class cl_Session {
 public:
  cl_Session(char const* pack, char const* work) {
    services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
    if (!files->Init(pack, work, pack)) {
      std::fprintf(stderr, "economy: cannot use %s with %s\n", pack, work);
      return;
    }
    services::cl_Database* database = services::cl_Database::Create();
    if (!database || !database->Import("db/tables.dbt")) {
      std::fprintf(stderr, "economy: the data pack's database db/tables.dbt cannot be read\n");
      return;
    }
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    core->RegisterNode(*database, "\\Database", true);
    orvelgameobjects::InitLib(*core);
    m_bLib = true;
    orvelgameobjects::cl_OrvelObject::InitState();
    orvelgameobjects::cl_OrvelWorld::FillProductInfo();
    m_spWorld = new orvelgameobjects::cl_OrvelWorld();
    m_spWorld->GetNeedClass()->Init(m_spWorld);
  }
  ~cl_Session() {
    m_spWorld = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_bLib) orvelgameobjects::ExitLib();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
  }
  cl_Session(cl_Session const&) = delete;
  cl_Session& operator=(cl_Session const&) = delete;
  orvelgameobjects::cl_Need* Need() const {
    return m_spWorld ? m_spWorld->GetNeedClass() : nullptr;
  }

 private:
  cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> m_spWorld;
  bool m_bLib = false;
};

bool IsCommand(std::string const& word) {
  for (char const* command : {"needs", "population", "weight", "item", "need", "load", "save"}) {
    if (word == command) return true;
  }
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: economy <data pack folder> <work folder> <command>...\n"
               "  needs | population <total> <p1> <p2> <p3> <p4> | weight <need> <rank> <value>\n"
               "  item <id> | need <need> | load <file> | save [<file>]\n");
  return 2;
}

// Runs the command at argv[at]; moves `at` past its arguments. False when it failed.
bool Run(cl_EconomyTuning& tuning, int argc, char** argv, int& at) {
  std::string const command = argv[at++];
  auto args = [&](int count) { return at + count <= argc; };
  long a = 0, b = 0, c = 0, d = 0, e = 0;
  if (command == "needs") {
    std::fputs(tuning.NeedsPageText().c_str(), stdout);
    return true;
  }
  if (command == "population" && args(5)) {
    bool const ok = Number(argv[at], a) && a >= 0 && Number(argv[at + 1], b) &&
                    Number(argv[at + 2], c) && Number(argv[at + 3], d) && Number(argv[at + 4], e);
    at += 5;
    return ok &&
           tuning.SetPopulation(static_cast<unsigned>(a), static_cast<int>(b), static_cast<int>(c),
                                static_cast<int>(d), static_cast<int>(e));
  }
  if (command == "weight" && args(3)) {
    bool const ok = Number(argv[at], a) && Number(argv[at + 1], b) &&
                    tuning.SetWeightField(static_cast<int>(a), static_cast<int>(b), argv[at + 2]);
    at += 3;
    return ok;
  }
  if ((command == "item" || command == "need") && args(1)) {
    bool const number = Number(argv[at++], a);
    if (command == "item") {
      if (!number || !tuning.ShowItemInfo(static_cast<int>(a))) return false;
      std::fputs(tuning.ItemPageText().c_str(), stdout);
    } else {
      if (!number || !tuning.ShowNeedOverview(static_cast<int>(a))) return false;
      std::fputs(tuning.NeedOverviewText().c_str(), stdout);
    }
    return true;
  }
  if (command == "load" && args(1)) return tuning.LoadMarketDefinition(argv[at++]);
  if (command == "save") {
    char const* name = args(1) && !IsCommand(argv[at]) ? argv[at++] : nullptr;
    return tuning.SaveMarketDefinition(name);
  }
  std::fprintf(stderr, "economy: %s: unknown command or missing arguments\n", command.c_str());
  at = argc;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  cl_Session session(argv[1], argv[2]);
  cl_EconomyTuning& tuning = cl_EconomyTuning::Shared();
  if (!session.Need() || !tuning.OpenNeedsPage(session.Need())) {
    std::fprintf(stderr, "economy: the data pack gives no need model\n");
    return 1;
  }
  bool ok = true;
  for (int at = 3; at < argc;) {
    char const* command = argv[at];
    if (!Run(tuning, argc, argv, at)) {
      std::fprintf(stderr, "economy: %s failed\n", command);
      ok = false;
    }
  }
  tuning.CloseNeedsPage();
  return ok ? 0 : 1;
}

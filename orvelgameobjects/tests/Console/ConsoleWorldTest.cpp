// The world, camera and engine-check commands: the scheduler, save checks and sizes of classes,
// resource types and a town's offices; and every command of the console on the sample world with
// its objects selected, with none and with IDs that name nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ConsoleSampleFixture.h"
#include "PuncherDouble.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SimSchedule.h"

namespace consoletest {

// A class the save check writes and reads: one number each way.
class cl_ConsoleProbe : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ConsoleProbe"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    // The literal is an int, so one record holds a single 4-byte number.
    stream << 7;
    return true;
  }
  bool Load(kernel::cl_SerializeStream& stream) override {
    int value = 0;
    // The value is not looked at; reading it moves the stream on by as much as Save wrote, which
    // is what the check measures.
    stream >> value;
    return true;
  }
};
// Writes two numbers and reads one back.
class cl_ConsoleShortProbe : public cl_ConsoleProbe {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ConsoleShortProbe"; }
  char const* NameOfBaseClass() const override { return "cl_ConsoleProbe"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    // Load is inherited and reads one int, so reading ends 4 bytes short of what is written here.
    stream << 7 << 8;
    return true;
  }
};
// A family head without a create function.
class i_ConsoleProbes : public kernel::cl_Serializeable {
  // Being an interface, it can't be made by name; the tests use it to see how the commands treat
  // such a head.
  YARVO_DECLARE_INTERFACE()
};
class cl_ConsoleFamilyProbe : public i_ConsoleProbes {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ConsoleFamilyProbe"; }
  char const* NameOfBaseClass() const override { return "i_ConsoleProbes"; }
};

// These entries tie each class to its name and its base. The commands look classes up by name, and
// the forms with a star follow the bases to the whole family.
YARVO_IMPLEMENT_CLASS(cl_ConsoleProbe, yarvo::kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_ConsoleShortProbe, cl_ConsoleProbe, 0)
YARVO_IMPLEMENT_INTERFACE(i_ConsoleProbes, yarvo::kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_ConsoleFamilyProbe, i_ConsoleProbes, 0)

namespace {

using ConsoleWorld = ConsoleFixture;
using ConsoleWorldOnTheSample = ConsoleSampleTest;

constexpr char kNothing[] = "999999";  // an ID no sample object has

// Every path of the core's node tree, depth first.
void NodePaths(kernel::cl_CoreNode* node, std::vector<std::string>& out) {
  // Lets a caller pass the root without asking whether there is one; the list then stays as it
  // was.
  if (!node) return;
  kernel::cl_String path;
  node->GetPath(path);
  // A node whose path has no buffer still adds an empty entry, so that it counts when two lists
  // are compared.
  out.push_back(path.GetBuffer() ? path.GetBuffer() : "");
  // A parent comes before its children, and the children in their stored order, so two lists are
  // equal only when the order is too.
  for (int i = 0; i < node->GetChildCnt(); ++i) NodePaths(node->GetChildAt(i), out);
}

// Covers a clean round trip, one read too short, unknown names, a missing argument and a whole
// family. Apart from the missing argument, the command returns true throughout, so the outcome has
// to be read from its lines.
TEST_F(ConsoleWorld, SaveCheckWritesReadsAndComparesOneClassOrAFamily) {
  EXPECT_TRUE(Run("savecheck cl_ConsoleProbe"));
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(IndexOf(Texts(), "size of file: "), 0);
  EXPECT_EQ(Texts().back(), "check of 'cl_ConsoleProbe' successfull");

  // A core node carries the two test values through the round trip.
  EXPECT_TRUE(Run("savecheck cl_CoreNode"));
  EXPECT_EQ(Texts().back(), "check of 'cl_CoreNode' successfull");

  // The stream finds the record that was read short and goes on from its end.
  EXPECT_TRUE(Run("savecheck cl_ConsoleShortProbe"));
  // A failed comparison writes its one error line and neither the size nor the success line.
  ASSERT_EQ(m_Lines.size(), 1u);
  int written = 0;
  int read = 0;
  // The result of 2 means that both numbers were found, so the text around them matched up to the
  // second one.
  ASSERT_EQ(std::sscanf(m_Lines[0].m_Text.c_str(),
                        "SaveCheck: different file position after load - write:%d / read:%d",
                        &written, &read),
            2)
      << m_Lines[0].m_Text;
  // Both numbers are positions in the stream. If writing ended at 40, reading must have ended at
  // 36.
  EXPECT_EQ(written - read, 4) << "one number of two read";
  EXPECT_EQ(m_Lines[0].m_Level, services::EN_LOG_LEVEL_ERROR);

  EXPECT_TRUE(Run("savecheck cl_NoSuchClass"));
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "SaveClass: Unable to create an object named 'cl_NoSuchClass'!"});
  EXPECT_TRUE(Run("savecheck *i_NoSuchFamily"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Sorry, no class 'i_NoSuchFamily' found"});
  EXPECT_FALSE(Run("savecheck"));

  // The family without its head, which has no create function.
  EXPECT_TRUE(Run("savecheck *i_ConsoleProbes"));
  std::vector<std::string> const family = Texts();
  // One member gives four lines: its name, the size, the result and an empty line. A line about
  // the head would make it more.
  ASSERT_EQ(family.size(), 4u);
  EXPECT_EQ(family[0], "checking: cl_ConsoleFamilyProbe");
  EXPECT_EQ(family[1].rfind("size of file: ", 0), 0u);
  EXPECT_EQ(family[2], "check of 'cl_ConsoleFamilyProbe' successfull");
  EXPECT_EQ(family[3], "");
}

// The size is compared with the compiler's own sizeof, so it stays right when a class gains
// fields. The line comes at warning level even though nothing failed.
TEST_F(ConsoleWorld, SizeOfReportsTheSizeTheClassRecorded) {
  EXPECT_TRUE(Run("sizeof cl_Sim"));
  ASSERT_EQ(m_Lines.size(), 1u);
  EXPECT_EQ(m_Lines[0].m_Text, "Sizeof(cl_Sim) = " + std::to_string(sizeof(cl_Sim)));
  EXPECT_EQ(m_Lines[0].m_Level, services::EN_LOG_LEVEL_WARNING);
  // The star takes the named class itself and those derived from it, the base first.
  EXPECT_TRUE(Run("sizeof *cl_ConsoleProbe"));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "Sizeof(cl_ConsoleProbe) = " + std::to_string(sizeof(cl_ConsoleProbe)),
                "Sizeof(cl_ConsoleShortProbe) = " + std::to_string(sizeof(cl_ConsoleShortProbe))}));
  // The size is asked of an object made for the purpose, so a class without a create function
  // gives the same message as an unknown one.
  EXPECT_TRUE(Run("sizeof i_ConsoleProbes"));
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "SaveClass: Unable to create an object named 'i_ConsoleProbes'!"});
}

// An ID without an object gives the list of everything, and the ID of a sim gives only its own
// events under another heading.
TEST_F(ConsoleWorld, ScheduleOfAnIdNamingNothingListsTheWholeScheduler) {
  cl_Sim* anna = Named("Anna");
  ASSERT_NE(anna, nullptr);
  cl_SimSchedule* schedule = m_spWorld->GetSchedule();
  ASSERT_NE(schedule, nullptr);
  // The world may have events of its own, so the expected total is counted from here.
  int const before = schedule->GetEventCount();
  // Round 2, hour 7 and minute 5 must come out padded, as "0002 at 07:05".
  ASSERT_TRUE(schedule->AddEvent("Wake", anna, cl_OrvelTime(2, 7, 5), EN_SCHEDULE_ROUNDLY, -1,
                                 nullptr, nullptr));
  // The smart pointer keeps the sim alive up to its removal below, whoever else lets go of it.
  cl_SmartPointer<cl_Sim> gone = Named("Gone");
  ASSERT_TRUE(schedule->AddEvent("Leave", gone, cl_OrvelTime(3, 8, 0), EN_SCHEDULE_ONCE, -1,
                                 nullptr, nullptr));
  // Gone at the end of the frame, as the world removes objects.
  m_spWorld->DetachObject(*gone);
  m_spWorld->RemoveObjects();

  EXPECT_TRUE(Run("schedule 999999"));
  std::vector<std::string> const all = Texts();
  ASSERT_FALSE(all.empty());
  // The gone sim's event is counted, not shown.
  EXPECT_EQ(all[0], "Events stored in scheduler: " + std::to_string(before + 2));
  EXPECT_GE(IndexOf(all, "Wake executes roundly"), 0);
  // The line break belongs to the record's text. IndexOf compares only the beginning, so more may
  // follow.
  EXPECT_GE(IndexOf(all, "Next event: 0002 at 07:05\n"), 0);
  EXPECT_EQ(IndexOf(all, "Leave executes"), -1);

  EXPECT_TRUE(Run("schedule " + std::to_string(anna->GetID())));
  std::vector<std::string> const own = Texts();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own[0], "Events for object " + std::to_string(anna->GetID()));
  EXPECT_GE(IndexOf(own, "Wake executes roundly"), 0);
}

// A bare "seed" lists the choices, and a number picks from that list. Entry 0 resets, so the
// number chosen is always one above the stored type: 1 stores 0, and 0 stores -1.
TEST_F(ConsoleWorldOnTheSample, SeedResetsOrSetsTheResourceType) {
  ASSERT_TRUE(StartWithSelection(94));
  auto* resource = yarvo::DynamicCast<cl_OrvelResource>(m_pResource);
  ASSERT_NE(resource, nullptr);
  ASSERT_GT(resource->GetTypeCount(), 0);
  // With the resource as the only selected object, the lines counted below are its own.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*resource);
  std::vector<std::string> const types = Texts(Run("seed"));
  // One line for each type and one more for the reset at the top.
  ASSERT_EQ(types.size(), static_cast<size_t>(resource->GetTypeCount()) + 1);
  EXPECT_EQ(types[0], "0) reset resource");
  EXPECT_EQ(types[1].rfind("1) Item: ", 0), 0u);
  Run("seed 1");
  EXPECT_EQ(resource->GetSelectedType(), 0);
  Run("seed 0");
  EXPECT_EQ(resource->GetSelectedType(), -1);
}

// "campos" takes the camera out of a room onto the terrain, over the ground point, zoomed out as
// far as the camera's settings let it (80000 is beyond every camera's highest point).
TEST_F(ConsoleWorldOnTheSample, CamposPutsTheCameraOnTheTerrainOverThePointZoomedOut) {
  // The selection is not needed here, so the sample is started without it.
  ASSERT_TRUE(StartSample());
  bool result = false;
  Run("campos 1200 3400", &result);
  EXPECT_TRUE(result) << "without a camera controller there is nothing to move";
  cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(*m_pGame);
  ASSERT_NE(camera, nullptr);
  camera->SwitchToMode(cl_OrvelCameraCtrl::CAMMODE_NORMAL);
  cl_Room* room = nullptr;
  // Keeps the first main room found; buildings without one leave the pointer null and the search
  // goes on.
  for (cl_Building* building : Objects<cl_Building>())
    if (!room) room = building->GetMainRoom();
  ASSERT_NE(room, nullptr) << "the sample has a building with rooms";
  huddouble::ArriveIn(*camera, room->GetID(), room->GetBuilding()->GetID());
  // Makes sure that the camera really is inside, or the later check for terrain would prove
  // nothing.
  ASSERT_TRUE(camera->IsIndoor());
  // Read the way the game's settings give it, with 5500 when there is no such entry.
  float const highest = m_pGame->GetSettingFloat("GAME", "CameraMaxHeight", 5500.0f);
  float zoom = 0.0f;
  // Starts at a quarter of the highest point, 1375 for 5500, so that the command has to change the
  // zoom to pass.
  camera->SetZoom(highest / 4.0f);
  ASSERT_TRUE(camera->GetZoom(zoom));
  ASSERT_LT(zoom, highest);

  Run("campos 1200 3400", &result);
  EXPECT_TRUE(result);
  EXPECT_TRUE(camera->IsTerrain());
  services::cl_Vector3 const at = camera->GetPos();
  // The two arguments are x and z; the height follows from the zoom and is not compared here.
  EXPECT_FLOAT_EQ(at.x, 1200.0f);
  EXPECT_FLOAT_EQ(at.z, 3400.0f);
  ASSERT_TRUE(camera->GetZoom(zoom));
  EXPECT_FLOAT_EQ(zoom, highest);

  // A coordinate missing: false, and the camera stays where it is.
  for (char const* line : {"campos 5", "campos", "campos x 7"}) {
    Run(line, &result);
    EXPECT_FALSE(result) << line;
    EXPECT_FLOAT_EQ(camera->GetPos().x, 1200.0f) << line;
  }
  // The camera was attached by this test, and Unselect removes only the HUD, so it is taken off
  // here.
  m_pGame->DetachModule("CameraCtrl");
}

// The expected town and counts are worked out from the world itself, so the test holds whatever
// offices the sample's town has.
TEST_F(ConsoleWorldOnTheSample, OfficesOfTheTownNearestTheCamera) {
  ASSERT_TRUE(StartWithSelection(94));
  services::cl_Vector3 position;
  m_pWorld->GetCameraPosition(position);
  // The town is looked up from the camera's position, as the command names none.
  cl_Settlement* town = m_pWorld->GetNearestSettlement(position);
  ASSERT_NE(town, nullptr);
  cl_OfficeTree* tree = town->GetOfficeTree();
  ASSERT_NE(tree, nullptr);
  // Goes through levels 1 to 9 with places 0 to 9 on each and counts those with an office; -1
  // stands for all levels.
  auto offices = [tree](int level) {
    int count = 0;
    for (int l = 1; l <= 9; ++l)
      for (int i = 0; i < 10; ++i)
        count += (level == -1 || level == l) && tree->GetOffice(l, i) ? 1 : 0;
    return count;
  };
  // Counts only the lines for offices, so headings between them do no harm.
  auto listed = [](std::vector<std::string> const& texts) {
    int count = 0;
    for (std::string const& text : texts) count += text.rfind("Office ", 0) == 0 ? 1 : 0;
    return count;
  };
  // With no office at all, the comparisons below would hold for a command that wrote nothing.
  ASSERT_GT(offices(-1), 0);
  EXPECT_EQ(listed(Texts(Run("off"))), offices(-1));
  EXPECT_EQ(listed(Texts(Run("off 1"))), offices(1));
  std::vector<st_Line> const one = Run("off 1 0");
  ASSERT_EQ(listed(Texts(one)), tree->GetOffice(1, 0) ? 1 : 0);
  if (tree->GetOffice(1, 0)) {
    // The coloured office line has index 1, since another line comes before it.
    EXPECT_EQ(one.at(1).m_Colour, 0xFFA500u);
  }
}

// The two commands are linked: beam moves the first citizen, and updateseg must then punch at that
// new place.
TEST_F(ConsoleWorldOnTheSample, BeamPlacesTheSelectedSimsAndUpdatesegPunchesAtTheFirst) {
  ASSERT_TRUE(StartWithSelection(94));
  // Taken before the beam, to show afterwards that the selected building did not move along with
  // the sims.
  services::cl_Vector3 const building = m_pBuilding->GetPosition();
  SelectAll();
  bool done = false;
  Run("beam 1234.5 678", &done);
  EXPECT_TRUE(done);
  for (cl_Sim* sim : m_Citizens) {
    EXPECT_FLOAT_EQ(sim->GetPosition().x, 1234.5f);
    EXPECT_FLOAT_EQ(sim->GetPosition().z, 678.0f);
  }
  EXPECT_FLOAT_EQ(m_pBuilding->GetPosition().x, building.x) << "only sims are beamed";
  EXPECT_FLOAT_EQ(m_pBuilding->GetPosition().z, building.z);

  // A circle of 3 under the first selected object, cut into whatever lies there.
  std::vector<puncherdouble::st_Punch>& punches =
      puncherdouble::cl_TerrainCollisionPuncher::Calls();
  // The list of calls is shared by the whole program, so earlier punches are thrown away before
  // counting.
  punches.clear();
  Run("updateseg", &done);
  EXPECT_TRUE(done);
  ASSERT_EQ(punches.size(), 1u);
  EXPECT_TRUE(punches[0].m_bCircle);
  EXPECT_EQ(punches[0].m_fRadius, 3.0f);
  EXPECT_EQ(punches[0].m_Params, (st_PunchParams{-1, -1, 12, 12, 128, 4, false}));
  EXPECT_EQ(punches[0].m_Flag, 0);
  // The first selected object is the first citizen, which now stands at 1234.5 and 678.
  EXPECT_FLOAT_EQ(punches[0].m_Position.x, 1234.5f);
  EXPECT_FLOAT_EQ(punches[0].m_Position.z, 678.0f);

  // Without a selection there is no place to punch, so the command must return false and cut
  // nothing.
  m_spSelection->RemoveAllLinks();
  punches.clear();
  Run("updateseg", &done);
  EXPECT_FALSE(done);
  EXPECT_TRUE(punches.empty());
}

// Three calls in a row on one sim: it takes an existing office, is refused the same one again, and
// loses it by asking for a place that does not exist.
TEST_F(ConsoleWorldOnTheSample, OfftakeGivesTheSimTheOfficeOrWhereThereIsNoneTakesItsOwn) {
  ASSERT_TRUE(StartWithSelection(94));
  services::cl_Vector3 camera;
  m_pWorld->GetCameraPosition(camera);
  cl_Settlement* town = m_pWorld->GetNearestSettlement(camera);
  ASSERT_NE(town, nullptr);
  cl_OfficeTree* tree = town->GetOfficeTree();
  ASSERT_NE(tree, nullptr);
  int level = 0;
  int index = 0;
  cl_Office* office = nullptr;
  // Both loops stop at the first office found, and level and index are set in the same step, so
  // they still name its place afterwards.
  for (int l = 1; !office && l <= 9; ++l) {
    for (int i = 0; !office && i < 10; ++i) {
      office = tree->GetOffice(l, i);
      level = l;
      index = i;
    }
  }
  ASSERT_NE(office, nullptr);
  cl_Sim* sim = m_Citizens[0];
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*sim);
  std::string const place = std::to_string(level) + "/" + std::to_string(index);
  EXPECT_EQ(Texts(Run("offtake " + std::to_string(level) + " " + std::to_string(index))),
            std::vector<std::string>{"Succesfully take office " + place});
  int settlement = 0;
  int held = 0;
  int heldIndex = 0;
  // Fills all three values; only the level and the place are compared with the request.
  sim->GetOffice(settlement, held, heldIndex);
  EXPECT_EQ(held, level);
  EXPECT_EQ(heldIndex, index);
  // The office and the sim must agree on who holds it, as each side keeps its own record.
  EXPECT_EQ(office->GetHolderID(), sim->GetID());
  EXPECT_EQ(Texts(Run("offtake " + std::to_string(level) + " " + std::to_string(index))),
            std::vector<std::string>{"Unable to take the office " + place});

  // Place 99 lies outside the ten searched above. The line still speaks of success, but what
  // follows shows that the sim's own office is gone.
  EXPECT_EQ(Texts(Run("offtake 9 99")), std::vector<std::string>{"Succesfully take office 9/99"});
  sim->GetOffice(settlement, held, heldIndex);
  EXPECT_EQ(held, -1);
  EXPECT_NE(office->GetHolderID(), sim->GetID());
}

// All buildings are selected at once. Afterwards none may have a next level, which -1 says, nor an
// upgrade left on offer.
TEST_F(ConsoleWorldOnTheSample, MaxRaisesBuildingsToTheirTopAndBuildsTheirUpgrades) {
  ASSERT_TRUE(StartWithSelection(94));
  using t_Offered = kernel::cl_Array<cl_Building::st_UpgradeInfo const*>;
  std::vector<cl_Building*> const buildings = Objects<cl_Building>();
  m_spSelection->RemoveAllLinks();
  bool topWithUpgrades = false;
  for (cl_Building* building : buildings) {
    m_spSelection->AddLink(*building);
    t_Offered offered;
    building->GetUpgradeList(offered);
    // Notes whether some building cannot rise any further but still has upgrades to build, a case
    // that raising levels alone would not finish.
    topWithUpgrades |= building->GetLevelUpBuilding() == -1 && offered.GetSize() > 0;
  }
  ASSERT_TRUE(topWithUpgrades) << "the sample has a building at its top with upgrades for sale";
  bool done = false;
  Run("max", &done);
  EXPECT_TRUE(done);
  for (cl_Building* building : buildings) {
    t_Offered offered;
    building->GetUpgradeList(offered);
    EXPECT_EQ(building->GetLevelUpBuilding(), -1) << building->GetID();
    EXPECT_EQ(offered.GetSize(), 0) << building->GetID();
  }
}

// The objects the checks make belong to nothing: neither the core's tree nor the world's savegame
// shows them afterwards.
TEST_F(ConsoleWorldOnTheSample, ASaveCheckOfEveryClassLeavesTheWorldAndTheNodeTreeAsTheyWere) {
  ASSERT_TRUE(StartWithSelection(94));
  std::vector<unsigned char> const before = MaskedSave();
  std::vector<std::string> nodesBefore;
  NodePaths(kernel::cl_Core::GetInstance()->GetRoot(), nodesBefore);
  bool done = false;
  std::vector<std::string> const texts = Texts(Run("savecheck *cl_Serializeable", &done));
  EXPECT_TRUE(done);
  int checked = 0;
  for (std::string const& text : texts) checked += text.rfind("checking: ", 0) == 0 ? 1 : 0;
  // A lower bound, so that a family search that found next to nothing cannot pass.
  EXPECT_GT(checked, 100);
  // A measure made for the check gives back the identifiers it drew; no second world is made.
  EXPECT_GE(IndexOf(texts, "check of 'cl_Measure' successfull"), 0);
  // The world's class is refused by name, as the objects of the running sample depend on the one
  // in play.
  EXPECT_GE(IndexOf(texts,
                    "SaveCheck: 'cl_OrvelWorld' is a world; none is made beside the world "
                    "in play"),
            0);
  // This command makes objects too, so it runs before the second look at the tree and the
  // savegame.
  Run("sizeof *cl_Serializeable", &done);
  EXPECT_TRUE(done);
  std::vector<std::string> nodesAfter;
  NodePaths(kernel::cl_Core::GetInstance()->GetRoot(), nodesAfter);
  EXPECT_EQ(nodesAfter, nodesBefore);
  std::vector<unsigned char> const after = MaskedSave();
  EXPECT_TRUE(after == before) << datapackday::FirstDifference(before, after);
}

// Looks for commands that break on a full selection, an empty one or an unknown ID. Their results
// are not checked, since several lines are meant to fail.
TEST_F(ConsoleWorldOnTheSample, EveryCommandRunsOnTheSelectionWithoutOneAndOnIdsNamingNothing) {
  ASSERT_TRUE(StartWithSelection(94));
  ASSERT_NE(m_pMarket, nullptr) << "the sample has a market";
  std::string const building = std::to_string(m_pBuilding->GetID());
  // The lines run in this order on one world, so later ones meet what earlier ones changed, such
  // as stocks, ages and offices.
  std::vector<std::string> const lines = {
      "item 1", "item Wheat", "item Nothing", "stock", "stockadd 1 5", "stockadd Wheat -2 1",
      "stockclear", "production", "money 10", "money", "hp", "hp 50", "setprogress",
      "setprogress 10", "setability 1", "setability NoSuchAbility", "setage 20", "xp 10", "title",
      "title 2", "marry", "getchild", "state sick 1", "state sick 0", "impact", "impact 1 1 1",
      "dynimpact", "dynimpact 1 1 1", "penalty", "penalty prison 2", "behavior", "behavior Idle",
      "evadd", "evadd 7 1 2", "schedule", "savecheck cl_CoreNode", "sizeof cl_Sim", "beam 100 100",
      "campos 10 10", "camrot 45", "seed", "seed 1", "seed 0", "updateseg", "max", "off", "off 1",
      "off 1 0", "offtake 1 0", "schedule " + building,
      // IDs that name nothing.
      std::string("stock ") + kNothing, std::string("stockclear ") + kNothing,
      std::string("stockadd 1 5 0 ") + kNothing, std::string("production ") + kNothing,
      std::string("schedule ") + kNothing, std::string("marry ") + kNothing,
      std::string("evadd 7 ") + kNothing + " " + kNothing, std::string("item ") + kNothing,
      std::string("dynimpact 1 1 1 ") + kNothing, std::string("stockadd 1 5 7")};
  for (std::string const& line : lines) {
    // Rebuilt for each line, with the market added as a fifth object, so that the goods commands
    // also meet a market building.
    SelectAll();
    m_spSelection->AddLink(*m_pMarket);
    Run(line);
  }
  // The second pass runs the same lines on the already changed world, now with nothing selected.
  m_spSelection->RemoveAllLinks();
  for (std::string const& line : lines) {
    // The text looked for would mean that a command could not be run at all, which an empty
    // selection is no reason for.
    std::vector<st_Line> const written = Run(line);
    // The changing commands act on the selection: an empty one is named or ends them.
    for (st_Line const& one : written)
      EXPECT_EQ(one.m_Text.find("not available"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace consoletest

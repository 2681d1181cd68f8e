// The console's world, camera and engine-check commands: the scheduler, a save/load round trip
// and the instance size of classes, moving sims at once, the game camera, resource types, the
// terrain path grid, building upgrades and a town's offices.
#include <string>
#include <vector>

#include "ConsoleSupport.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimSchedule.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {

using namespace console;

namespace {

// Limits the listing without targets: the count line gives the full number, but only the first 20
// positions are looked at, including those whose target no longer resolves.
constexpr int kScheduleListed = 20;
constexpr float kCameraZoom = 80000.0f;
constexpr int kUpgradeRounds = 10;
// A level-up chain that led back to a level it had passed would never end.
constexpr int kMaxLevelUps = 32;
constexpr int kBeamArea = 4;
constexpr float kPunchRadius = 3.0f;
// Levels run from 1 to this one inclusive, while the positions within a level run from 0 to 9, so
// an unfiltered listing looks up 9 x 10 = 90 offices.
constexpr int kMaxOfficeLevel = 9;
constexpr int kOfficesPerLevel = 10;

// Finds the camera through the node tree on each call and keeps no pointer, so a caller must
// expect null when there is no core, no game node or no camera module of this class.
cl_OrvelCameraCtrl* Camera() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}

// What the class registry made, let go its own way: a counted object through its count.
void Dispose(cl_Root* made) {
  if (!made) return;
  if (auto* counted = yarvo::DynamicCast<cl_RootRef>(made)) {
    // Taking the object into a smart pointer gives it one holder, and leaving the scope drops that
    // holder, which ends the object through its count. The return matters: running on to the
    // delete below would free it a second time.
    cl_SmartPointer<cl_RootRef> last = counted;
    return;
  }
  delete made;
}

// An object of the class, held once; null (and the made object let go) when the class cannot
// make one or it cannot be saved.
cl_SmartPointer<kernel::cl_Serializeable> MakeSerializeable(char const* className) {
  cl_Root* made = cl_ClassRegistrar::CreateObject(className);
  cl_SmartPointer<kernel::cl_Serializeable> object =
      yarvo::DynamicCast<kernel::cl_Serializeable>(made);
  // A failed cast leaves the made object without an owner, because the smart pointer then holds
  // null. It is disposed of through made, the one pointer still leading to it.
  if (!object) {
    Dispose(made);
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                     "SaveClass: Unable to create an object named '%s'!", className);
  }
  return object;
}

// What an object made only to be checked takes from the world in play, given back when the check
// ends: a measure draws its unique identifier from the world's counter when it is constructed,
// and the check constructs two (the one made and the one loaded).
class cl_WorldCountersKept {
 public:
  // Remembers both the counter's value and whether the property existed at all. The destructor
  // needs the difference: a world that had no such property must lose it again rather than keep
  // one holding 0.
  cl_WorldCountersKept() {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    m_spWorld = core ? yarvo::DynamicCast<playcore::cl_SimWorld>(core->FindNode("\\World", false))
                     : nullptr;
    if (m_spWorld)
      m_bHad = m_spWorld->GetValueInt(playcore::cl_Measure::ms_pUniqueIDProperty, m_Last);
  }
  ~cl_WorldCountersKept() {
    // The smart pointer has kept the world alive until now, so writing back is valid even if
    // others let it go in the meantime.
    if (!m_spWorld) return;
    if (m_bHad) {
      m_spWorld->SetValueInt(playcore::cl_Measure::ms_pUniqueIDProperty, m_Last);
    } else {
      m_spWorld->RemoveProperty(playcore::cl_Measure::ms_pUniqueIDProperty);
    }
  }
  // Copying is ruled out because a second copy would write the old value back a second time, at a
  // moment nobody planned.
  cl_WorldCountersKept(cl_WorldCountersKept const&) = delete;
  cl_WorldCountersKept& operator=(cl_WorldCountersKept const&) = delete;

 private:
  cl_SmartPointer<playcore::cl_SimWorld> m_spWorld;
  bool m_bHad = false;
  int m_Last = 0;
};

// A world made beside the one in play would take over what there is once per process (the
// running scripts, the statistics, the memory-event counter) when it loads or goes: no world is
// made for a check.
bool IsWorldClass(char const* className) {
  // A name that is not registered answers false, so it goes on to MakeSerializeable, which reports
  // it.
  st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(className);
  return cs && cl_Root::IsKindOf(cs, &playcore::cl_SimWorld::m_cs);
}

std::string LastError(kernel::cl_SerializeStream const& stream) {
  kernel::cl_String text;
  stream.GetLastError(text);
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// The town nearest to the game camera; null when the world has none.
cl_Settlement* CameraTown(cl_OrvelWorld& world) {
  services::cl_Vector3 position;
  world.GetCameraPosition(position);
  return world.GetNearestSettlement(position);
}

}  // namespace

// ---- the scheduler

void cl_OrvelConsole::PrintScheduledEvent(t_ScheduleEvent const& event) {
  static char const* const kRepeats[] = {"once", "hourly", "roundly", "yearly"};
  char const* repeat = event.m_Type >= EN_SCHEDULE_ONCE && event.m_Type <= EN_SCHEDULE_YEARLY
                           ? kRepeats[event.m_Type]
                           : "???";
  services::cl_LogSystem& log = Log();
  log.LogMessage(kChannel, "%s executes %s",
                 event.m_Name.GetBuffer() ? event.m_Name.GetBuffer() : "", repeat);
  log.LogMessage(kChannel, "Next event: %04d at %02d:%02d\n", event.m_Time.Round(),
                 event.m_Time.Hour(), event.m_Time.Minute());
}

// With targets it lists the events of each; without them it falls back to the head of the whole
// schedule. GetTargetObjects logs its error line for an empty selection before that fallback, so
// the line does not mean that the command failed. TargetsOrError is not used here because an empty
// list is a valid case.
bool cl_OrvelConsole::Schedule(kernel::cl_CoreNode const& args) {
  t_Targets targets;
  GetTargetObjects(args, "0", targets);
  cl_SimSchedule* schedule = m_pWorld->GetSchedule();
  services::cl_LogSystem& log = Log();
  if (targets.empty()) {
    // A missing schedule counts as 0 events, which also keeps the loop below from using the null
    // pointer.
    int const count = schedule ? schedule->GetEventCount() : 0;
    log.LogMessage(kChannel, "Events stored in scheduler: %d", count);
    for (int i = 0; i < count && i < kScheduleListed; ++i) {
      t_ScheduleEvent const* event = schedule->GetEvent(i);
      cl_OrvelObject* object = event ? m_pWorld->GetOrvelObjectByID(event->m_TargetID) : nullptr;
      if (!object) continue;
      PrintObjectInfo(object, true);
      PrintScheduledEvent(*event);
    }
    return true;
  }
  for (playcore::cl_SimObject* target : targets) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(target);
    if (!object) continue;
    log.LogMessage(kChannel, "Events for object %d", object->GetID());
    PrintObjectInfo(object, true);
    std::vector<t_ScheduleEvent const*> events;
    if (schedule) schedule->GetAllEventsById(object->GetID(), events);
    for (t_ScheduleEvent const* event : events) PrintScheduledEvent(*event);
  }
  return true;
}

// ---- classes

bool cl_OrvelConsole::ClassCheck(kernel::cl_CoreNode const& args, bool sizeOnly) {
  // Objects made here take identities from counters the world's peers share.
  if (!SinglePlayerOnly(sizeOnly ? "sizeof" : "savecheck")) return false;
  kernel::cl_String typed;
  if (!args.GetValueString("0", typed)) return false;
  std::string const name = typed.GetBuffer() ? typed.GetBuffer() : "";
  // A plain name checks one class. A leading '*' is cut off and the rest names a base: "*cl_Sim"
  // looks up "cl_Sim" and walks the registry for the classes derived from it. The empty test comes
  // first so that name[0] is read only from a name with content.
  if (name.empty() || name[0] != '*') {
    return sizeOnly ? SizeOfClass(name.c_str()) : SaveCheck(name.c_str());
  }
  std::string const baseName = name.substr(1);
  st_ObjectCreateStruct const* base = cl_ClassRegistrar::FindCreateStruct(baseName.c_str());
  if (!base) {
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Sorry, no class '%s' found",
                     baseName.c_str());
    return true;
  }
  int const count = cl_ClassRegistrar::GetClassCount();
  for (int i = 0; i < count; ++i) {
    st_ObjectCreateStruct const* cs = cl_ClassRegistrar::GetCreateStruct(i);
    // Abstract classes have no create function: nothing to make.
    if (!cs || !cs->m_CreateFunc || !cs->m_ClassName || !cl_Root::IsKindOf(cs, base)) continue;
    if (sizeOnly) {
      SizeOfClass(cs->m_ClassName);
      continue;
    }
    Log().LogMessage(kChannel, "checking: %s", cs->m_ClassName);
    // The result is ignored on purpose of the walk: a class that fails writes its own error line
    // and the next one is still checked.
    SaveCheck(cs->m_ClassName);
    Log().LogMessage(kChannel, "%s", "");
  }
  return true;
}

// Makes an object, marks it, saves it to memory, loads it back and compares. Failures are told by
// log lines, not by the return value, which is true on each path.
bool cl_OrvelConsole::SaveCheck(char const* className) {
  if (IsWorldClass(className)) {
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                     "SaveCheck: '%s' is a world; none is made beside the world in play",
                     className);
    return true;
  }
  // Declared before the object and the streams because locals are destroyed in reverse order: the
  // made and loaded objects go first, and the counter is put back last. Moved further down, it
  // would remember a value the new object had already advanced.
  cl_WorldCountersKept const kept;
  cl_SmartPointer<kernel::cl_Serializeable> object = MakeSerializeable(className);
  if (!object) return true;
  services::cl_LogSystem& log = Log();
  auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(object);
  // Only a node can carry properties and a name, so only a node gets the two test values. The
  // comparison after loading looks for exactly 42 and this same string; change them in both places
  // together.
  if (node) {
    node->SetValueInt("TestValueInt", 42);
    node->SetValueString("TestValueString", "cl_OrvelWorld::_SaveClass");
    std::string renamed = "cl_OrvelConsole::SaveCheck: ";
    if (node->GetName()) renamed += node->GetName();
    node->SetName(renamed.c_str());
  }

  // Sized records: a record whose Load reads other than its Save wrote is found by the stream,
  // which goes on from the record's end, so the rest still loads and the check can say so.
  services::cl_MemStream written;
  {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_DEFAULT);
    out.AddSerializeable(*object);
    if (!out.Save(written)) {
      log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "error writing '%s' to file: %s",
                     className, LastError(out).c_str());
      return true;
    }
  }
  services::cl_MemStream read(written.GetData(), written.GetSize(), true);
  kernel::cl_SerializeStream in;
  if (!in.Load(read)) {
    log.LogMessage(kChannel, "error loading file: %s", LastError(in).c_str());
    return true;
  }
  auto* loaded = in.GetSerializeableCnt() > 0
                     ? yarvo::DynamicCast<kernel::cl_CoreNode>(in.GetSerializeable(0))
                     : nullptr;
  // The loaded object must be of the same sort as the saved one: a node has to come back as a node
  // with both test values, and something that was no node must not come back as one.
  if (node) {
    int number = 0;
    kernel::cl_String text;
    if (!loaded) {
      ErrorLine("SaveCheck: error invalid class tree");
      return true;
    }
    if (!loaded->GetValueInt("TestValueInt", number) || number != 42) {
      ErrorLine("SaveCheck: error reading int property");
      return true;
    }
    if (!loaded->GetValueString("TestValueString", text) || !text.GetBuffer() ||
        std::string(text.GetBuffer()) != "cl_OrvelWorld::_SaveClass") {
      ErrorLine("SaveCheck: error reading string property");
      return true;
    }
  } else if (loaded) {
    ErrorLine("SaveCheck: error invalid class tree");
    return true;
  }
  int writePosition = written.GetSize();
  int readPosition = read.Tell();
  // The check fails on either sign: a record the stream itself reports as mismatched, or a reader
  // that stopped elsewhere than the end of what was written. If 200 bytes were written, the reader
  // has to stand at 200.
  if (in.GetRecordMismatch(writePosition, readPosition) || writePosition != readPosition) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                   "SaveCheck: different file position after load - write:%d / read:%d",
                   writePosition, readPosition);
    return true;
  }
  log.LogMessage(kChannel, "size of file: %d", written.GetSize());
  log.LogMessage(kChannel, "check of '%s' successfull", className);
  return true;
}

// An instance is needed only to reach its class record; the figure is read from that record, or is
// 0 if the object gives none.
bool cl_OrvelConsole::SizeOfClass(char const* className) {
  cl_WorldCountersKept const kept;
  cl_SmartPointer<kernel::cl_Serializeable> object = MakeSerializeable(className);
  if (!object) return true;
  // The size the class recorded when it was compiled; the instance goes through its count.
  st_ObjectCreateStruct const* cs = object->GetCreateStruct();
  Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_WARNING, "Sizeof(%s) = %d", className,
                   static_cast<int>(cs ? cs->m_InstanceSize : 0));
  return true;
}

// ---- sims, camera and resources

bool cl_OrvelConsole::Beam(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("beam")) return false;
  float x = 0.0f;
  float z = 0.0f;
  // Both coordinates are required and are read before the targets, so a mistyped command moves
  // nobody.
  if (!args.GetValueFloat("0", x) || !args.GetValueFloat("1", z)) {
    ErrorLine("Error Parameter 1/2 : Expected floats");
    return false;
  }
  t_Targets targets;
  // Null as ID argument means the selection: arguments "0" and "1" are coordinates here and must
  // not be read as an object ID.
  GetTargetObjects(args, nullptr, targets);
  for (playcore::cl_SimObject* target : targets) {
    cl_MovingSimObject* sim = SimMover(AsSim(target));
    if (!sim) continue;
    // Made anew for each sim, so that no two sims are handed the same position object. The height
    // is given as 0.
    cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
    position->SetPosition(services::cl_Vector3(x, 0.0f, z));
    position->SetMoveAreaID(kBeamArea);
    sim->BeamMeUp(position, true);
  }
  return true;
}

// Numbers that do not parse answer false, but a missing camera is passed over in silence and
// answers true. The camera is brought to the terrain before its position and zoom are set.
bool cl_OrvelConsole::CameraPosition(kernel::cl_CoreNode const& args) {
  float x = 0.0f;
  float z = 0.0f;
  if (!args.GetValueFloat("0", x) || !args.GetValueFloat("1", z)) return false;
  if (cl_OrvelCameraCtrl* camera = Camera()) {
    if (!camera->IsTerrain()) camera->EnterTerrain();
    services::cl_Vector3 position;
    position.x = x;
    position.z = z;
    camera->SetPos(position);
    camera->SetZoom(kCameraZoom);
  }
  return true;
}

bool cl_OrvelConsole::CameraRotation(kernel::cl_CoreNode const& args) {
  float angle = 0.0f;
  if (!args.GetValueFloat("0", angle)) return false;
  if (cl_OrvelCameraCtrl* camera = Camera()) camera->SetYRot(angle);
  return true;
}

bool cl_OrvelConsole::Seed(kernel::cl_CoreNode const& args) {
  int number = -1;
  // Without an argument the number stays -1, which lists the types; the listing changes nothing
  // and is therefore open to multiplayer games. Another number sets a type and needs the guard.
  args.GetValueInt("0", number);
  if (number != -1 && !SinglePlayerOnly("seed")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  services::cl_LogSystem& log = Log();
  for (playcore::cl_SimObject* target : targets) {
    auto* resource = yarvo::DynamicCast<cl_OrvelResource>(target);
    if (!resource) continue;
    if (number == -1) {
      log.LogMessage(kChannel, "0) reset resource");
      std::vector<t_ResourceEntry> const* types = resource->GetTypes();
      for (size_t i = 0; types && i < types->size(); ++i) {
        t_ResourceEntry const& type = (*types)[i];
        t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(type.m_iItemID);
        log.LogMessage(
            kChannel, "%d) Item: %s / Capacity: %d / Script: %s", static_cast<int>(i) + 1,
            item && item->name.GetBuffer() ? item->name.GetBuffer() : "(unkown)", type.m_iCapacity,
            type.m_ScriptFunction.GetBuffer() ? type.m_ScriptFunction.GetBuffer() : "");
      }
    } else {
      // The listing numbers the types from 1, while SetType counts from 0: typing 1 sets entry 0,
      // and typing 0, listed as the reset, passes -1.
      resource->SetType(number - 1);
    }
  }
  return true;
}

bool cl_OrvelConsole::UpdateSegment() {
  if (!SinglePlayerOnly("updateseg")) return false;
  cl_SmartPointer<playcore::i_SimPathFinder> finder = m_pWorld->GetPathFinder();
  if (!finder) return false;
  playcore::cl_SimObject* first = nullptr;
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  // Links that are no cl_SimObject are skipped until one fits; its position becomes the centre of
  // the circle. Further selected objects have no effect.
  for (int i = 0; selection && !first && i < selection->GetLinkCnt(); ++i)
    first = yarvo::DynamicCast<playcore::cl_SimObject>(selection->GetLinkAt(i));
  if (!first) return false;
  st_PunchParams params;
  params.m_CoreTexture = -1;
  params.m_EdgeTexture = -1;
  params.m_CoreType = 12;
  params.m_EdgeType = 12;
  params.m_CoreThreshold = 128;
  params.m_EdgeThreshold = 4;
  params.m_bOnlyBetter = false;
  cl_TerrainCollisionPuncher::PunchCircleToTerrain(m_pWorld, first->GetPosition(), kPunchRadius,
                                                   params, false);
  return true;
}

bool cl_OrvelConsole::Maximize(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("max")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  for (playcore::cl_SimObject* target : targets) {
    auto* building = yarvo::DynamicCast<cl_Building>(target);
    if (!building) continue;
    // Climbs one level at a time and asks again after each, since the next building depends on the
    // one just reached. The climb ends when there is no next level (-1), when a step fails, or at
    // the limit.
    for (int step = 0; step < kMaxLevelUps; ++step) {
      int const next = building->GetLevelUpBuilding();
      if (next == -1 || !building->InternalLevelUp(next, true)) break;
    }
    for (int round = 0; round < kUpgradeRounds; ++round) {
      // The list is fetched afresh in each round, so an upgrade that becomes listed after others
      // were built is reached in a later round. Levels come first, so the upgrades asked for are
      // those of the final level.
      kernel::cl_Array<cl_Building::st_UpgradeInfo const*> upgrades;
      building->GetUpgradeList(upgrades);
      for (int i = 0; i < upgrades.GetSize(); ++i) {
        if (upgrades[i]) building->BuildUpgrade(upgrades[i]->ID, false);
      }
    }
  }
  return true;
}

// ---- offices

bool cl_OrvelConsole::Offices(kernel::cl_CoreNode const& args) {
  int level = -1;
  int index = -1;
  args.GetValueInt("0", level);
  args.GetValueInt("1", index);
  cl_Settlement* town = CameraTown(*m_pWorld);
  // False without a town, as neither command can go on without an office tree to look in.
  if (!town) return false;
  cl_OfficeTree* tree = town->GetOfficeTree();
  services::cl_LogSystem& log = Log();
  for (int l = 1; tree && l <= kMaxOfficeLevel; ++l) {
    // -1 means that no filter was given, so "off" lists the whole tree, "off 3" level 3 and "off 3
    // 2" the single position 2 of level 3.
    if (level != -1 && level != l) continue;
    for (int i = 0; i < kOfficesPerLevel; ++i) {
      if (index != -1 && index != i) continue;
      cl_Office* office = tree->GetOffice(static_cast<unsigned>(l), static_cast<unsigned>(i));
      if (!office) continue;
      cl_Sim* holder = AsSim(m_pWorld->GetObjectByID(office->GetHolderID()));
      cl_CharacterSystem const* character = SimCharacterSystem(holder);
      // The label depends on the holder's gender: a vacant office gets the male form, and a held
      // one gets it only if the holder's gender is 1.
      bool const male = !holder || (character && character->GetGender() == 1);
      kernel::cl_String label;
      tree->GetOfficeLabel(static_cast<unsigned>(l), static_cast<unsigned>(i), label, male);
      log.LogMessage(kChannel, "%s", "");
      log.LogMessage(kChannel, kOrange, "Office %s (Lvl: %d/Idx: %d) (Holder:%d)",
                     label.GetBuffer() ? label.GetBuffer() : "", l, i, office->GetHolderID());
      if (holder) PrintObjectInfo(SimObject(holder), true);
    }
  }
  return true;
}

bool cl_OrvelConsole::TakeOffice(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("offtake")) return false;
  t_Targets targets;
  GetTargetObjects(args, nullptr, targets);
  int level = 0;
  int index = 0;
  if (!args.GetValueInt("0", level) || !args.GetValueInt("1", index)) return false;
  cl_Settlement* town = CameraTown(*m_pWorld);
  if (!town) return false;
  cl_Sim* sim = nullptr;
  // One office takes one holder, so the first sim among the targets is used and the rest are
  // ignored.
  for (playcore::cl_SimObject* target : targets) {
    sim = AsSim(target);
    if (sim) break;
  }
  if (!sim) return false;
  cl_OfficeTree* tree = town->GetOfficeTree();
  // The sign is checked before the cast because -1 as unsigned would become a huge number. An
  // index that fails the check, or a missing tree, leaves the office null, and the answer of
  // SimSetOffice decides which line is written.
  cl_Office* office =
      tree && level >= 0 && index >= 0
          ? tree->GetOffice(static_cast<unsigned>(level), static_cast<unsigned>(index))
          : nullptr;
  if (!SimSetOffice(sim, office, true)) {
    Log().LogMessage(kChannel, kRed, "Unable to take the office %d/%d", level, index);
  } else {
    Log().LogMessage(kChannel, "Succesfully take office %d/%d", level, index);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects

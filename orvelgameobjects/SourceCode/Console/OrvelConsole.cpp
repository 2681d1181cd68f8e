/*
 * Connects the world's debugging commands to the engine console and carries out those that look at
 * objects, classes, memories, towns, families and battles. RegisterConsoleCommands enters the rows
 * of the command table with this object as user data; a typed command comes back through
 * HandleCommand to DispatchCommand, which picks the method by number. Most handlers first gather
 * their targets, from an ID argument or the selection, and then write to the log. The shared state
 * is the world pointer, which must be set before a command can do anything, and the commands must
 * be removed before this object goes, since the console keeps its address.
 */
#include "orvelgameobjects/OrvelConsole.h"

#include <algorithm>
#include <map>
#include <string>

#include "ConsoleSupport.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "drawcore/Object3D.h"
#include "kernel/Property.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/Measure.h"
#include "playcore/SimObject.h"
#include "playcore/Task.h"
#include "services/AIDConsole.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

using namespace console;

namespace {

// Professions 0 to 38 have rows in the citizen statistics.
constexpr int kProfessionCount = 39;

// The command numbers; 6 was never given out.
enum en_ConsoleCommand : int {
  // These values are repeated as plain numbers in the command table, and the number is the one
  // link between a typed name and its handler. Renumbering a command means changing both places.
  EN_CMD_INFO = 0,
  EN_CMD_LIST = 1,
  EN_CMD_FIND = 2,
  EN_CMD_SEARCH = 3,
  EN_CMD_SHOW = 4,
  EN_CMD_SELECT = 5,
  EN_CMD_UNUSED = 6,
  EN_CMD_ITEM = 7,
  EN_CMD_STOCKADD = 8,
  EN_CMD_STOCKCLEAR = 9,
  EN_CMD_STOCK = 10,
  EN_CMD_SCHEDULE = 11,
  EN_CMD_SAVECHECK = 12,
  EN_CMD_CLASSLIST = 13,
  EN_CMD_BEAM = 14,
  EN_CMD_HP = 15,
  EN_CMD_SETPROGRESS = 16,
  EN_CMD_EVADD = 17,
  EN_CMD_PRODUCTION = 18,
  EN_CMD_PENALTY = 19,
  EN_CMD_STATE = 20,
  EN_CMD_MEMORY = 21,
  EN_CMD_IMPACT = 22,
  EN_CMD_DYNIMPACT = 23,
  EN_CMD_OFF = 24,
  EN_CMD_OFFTAKE = 25,
  EN_CMD_BATTLEINFO = 26,
  EN_CMD_BATTLESTAT = 27,
  EN_CMD_BEHAVIOR = 28,
  EN_CMD_TITLE = 29,
  EN_CMD_CAMPOS = 30,
  EN_CMD_CAMROT = 31,
  EN_CMD_MARRY = 32,
  EN_CMD_GETCHILD = 33,
  EN_CMD_SETABILITY = 34,
  EN_CMD_SEED = 35,
  EN_CMD_SETAGE = 36,
  EN_CMD_XP = 37,
  EN_CMD_UPDATESEG = 38,
  EN_CMD_MAX = 39,
  EN_CMD_CITYINFO = 40,
  EN_CMD_FAMILYTREE = 41,
  EN_CMD_SIZEOF = 42,
  EN_CMD_MONEY = 43,
  // The upper end of the range DispatchCommand accepts. A new command needs this moved up, and it
  // cannot simply take 44, because EN_CMD_PAST_END is answered before the switch is reached.
  EN_CMD_LAST = EN_CMD_MONEY,
  // One past the last: answers like the unused number.
  EN_CMD_PAST_END = 44,
};

// Looks the console up on each call instead of keeping a pointer, so registering and removing both
// cope with a console that is not there.
services::cl_AIDConsole* FindConsole() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (!core) return nullptr;
  return yarvo::DynamicCast<services::cl_AIDConsole>(core->FindNode("\\Console", false));
}

std::string Decimal(int value) { return std::to_string(value); }

}  // namespace

// Each row holds number, name, usage and help text. The table is built once, on the first call,
// and the reference stays valid afterwards. The order of the rows does not matter for dispatch,
// since the number travels with the name: 10 stands before 8 here. A row whose number has no case
// in DispatchCommand would be accepted by the console and then answer false.
std::vector<cl_OrvelConsole::st_Command> const& cl_OrvelConsole::GetCommandTable() {
  static std::vector<st_Command> const table = {
      {0, "info", "info id(integer)", "display's info about a registered orvel-object"},
      {1, "list", "list [ classname(string) ]",
       "display's all objects of an class, which is registered in cl_OrvelConsole, or list's all "
       "registered classes of cl_OrvelConsole, if no name ist given."},
      {2, "find", "find text(string)", "Search for a class, with exact name 'text'."},
      {3, "search", "search text(string)",
       "Search for all classes, that have 'text' as a part of their name."},
      {4, "show", "show id(integer)", "Show's an cl_SimObject in the game camera."},
      {5, "select", "select", "Displays all current selected object from the hud."},
      {7, "item", "item id(integer)\nitem name(string)", "Displays a few info's of an item"},
      {10, "stock", "stock [StockId(integer)]",
       "Display's a few info's over an inventory of an orvel object."},
      {8, "stockadd",
       "stockadd Item(integer or string) Count(integer) [StockTyp(integer) = 0] "
       "[StockId(integer)]",
       "Add's (or subtracts if 'Count' is less 0) items from an inventory of an orvel object. The "
       "optional parameter stocktype can be: 0 - default stock, 1 - sell stock of a building, 2 - "
       "equipment stock af a sim. If a stockid is given the stocktype parameter will be ignored."},
      {9, "stockclear", "stockclear [StockId(integer)]", "Flushes an stock of an orvel object."},
      {11, "schedule", "schedule id(integer/default:-1)",
       "List's all scheduled events of the object id or the current selection."},
      {12, "savecheck", "savecheck [*]classname(string)",
       "checks the save/load a class. If a * is specified, all classes that are derived from "
       "classname are saved."},
      {13, "classlist", "classlist [classname(string)]",
       "list's all registered classed in game. If a classname is given, only classed that are "
       "derived from the classname are listed."},
      {14, "beam", "beam xpos(float) zpos(float)",
       "Beam's the current selected sim(s) to the position xpos zpos in the world."},
      {15, "hp", "hp [value]",
       "Show's or set(if value is specified) the hp from all selected objects."},
      {16, "setprogress", "setprogress [value]",
       "Show's or set(if value is specified) the court progress from the selected sim."},
      {18, "production", "production",
       "Show's the production list for the ai from the selected building"},
      {17, "evadd", "evadd EventType(integer) ActorId(integer) VictimId(integer)",
       "Add a memory event to selected object"},
      {19, "penalty", "penalty name [Value](integer)", "Adds a penalty to a sim."},
      {20, "state", "state state_name value",
       "Set's a state of the current selected object to value. (0 = false / other = true)"},
      {21, "memory", "memory", "Show's a statistic about all current memories"},
      {22, "impact", "impact name(string) value(int) timer(int)",
       "add's an impact to the current selected object"},
      {23, "dynimpact", "dynimpact target_dynasty name(string) value(int) timer(int)",
       "add's an impact to the dynasty impact list of the current selected object"},
      {24, "off", "off [Level Index]", "shows info about an office tree or an office"},
      {25, "offtake", "offtake Level Index", "take's an office for the current selected sim"},
      {26, "battleinfo", "battleinfo", "shows some info of an ongoing battle"},
      {27, "battlestat", "battlestat [integer]",
       "shows some statistics of an ongoing battle. also stores results of bygone battles if u "
       "know their ID"},
      {28, "behavior", "behavior [string]", "shows or sets the standard behavior of a sim."},
      {29, "title", "title [integer]", "sets or gets the nobility title of a sim."},
      {30, "campos", "campos x y", "sets the camera to a position."},
      {31, "camrot", "camrot angle", "sets the camera to a rotation."},
      {32, "marry", "marry [id]", "let the sim marry a random sim or the sim with the id (id)."},
      {33, "getchild", "getchild", "let the selected, married sim get a child."},
      {34, "setability", "setability",
       "sets the given ability (by id or by name) for the selected sim(s)."},
      {35, "seed", "seed number", "seed the resource type 'number' on that base resource."},
      {36, "setage", "set age", "sets the age of the selected sim."},
      {37, "xp", "xp number", "gives and uses the xp to the selected character"},
      {38, "updateseg", "updateseg", "updateseg"},
      {39, "max", "max", "maximizes the current selected building (upgrades and levels)"},
      {40, "cityinfo", "cityinfo", "gets additional info about the current visible city."},
      {41, "ShowFamilyTree", "show family tree [sim]",
       "shows the family tree of the player dynasty or the selected sim"},
      {42, "sizeof", "sizeof [*]classname(string)",
       "outputs the size of a class. If a * is specified, all classes that are derived from "
       "classname are saved."},
      {43, "money", "money value", "Changes the money of the selected object with value money."},
  };
  return table;
}

// The world must not be null; it is used without a check.
cl_OrvelConsole& cl_OrvelConsole::OfWorld(cl_OrvelWorld* world) { return world->GetConsole(); }

cl_OrvelConsole::~cl_OrvelConsole() {
  // The console still holds this object as user data for its commands, so they have to go first;
  // otherwise the next typed command would call into a destroyed object. Without a world there was
  // no registration through this class to undo.
  if (m_pWorld) RemoveConsoleCommands();
}

void cl_OrvelConsole::RegisterConsoleCommands(cl_OrvelWorld* world) {
  // Set before the console is looked for, so the world is known even if no console exists and no
  // command is entered.
  m_pWorld = world;
  services::cl_AIDConsole* console = FindConsole();
  if (!console) return;
  for (st_Command const& row : GetCommandTable()) {
    console->AddCommand(row.m_Name, &cl_OrvelConsole::HandleCommand, this, row.m_Number,
                        row.m_Usage, row.m_Help);
  }
}

void cl_OrvelConsole::RemoveConsoleCommands() {
  // Removal goes by user data, which takes out the rows entered with this object and leaves
  // commands registered under another pointer alone.
  if (services::cl_AIDConsole* console = FindConsole()) console->RemoveCommandsByUserData(this);
}

bool cl_OrvelConsole::HandleCommand(void* userData, int number, kernel::cl_CoreNode const& args) {
  // The cast is valid only because RegisterConsoleCommands passes this as user data; registering
  // HandleCommand with another pointer type would break it.
  auto* self = static_cast<cl_OrvelConsole*>(userData);
  return self ? self->DispatchCommand(number, args) : false;
}

// Returns what the handler returns; numbers without a handler are settled before the switch. 6 and
// 44 answer true without doing anything, while -1 or 45 answer false.
bool cl_OrvelConsole::DispatchCommand(int number, kernel::cl_CoreNode const& args) {
  if (number == EN_CMD_UNUSED || number == EN_CMD_PAST_END) return true;
  if (number < 0 || number > EN_CMD_LAST) return false;
  // A console of a world that has ended has nothing to look at.
  if (!m_pWorld) return false;
  switch (number) {
    case EN_CMD_INFO:
      return Info(args);
    case EN_CMD_LIST:
      return List(args);
    case EN_CMD_FIND:
      // Two commands share one walk: true asks for the whole name, false for a part of it.
      return Find(args, true);
    case EN_CMD_SEARCH:
      return Find(args, false);
    case EN_CMD_SHOW:
      return Show(args);
    case EN_CMD_SELECT:
      return Select();
    case EN_CMD_CLASSLIST:
      return ClassList(args);
    case EN_CMD_MEMORY:
      return Memory();
    case EN_CMD_BATTLEINFO:
      // The flag chooses the report: false for the battle's state, true for its statistics.
      return Battle(args, false);
    case EN_CMD_BATTLESTAT:
      return Battle(args, true);
    case EN_CMD_CITYINFO:
      return CityInfo(args);
    case EN_CMD_FAMILYTREE:
      return ShowFamilyTree(args);
    case EN_CMD_ITEM:
      return Item(args);
    case EN_CMD_STOCK:
      return Stock(args);
    case EN_CMD_STOCKADD:
      return StockAdd(args);
    case EN_CMD_STOCKCLEAR:
      return StockClear(args);
    case EN_CMD_MONEY:
      return Money(args);
    case EN_CMD_PRODUCTION:
      return Production(args);
    case EN_CMD_HP:
      return HitPoints(args);
    case EN_CMD_SETPROGRESS:
      return CourtProgress(args);
    case EN_CMD_SETABILITY:
      return SetAbility(args);
    case EN_CMD_SETAGE:
      return SetAge(args);
    case EN_CMD_XP:
      return Experience(args);
    case EN_CMD_TITLE:
      return Title(args);
    case EN_CMD_MARRY:
      return Marry(args);
    case EN_CMD_GETCHILD:
      return GetChild(args);
    case EN_CMD_STATE:
      return State(args);
    case EN_CMD_IMPACT:
      // The flag tells the two commands apart, as the dynasty variant shares this handler.
      return Impact(args, false);
    case EN_CMD_DYNIMPACT:
      return Impact(args, true);
    case EN_CMD_PENALTY:
      return Penalty(args);
    case EN_CMD_BEHAVIOR:
      return Behavior(args);
    case EN_CMD_EVADD:
      return AddMemoryEvent(args);
    case EN_CMD_SCHEDULE:
      return Schedule(args);
    case EN_CMD_SAVECHECK:
      // Both class commands read the same argument, including the leading '*'; true stops at the
      // size instead of saving and loading.
      return ClassCheck(args, false);
    case EN_CMD_SIZEOF:
      return ClassCheck(args, true);
    case EN_CMD_BEAM:
      return Beam(args);
    case EN_CMD_CAMPOS:
      return CameraPosition(args);
    case EN_CMD_CAMROT:
      return CameraRotation(args);
    case EN_CMD_SEED:
      return Seed(args);
    case EN_CMD_UPDATESEG:
      return UpdateSegment();
    case EN_CMD_MAX:
      return Maximize(args);
    case EN_CMD_OFF:
      return Offices(args);
    case EN_CMD_OFFTAKE:
      return TakeOffice(args);
  }
  return false;
}

// Called at the start of commands that change the world. It writes the refusal itself, so the
// caller just returns false. Without a world it answers true, a case DispatchCommand has already
// turned away.
bool cl_OrvelConsole::SinglePlayerOnly(char const* command) {
  if (!m_pWorld || m_pWorld->IsSinglePlayer()) return true;
  Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                   "%s: not available in a multiplayer game", command);
  return false;
}

// ---- arguments and targets

void cl_OrvelConsole::GetTargetObjects(kernel::cl_CoreNode const& args, char const* idArg,
                                       std::vector<playcore::cl_SimObject*>& out) {
  // Emptied first, so a caller's old content never passes for targets and an empty list reliably
  // means that nothing was found.
  out.clear();
  int id = -1;
  // -1 stands for "no ID given": a null idArg, a missing argument and a typed -1 all lead to the
  // selection.
  if (idArg) args.GetValueInt(idArg, id);
  if (id != -1) {
    if (!m_pWorld) return;
    if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(m_pWorld->GetObjectByID(id)))
      out.push_back(object);
    // An ID that was given but not found leaves the list empty and does not fall back to the
    // selection; otherwise a mistyped ID would change whatever happens to be selected.
    return;
  }
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  // This writes its own error line, so a caller using TargetsOrError gets two lines for an empty
  // selection: this one and the command's.
  if (!selection || selection->GetLinkCnt() == 0) {
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                     "Current selection is empty. Please select objects in hud");
    return;
  }
  for (int i = 0; i < selection->GetLinkCnt(); ++i) {
    if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(selection->GetLinkAt(i)))
      out.push_back(object);
  }
}

// Tries the argument as a number first and as a name second. A number is returned as typed,
// without asking whether such an item exists, so callers have to look up the record. -1 means no
// usable item; the error line is written only when a name was given and not found.
int cl_OrvelConsole::GetItemArgument(kernel::cl_CoreNode const& args, char const* argName) {
  int id = -1;
  if (args.GetValueInt(argName, id)) return id;
  kernel::cl_String name;
  if (!args.GetValueString(argName, name)) return -1;
  id = playcore::lookup::item::Name2ID(name.GetBuffer() ? name.GetBuffer() : "");
  if (id == -1) {
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Item '%s' not found in game",
                     name.GetBuffer() ? name.GetBuffer() : "");
  }
  return id;
}

// ---- info block

bool cl_OrvelConsole::StatesToString(uint64_t mask, kernel::cl_String& out) {
  bool added = false;
  std::string text = out.GetBuffer() ? out.GetBuffer() : "";
  // Bit 63 is no state of its own: it is never shown.
  for (int bit = 0; bit < 63; ++bit) {
    // The constant is 64 bits wide because shifting a plain int by 32 or more is undefined. A mask
    // of 5 has bits 0 and 2 set, so two names are written with ", " between them; the comma hangs
    // on added and not on the bit, so it does not appear before the first name.
    uint64_t const single = uint64_t{1} << bit;
    if ((mask & single) == 0) continue;
    if (added) text += ", ";
    text += cl_OrvelObject::en_State2String(single);
    added = true;
  }
  out = text.c_str();
  return added;
}

// Writes the block in three stages. What every cl_SimObject has comes first, then what a
// cl_OrvelObject adds, and the brief form stops there. The full form goes on with position,
// states, fighting and movement. Schedule and Offices use the brief form, Info the full one.
void cl_OrvelConsole::PrintObjectInfo(playcore::cl_SimObject* object, bool brief) {
  if (!object) return;
  services::cl_LogSystem& log = Log();
  log.LogMessage(kChannel, "Name: %s", NameOf(object));
  if (brief) {
    log.LogMessage(kChannel, "Class: %s", object->NameOfClass());
  } else {
    std::string chain = object->NameOfClass();
    st_ObjectCreateStruct const* cs = object->GetCreateStruct();
    // Follows the base records from the object's own class up to the root, where the base pointer
    // is null, giving a line such as "derived / base / root".
    for (cs = cs ? cs->m_pBaseCS : nullptr; cs; cs = cs->m_pBaseCS) {
      chain += " / ";
      chain += cs->m_ClassName ? cs->m_ClassName : "";
    }
    log.LogMessage(kChannel, "Class: %s", chain.c_str());
    kernel::cl_String path;
    if (object->GetPath(path) && path.GetBuffer())
      log.LogMessage(kChannel, "Path: %s", path.GetBuffer());
  }
  log.LogMessage(kChannel, "ID: %i", object->GetID());

  auto* orvel = yarvo::DynamicCast<cl_OrvelObject>(object);
  // Everything further down needs a cl_OrvelObject; for another sort of object the block ends with
  // the ID.
  if (!orvel) return;

  if (drawcore::i_Object3D* model = orvel->GetModel()) {
    // Stays 0 if the model carries no such property.
    int sceneID = 0;
    model->GetValueInt("GameObj", sceneID);
    log.LogMessage(kChannel, "HP: %0.2f MaxHP: %0.2f Model: %s SceneID: %i", orvel->GetHP(),
                   orvel->GetMaxHP(), NameOf(model), sceneID);
  }
  cl_CharacterModel* charModel = orvel->GetCharModel();
  if (charModel && orvel->GetOrvelWorld()) {
    cl_CharacterModelFactory* factory = orvel->GetOrvelWorld()->GetCharacterModelFactory();
    // The description is found in two steps, from the object's character model to its ID and from
    // there to the factory's entry. If either step yields nothing, the line is left out.
    st_CharModelDesc const* desc =
        factory ? factory->GetModelDesc(charModel->GetDesc().m_ModelID) : nullptr;
    if (desc)
      log.LogMessage(kChannel, "CharModelPath: %s",
                     desc->m_Name.GetBuffer() ? desc->m_Name.GetBuffer() : "");
  }
  if (cl_Dynasty* dynasty = orvel->GetDynasty()) {
    log.LogMessage(kChannel, "Dynasty: %s(%d/%s)", NameOf(dynasty), dynasty->GetID(),
                   dynasty->IsPlayer() ? "Player" : "AI");
  }
  cl_Settlement* settlement = orvel->GetSettlement();
  if (settlement)
    log.LogMessage(kChannel, "City: %s (%d)", NameOf(settlement), settlement->GetID());
  if (cl_OrvelObject* home = BuildingObject(orvel->GetHome()))
    log.LogMessage(kChannel, "Home: %s (%d)", NameOf(home), home->GetID());
  if (playcore::cl_Measure* measure = orvel->GetCurrentMeasure()) {
    kernel::cl_String const& name = measure->GetMeasureName();
    log.LogMessage(kChannel, "Current Measure: %s (%d)", name.GetBuffer() ? name.GetBuffer() : "",
                   measure->GetEntryId());
  }
  if (brief) return;

  if (settlement)
    log.LogMessage(kChannel, "Settlement: %s(%d)", NameOf(settlement), settlement->GetID());
  services::cl_Vector3 const& position = orvel->GetPosition();
  log.LogMessage(kChannel, "Position: x=%.2lf y=%.2lf z=%.2lf", static_cast<double>(position.x),
                 static_cast<double>(position.y), static_cast<double>(position.z));
  kernel::cl_String states("State(s): ");
  // The label goes in as the start of the text. An object with none of the shown states returns
  // false, and no line is written. Text is used because the names are finished content and must
  // not be read as a format.
  if (StatesToString(orvel->GetStateFlags(), states)) Text(states.GetBuffer());
  for (auto const& [name, mask] : orvel->GetStateImpactList()) {
    std::string line = "<";
    line += name.GetBuffer() ? name.GetBuffer() : "";
    line += ">: ";
    // One line for each named entry in the impact list, with the name in angle brackets in front
    // of the states it accounts for; entries whose mask yields no names are skipped.
    kernel::cl_String names(line.c_str());
    if (StatesToString(mask, names)) Text(names.GetBuffer());
  }
  if (auto* sim = yarvo::DynamicCast<cl_Sim>(orvel)) {
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    log.LogMessage(kChannel, "Age: %d Behavior: %s", character ? character->GetAge() : 0,
                   sim->GetBehavior());
    float rest = 0.0f;
    int const animation = sim->GetCurrentRunningAnim(rest);
    log.LogMessage(kChannel, "Animation: %i with restlenght %.2f", animation,
                   static_cast<double>(rest));
  }
  // -1 is printed when there is no fight control, and likewise for the result when there is no
  // task manager or no task named "Fight", so it can be told apart from a state of 0.
  int fightState = -1;
  if (cl_FightCtrl* fight = orvel->GetFightCtrl()) fightState = static_cast<int>(fight->GetState());
  int fightResult = -1;
  if (playcore::i_Task* tasks = orvel->FindTaskManager()) {
    if (playcore::i_Task* task = tasks->GetTask(kernel::cl_String("Fight")))
      fightResult = task->GetState();
  }
  log.LogMessage(kChannel, "Hitpoints: %.0f BattleID: %i FightState: %i FightTaskResult: %i",
                 static_cast<double>(orvel->GetHP()), orvel->GetBattleID(), fightState,
                 fightResult);
  // Reached for movers only; a building, for instance, ends with the hit points line unless it is
  // also a cl_MovingSimObject.
  if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(orvel)) {
    if (cl_MovementCtrl* control = mover->GetMoveCtrl()) {
      log.LogMessage(kChannel, "States: Movement %i, Path %i, Pause %i",
                     static_cast<int>(control->GetState()),
                     static_cast<int>(control->GetPathState()), control->IsPaused() ? 1 : 0);
      log.LogMessage(kChannel, "IDs: MoveArea %i, AssignedArea %i, TargetArea %i",
                     mover->GetMoveAreaID(), mover->GetAssignedAreaID(), control->GetTargetArea());
      // Filled by the call below because the call asks for it; the value is not printed.
      bool force = false;
      kernel::cl_CoreNode* rotation = control->GetRotationTarget(force);
      cl_MovingSimObject* follow = control->GetFollowTarget();
      log.LogMessage(kChannel, "Objects: RotTarget %s, Follow %s, Session %i",
                     rotation ? NameOf(rotation) : "NONE", follow ? NameOf(follow) : "NONE",
                     control->GetCurrentPathSession() ? 1 : 0);
    }
  }
}

// Takes an ID or the selection and writes the full block for each target.
bool cl_OrvelConsole::Info(kernel::cl_CoreNode const& args) {
  t_Targets targets;
  if (!TargetsOrError(*this, args, "0", "Error - no object specified", targets)) return false;
  for (playcore::cl_SimObject* object : targets) PrintObjectInfo(object, false);
  return true;
}

// ---- classes and nodes

bool cl_OrvelConsole::List(kernel::cl_CoreNode const& args) {
  services::cl_LogSystem& log = Log();
  kernel::cl_String name;
  if (!args.GetValueString("0", name)) {
    log.LogMessage(kChannel, "Registered classes in cl_OrvelConsole");
    for (auto const& [handle, objects] : m_pWorld->GetOrvelObjects()) {
      st_ObjectCreateStruct const* cs =
          cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(handle));
      log.LogMessage(kChannel, "%s (%d objects)", cs && cs->m_ClassName ? cs->m_ClassName : "",
                     static_cast<int>(objects.size()));
    }
    return true;
  }
  char const* typed = name.GetBuffer() ? name.GetBuffer() : "";
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(typed);
  // Lets the prefix be left out: "Sim" is not found as typed and is tried again as "cl_Sim". The
  // name as typed goes first, so a class without the prefix can still be reached.
  if (!cs) cs = cl_ClassRegistrar::FindCreateStruct((std::string("cl_") + typed).c_str());
  if (!cs) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Error: Class %s not found", typed);
    return true;
  }
  cl_OrvelWorld::t_OrvelObjectList* objects = m_pWorld->GetOrvelObjectsExact(static_cast<int>(*cs));
  // No list for the class means nothing is printed, not even a total of 0.
  if (!objects) return true;
  int index = 0;
  for (cl_OrvelObject* object : *objects) {
    log.LogMessage(kChannel, "%d) %s (%d)", index++, NameOf(object), object ? object->GetID() : -1);
  }
  log.LogMessage(kChannel, "total objects: %d", static_cast<int>(objects->size()));
  return true;
}

// The text must already be in lower case, since only the node's name is lowered here; Find does
// that once before the walk. For a node named "TownHall", the text "hall" matches as a part but
// not exactly.
bool cl_OrvelConsole::MatchName(kernel::cl_CoreNode* node, char const* text, bool exact) {
  char const* name = node ? node->GetName() : nullptr;
  if (!name || !text) return false;
  // An empty text is contained in each name, so the partial search accepts every named node, while
  // the exact search accepts none.
  if (*text == '\0') return !exact;
  std::string const lower = kernel::LowerAscii(name);
  return exact ? lower == text : lower.find(text) != std::string::npos;
}

// Visits a node before its children and goes on below a node that matched, so hits inside hits are
// found too. The counter is passed by reference and adds up over the whole recursion. The -1 in a
// line marks a node that is no cl_SimObject and therefore has no ID.
void cl_OrvelConsole::FindObjects(kernel::cl_CoreNode* node, char const* text, bool exact,
                                  int& matches) {
  if (!node) return;
  if (MatchName(node, text, exact)) {
    auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(node);
    kernel::cl_String path;
    node->GetPath(path);
    Log().LogMessage(kChannel, "%s (%s/%d) (%s)", node->GetName(), node->NameOfClass(),
                     simObject ? simObject->GetID() : -1, path.GetBuffer() ? path.GetBuffer() : "");
    ++matches;
  }
  for (int i = 0; i < node->GetChildCnt(); ++i)
    FindObjects(node->GetChildAt(i), text, exact, matches);
}

bool cl_OrvelConsole::Find(kernel::cl_CoreNode const& args, bool exact) {
  kernel::cl_String text;
  if (!args.GetValueString("0", text)) {
    Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                     "Error Parameter 1 : Expected string");
    return false;
  }
  std::string const lower = kernel::LowerAscii(text.GetBuffer() ? text.GetBuffer() : "");
  int matches = 0;
  // The walk starts at the root of the node tree, not at the world, so nodes outside the world are
  // found as well. Without a core the result is 0 objects.
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance())
    FindObjects(core->GetRoot(), lower.c_str(), exact, matches);
  Log().LogMessage(kChannel, "%d objects found", matches);
  return true;
}

// Needs an ID and does not fall back to the selection. A missing number answers false, while an ID
// that leads to no cl_OrvelObject writes an error line and answers true.
bool cl_OrvelConsole::Show(kernel::cl_CoreNode const& args) {
  services::cl_LogSystem& log = Log();
  int id = 0;
  if (!args.GetValueInt("0", id)) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                   "Error Parameter 1 : Expected integer");
    return false;
  }
  cl_OrvelObject* object = m_pWorld->GetOrvelObjectByID(id);
  if (!object) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                   "Error - Object %d not found or is no cl_OrvelObject", id);
    return true;
  }
  log.LogMessage(kChannel, "Show: %s (%d)", NameOf(object), object->GetID());
  services::cl_Vector3 const& position = object->GetPosition();
  log.LogMessage(kChannel, "Position: %.2lf/%.2lf/%.2lf", static_cast<double>(position.x),
                 static_cast<double>(position.y), static_cast<double>(position.z));
  // The move area's ID is looked up as an object of the world; if it leads to none, the line is
  // left out.
  if (playcore::cl_SimObject* map = m_pWorld->GetObjectByID(object->GetMoveAreaID()))
    log.LogMessage(kChannel, "Map: %s (%d)", NameOf(map), map->GetID());
  object->Show(0.0f, false);
  return true;
}

// Lists the raw links of the selection, including those that are no cl_SimObject and would be
// dropped by GetTargetObjects. Such a link shows -1 as its ID, and one that is no node shows an
// empty name.
bool cl_OrvelConsole::Select() {
  services::cl_LogSystem& log = Log();
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  if (!selection || selection->GetLinkCnt() == 0) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "No object(s) selected");
    return true;
  }
  for (int i = 0; i < selection->GetLinkCnt(); ++i) {
    cl_RootRef* link = selection->GetLinkAt(i);
    if (!link) continue;
    auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(link);
    auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(link);
    char const* name = node ? NameOf(node) : "";
    log.LogMessage(kChannel, "%s (%d:%s)", name, simObject ? simObject->GetID() : -1,
                   link->NameOfClass());
  }
  return true;
}

bool cl_OrvelConsole::ClassList(kernel::cl_CoreNode const& args) {
  services::cl_LogSystem& log = Log();
  int const count = cl_ClassRegistrar::GetClassCount();
  if (count == 0) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                   "Sorry, there are no classed registered in game ????");
    return true;
  }
  // Stays null without an argument, and the test in the loop then lets each class through. A name
  // that was given but is unknown ends the command instead of listing everything.
  st_ObjectCreateStruct const* base = nullptr;
  kernel::cl_String name;
  if (args.GetValueString("0", name)) {
    char const* typed = name.GetBuffer() ? name.GetBuffer() : "";
    base = cl_ClassRegistrar::FindCreateStruct(typed);
    if (!base) {
      log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Sorry, no class '%s' found", typed);
      return true;
    }
  }
  int printed = 0;
  for (int i = 0; i < count; ++i) {
    st_ObjectCreateStruct const* cs = cl_ClassRegistrar::GetCreateStruct(i);
    if (!cs || (base && !cl_Root::IsKindOf(cs, base))) continue;
    // Numbers the printed lines rather than the registry positions, so a filtered list still
    // counts 00, 01, 02 without gaps.
    log.LogMessage(kChannel, "%02d) %s (ver %d)", printed++, cs->m_ClassName ? cs->m_ClassName : "",
                   static_cast<int>(cs->m_ClassVersion));
  }
  return true;
}

// ---- memories

bool cl_OrvelConsole::Memory() {
  // Holds pointers into the owner's memory and no copies, so the memories must not change while
  // the command runs.
  struct st_Owner {
    cl_OrvelObject* m_pOwner;
    st_MemoryEntry const* m_pEntry;
  };
  // Event ID -> owner ID -> what that owner remembers; owners walk in ascending ID.
  std::map<int, std::map<int, st_Owner>> index;
  // Turns the memories round, from "owner knows events" to "event is known by owners". If an owner
  // holds the same event more than once, the entry met last replaces the earlier one, so each
  // owner appears once for an event.
  auto enter = [&index](cl_OrvelObject* owner, cl_SimMemory* memory) {
    if (!owner || !memory) return;
    for (auto const& [actor, entry] : memory->GetMemoryEventContainer()) {
      if (!entry.m_spEvent) continue;
      index[entry.m_spEvent->m_ID][owner->GetID()] = st_Owner{owner, &entry};
    }
  };
  cl_OrvelWorld::t_OrvelObjectList sims;
  m_pWorld->GetOrvelObjects(static_cast<int>(cl_Sim::m_cs), &sims);
  for (cl_OrvelObject* sim : sims) {
    // Sims with a dynasty are left out here; the dynasties' own memories are entered below.
    if (sim && sim->GetDynastyId() == -1) enter(sim, sim->GetMemory());
  }
  cl_OrvelWorld::t_OrvelObjectList dynasties;
  m_pWorld->GetOrvelObjects(static_cast<int>(cl_Dynasty::m_cs), &dynasties);
  for (cl_OrvelObject* dynasty : dynasties) {
    if (dynasty) enter(dynasty, dynasty->GetMemory());
  }

  // The world's memory leads the printing: an event that only sims or dynasties remember stays in
  // the index but is not listed.
  cl_SimMemory* world = m_pWorld->GetMemory();
  if (!world) return true;
  services::cl_LogSystem& log = Log();
  for (auto const& [actorID, entry] : world->GetMemoryEventContainer()) {
    cl_SimMemoryEvent const* event = entry.m_spEvent;
    if (!event) continue;
    char const* typeName = world->GetMemoryEventTypeName(&entry);
    std::string const type = typeName ? typeName : "";
    // Events of this type are left out together with the list of those who remember them.
    if (type == "BRIBERY") continue;
    log.LogMessage(kChannel, kRed, "Event %s (%d):", type.c_str(), event->m_ID);
    if (cl_OrvelObject* actor = m_pWorld->GetOrvelObjectByID(actorID))
      log.LogMessage(kChannel, "Actor: %s (%s)", NameOf(actor), actor->NameOfClass());
    if (cl_OrvelObject* source = m_pWorld->GetOrvelObjectByID(entry.m_SourceID))
      log.LogMessage(kChannel, "Actor: %s (%s)", NameOf(source), source->NameOfClass());
    log.LogMessage(kChannel, "Evidence: %s  / Lifetime: %.2f / Weight: %d",
                   event->m_IsEvidence ? "true" : "false", static_cast<double>(event->m_Lifetime),
                   event->m_Weight);
    log.LogMessage(kChannel, "%s", "");

    auto found = index.find(event->m_ID);
    // An event that nobody in the index remembers ends with the lines already written.
    if (found == index.end()) continue;
    std::map<int, st_Owner>& owners = found->second;
    // Best quality first; each group is written once and its owners leave the index. No waiting
    // between groups: the command runs on the main thread.
    while (!owners.empty()) {
      int best = -999;
      for (auto const& [ownerID, owner] : owners) best = std::max(best, owner.m_pEntry->m_Quality);
      // Ends the loop when no remaining quality lies above the starting value. Without it, owners
      // below -999 would match no group, would not be erased, and the loop would not end.
      if (best <= -999) break;
      log.LogMessage(kChannel, kOrange, "Memory with quality: %d", best);
      // The step forward is made inside the loop: past an owner of another quality by ++it, past a
      // printed one by what erase returns, since the erased iterator can no longer be advanced.
      // With qualities 5, 3 and 5, the first pass prints and removes both fives and the second
      // prints the three.
      for (auto it = owners.begin(); it != owners.end();) {
        if (it->second.m_pEntry->m_Quality != best) {
          ++it;
          continue;
        }
        cl_OrvelObject* owner = it->second.m_pOwner;
        std::string line = " * ";
        line += NameOf(owner);
        // The three numbers are the owner's ID, its dynasty's ID and the ID of the dynasty it
        // serves. A sim entered above shows -1 in the middle, because only sims without a dynasty
        // were taken.
        line += "(" + Decimal(it->first) + " / " + Decimal(owner->GetDynastyId()) + " / " +
                Decimal(owner->GetServantDynastyId()) + ")";
        auto* source =
            yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(it->second.m_pEntry->m_SourceID));
        // "(source)" is written when the entry's source ID does not lead to a sim.
        line += source ? std::string("(from ") + NameOf(source) + ")" : std::string("(source)");
        Text(line);
        it = owners.erase(it);
      }
      log.LogMessage(kChannel, "%s", "");
    }
  }
  return true;
}

// ---- towns

bool cl_OrvelConsole::CityInfo(kernel::cl_CoreNode const& args) {
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  services::cl_LogSystem& log = Log();
  struct st_Row {
    int m_Sims = 0, m_Npc = 0, m_Dyn = 0, m_Work = 0, m_OffServ = 0;
  };
  for (playcore::cl_SimObject* target : targets) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(target);
    cl_Settlement* settlement = object ? object->GetSettlement() : nullptr;
    if (!settlement) continue;
    // Declared inside the loop so that each town starts from zero.
    st_Row rows[kProfessionCount];
    st_Row total;
    int male = 0, female = 0, errors = 0;
    // Looked up, not made: a look must not add the town a node.
    kernel::cl_CoreNode* citizens = settlement->FindChild("CitizenNode");
    int const count = citizens ? citizens->GetLinkCnt() : 0;
    for (int i = 0; i < count; ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
      if (!sim) continue;
      int const profession = static_cast<int>(sim->GetProfession());
      // The profession is the index into rows, so it is checked first. Such a sim counts as an
      // error and nothing else: with 100 citizens and two of them outside 0 to 38, the line shows
      // 98 sims and ERROR:2.
      if (profession < 0 || profession >= kProfessionCount) {
        ++errors;
        continue;
      }
      cl_CharacterSystem const* character = sim->GetCharacterSystem();
      // Without a character system the gender is -1 and counts for neither side, so male and
      // female together can fall short of the total.
      int const gender = character ? static_cast<int>(character->GetGender()) : -1;
      if (gender == 1) ++male;
      if (gender == 0) ++female;
      st_Row& row = rows[profession];
      ++total.m_Sims;
      ++row.m_Sims;
      // Dynasty sims are kept apart from workers and servants. Among the others the two tests are
      // independent, so a sim with both IDs above 0 counts once under Work and once under OffServ.
      if (sim->IsDynastySim()) {
        ++total.m_Dyn;
        ++row.m_Dyn;
      } else {
        if (sim->GetDynastyId() > 0) {
          ++total.m_Work;
          ++row.m_Work;
        }
        if (sim->GetServantDynastyId() > 0) {
          ++total.m_OffServ;
          ++row.m_OffServ;
        }
      }
      int npc = 0;
      // What counts is that the property exists; its value is not looked at. This comes on top of
      // the groups above, so the columns need not add up to the number of sims.
      if (sim->GetValueInt("BUILDING_NPC", npc)) {
        ++total.m_Npc;
        ++row.m_Npc;
      }
    }
    log.LogMessage(kChannel,
                   "Total Sims %d | Dyn:%d | Work:%d | OffServ:%d | NPC:%d | Male:%d | Female:%d | "
                   "ERROR:%d",
                   total.m_Sims, total.m_Dyn, total.m_Work, total.m_OffServ, total.m_Npc, male,
                   female, errors);
    for (int p = 0; p < kProfessionCount; ++p) {
      st_Row const& row = rows[p];
      if (row.m_Sims == 0) continue;
      log.LogMessage(kChannel, "%d*%s | Dyn:%d | Work:%d | OffServ:%d | NPC:%d", row.m_Sims,
                     cl_OrvelWorld::en_ProfessionType2String(p), row.m_Dyn, row.m_Work,
                     row.m_OffServ, row.m_Npc);
    }
  }
  return true;
}

// ---- families

bool cl_OrvelConsole::ShowFamilyTree(kernel::cl_CoreNode const& args) {
  std::vector<playcore::cl_SimObject*> targets;
  GetTargetObjects(args, nullptr, targets);
  cl_Sim* root = targets.empty() ? nullptr : yarvo::DynamicCast<cl_Sim>(targets.front());
  if (!root) {
    cl_Dynasty* local = m_pWorld->GetLocalPlayerDynasty();
    root = local ? local->GetFamilyRoot() : nullptr;
  }
  if (!root) return false;
  return PrintFamily(root, "Root", true);
}

bool cl_OrvelConsole::PrintFamily(cl_Sim* sim, char const* relation, bool recurse) {
  // The list of printed IDs belongs to one walk and is shared by reference through the whole
  // recursion; a new call starts with an empty one.
  std::vector<int> printed;
  return PrintFamilyOnce(sim, relation, recurse, printed);
}

// Prints one sim and checks its family links in both directions, then walks on if recurse is set.
// "ERROR" in a line marks a link the other side does not confirm. The returned value is just
// recurse again, except for a missing sim or world, and says nothing about errors found.
bool cl_OrvelConsole::PrintFamilyOnce(cl_Sim* sim, char const* relation, bool recurse,
                                      std::vector<int>& printed) {
  if (!sim || !m_pWorld) return false;
  // Links set on one side only can make a ring (two living sims each the other's dead spouse):
  // a sim printed once is not printed again, so the walk ends.
  if (std::find(printed.begin(), printed.end(), sim->GetID()) != printed.end()) return recurse;
  // Entered before the relatives are visited, because they can lead straight back to this sim.
  printed.push_back(sim->GetID());

  services::cl_LogSystem& log = Log();
  int const id = sim->GetID();
  std::string banner(49, '*');
  banner += "\nName: ";
  banner += NameOf(sim);
  if (relation) {
    banner += ",";
    banner += relation;
  }
  Text(banner);

  std::string parents = "No Parents";
  if (cl_Sim* father = sim->FamilyGetFather()) parents = NameOf(father);
  if (cl_Sim* mother = sim->FamilyGetMother()) {
    parents += ", ";
    parents += NameOf(mother);
  }
  log.LogMessage(kChannel, "Parents:%s", parents.c_str());

  auto lookUp = [this](int simID) {
    return yarvo::DynamicCast<cl_Sim>(m_pWorld->GetSimByID(simID, true));
  };
  cl_Sim* spouse = nullptr;
  if (sim->GetSpouseId() > 0) {
    spouse = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(sim->GetSpouseId()));
    // The link has to hold from both ends: if sim 12 names 30 as spouse, the line is OK only when
    // 30 names 12. An ID that leads to no sim is reported separately.
    if (!spouse)
      log.LogMessage(kChannel, "Spouse ERROR:%s", "No Spouse found");
    else if (spouse->GetSpouseId() == id)
      log.LogMessage(kChannel, "Spouse OK: %s", NameOf(spouse));
    else
      log.LogMessage(kChannel, "Spouse ERROR:%s", NameOf(spouse));
  } else {
    log.LogMessage(kChannel, "No Spouse");
  }

  if (sim->GetDeadSpouseCnt() == 0) {
    log.LogMessage(kChannel, "No Deadspouse");
  } else {
    std::string names;
    bool error = false;
    for (int i = 0; i < sim->GetDeadSpouseCnt(); ++i) {
      cl_Sim* former = lookUp(sim->GetDeadSpouseID(i));
      if (!former) {
        log.LogMessage(kChannel, "DeadSpouse ERROR:%s", "No Deadspouse found");
        error = true;
      } else if (former->GetState(STATE_DEAD)) {
        // A dead spouse counts as correct when it carries STATE_DEAD. Each name is followed by a
        // comma, the last one too.
        names += NameOf(former);
        names += ",";
      } else {
        log.LogMessage(kChannel, "DeadSpouse ERROR:%s", NameOf(former));
        error = true;
      }
    }
    // The collected names appear only if each entry was in order; after an error the good ones are
    // not listed.
    if (!error)
      log.LogMessage(kChannel, "DeadSpouse OK(%i): %s", sim->GetDeadSpouseCnt(), names.c_str());
  }

  if (sim->FamilyGetChildCount() == 0) {
    log.LogMessage(kChannel, "No Childs");
  } else {
    std::string names;
    bool error = false;
    for (int i = 0; i < sim->FamilyGetChildCount(); ++i) {
      cl_Sim* child = lookUp(sim->FamilyGetChildId(i));
      if (!child) {
        log.LogMessage(kChannel, "Child ERROR:%s", "No Child found");
        error = true;
      } else if (child->FamilyGetFatherId() == id || child->FamilyGetMotherId() == id) {
        names += NameOf(child);
        names += ",";
      } else {
        log.LogMessage(kChannel, "Child ERROR:%s", NameOf(child));
        error = true;
      }
    }
    if (!error)
      log.LogMessage(kChannel, "Childs OK (%i):%s", sim->FamilyGetChildCount(), names.c_str());
  }

  if (recurse) {
    // The spouse is printed without going further, so its own child list is not followed from
    // here; the children walked below are those this sim lists.
    if (spouse) PrintFamilyOnce(spouse, "Spouse", false, printed);
    for (int i = 0; i < sim->GetDeadSpouseCnt(); ++i) {
      if (cl_Sim* former = lookUp(sim->GetDeadSpouseID(i)))
        PrintFamilyOnce(former, "DeadSpouse", !former->GetState(STATE_DEAD), printed);
    }
    for (int i = 0; i < sim->FamilyGetChildCount(); ++i) {
      if (cl_Sim* child = lookUp(sim->FamilyGetChildId(i)))
        PrintFamilyOnce(child, "Child", true, printed);
    }
  }
  return recurse;
}

// ---- battles

bool cl_OrvelConsole::Battle(kernel::cl_CoreNode const& args, bool statistic) {
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  auto* first = yarvo::DynamicCast<cl_OrvelObject>(targets.front());
  if (!first || !first->GetOrvelWorld()) return false;
  int battleID = 0;
  // 0 and negative numbers count as no ID, in step with the test for targets below, where only an
  // ID above 0 means being in a battle.
  bool const byID = args.GetValueInt("0", battleID) && battleID > 0;
  // Battle IDs come from the battle control: while no ID is asked for and no target is in a
  // battle there is nothing to report, and asking the world for its control would make one and
  // put it into the savegame. A look must change nothing.
  bool inBattle = byID;
  for (playcore::cl_SimObject* target : targets) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(target);
    if (object && object->GetBattleID() > 0) inBattle = true;
  }
  if (!inBattle) return true;
  cl_BattleCtrl* battles = m_pWorld->GetBattleCtrl();
  if (!battles) return false;
  auto report = [battles, statistic](int id) {
    return statistic ? battles->LogBattleStatistic(id, kChannel)
                     : battles->LogBattleInfo(id, kChannel);
  };
  // With a typed ID the battle control's answer becomes the result of the command. In the loop
  // below the answers are dropped, so one failed report does not keep the next from being made.
  if (byID) return report(battleID);
  for (playcore::cl_SimObject* target : targets) {
    if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(target)) report(object->GetBattleID());
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects

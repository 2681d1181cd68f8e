/*
 * Holds the simulated world: a table of objects by ID, the tree they hang in, their event manager,
 * path finder and message router, and the random generator. Objects enter through CreateNewObject
 * and AttachObject; DetachObject only queues them, and RemoveObjects takes them out at the end of
 * ProcessUpdate. A command goes to one object or, with target 0, to the world itself.
 * m_ObjectsByID and m_ObjectEntries mirror m_Objects, so a change to the table has to reach all
 * three. Loading runs through Load, LinkObjects and PostLoadObjects in that order: IDs, then
 * pointers, then the filing in the spatial index.
 */
#include "playcore/SimWorld.h"

#include <cstring>

#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "playcore/AIBase.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/Illustrator.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/SimCommand.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SpacialObjectIndex.h"
#include "playcore/StateMachineMsgRouter.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_SimPathFinder, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_SimWorld, kernel::cl_CoreNode, 4)

bool cl_SimWorld::m_bIsEditor = false;
kernel::cl_PropertyID const* cl_SimWorld::ms_pName = kernel::cl_PropertyIDFactory::Intern("Name");
kernel::cl_PropertyID const* cl_SimWorld::ms_pPath = kernel::cl_PropertyIDFactory::Intern("Path");
kernel::cl_PropertyID const* cl_SimWorld::ms_pClassName =
    kernel::cl_PropertyIDFactory::Intern("ClassName");
kernel::cl_PropertyID const* cl_SimWorld::ms_pRenderable =
    kernel::cl_PropertyIDFactory::Intern("Renderable");

namespace {
constexpr int kWorldExtent = 100000;
constexpr int kSyncLogRandom = 1;

services::cl_LogSystem& SimWorldLog() { return *services::cl_LogSystem::GetInstance(); }

// A node path from command data must stay beneath the world: relative, no "..".
bool IsPathBeneath(char const* path) {
  if (!path || !*path || path[0] == '\\' || path[0] == '/') return false;
  // Walks the path part by part, split at either slash. "Town/House" passes; "a/../b" fails at its
  // second part, while "a..b" passes, because only a part of exactly two dots climbs up. Doubled
  // or trailing slashes give empty parts, which pass.
  char const* part = path;
  while (*part) {
    char const* end = part;
    while (*end && *end != '\\' && *end != '/') ++end;
    size_t const length = static_cast<size_t>(end - part);
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    if (std::memchr(part, ':', length)) return false;
    part = *end ? end + 1 : end;
  }
  return true;
}
}  // namespace

// The index is made here and not in Init, since LinkObjects on a loaded world needs a grid to fall
// back on. A failed allocation leaves the pointer null, so code that uses the index tests it
// first.
cl_SimWorld::cl_SimWorld() {
  m_spSpacialObjIndex = new (std::nothrow)
      cl_SpacialObjectIndex(-kWorldExtent, -kWorldExtent, kWorldExtent, kWorldExtent);
  if (m_spSpacialObjIndex) {
    m_spSpacialObjIndex->SetName("SpacialObjIndex");
    AddChild(*m_spSpacialObjIndex);
  }
}

cl_SimWorld::~cl_SimWorld() {
  if (m_bInitialized) Exit();
}

// Makes a helper by its registered class name. The kind is checked on the create struct before
// anything is constructed, and that check is what makes the static_cast below valid. An unknown or
// unfitting class gives null, so callers must test the result.
template <class T>
T* cl_SimWorld::MakeHelper(char const* className) {
  cl_Root* made = nullptr;
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className);
  if (cs && cs->m_CreateFunc && cl_Root::IsKindOf(cs, &T::m_cs)) made = cs->m_CreateFunc();
  if (!made) {
    SimWorldLog().LogInfo("@subsystem SimWorld: no %s in this build; the world goes on without it",
                          className);
    return nullptr;
  }
  return static_cast<T*>(made);
}

// Makes the holder once; later calls only set the same one as the global holder again. LinkObjects
// calls this after resolving its links, so a holder from a savegame is kept.
void cl_SimWorld::MakeDataHolder() {
  if (!m_spDataHolder) m_spDataHolder = MakeHelper<cl_AliasDataHolder>("cl_AliasDataHolder");
  if (m_spDataHolder) cl_AliasDataHolder::SetGlobalDataHolder(m_spDataHolder);
}

// Sets up a new world; a loaded one is marked initialised by LinkObjects instead. The time index
// is reset before the event manager is made, because the manager is started with it.
bool cl_SimWorld::Init() {
  if (m_bInitialized) return false;
  m_NextObjectID = 0;
  m_TimeIndex = 0.0f;
  // A new world needs its global holder as much as a loaded one: a peer that joins loads the
  // host's world and gets one, so without it the host would keep "#" names where the joining
  // peers do not.
  MakeDataHolder();
  m_spEventManager = new (std::nothrow) cl_SimEventManager();
  if (m_spEventManager) {
    m_spEventManager->Init(m_TimeIndex);
    AddChild(*m_spEventManager);
  }
  m_spPathFinder = MakeHelper<i_SimPathFinder>("cl_PathFinder");
  if (m_spPathFinder) {
    m_spPathFinder->Init();
    m_spPathFinder->SetName("PathFinder");
    AddChild(*m_spPathFinder);
  }
  m_spMsgRouter = MakeHelper<cl_StateMachineMsgRouter>("cl_StateMachineMsgRouter");
  if (m_spMsgRouter) {
    m_spMsgRouter->Init(this);
    AddChild(*m_spMsgRouter);
  }
  m_bInitialized = true;
  return true;
}

bool cl_SimWorld::Init(char const* name) {
  (void)name;
  if (m_bInitialized) return false;
  MakeDataHolder();
  m_TimeIndex = 0.0f;
  m_NextObjectID = 0;
  if (m_spEventManager) AddChild(*m_spEventManager);
  m_bInitialized = true;
  return true;
}

// Takes the world down in stages: helpers, the objects' own CleanUp, their world pointers, then
// the tree and the tables. There are two loops over m_Objects so that no object loses its world
// before all of them have cleaned up.
bool cl_SimWorld::Exit() {
  if (!m_bInitialized) return false;
  // While this is set DetachObject does nothing, so an object that detaches itself during its
  // CleanUp queues no removal from a table that is being emptied.
  m_bShutdown = true;
  m_NextObjectID = 0;
  if (m_spEventManager) {
    m_spEventManager->CleanUp();
    m_spEventManager = nullptr;
  }
  if (m_spPathFinder) {
    m_spPathFinder->CleanUp();
    m_spPathFinder = nullptr;
  }
  m_spMsgRouter = nullptr;
  for (auto& [id, object] : m_Objects) {
    if (object) object->CleanUp();
  }
  m_RemoveList.clear();
  // The index stays a child of the world across an Exit: it is the world's for its whole life.
  cl_SmartPointer<cl_SpacialObjectIndex> index = m_spSpacialObjIndex;
  for (auto& [id, object] : m_Objects) {
    if (object) object->SetWorld(nullptr);
  }
  CleanUpHierarchy();
  m_Objects.clear();
  m_ObjectsByID.Clear();
  ++m_ObjectTableChanges;
  m_ObjectEntries.Clear();
  m_spAIBase = nullptr;
  if (index) AddChild(*index);
  CleanUpRenderData();
  m_bShutdown = false;
  m_bInitialized = false;
  return true;
}

cl_SimObject* cl_SimWorld::GetObjectByID(int id) {
  return static_cast<cl_SimObject*>(m_ObjectsByID.Find(id));
}

// Keeps one object per ID: an old entry is erased before the new one goes in, and a null object
// only erases. GetObjectByID casts without a check, so nothing but a cl_SimObject may be filed
// here.
void cl_SimWorld::FileByID(int id, cl_SimObject* object) {
  if (kernel::cl_CoreNode* filed = m_ObjectsByID.Find(id)) m_ObjectsByID.Erase(id, *filed);
  if (object) m_ObjectsByID.Insert(id, *object);
}

cl_SimObject* cl_SimWorld::GetObjectByName(char const* name) {
  if (!name) return nullptr;
  for (auto& [id, object] : m_Objects) {
    char const* own = object ? object->GetName() : nullptr;
    if (own && std::strcmp(own, name) == 0) return object;
  }
  return nullptr;
}

// Enters the object in the tables before it gets its world, so that code run by SetWorld or
// RegisterForPhysicsEvent can already find it by ID. A taken ID is only logged; a caller must look
// the object up to learn whether it got in.
void cl_SimWorld::AttachObject(cl_SimObject& object) {
  // ID 0 means not numbered yet. It must not become a key of m_Objects, since Save ends its object
  // list with 0 and ProcessCommand takes target 0 for the world.
  if (object.GetID() == 0) object.SetID(GetNextObjectID());
  if (m_Objects.count(object.GetID())) {
    // Registering it would leave an object with events and a world that the map does not hold.
    SimWorldLog().LogError("@subsystem SimWorld: object ID %d is taken; %s is not attached",
                           object.GetID(), object.GetName(true));
    return;
  }
  FileEntry(m_Objects.emplace(object.GetID(), &object).first);
  FileByID(object.GetID(), &object);
  ++m_ObjectTableChanges;
  object.SetWorld(this);
  object.RegisterForPhysicsEvent();
  if (m_bPhysicsDataInit) object.InitPhysicsData(m_TimeIndex);
}

// Works in a fixed order: ID, name, place in the tree, Init, then the tables. Init thus sees the
// object numbered, named and in the tree, but not yet filed under its ID. With a null className
// the class comes from the "ClassName" property, which is how a CreateObj command uses this.
cl_SimObject* cl_SimWorld::CreateNewObject(char const* className,
                                           kernel::cl_PropertyHolder* properties) {
  kernel::cl_String name;
  if (!className) {
    if (!properties || !properties->GetValueString(ms_pClassName, name)) return nullptr;
    className = name.GetBuffer();
  }
  // Only sim object classes are made: command data must not construct anything else.
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className);
  if (!cs || !cs->m_CreateFunc || !cl_Root::IsKindOf(cs, &cl_SimObject::m_cs)) {
    SimWorldLog().LogError("@subsystem SimWorld: %s is not a simulated object class", className);
    return nullptr;
  }
  cl_SmartPointer<cl_SimObject> object = yarvo::DynamicCast<cl_SimObject>(cs->m_CreateFunc());
  if (!object) return nullptr;
  // Drawn after the class checks, so a refused class uses up no ID. An object whose Init fails has
  // used one, and the counter is not set back.
  object->SetID(GetNextObjectID());
  bool registered = false;
  if (properties) {
    kernel::cl_String text;
    if (properties->GetValueString(ms_pName, text)) object->SetName(text.GetBuffer());
    if (properties->GetValueString(ms_pPath, text)) {
      if (IsPathBeneath(text.GetBuffer())) {
        registered = RegisterNode(*object, text.GetBuffer());
      } else {
        SimWorldLog().LogError(
            "@subsystem SimWorld: path \"%s\" leaves the world; %s goes below it", text.GetBuffer(),
            className);
      }
    }
  }
  if (!registered) AddChild(*object);
  if (!object->Init(this, properties)) {
    // No orphan stays in the tree.
    object->cl_CoreNode::Remove();
    return nullptr;
  }
  AttachObject(*object);
  // AttachObject returns nothing, so this lookup tells whether the ID was free.
  if (GetObjectByID(object->GetID()) != object) {
    object->cl_CoreNode::Remove();
    return nullptr;
  }
  return object;
}

cl_SimObject* cl_SimWorld::CreateTerrainObject(char const* className,
                                               kernel::cl_PropertyHolder* properties) {
  if (m_NextObjectID >= kTerrainObjectID) {
    SimWorldLog().LogError(
        "@subsystem SimWorld: the terrain cannot be object %d: IDs up to %d are given",
        kTerrainObjectID, m_NextObjectID);
    return nullptr;
  }
  // One below the terrain's ID, so that the next ID drawn in CreateNewObject is kTerrainObjectID,
  // under which FindPosition asks for the terrain. The check above refuses once the counter has
  // got that far, since setting it back would give out IDs a second time.
  m_NextObjectID = kTerrainObjectID - 1;
  return CreateNewObject(className, properties);
}

// Remembers where in m_Objects an object sits, so that RemoveObjects gets there from the pointer.
// An object filed before gets its new place. The stored iterator must be forgotten before its
// table entry is erased.
void cl_SimWorld::FileEntry(t_Objects::iterator entry) {
  if (!entry->second) return;
  bool added = false;
  m_ObjectEntries.FindOrInsert(entry->second.Get(), entry, added) = entry;
}

// Should one object stand under two IDs, only its latest entry is filed; the comparison keeps that
// one when the other is dropped.
void cl_SimWorld::ForgetEntry(t_Objects::iterator entry) {
  t_Objects::iterator const* filed =
      entry->second ? m_ObjectEntries.Find(entry->second.Get()) : nullptr;
  if (filed && *filed == entry) m_ObjectEntries.Erase(entry->second.Get());
}

// Only queues the object, so it can be called while an update or a command is still using it.
// Until RemoveObjects runs, the object is still found by its ID.
void cl_SimWorld::DetachObject(cl_SimObject& object) {
  if (m_bShutdown) return;
  m_RemoveList.emplace_back(&object);
}

// Tests the queue anew each round, so objects detached during a removal go in the same call. The
// smart pointer keeps the object alive once its table entry is erased, as the rest of the clean-up
// still needs it.
void cl_SimWorld::RemoveObjects() {
  while (!m_RemoveList.empty()) {
    cl_SmartPointer<cl_SimObject> object = m_RemoveList.back();
    m_RemoveList.pop_back();
    // The filed place counts only while its key matches the object's ID; an object renumbered
    // since then is looked up by the ID it has now.
    auto found = m_Objects.end();
    if (t_Objects::iterator const* entry = m_ObjectEntries.Find(object.Get());
        entry && (*entry)->first == object->GetID()) {
      found = *entry;
    } else {
      found = m_Objects.find(object->GetID());
    }
    // Detached twice: the first removal took it.
    if (found == m_Objects.end() || found->second != object) continue;
    ForgetEntry(found);
    object->CleanUpRenderData();
    // The object leaves the event lists before its CleanUp, so that the manager holds no receiver
    // that is already torn down.
    if (m_spEventManager) {
      m_spEventManager->UnregisterSimEventReceiver(object, 0);
      m_spEventManager->UnregisterTimerEventReceiver(object);
      m_spEventManager->UnregisterPhysicsEventReceiver(object);
    }
    FileByID(found->first, nullptr);
    m_Objects.erase(found);
    ++m_ObjectTableChanges;
    object->SetMoveArea(nullptr, true);
    object->SetAssignedArea(nullptr);
    object->CleanUp();
    object->SetWorld(nullptr);
    object->Remove();
  }
}

// A target other than 0 gets the command, and its answer is returned; a missing target is logged
// and counts as done. With target 0 the "Type" property picks a world command. There, only a
// failed creation returns false; an unknown type returns true.
bool cl_SimWorld::ProcessCommand(cl_SimCommand& command) {
  int const target = command.GetTarget();
  if (target != 0) {
    SimWorldLog().LogInfo("@network command : %f : %i", m_TimeIndex, target);
    cl_SimObject* object = GetObjectByID(target);
    if (!object) {
      SimWorldLog().LogError("#E Object not found during Frame Command");
      return true;
    }
    bool const result = object->ProcessCommand(command);
    // A result command also goes to the game module with its source ID, after the target object
    // has had it. The module's answer is dropped, and a negative ID names no module.
    if (auto* reply = yarvo::DynamicCast<cl_SimResultCommand>(&command)) {
      if (reply->GetSourceCoreID() >= 0) {
        kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
        auto* module =
            core ? yarvo::DynamicCast<cl_GameModule>(core->GetNodeByID(reply->GetSourceCoreID()))
                 : nullptr;
        if (module) module->ProcessCommand(command);
      }
    }
    return result;
  }
  kernel::cl_String type;
  if (!command.GetValueString("Type", type)) return true;
  if (kernel::EqualsNoCase(type.GetBuffer(), "CreateObj")) {
    cl_SimObject* created = CreateNewObject(nullptr, &command);
    if (!created) return false;
    kernel::cl_String caller;
    if (command.GetValueString("CallerName", caller)) {
      kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
      auto* game =
          core ? yarvo::DynamicCast<i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
      cl_GameModule* module = game ? game->GetModuleByName(caller.GetBuffer()) : nullptr;
      if (module) {
        cl_SmartPointer<cl_Command> reaction = new (std::nothrow) cl_Command();
        if (reaction) {
          reaction->SetValueString("Type", "ReactOnCreation");
          reaction->SetValueInt("CreatedID", created->GetID());
          module->ProcessCommand(*reaction);
        }
      }
    }
  } else if (kernel::EqualsNoCase(type.GetBuffer(), "DelObj")) {
    int id = 0;
    if (command.GetValueInt("ID", id)) {
      if (cl_SimObject* object = GetObjectByID(id)) DetachObject(*object);
    }
  }
  return true;
}

// Runs one simulation step. The clock moves on before the helpers and receivers run: from 2.0 with
// a length of 0.1 they read 2.1 from the world. Removals come last, so an object detached by an
// event stays in the table until the event manager is through.
bool cl_SimWorld::ProcessUpdate(float time, float length) {
  PERFORMACELOGGER("SimWorld_ProcessUpdate");
  SetupRenderData(time, length);
  m_TimeIndex += length;
  if (m_spPathFinder) m_spPathFinder->Update();
  if (m_spMsgRouter) m_spMsgRouter->DeliverDelayedMessages();
  bool const result = m_spEventManager ? m_spEventManager->ProcessUpdate(time, length) : true;
  RemoveObjects();
  return result;
}

bool cl_SimWorld::SetupRenderData(float, float) {
  if (m_bRenderable && !m_bRenderDataInit) InitRenderData();
  return true;
}

bool cl_SimWorld::InitRenderData() {
  if (m_spWorld3D) return false;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* renderer =
      core ? yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer")) : nullptr;
  drawcore::i_World3D* world = renderer ? renderer->CreateWorld("World3D") : nullptr;
  if (!world) {
    // A headless game has no renderer: the world simulates without a 3D world.
    if (!m_bNoRendererLogged) {
      SimWorldLog().LogInfo("@subsystem SimWorld: no renderer, the world is not shown in 3D");
      m_bNoRendererLogged = true;
    }
    // Turned off so that SetupRenderData does not ask for a renderer at every step. Setting
    // Renderable again allows one more try, which is not logged a second time.
    m_bRenderable = false;
    return false;
  }
  m_spWorld3D = world;
  world->SetName("World3D");
  core->RegisterNode(*world, "\\World3D");
  m_bRenderDataInit = true;
  return true;
}

bool cl_SimWorld::InitPhysicsData() {
  m_bPhysicsDataInit = true;
  return true;
}

bool cl_SimWorld::CleanUpRenderData() {
  if (m_bRenderDataInit && m_spWorld3D) {
    if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance()) core->UnregisterNode(*m_spWorld3D);
  }
  m_spWorld3D = nullptr;
  m_bRenderDataInit = false;
  return true;
}

bool cl_SimWorld::ChangeProperty(kernel::cl_Property const& property) {
  bool const result = cl_CoreNode::ChangeProperty(property);
  int value = 0;
  if (property.GetPropertyID() == ms_pRenderable && property.GetValueInt(value))
    SetRenderable(value > 0);
  return result;
}

// Changes a stored integer without building a temporary property. That works only if the property
// is stored here and is exactly an integer; otherwise SetValueInt does the work. Renderable takes
// that way too, because its change has an effect in ChangeProperty.
void cl_SimWorld::SetValueIntInPlace(kernel::cl_PropertyID const* id, int value) {
  kernel::cl_Property* stored = FindOwn(id);
  if (id == ms_pRenderable || !stored || !stored->IsExactly<kernel::cl_IntProperty>()) {
    SetValueInt(id, value);
    return;
  }
  // The temporary took an object ID: taken here, so that every object made after carries the
  // ID it carried before.
  cl_Root::CreateOID();
  static_cast<kernel::cl_IntProperty*>(stored)->SetValue(value);
  ExecPropertyCallback(stored);
}

// Only the step from off to on wakes the receivers; turning it on twice does not.
void cl_SimWorld::SetRenderable(bool renderable) {
  if (renderable && !m_bRenderable && m_spEventManager) m_spEventManager->WakeAllReceivers();
  m_bRenderable = renderable;
}

// Makes the router on demand for a world that has none, such as one loaded from a savegame without
// a router link. If the class is missing, each call tries again and returns null.
cl_SmartPointer<cl_StateMachineMsgRouter> cl_SimWorld::GetStateMachineMsgRouter() {
  if (!m_spMsgRouter) {
    m_spMsgRouter = MakeHelper<cl_StateMachineMsgRouter>("cl_StateMachineMsgRouter");
    if (m_spMsgRouter) {
      m_spMsgRouter->Init(this);
      AddChild(*m_spMsgRouter);
    }
  }
  return m_spMsgRouter;
}

// ---- random numbers: every draw is logged while the sync logger records ----

namespace {
// The logger records only while its global switch is on (and its own): that switch is read
// first, so that a draw outside a logged game asks for nothing more.
void LogDraw(int value, char const* file, unsigned line) {
  if (!services::cl_SyncLogger::IsGlobalActive()) return;
  services::cl_SyncLogger::GetInstance()->AddLog(kSyncLogRandom, value, file,
                                                 static_cast<int>(line));
}
}  // namespace

// The draws come from one generator whose state Save writes, so peers and loaded games stay in
// step only if they make the same draws in the same order. The caller's file and line in the log
// show where two runs part.
int cl_SimWorld::WorldRand(int max, char const* file, unsigned line) {
  int const value = m_Random.Rand(max);
  LogDraw(value, file, line);
  return value;
}

int cl_SimWorld::WorldRand(int min, int max, char const* file, unsigned line) {
  int const value = m_Random.Rand(max - min) + min;
  LogDraw(value, file, line);
  return value;
}

float cl_SimWorld::WorldRandf(float max, char const* file, unsigned line) {
  float const value = m_Random.Randf(max);
  // The log takes integers, so three decimals are kept: 0.1234 is logged as 123, and a smaller
  // difference does not show there.
  LogDraw(static_cast<int>(value * 1000.0f), file, line);
  return value;
}

// ---- events, forwarded to the manager ----

bool cl_SimWorld::RegisterPhysicsEventReceiver(cl_SimObject* object) {
  // Like the forwards below, this returns false while there is no event manager, as after Exit.
  return m_spEventManager && m_spEventManager->RegisterPhysicsEventReceiver(object);
}
bool cl_SimWorld::UnregisterPhysicsEventReceiver(cl_SimObject* object) {
  return m_spEventManager && m_spEventManager->UnregisterPhysicsEventReceiver(object);
}
bool cl_SimWorld::RegisterTimerEventReceiver(cl_SimObject* object, float interval, bool once) {
  return m_spEventManager && m_spEventManager->RegisterTimerEventReceiver(object, interval, once);
}
bool cl_SimWorld::UnregisterTimerEventReceiver(cl_SimObject* object) {
  return m_spEventManager && m_spEventManager->UnregisterTimerEventReceiver(object);
}
bool cl_SimWorld::RegisterSimEventReceiver(cl_SimObject* object, int eventKey, int priority) {
  return m_spEventManager && m_spEventManager->RegisterSimEventReceiver(object, eventKey, priority);
}
bool cl_SimWorld::UnregisterSimEventReceiver(cl_SimObject* object, int eventKey) {
  return m_spEventManager && m_spEventManager->UnregisterSimEventReceiver(object, eventKey);
}
bool cl_SimWorld::DispatchSimEvent(i_SimEvent* event) {
  return m_spEventManager && m_spEventManager->DispatchSimEvent(event);
}

// ---- free positions ----

bool cl_SimWorld::FindPosition(t_SearchPoint* first, t_SearchPoint* second) {
  // Looks for a point of the wanted terrain type on rings around the centre, from the inside out;
  // the centre itself is not tested. Mode 1 turns the question round: each tested point must have
  // the type, and one mismatch ends the search with false.
  if (!first || first->m_fClearance < 0.0f || !m_spPathFinder) return false;
  cl_PathTerrainTypeInfo const* terrain = m_spPathFinder->GetTerrainTypeInfo(kTerrainObjectID);
  if (!terrain) return false;
  for (float r = 100.0f; r <= first->m_fRadius; r += 100.0f) {
    // Points lie about 100 units apart along the ring: radius 100 gives 6 of them, radius 200
    // gives 12.
    int const n = static_cast<int>(r * 6.283185f * 0.01f);
    for (int k = 0; k < n; ++k) {
      services::cl_Vector3 point(r, 0.0f, 0.0f);
      point.RotateY(static_cast<float>(k) * 360.0f / static_cast<float>(n) + first->m_fAngle);
      point += first->m_Center;
      int const type = terrain->GetPositionType(point);
      if (first->m_Mode == 1) {
        if (type != first->m_PosType) return false;
        continue;
      }
      if (type != first->m_PosType) continue;
      // The room around a hit is checked by a nested search in mode 1. Its rings also start at
      // 100, so a smaller clearance tests no further point.
      if (first->m_fClearance >= 1.0f) {
        t_SearchPoint clearance;
        clearance.m_Center = point;
        clearance.m_fRadius = first->m_fClearance;
        clearance.m_PosType = first->m_PosType;
        clearance.m_Mode = 1;
        if (!FindPosition(&clearance, nullptr)) continue;
      }
      first->m_Result = point;
      if (!second || second->m_fRadius < 0.0f) return true;
      // The second search starts from the first hit. If it finds nothing, the loop goes on with
      // the next point, so the first m_Result may hold a rejected point when the whole search
      // returns false.
      second->m_Center = point;
      if (FindPosition(second, nullptr)) return true;
    }
  }
  return first->m_Mode == 1;
}

// ---- savegame ----

bool cl_SimWorld::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (auto& [id, object] : m_Objects) {
    if (object) object->CollectObjects(stream);
  }
  // MakeDataHolder does not put the holder into the tree, so it has to be collected here by
  // itself.
  if (m_spDataHolder) m_spDataHolder->CollectObjects(stream);
  if (m_spEventManager) m_spEventManager->CollectObjects(stream);
  if (m_spPathFinder) m_spPathFinder->CollectObjects(stream);
  if (m_spMsgRouter) m_spMsgRouter->CollectObjects(stream);
  return true;
}

bool cl_SimWorld::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // Load reads these in the same order. It throws the 0.0f away, but the field must stay so that
  // the values after it keep their places.
  stream << m_NextObjectID << 0.0f << m_TimeIndex;
  if (kernel::i_DataStream* data = stream.GetStream()) m_Random.Save(*data);
  for (auto& [id, object] : m_Objects) {
    if (!object) continue;
    stream << id;
    stream.WriteLinkID(object);
  }
  stream << 0;
  // The order of these four is fixed: Load reads the link IDs and LinkObjects resolves them in the
  // same order.
  stream.WriteLinkID(m_spEventManager);
  stream.WriteLinkID(m_spPathFinder);
  stream.WriteLinkID(m_spDataHolder);
  stream.WriteLinkID(m_spMsgRouter);
  return true;
}

// Reads numbers and link IDs; the pointers follow in LinkObjects. Until then each ID in m_Objects
// stands with a null object.
bool cl_SimWorld::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* game = core ? core->FindNode("\\Application\\Game") : nullptr;
  m_bIsEditor = game && game->GetValueInt("Editor") != 0;
  float unused = 0.0f;
  stream >> m_NextObjectID >> unused >> m_TimeIndex;
  kernel::i_DataStream* data = stream.GetStream();
  if (!data || !m_Random.Load(*data)) return false;
  m_Objects.clear();
  m_ObjectsByID.Clear();
  m_ObjectEntries.Clear();
  ++m_ObjectTableChanges;
  for (;;) {
    int id = 0;
    stream >> id;
    if (id == 0) break;
    if (id < 0) {
      SimWorldLog().LogError(
          "#E cl_SimWorld::Load retrieved negative Object ID from SerializeStream, possibly a "
          "corrupt savegame/world?");
      return false;
    }
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
    m_Objects.emplace(id, nullptr);
  }
  unsigned const version = stream.GetClassVersion(m_cs);
  // Kept for LinkObjects, which must resolve as many links as are read here. A world of version 3
  // has the event manager, path finder and data holder, but no router.
  m_LinkVersion = version;
  stream.ReadLinkID();
  // Version 1 had no path finder link, 2 no data holder link, 3 no router link.
  if (version > 1) stream.ReadLinkID();
  if (version > 2) stream.ReadLinkID();
  if (version > 3) stream.ReadLinkID();
  return true;
}

cl_AIBase* cl_SimWorld::GetAIBase() const {
  return yarvo::DynamicCast<cl_AIBase>(m_spAIBase.Get());
}

bool cl_SimWorld::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // First, as objects that learn their world may file themselves in its index. The saved index
  // keeps the objects filed as they were, in its place among the children (they
  // are saved in their order). An index of an older savegame holds nothing: the world keeps the
  // grid its constructor made and files its objects in it anew.
  int const savedAt = GetChildPos("SpacialObjIndex");
  auto* savedIndex =
      yarvo::DynamicCast<cl_SpacialObjectIndex>(savedAt >= 0 ? GetChildAt(savedAt) : nullptr);
  m_bRefileObjects = false;
  // A saved index that holds its filing replaces the constructor's grid. Otherwise that grid takes
  // the saved one's place in the tree, and m_bRefileObjects tells PostLoadObjects to file the
  // objects.
  if (savedIndex && savedIndex->HoldsFiling()) {
    m_spSpacialObjIndex = savedIndex;
  } else if (m_spSpacialObjIndex && savedIndex != m_spSpacialObjIndex.Get()) {
    if (m_spSpacialObjIndex->GetParent() == this) RemoveChild(*m_spSpacialObjIndex);
    if (savedAt >= 0) {
      SetChildAt(m_spSpacialObjIndex, savedAt);
    } else {
      AddChild(*m_spSpacialObjIndex);
    }
    m_bRefileObjects = true;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  // One link is resolved per entry, so this walk must meet the entries in the order in which Load
  // read their link IDs. An entry whose link is no simulated object is dropped, and erase gives
  // the next one.
  for (auto it = m_Objects.begin(); it != m_Objects.end();) {
    auto* object = yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable());
    if (!object) {
      FileByID(it->first, nullptr);
      it = m_Objects.erase(it);
      continue;
    }
    it->second = object;
    FileEntry(it);
    FileByID(it->first, object);
    object->SetWorld(this);
    object->SetID(it->first);
    ++it;
  }
  ++m_ObjectTableChanges;
  m_spEventManager = yarvo::DynamicCast<cl_SimEventManager>(stream.LinkSerializeable());
  if (m_LinkVersion > 1)
    m_spPathFinder = yarvo::DynamicCast<i_SimPathFinder>(stream.LinkSerializeable());
  if (m_LinkVersion > 2)
    m_spDataHolder = yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
  if (m_LinkVersion > 3)
    m_spMsgRouter = yarvo::DynamicCast<cl_StateMachineMsgRouter>(stream.LinkSerializeable());
  MakeDataHolder();
  m_spAIBase = FindChild("AIBase");
  m_bInitialized = true;
  // Debug markers are off in a loaded world unless the player's settings ask for them; they
  // only draw, so each peer follows its own settings.
  auto* game = core ? yarvo::DynamicCast<i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
  if (!game || game->GetSettingInt("GAME", "IllustratorsEnabled", 0) == 0)
    cl_Illustrator::DisableIllustrator();
  return true;
}

// Fills the index once the objects are linked: one by one with UpdatePos into the world's own
// grid, or through FileLoaded if the saved index is in use.
bool cl_SimWorld::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  if (!m_spSpacialObjIndex) return true;
  if (m_bRefileObjects) {
    for (auto& [id, object] : m_Objects) m_spSpacialObjIndex->UpdatePos(object);
  } else {
    m_spSpacialObjIndex->FileLoaded();
  }
  m_bRefileObjects = false;
  return true;
}

}  // namespace yarvo::playcore

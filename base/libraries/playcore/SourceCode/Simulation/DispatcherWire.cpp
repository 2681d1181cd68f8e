/*
 * Turns serialised objects into the tail of a dispatcher message and back, and handles a few
 * chores around network tests. A sender starts with NewMessage, adds fields, and may append one
 * object graph with WriteObject. The receiver reads the same fields in the same order, then hands
 * the rest to ReadObject with a class list from WorldClasses or NetEventClasses. The log helpers
 * form a pair: AsyncLogName settles a file name and TruncateAsyncLog takes such a name. No state
 * is kept here between calls.
 */
#include "DispatcherWire.h"

#include <cstring>

#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/PropertyMap.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameState.h"
#include "playcore/Measure.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/PathFinder.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathSession.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/SpacialObjectIndex.h"
#include "playcore/StateMachine.h"
#include "playcore/SimulationController.h"
#include "services/FileDataStream.h"
#include "shellkit/LuaScriptMgr.h"
#include "playcore/Task.h"
#include "services/FileSystem.h"
#include "Wire.h"
#include "os/Clock.h"

namespace yarvo::playcore::dispatch {

using kernel::cl_SerializeStream;

// The type goes in first as an int, so a receiver must read it before any other field, and callers
// append their fields after it.
cl_SmartPointer<services::cl_NetMessage> NewMessage(en_DispatcherMessage type) {
  cl_SmartPointer<services::cl_NetMessage> message =
      new services::cl_NetMessage(kDispatcherNetMessage);
  *message << static_cast<int>(type);
  return message;
}

// No length is written before the object, and ReadObject takes everything that is left, so the
// object must be the last thing in a message.
bool WriteObject(kernel::i_DataStream& out, kernel::cl_Serializeable& object) {
  cl_SerializeStream stream;
  stream.SetSerializeFlags(kernel::EN_SERIALIZE_WIRE);
  stream.AddSerializeable(object);
  services::cl_MemStream bytes;
  // Serialising into memory first means that a failed save adds nothing to `out`.
  if (!stream.Save(bytes) || bytes.HasFailed()) return false;
  // A short write also gives false, but part of the object may then already be in `out`, so the
  // caller should drop that message.
  return out.WriteBuffer(bytes.GetData(), bytes.GetSize()) == bytes.GetSize();
}

cl_SmartPointer<kernel::cl_Serializeable> ReadObject(
    services::cl_NetMessage& in, std::vector<cl_SerializeStream::st_AllowedClass> allowed,
    long long inflateLimit, kernel::cl_LineGate& gate, int peer) {
  int const left = wire::BytesLeft(in);
  // An empty or negative remainder stops here; cast to size_t below, -1 would become a huge
  // allocation.
  if (left <= 0 || !in.IsValid()) return nullptr;
  std::vector<unsigned char> bytes(static_cast<size_t>(left));
  if (in.ReadBuffer(bytes.data(), left) != left) return nullptr;
  // `bytes` is declared before `source` and so outlives it, which matters if the stream reads
  // straight from that buffer.
  services::cl_MemStream source(bytes.data(), left, false);
  cl_SerializeStream stream;
  // Both limits must be set before Load, since that is where the peer's data is first interpreted.
  stream.LimitClasses(std::move(allowed));
  stream.SetPeerStream(inflateLimit);
  bool whole = false;
  {
    kernel::cl_LineGate::cl_Scope lines(gate, peer);
    whole = stream.Load(source);
  }
  // A stream that loads whole but holds no object gives null without a log line, so null alone
  // doesn't tell a caller that the data was refused.
  cl_SmartPointer<kernel::cl_Serializeable> first =
      stream.GetSerializeableCnt() > 0 ? stream.GetSerializeable(0) : nullptr;
  // A partly loaded graph is dropped even when its first object exists, so callers never see an
  // object whose references were left unfinished.
  if (!whole) {
    static char const kRefused[] = "@network a serialised object from peer %d is refused: %s";
    // The gate's scope has ended by now, so this line has to ask the gate itself. The error text
    // is fetched only if the line will be written.
    if (gate.Pass(peer, kRefused, platform::os::MonotonicNs())) {
      kernel::cl_String error;
      stream.GetLastError(error);
      wire::Log().LogWarning(kRefused, peer, error.GetBuffer() ? error.GetBuffer() : "");
    }
    return nullptr;
  }
  return first;
}

namespace {
// The property tables, names and values that carry any holder's properties.
void AddPropertyClasses(std::vector<cl_SerializeStream::st_AllowedClass>& allowed) {
  allowed.push_back({&kernel::cl_PropertyMap::m_cs, false});
  allowed.push_back({&kernel::cl_PropertyID::m_cs, false});
  allowed.push_back({&kernel::cl_Property::m_cs, true});
}
}  // namespace

std::vector<cl_SerializeStream::st_AllowedClass> WorldClasses() {
  std::vector<cl_SerializeStream::st_AllowedClass> allowed = {
      {&cl_SimWorld::m_cs, true},
      {&cl_SimEventManager::m_cs, true},
      {&i_SimPathFinder::m_cs, true},
      {&cl_StateMachineMsgRouter::m_cs, true},
      {&cl_SimObject::m_cs, true},
      {&i_SimEvent::m_cs, true},
      {&cl_AliasDataHolder::m_cs, true},
      {&cl_SpacialObjectIndex::m_cs, true},
      {&cl_StateMachineMsgObject::m_cs, false},
      {&i_StateMachine::m_cs, true},
      // What runs in the world: measures with their tasks, callbacks and run contexts, their
      // scripts, and path searches in progress.
      {&cl_Measure::m_cs, true},
      {&i_Task::m_cs, true},
      {&cl_MeasureInitCallback::m_cs, true},
      {&cl_ScriptRunContext::m_cs, true},
      {&shellkit::i_Script::m_cs, true},
      {&cl_PathSession::m_cs, false},
      {&cl_PathSegmentCaretaker::m_cs, false},
      {&cl_PathNavMeshSegment::m_cs, false},
      // A script's chunk record names the file its functions come from. The receiver runs its
      // own copy of that file, never the record's text (see cl_LuaScript::PostLoadObjects).
      {&shellkit::cl_ScriptVersion::m_cs, false}};
  AddPropertyClasses(allowed);
  // The list is built afresh on each call, so a class that a library adds later is included from
  // the next call on.
  for (cl_CommandDispatcher::st_WorldClass const& added :
       cl_CommandDispatcher::GetWorldClassList()) {
    allowed.push_back({added.m_Class, added.m_WithDerived});
  }
  return allowed;
}

std::vector<cl_SerializeStream::st_AllowedClass> NetEventClasses() {
  std::vector<cl_SerializeStream::st_AllowedClass> allowed;
  AddPropertyClasses(allowed);
  for (int handle : cl_CommandDispatcher::GetNetEventClassList()) {
    // A handle without a create struct is skipped, which leaves that class out of the allowed
    // list.
    if (st_ObjectCreateStruct* cs =
            cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(handle))) {
      allowed.push_back({cs, false});
    }
  }
  return allowed;
}

namespace {
// Accepts only ASCII letters, digits, '_', '.' and '-', whatever the locale. "async-1.log" passes,
// while "../x" fails at the slash. "." and ".." need their own test because dots are otherwise
// allowed.
bool IsBareFileName(char const* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (char const* c = name; *c; ++c) {
    bool const plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                       (*c >= '0' && *c <= '9') || *c == '_' || *c == '.' || *c == '-';
    if (!plain) return false;
  }
  return true;
}
}  // namespace

// Without a controller or game, `def` takes the place of the setting. `def` is also the fallback
// when the check fails and isn't replaced in turn, so callers must pass a bare file name.
kernel::cl_String AsyncLogName(cl_SimulationController* controller, char const* def) {
  i_Game* game = controller ? controller->GetGame() : nullptr;
  char const* name = game ? game->GetSettingString("NETWORK", "AsyncName", def) : def;
  if (!IsBareFileName(name)) {
    wire::Log().LogWarning("@network NETWORK/AsyncName \"%s\" is no bare file name; \"%s\" is used",
                           name ? name : "", def);
    name = def;
  }
  return kernel::cl_String(name);
}

// The name is joined to "logs/" unchecked, so pass a result of AsyncLogName. Without a file system
// or the directory it returns silently and leaves any old log as it was.
void TruncateAsyncLog(char const* name) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  if (!files || !files->CreateDirectory("logs")) return;
  services::cl_FileDataStream out;
  kernel::cl_String path("logs/");
  path += name;
  if (out.Open(path.GetBuffer(), kernel::EN_STREAM_WRITE)) out.Close();
}

void StopTest(cl_SimulationController* controller) {
  i_Game* game = controller ? controller->GetGame() : nullptr;
  if (!game) return;
  // The smart pointer keeps the command alive through DispatchCommand, which takes it by
  // reference.
  cl_SmartPointer<cl_ChangeGameStateCommand> change = new cl_ChangeGameStateCommand("StartMenu");
  game->SetSimulationSpeed(1.0f);
  game->DispatchCommand(*change);
}

}  // namespace yarvo::playcore::dispatch

/*
 * Runs a queue of frames and net events ordered by due time: Frame moves the dispatcher clock on
 * and hands what has come due to the controller or the game. Commands enter through
 * DispatchCommand, which gathers them in one open frame and lets the surplus wait for the next;
 * the derived dispatchers decide when that frame is closed and whether it is run at once or stored
 * here with a due time. The class tables at the end and in the middle are shared by the whole
 * process, and their registration calls must come before the lookups that depend on them.
 */
#include "playcore/CommandDispatcher.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "os/Clock.h"
#include "playcore/SimulationController.h"
#include "DispatcherWire.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_CommandDispatcher, kernel::cl_CoreNode, 0)

int cl_CommandDispatcher::ms_NetClassID[kNetClassSlots] = {};
// Next free slot and end of the lookup range in one. It starts at 1 because index 0 means "no
// class" in both lookup directions.
unsigned char cl_CommandDispatcher::ms_NetClassIDPos = 1;
bool cl_CommandDispatcher::ms_NetClassIDInit = false;

cl_CommandDispatcher::cl_CommandDispatcher() = default;
cl_CommandDispatcher::~cl_CommandDispatcher() = default;

// The length test is written as a negation so that a NaN, for which both comparisons are false, is
// caught as well as zero, negatives and infinity. A length of zero or less would leave the budget
// below zero for good and the loops that close frames would not end. The budget starts at one full
// frame: at 0.1 s, the first frame closes once more than 0.1 s of scaled time has been taken off.
bool cl_CommandDispatcher::Init(cl_SimulationController* controller, float frameLength) {
  m_pController = controller;
  if (!(frameLength > 0.0f && frameLength <= FLT_MAX)) {
    wire::Log().LogWarning(
        "@network CommandDispatcher: frame length %f cannot close frames; 0.1 is used",
        static_cast<double>(frameLength));
    frameLength = 0.1f;
  }
  m_FrameLength = frameLength;
  m_FrameBudget = frameLength;
  m_NextFrameID = 0;
  m_Status = EN_STATUS_INIT;
  return true;
}

bool cl_CommandDispatcher::Exit() { return true; }

// History of closed frames with their timing, oldest first. After a host migration the new host
// sends from it what a client lacks, so a gap older than the last kKeptFrames entries cannot be
// filled.
void cl_CommandDispatcher::KeepFrame(cl_SimFrameCommand& frame, float dueTime, float dueStep,
                                     unsigned char bundle) {
  m_KeptFrames.push_back({&frame, dueTime, dueStep, bundle});
  while (m_KeptFrames.size() > kKeptFrames) m_KeptFrames.pop_front();
}

// The gate is asked before the text is formatted, so a suppressed line costs no formatting. Held
// counts are settled first, which lets a finished interval report its total ahead of the new line.
// Text beyond 511 characters is cut off, and it is passed on through "%s" so that percent signs in
// it are not read as a format again.
void cl_CommandDispatcher::LogDropped(int peerID, char const* format, ...) {
  int64_t const now = platform::os::MonotonicNs();
  LogUnloggedDrops(now);
  if (!m_LineGate.Pass(peerID, format, now)) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  wire::Log().LogError("%s", text);
}

// A peer's second is over: what it sent beyond the rate is told as one count.
void cl_CommandDispatcher::LogUnloggedDrops(int64_t now) {
  m_LineGate.Settle(now, [](int peer, int64_t held) {
    wire::Log().LogError(
        "@network CommandDispatcher : %lld more bad messages from peer %d were dropped",
        static_cast<long long>(held), peer);
  });
}

// The clock advances by the second argument, the unscaled time, so due times are on the real-time
// scale, whatever the simulation speed. Because the queue is sorted, the loop can stop at the
// first entry that is not yet due.
bool cl_CommandDispatcher::Frame(float, float dt) {
  LogUnloggedDrops(platform::os::MonotonicNs());
  m_DispatcherTime += dt;
  // A due time that is not a number never enters the queue, so the comparison decides.
  while (!m_Queue.empty() && m_Queue.front()->m_DueTime <= m_DispatcherTime) {
    // Taken out of the queue before it is handed on: the handler may store new entries, and the
    // front would then no longer be this one.
    std::unique_ptr<st_FrameEvent> entry = std::move(m_Queue.front());
    m_Queue.pop_front();
    // An entry carries either an event or a frame. When the game or the controller is absent, the
    // entry is used up without effect instead of blocking the ones behind it.
    if (entry->m_spEvent) {
      i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
      if (game) game->DispatchEvent(*entry->m_spEvent);
    } else if (entry->m_spFrame && m_pController) {
      m_pController->ProcessFrameCommand(*entry->m_spFrame);
    }
  }
  m_LastTurnTime = m_DispatcherTime;
  return false;
}

// Commands left over from earlier frames go in first, so they run before newer ones. With 300
// waiting and a limit of 255, this frame takes 255 and 45 stay for the next. An open frame that
// exists already would be replaced, hence callers check for one first. The returned pointer stays
// owned by m_spOpenFrame.
cl_SimFrameCommand* cl_CommandDispatcher::OpenFrame(float time) {
  m_spOpenFrame = new cl_SimFrameCommand(m_NextFrameID, time, m_FrameLength);
  while (!m_Waiting.empty() && !m_spOpenFrame->IsFull()) {
    m_spOpenFrame->GetCommands().Add(m_Waiting.front());
    m_Waiting.pop_front();
  }
  return m_spOpenFrame;
}

// The local pointer keeps the frame alive while the member is cleared. Afterwards a newly
// dispatched command finds no open frame and starts another, so a closed frame gains no more
// commands through DispatchCommand.
cl_SmartPointer<cl_SimFrameCommand> cl_CommandDispatcher::TakeOpenFrame() {
  cl_SmartPointer<cl_SimFrameCommand> frame = m_spOpenFrame;
  m_spOpenFrame = nullptr;
  return frame;
}

bool cl_CommandDispatcher::DispatchCommand(cl_SimCommand& command) {
  // Holds a reference for the length of the call, so that the command is not released between
  // being passed in and being stored.
  cl_SmartPointer<cl_SimCommand> held = &command;
  if (!m_spOpenFrame) OpenFrame(m_SimulationTime);
  // A frame carries at most 255 commands; later ones keep their order in the next frames.
  if (m_spOpenFrame->IsFull() || !m_Waiting.empty()) {
    // The test for waiting commands matters as much as the one for a full frame: a command put
    // straight into the frame would overtake those that came before it.
    m_Waiting.emplace_back(&command);
  } else {
    m_spOpenFrame->GetCommands().Add(&command);
  }
  return true;
}

bool cl_CommandDispatcher::ProcessNetMessage(services::i_Peer&, services::cl_NetMessage&) {
  return false;
}

// Due at the current clock value, the event is handed out by the next Frame call, behind entries
// already due at the same time or earlier.
bool cl_CommandDispatcher::DispatchNetEvent(i_GameEvent& event) {
  cl_SmartPointer<i_GameEvent> held = &event;
  if (!IsNetEventClass(*event.GetCreateStruct())) {
    wire::Log().LogError("@network CommandDispatcher: %s is not a net event; refused",
                         event.NameOfClass());
    return false;
  }
  return StoreNetEvent(event, m_DispatcherTime);
}

namespace {
// Created on first use, so classes can be registered during static initialisation without
// depending on the order in which source files are set up.
std::vector<int>& CommandDispatcherNetEventClasses() {
  static std::vector<int> classes;
  return classes;
}
}  // namespace

std::vector<int> const& cl_CommandDispatcher::GetNetEventClassList() {
  return CommandDispatcherNetEventClasses();
}

// Save and load events are game events too, so they have to be excluded by name after the base
// class test. Derived classes of those two are excluded with them. A second registration of the
// same class succeeds without adding a duplicate.
bool cl_CommandDispatcher::RegisterNetEventClass(int classHandle) {
  st_ObjectCreateStruct* cs =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(classHandle));
  if (!cs || !cl_Root::IsKindOf(cs, &i_GameEvent::m_cs) ||
      cl_Root::IsKindOf(cs, &cl_SaveGameEvent::m_cs) ||
      cl_Root::IsKindOf(cs, &cl_LoadGameEvent::m_cs)) {
    wire::Log().LogError("@network CommandDispatcher: class %s may not travel as a net event",
                         cs ? cs->m_ClassName : "(unknown)");
    return false;
  }
  if (!IsNetEventClass(classHandle)) CommandDispatcherNetEventClasses().push_back(classHandle);
  return true;
}

bool cl_CommandDispatcher::IsNetEventClass(int classHandle) {
  for (int known : CommandDispatcherNetEventClasses()) {
    if (known == classHandle) return true;
  }
  return false;
}

namespace {
std::vector<cl_CommandDispatcher::st_WorldClass>& CommandDispatcherWorldClasses() {
  static std::vector<cl_CommandDispatcher::st_WorldClass> classes;
  return classes;
}
}  // namespace

// Classes are matched by the address of their descriptor. Repeated calls can widen an entry but
// not narrow it: false followed by true gives true, and true followed by false stays true.
bool cl_CommandDispatcher::AddWorldClass(st_ObjectCreateStruct const& cs, bool withDerived) {
  if (!cl_Root::IsKindOf(&cs, &kernel::cl_Serializeable::m_cs)) {
    wire::Log().LogError("@network CommandDispatcher: class %s cannot travel in a world",
                         cs.m_ClassName);
    return false;
  }
  for (st_WorldClass& known : CommandDispatcherWorldClasses()) {
    if (known.m_Class != &cs) continue;
    known.m_WithDerived = known.m_WithDerived || withDerived;
    return true;
  }
  CommandDispatcherWorldClasses().push_back({&cs, withDerived});
  return true;
}

void cl_CommandDispatcher::ResetWorldClasses() { CommandDispatcherWorldClasses().clear(); }

std::vector<cl_CommandDispatcher::st_WorldClass> const& cl_CommandDispatcher::GetWorldClassList() {
  return CommandDispatcherWorldClasses();
}

std::vector<kernel::cl_SerializeStream::st_AllowedClass>
cl_CommandDispatcher::GetWorldStreamClasses() {
  return dispatch::WorldClasses();
}

// Gives the alias lookup a world for the duration of a scope, while a command is read. The
// destructor sets null, not the previous world, so scopes must not be nested: the end of an inner
// one would take the world from the outer one.
cl_CommandDispatcher::st_AliasWorld::st_AliasWorld(cl_SimulationController* controller) {
  cl_MessageAliasDataHolder::SetWorld(controller ? controller->GetWorld() : nullptr);
}

cl_CommandDispatcher::st_AliasWorld::~st_AliasWorld() {
  cl_MessageAliasDataHolder::SetWorld(nullptr);
}

// The callers here pass the local ID or the ID of the client the message came from, so the stamp
// replaces whatever sender the command held before.
void cl_CommandDispatcher::StampSender(cl_SimCommand& command, int peer) {
  command.SetSenderPeer(peer);
}

// Writes the command and reads it back as a new object, so the dispatching peer executes what
// survives the network format, as a remote peer would. A field that is not saved therefore has no
// effect locally either. Null means the command failed one of the two ways, and the callers then
// refuse it.
cl_SmartPointer<cl_SimCommand> cl_CommandDispatcher::CopyThroughWire(cl_SimCommand& command) {
  cl_SmartPointer<cl_SimCommand> copy;
  services::cl_MemStream out;
  if (!command.NetSave(out) || out.HasFailed()) {
    wire::Log().LogError("@network %s: a %s cannot be written; it is not executed", NameOfClass(),
                         command.NameOfClass());
    return nullptr;
  }
  services::cl_MemStream in(out.GetData(), out.GetSize(), false);
  {
    st_AliasWorld scope(m_pController);
    copy = cl_SimCommand::NetLoadObject(in);
  }
  if (!copy) {
    wire::Log().LogError("@network %s: a %s cannot be read back; it is not executed", NameOfClass(),
                         command.NameOfClass());
  }
  return copy;
}

// One sent frame can stand for several consecutive ones; the rest are rebuilt here as empty frames
// so that the simulation still steps through each ID. Frame 10 with a bundle of 3, due at 5.0 with
// a step of 0.1, yields frames 10, 11 and 12 due at 5.0, 5.1 and 5.2. A bundle of 0 or 1 stores
// just the given frame.
bool cl_CommandDispatcher::StoreFrameCommand(cl_SimFrameCommand& frame, float dueTime,
                                             unsigned char bundle, float dueStep) {
  auto entry = std::make_unique<st_FrameEvent>();
  entry->m_DueTime = dueTime;
  entry->m_spFrame = &frame;
  if (!StoreOrderedFrameEvent(std::move(entry))) return false;
  for (int i = 1; i < bundle; ++i) {
    auto empty = std::make_unique<st_FrameEvent>();
    empty->m_DueTime = dueTime + static_cast<float>(i) * dueStep;
    empty->m_spFrame = new cl_SimFrameCommand(
        frame.GetFrameID() + i,
        frame.GetFrameTime() + static_cast<float>(i) * frame.GetFrameLength(),
        frame.GetFrameLength());
    StoreOrderedFrameEvent(std::move(empty));
  }
  return true;
}

bool cl_CommandDispatcher::StoreNetEvent(i_GameEvent& event, float dueTime) {
  auto entry = std::make_unique<st_FrameEvent>();
  entry->m_DueTime = dueTime;
  entry->m_spEvent = &event;
  return StoreOrderedFrameEvent(std::move(entry));
}

// Takes over the entry; a refused one is destroyed on return. The search passes entries with an
// equal due time, so ties keep the order in which they were stored: with 1.0 and 2.0 queued,
// another 2.0 goes last.
bool cl_CommandDispatcher::StoreOrderedFrameEvent(std::unique_ptr<st_FrameEvent> entry) {
  if (!entry) return false;
  // NaN is the one value that differs from itself.
  if (entry->m_DueTime != entry->m_DueTime) {
    // Nothing is ever due after it: it would hold up every later entry for good.
    wire::Log().LogError(
        "@network CommandDispatcher: an entry due at a time that is no number is refused");
    return false;
  }
  entry->m_StoreTime = m_DispatcherTime;
  auto it = m_Queue.begin();
  while (it != m_Queue.end() && !((*it)->m_DueTime > entry->m_DueTime)) ++it;
  m_Queue.insert(it, std::move(entry));
  return true;
}

// Moves the pending work over and leaves the other dispatcher with no open frame, waiting
// commands, queue or kept frames. Queue entries are appended without sorting, so this dispatcher's
// own queue is expected to be empty, as it is when newly made.
bool cl_CommandDispatcher::InitFromDispatcher(cl_CommandDispatcher& other) {
  m_spOpenFrame = other.m_spOpenFrame;
  other.m_spOpenFrame = nullptr;
  for (auto& waiting : other.m_Waiting) m_Waiting.push_back(waiting);
  other.m_Waiting.clear();
  m_FrameLength = other.m_FrameLength;
  m_NextFrameID = other.m_NextFrameID;
  m_FrameBudget = other.m_FrameBudget;
  // Has to come along with the queue: the due times of the moved entries are measured on this
  // clock.
  m_DispatcherTime = other.m_DispatcherTime;
  m_LastTurnTime = other.m_LastTurnTime;
  m_SimulationTime = other.m_SimulationTime;
  m_pController = other.m_pController;
  m_Status = other.m_Status;
  m_StatusContext = other.m_StatusContext;
  for (auto& entry : other.m_Queue) m_Queue.push_back(std::move(entry));
  other.m_Queue.clear();
  m_CommandStore = other.m_CommandStore;
  m_HasCommandStore = other.m_HasCommandStore;
  m_AsyncIsFatal = other.m_AsyncIsFatal;
  m_KeptFrames = std::move(other.m_KeptFrames);
  other.m_KeptFrames.clear();
  return true;
}

// Null switches the store off and leaves the old name in place; m_HasCommandStore tells whether
// the name counts.
void cl_CommandDispatcher::SetCommandStore(char const* name) {
  if (!name) {
    m_HasCommandStore = false;
    return;
  }
  m_CommandStore = name;
  m_HasCommandStore = true;
}

// ---- net class table

bool cl_CommandDispatcher::RegisterNetClass(int classHandle) {
  // Must run before the first entry is written, as it zeroes the table. It leaves the position
  // alone.
  if (!ms_NetClassIDInit) InitNetClassID();
  st_ObjectCreateStruct* cs =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(classHandle));
  if (!cs || !cl_Root::IsKindOf(cs, &cl_SimCommand::m_cs)) {
    // Only simulation commands may be made from peer bytes.
    wire::Log().LogError(
        "@network CommandDispatcher: class %s is no simulation command; not a net class",
        cs ? cs->m_ClassName : "(unknown)");
    return false;
  }
  if (ms_NetClassIDPos >= kNetClassLimit) {
    wire::Log().LogError("@network CommandDispatcher: the net class table is full; %s has no index",
                         cs->m_ClassName);
    return false;
  }
  // The index follows from the order of registration: the first class gets 1, the second 2. A
  // changed order changes the meaning of the indexes.
  ms_NetClassID[ms_NetClassIDPos] = classHandle;
  ++ms_NetClassIDPos;
  return true;
}

// Yields 0 for a zero handle, an unregistered class or a table not yet set up, so callers can
// treat 0 as "none". The scan returns the lowest index that holds the handle.
unsigned char cl_CommandDispatcher::GetNetClassIdx(int classHandle) {
  if (!ms_NetClassIDInit || classHandle == 0) return 0;
  for (int i = 1; i < ms_NetClassIDPos; ++i) {
    if (ms_NetClassID[i] == classHandle) return static_cast<unsigned char>(i);
  }
  return 0;
}

// Reverse of GetNetClassIdx. Index 0 passes the range test, but slot 0 is not filled by
// registration and holds 0, so "none" comes back as handle 0.
int cl_CommandDispatcher::GetNetClassRTTITypeID(unsigned char index) {
  if (!ms_NetClassIDInit || index >= ms_NetClassIDPos) return 0;
  return ms_NetClassID[index];
}

void cl_CommandDispatcher::InitNetClassID() {
  for (int& entry : ms_NetClassID) entry = 0;
  ms_NetClassIDInit = true;
}

// Returns to the state before the first registration. Indexes given out earlier lose their
// meaning, and classes must be registered again.
void cl_CommandDispatcher::ResetNetClassTable() {
  for (int& entry : ms_NetClassID) entry = 0;
  ms_NetClassIDPos = 1;
  ms_NetClassIDInit = false;
}

}  // namespace yarvo::playcore

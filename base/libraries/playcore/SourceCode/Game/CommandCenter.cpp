/*
 * Keeps copies of commands in a reference-counted event sink and triggers the sink's listeners
 * when a command arrives and at each update. Notify adds a copy, triggers, then deletes the
 * commands marked as executed; the others stay, and Update counts them down before triggering
 * again. The center also passes game state changes on to its registered sources.
 */
#include "playcore/CommandCenter.h"

#include "kernel/SingletonManager.h"
#include "shellkit/Application.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_Command, cl_Root, 0)

cl_CommandCenter* cl_CommandCenter::ms_pInstance = nullptr;

// ---- command

i_Command& i_Command::operator=(i_Command const& other) {
  if (this == &other) return *this;
  m_DestinationID = other.m_DestinationID;
  m_ExecutionFrame = other.m_ExecutionFrame;
  m_ExecutionTime = other.m_ExecutionTime;
  m_Executed = other.m_Executed;
  m_Data = other.m_Data;
  return *this;
}

i_Command* i_Command::Clone() const {
  auto* copy = new (std::nothrow) i_Command();
  if (copy) *copy = *this;
  return copy;
}

// Both counters run on below zero; nothing here stops them.
void i_Command::Update(float dt) {
  --m_ExecutionFrame;
  m_ExecutionTime -= dt;
}

// ---- sink

cl_CommandEventSink::~cl_CommandEventSink() {
  for (i_Command* command : m_Commands) delete command;
}

// The sink owns its clone and the caller keeps the original. If Clone runs out of memory, nothing
// is added.
void cl_CommandEventSink::AddCommand(i_Command const* command) {
  if (!command) return;
  if (i_Command* copy = command->Clone()) m_Commands.push_back(copy);
}

// The command still belongs to the sink, so the pointer is good only until RemoveExecuted deletes
// it.
i_Command* cl_CommandEventSink::GetCommand(int index) const {
  if (index < 0 || index >= GetCommandAmount()) return nullptr;
  return m_Commands[static_cast<size_t>(index)];
}

void cl_CommandEventSink::Update(float dt) {
  for (i_Command* command : m_Commands) command->Update(dt);
}

void cl_CommandEventSink::RemoveExecuted() {
  std::vector<i_Command*> kept;
  for (i_Command* command : m_Commands) {
    if (command->WasExecuted()) {
      delete command;
    } else {
      kept.push_back(command);
    }
  }
  // The remaining commands keep their order, but their indexes for GetCommand may shift.
  m_Commands.swap(kept);
}

// ---- center

cl_CommandCenter* cl_CommandCenter::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_CommandCenter();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

cl_CommandCenter::cl_CommandCenter() {
  m_pSink = new cl_CommandEventSink();
  // The center's own reference, given back in the destructor after the sink is unregistered.
  m_pSink->AddRef();
  shellkit::cl_EventManager::GetInstance()->RegisterEventSink(shellkit::COMMAND_EVENTSINK, m_pSink);
  m_pApplication = shellkit::i_Application::GetInstance();
}

cl_CommandCenter::~cl_CommandCenter() {
  if (ms_pInstance == this) ms_pInstance = nullptr;
  shellkit::cl_EventManager::GetInstance()->UnregisterEventSink(shellkit::COMMAND_EVENTSINK);
  m_pSink->Release();
}

void cl_CommandCenter::AddSource(i_CommandSource* source) {
  if (!source) return;
  for (i_CommandSource* known : m_Sources) {
    // A source is listed once, so it hears each state change once. The list does not own its
    // sources.
    if (known == source) return;
  }
  m_Sources.push_back(source);
}

void cl_CommandCenter::RemoveSource(i_CommandSource* source) {
  for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it) {
    if (*it == source) {
      m_Sources.erase(it);
      return;
    }
  }
}

void cl_CommandCenter::SetGameState(en_GameState state) {
  // A source must not add or remove sources while it handles this, as that would invalidate the
  // walk.
  for (i_CommandSource* source : m_Sources) source->ChangeGameState(state);
}

void cl_CommandCenter::Notify(i_Command const* command) {
  m_pSink->AddCommand(command);
  m_pSink->Trigger();
  m_pSink->RemoveExecuted();
}

void cl_CommandCenter::Update(float dt) {
  m_pSink->Update(dt);
  m_pSink->Trigger();
}

}  // namespace yarvo::playcore

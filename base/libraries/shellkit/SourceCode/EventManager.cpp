/*
 * Delivers named events to whoever has subscribed. A sink keeps plain pointers to its consumers
 * and calls them when triggered, and the manager maps names to sinks so that code sharing only a
 * name can meet. The window consumer turns activation and cursor events into calls on the
 * application. The managers share one static lock, which guards their maps but not the consumer
 * lists inside the sinks.
 */
#include "shellkit/EventManager.h"

#include <algorithm>

#include "kernel/SingletonManager.h"
#include "kernel/SyncObjects.h"
#include "shellkit/Application.h"

namespace yarvo::shellkit {

using kernel::cl_SingleLock;
using kernel::cl_String;

// ---- sinks ----

i_EventSink::i_EventSink(i_EventSink const& other)
    : cl_RootRef(other), m_Consumers(other.m_Consumers) {}

i_EventSink& i_EventSink::operator=(i_EventSink const& other) {
  cl_RootRef::operator=(other);
  m_Consumers = other.m_Consumers;
  return *this;
}

void i_EventSink::RegisterConsumer(i_EventConsumer* consumer) {
  if (!consumer) return;
  // The check keeps a consumer that registers twice from being notified twice; notification
  // follows the order of registration.
  if (std::find(m_Consumers.begin(), m_Consumers.end(), consumer) == m_Consumers.end())
    m_Consumers.push_back(consumer);
}

void i_EventSink::UnregisterConsumer(i_EventConsumer* consumer) {
  auto it = std::find(m_Consumers.begin(), m_Consumers.end(), consumer);
  if (it != m_Consumers.end()) m_Consumers.erase(it);
}

void i_EventSink::Trigger() {
  // A consumer may change the sequence while it is notified, so the walk goes over a copy and
  // passes over consumers that have left in the meantime.
  std::vector<i_EventConsumer*> const consumers = m_Consumers;
  for (i_EventConsumer* consumer : consumers) {
    // Only the pointer value is compared, so a consumer that unregistered before it was destroyed
    // is never dereferenced. With A, B and C registered, A removing B still leaves C notified; one
    // added during the walk waits for the next Trigger.
    if (std::find(m_Consumers.begin(), m_Consumers.end(), consumer) == m_Consumers.end()) continue;
    consumer->Notify(this);
  }
}

YARVO_IMPLEMENT_CLASS(cl_WindowEventSink, cl_RootRef, 0)

void cl_WindowEventConsumer::Notify(i_EventSink* sink) {
  // Sinks of another type are ignored. The chain acts on at most one event per call, activation
  // first.
  auto* windowSink = yarvo::DynamicCast<cl_WindowEventSink>(sink);
  if (!windowSink || !m_pApplication) return;
  if (windowSink->GetEvent(cl_WindowEventSink::EN_WINDOWEVENT_ACTIVATE))
    m_pApplication->SetActive(true);
  else if (windowSink->GetEvent(cl_WindowEventSink::EN_WINDOWEVENT_DEACTIVATE))
    m_pApplication->SetActive(false);
  else if (windowSink->GetEvent(cl_WindowEventSink::EN_WINDOWEVENT_SETCURSOR))
    m_pApplication->ReinitCursor(true);
}

// ---- the manager ----

cl_EventManager* cl_EventManager::ms_pInstance = nullptr;
kernel::i_SimpleSyncObject* cl_EventManager::ms_pLock = nullptr;

namespace {
// Managers alive; the one lock goes with the last of them, so a copy cannot take it away.
int g_ManagerCount = 0;
}  // namespace

cl_EventManager::cl_EventManager() {
  if (g_ManagerCount++ == 0) ms_pLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
}

cl_EventManager::cl_EventManager(cl_EventManager const& other) : cl_Root(other) {
  if (g_ManagerCount++ == 0) ms_pLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  // The one lock covers both objects, so the source map cannot change through its own methods
  // while it is copied.
  cl_SingleLock lock(ms_pLock, true);
  m_Sinks = other.m_Sinks;
}

cl_EventManager& cl_EventManager::operator=(cl_EventManager const& other) {
  if (this != &other) {
    cl_SingleLock lock(ms_pLock, true);
    m_Sinks = other.m_Sinks;
  }
  return *this;
}

cl_EventManager::~cl_EventManager() {
  {
    // The inner block releases the lock before the code below may destroy it.
    cl_SingleLock lock(ms_pLock, true);
    m_Sinks.clear();
  }
  if (ms_pInstance == this) ms_pInstance = nullptr;
  // With two managers alive, the first destructor takes the count to 1 and keeps the lock; the
  // second reaches 0 and destroys it.
  if (--g_ManagerCount == 0) {
    kernel::cl_KernelObjectsFactory::DestroyCriticalSection(ms_pLock);
    ms_pLock = nullptr;
  }
}

cl_EventManager* cl_EventManager::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_EventManager();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

void cl_EventManager::RegisterEventSink(cl_String const& name, i_EventSink* sink) {
  cl_SingleLock lock(ms_pLock, true);
  // emplace leaves an existing entry alone: to put another sink under a used name, unregister the
  // name first.
  m_Sinks.emplace(name, sink);
}

void cl_EventManager::UnregisterEventSink(cl_String const& name) {
  cl_SingleLock lock(ms_pLock, true);
  m_Sinks.erase(name);
}

// Returns null for an unknown name. The lock covers the lookup only, not what the caller does with
// the sink.
i_EventSink* cl_EventManager::GetEventSink(cl_String const& name) {
  cl_SingleLock lock(ms_pLock, true);
  auto it = m_Sinks.find(name);
  return it == m_Sinks.end() ? nullptr : it->second;
}

}  // namespace yarvo::shellkit

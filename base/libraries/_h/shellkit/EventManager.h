// Named event sinks: a source triggers its sink, the sink notifies its consumers, and each
// consumer asks the sink what happened. The event manager keeps the process's sinks by name so
// that a source and its consumers share only the name; it neither owns nor releases them.
#pragma once

#include <map>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::shellkit {

class i_Application;
class i_EventSink;

// The sink names the libraries share.
inline constexpr char const WINDOW_EVENTSINK[] = "window_eventsink";
inline constexpr char const COMMAND_EVENTSINK[] = "command_eventsink";
inline constexpr char const COLLISION_EVENTSINK[] = "collision_eventsink";

class i_EventConsumer : public cl_RootRef {
 public:
  char const* NameOfClass() const override { return "i_EventConsumer"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Called by the sink on the thread that triggers it; the consumer asks the sink what happened.
  virtual void Notify(i_EventSink* sink) = 0;
};

class i_EventSink : public cl_RootRef {
 public:
  i_EventSink() = default;
  i_EventSink(i_EventSink const& other);
  i_EventSink& operator=(i_EventSink const& other);
  ~i_EventSink() override = default;

  char const* NameOfClass() const override { return "i_EventSink"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Consumers are neither owned nor counted; a consumer is kept once however often it comes.
  void RegisterConsumer(i_EventConsumer* consumer);
  void UnregisterConsumer(i_EventConsumer* consumer);
  // Notifies the consumers registered when the trigger began, in order of registration. A
  // consumer may register or unregister consumers meanwhile: one that is removed before its turn
  // is skipped, one that is added waits for the next trigger.
  void Trigger();

  int GetConsumerCount() const { return static_cast<int>(m_Consumers.size()); }

 private:
  std::vector<i_EventConsumer*> m_Consumers;
};

class cl_WindowEventSink : public i_EventSink {
  YARVO_DECLARE_CLASS()

 public:
  enum en_WindowEvent : int32_t {
    EN_WINDOWEVENT_NONE = 0,
    EN_WINDOWEVENT_SETFOCUS = 1,
    EN_WINDOWEVENT_KILLFOCUS = 2,
    EN_WINDOWEVENT_CREATE = 3,
    EN_WINDOWEVENT_CLOSE = 4,
    EN_WINDOWEVENT_ACTIVATE = 5,
    EN_WINDOWEVENT_DEACTIVATE = 6,
    EN_WINDOWEVENT_SETCURSOR = 7,
  };

  char const* NameOfClass() const override { return "cl_WindowEventSink"; }

  void SetEvent(en_WindowEvent event) { m_Event = event; }
  bool GetEvent(en_WindowEvent event) const { return m_Event == event; }
  en_WindowEvent GetCurrentEvent() const { return m_Event; }

 private:
  en_WindowEvent m_Event = EN_WINDOWEVENT_NONE;
};

// Keeps the application's active and cursor flags in step with the window events.
class cl_WindowEventConsumer : public i_EventConsumer {
 public:
  explicit cl_WindowEventConsumer(i_Application* application) : m_pApplication(application) {}

  char const* NameOfClass() const override { return "cl_WindowEventConsumer"; }
  char const* NameOfBaseClass() const override { return "i_EventConsumer"; }

  void Notify(i_EventSink* sink) override;

 private:
  i_Application* m_pApplication;  // not owned
};

class cl_EventManager : public cl_Root {
 public:
  // Made on first use (on the main thread, during start-up) and registered with the singleton
  // manager, which destroys it at shut-down.
  static cl_EventManager* GetInstance();

  cl_EventManager(cl_EventManager const& other);
  cl_EventManager& operator=(cl_EventManager const& other);
  ~cl_EventManager() override;

  char const* NameOfClass() const override { return "cl_EventManager"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // A taken name keeps its first sink. Every operation on the map holds the process-wide lock,
  // so sinks may be registered, removed and looked up from any thread.
  void RegisterEventSink(kernel::cl_String const& name, i_EventSink* sink);
  void UnregisterEventSink(kernel::cl_String const& name);
  // Null when no sink has that name.
  i_EventSink* GetEventSink(kernel::cl_String const& name);

 protected:
  cl_EventManager();

 private:
  std::map<kernel::cl_String, i_EventSink*> m_Sinks;

  static cl_EventManager* ms_pInstance;
  static kernel::i_SimpleSyncObject* ms_pLock;
};

}  // namespace yarvo::shellkit

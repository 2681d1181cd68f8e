// The command center: a process-wide queue of non-simulation commands (an identifier, a value
// and a countdown) published as the named event sink "command_eventsink", so that interested
// parts of a program look at the queued commands whenever the sink is triggered. It has nothing
// to do with the lockstep road of the simulation commands.
#pragma once

#include <cstdint>
#include <vector>

#include "services/Variant.h"
#include "shellkit/EventManager.h"

namespace yarvo::shellkit {
class i_Application;
}

namespace yarvo::playcore {

class i_Command : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  i_Command() = default;
  i_Command(int destinationID, services::cl_Variant const& data)
      : m_DestinationID(destinationID), m_Data(data) {}
  i_Command(i_Command const& other) = default;
  char const* NameOfClass() const override { return "i_Command"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual i_Command& operator=(i_Command const& other);
  virtual i_Command* Clone() const;

  int GetDestinationID() const { return m_DestinationID; }
  void SetDestinationID(int id) { m_DestinationID = id; }
  services::cl_Variant const& GetData() const { return m_Data; }
  void SetData(services::cl_Variant const& data) { m_Data = data; }
  int GetExecutionFrame() const { return m_ExecutionFrame; }
  void SetExecutionFrame(int frame) { m_ExecutionFrame = frame; }
  float GetExecutionTime() const { return m_ExecutionTime; }
  void SetExecutionTime(float time) { m_ExecutionTime = time; }
  bool WasExecuted() const { return m_Executed; }
  void SetExecuted(bool executed) { m_Executed = executed; }
  // One frame and dt seconds less to wait.
  void Update(float dt);

 private:
  int32_t m_DestinationID = -1;
  services::cl_Variant m_Data;
  int32_t m_ExecutionFrame = 0;
  float m_ExecutionTime = 0.0f;
  bool m_Executed = false;
};

enum en_TypeOfCommandSource : int32_t { EN_COMMANDSOURCE_NONE = 0 };
enum en_GameState : int32_t { EN_GAMESTATE_NONE = 0 };

// Something that issues commands to the center and follows the game's state.
class i_CommandSource : public cl_Root {
 public:
  explicit i_CommandSource(en_TypeOfCommandSource type) : m_Type(type) {}
  char const* NameOfClass() const override { return "i_CommandSource"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  en_TypeOfCommandSource GetType() const { return m_Type; }
  en_GameState GetGameState() const { return m_GameState; }
  virtual void ChangeGameState(en_GameState state) { m_GameState = state; }

 private:
  en_TypeOfCommandSource m_Type;
  en_GameState m_GameState = EN_GAMESTATE_NONE;
};

// The queued commands, in arrival order; owns its copies.
class cl_CommandEventSink : public shellkit::i_EventSink {
 public:
  cl_CommandEventSink() = default;
  ~cl_CommandEventSink() override;
  cl_CommandEventSink(cl_CommandEventSink const&) = delete;
  cl_CommandEventSink& operator=(cl_CommandEventSink const&) = delete;
  char const* NameOfClass() const override { return "cl_CommandEventSink"; }
  char const* NameOfBaseClass() const override { return "i_EventSink"; }

  // Queues a copy; null is ignored.
  void AddCommand(i_Command const* command);
  // Null for an index outside the queue.
  i_Command* GetCommand(int index) const;
  int GetCommandAmount() const { return static_cast<int>(m_Commands.size()); }
  void Update(float dt);
  // Deletes the executed commands; the others keep their order.
  void RemoveExecuted();

 private:
  std::vector<i_Command*> m_Commands;  // owned
};

class cl_CommandCenter : public cl_Root {
 public:
  // Made on first use and registered with the singleton manager.
  static cl_CommandCenter* GetInstance();
  ~cl_CommandCenter() override;
  char const* NameOfClass() const override { return "cl_CommandCenter"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Null and a source already present are ignored.
  void AddSource(i_CommandSource* source);
  // Removes the first occurrence.
  void RemoveSource(i_CommandSource* source);
  int GetSourceCount() const { return static_cast<int>(m_Sources.size()); }
  void SetGameState(en_GameState state);
  // Queues a copy, lets the sink's consumers look, then drops what they executed.
  void Notify(i_Command const* command);
  // Counts every queued command down, then lets the consumers look.
  void Update(float dt);
  cl_CommandEventSink* GetSink() const { return m_pSink; }

 private:
  cl_CommandCenter();
  cl_CommandCenter(cl_CommandCenter const&) = delete;
  cl_CommandCenter& operator=(cl_CommandCenter const&) = delete;

  std::vector<i_CommandSource*> m_Sources;  // not owned
  cl_CommandEventSink* m_pSink = nullptr;   // one reference, dropped by the destructor
  shellkit::i_Application* m_pApplication = nullptr;

  static cl_CommandCenter* ms_pInstance;
};

}  // namespace yarvo::playcore

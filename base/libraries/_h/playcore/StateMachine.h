// The base of the game's behaviour controllers: a core node that runs for one simulated object,
// holds a current state number and hands every event (update, message, enter, exit) to one
// virtual state handler. Machines talk by messages through the world's router
// (playcore/StateMachineMsgRouter.h); everything runs inside the lockstep simulation step.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"
#include "playcore/StateMachineMsgRouter.h"

namespace yarvo::playcore {

class cl_SimObject;
class cl_SimWorld;

enum StateMachineEvent : int {
  SM_EVENT_UPDATE = 1,   // the periodic update
  SM_EVENT_MESSAGE = 2,  // a message arrived
  SM_EVENT_ENTER = 3,    // the state was just entered
  SM_EVENT_EXIT = 4,     // the state is being left
};

// For messages a machine sends itself.
enum MSG_Scope : int {
  MSG_SCOPE_ALL = 0,    // arrives in any state
  MSG_SCOPE_STATE = 1,  // arrives only in the state the machine was in when sending
};

class i_StateMachine : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  // The state handler's state argument for handling common to all states.
  static constexpr int c_AnyState = -1;

  i_StateMachine();
  ~i_StateMachine() override;
  i_StateMachine(i_StateMachine const&) = delete;
  i_StateMachine& operator=(i_StateMachine const&) = delete;
  char const* NameOfClass() const override { return "i_StateMachine"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The game's handler: true when it handled the event in that state (c_AnyState: in all).
  // The message is null except for SM_EVENT_MESSAGE.
  virtual bool States(StateMachineEvent event, cl_StateMachineMsgObject* message, int state) = 0;

  // False without an owner, or when the owner has no world or the world no router. Runs no
  // handler: the owner starts the first state with SetState.
  bool Init(cl_SimObject* owner);
  // The next state; the transition runs at the next event. Only the last call counts.
  void SetState(unsigned state);
  void Update() { Process(SM_EVENT_UPDATE, nullptr); }
  unsigned GetState() const { return m_CurrentState; }
  unsigned GetLastState() const { return m_LastState; }
  bool IsTransitionPending() const { return m_bTransitionPending; }
  // World time in the current state; -1 without a world.
  float GetTimeInState() const;
  void SetCCReceiver(int id) { m_CCReceiver = id; }
  int GetCCReceiver() const { return m_CCReceiver; }
  void ClearCCReceiver() { m_CCReceiver = 0; }
  bool IsInitialized() const { return m_bInitialized; }
  cl_SimObject* GetOwner() const { return m_pOwner; }

  // From the owner, for any state; nothing while the machine has no router.
  void SendMsg(MSG_Name name, int receiver);
  void SendDelayedMsg(float delay, MSG_Name name, int receiver);
  void SendDelayedMsgToMe(float delay, MSG_Name name, MSG_Scope scope);

  // A pending transition runs instead of the event (an update is skipped, a message is lost);
  // otherwise the handler gets the event in the current state, then in any state if it
  // declined. A received message's name is first copied to the copy receiver.
  void Process(StateMachineEvent event, cl_StateMachineMsgObject* message);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_SimObject* m_pOwner = nullptr;  // not counted: the owner holds its machine
  cl_WeakPointer<cl_StateMachineMsgRouter> m_wpRouter;
  uint32_t m_CurrentState = 0;
  uint32_t m_NextState = 0;
  uint32_t m_LastState = 0;
  bool m_bTransitionPending = false;
  float m_TimeEntered = 0.0f;
  int32_t m_CCReceiver = 0;
  bool m_bInitialized = false;
  cl_WeakPointer<cl_SimWorld> m_wpWorld;
};

}  // namespace yarvo::playcore

// Two peers of one multiplayer session in this process: the host (0) and a client (1), each with
// its own game; while a peer acts it finds its game at "\Application\Game" and its world at
// "\World", as in a process of its own.
#pragma once

#include "NetFixture.h"
#include "StandInGameNode.h"
#include "kernel/Core.h"

namespace inputtest {

// Joins both peers to `hub` and makes entering a peer file its game and world.
inline void JoinTwoPeers(lockstep::cl_LoopHub& hub,
                         gametest_support::cl_StandInGameNode& gameNode) {
  lockstep::cl_LoopHub::ReleaseWorldNode();
  for (int id = 0; id < 2; ++id) {
    hub.Join();
    hub[id].m_pGame->SetValueInt("_Multiplayer", 1);
    hub[id].m_pGame->SetValueString("SessionType", id == 0 ? "HOST" : "CLIENT");
  }
  hub.m_OnEnter = [&hub, &gameNode](int id) {
    gameNode.Unregister();
    gameNode.Register(*hub[id].m_pGame);
    lockstep::cl_LoopHub::ReleaseWorldNode();
    if (hub[id].m_spController && hub[id].m_spController->GetWorld())
      yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*hub[id].m_spController->GetWorld(),
                                                          "\\World");
  };
}

}  // namespace inputtest

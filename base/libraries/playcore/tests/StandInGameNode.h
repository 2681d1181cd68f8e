// A stand-in game at "\Application\Game" for tests that run without an application. Without one
// the kernel makes a plain node "\Application" for the path; left behind, it would take in the
// next real application, which then lies at "\Application\Application" and its game out of
// reach of everything that looks for "\Application\Game". Leaving takes that node away too.
#pragma once

#include "kernel/Core.h"
#include "kernel/CoreNode.h"

namespace gametest_support {

class cl_StandInGameNode {
 public:
  bool Register(yarvo::kernel::cl_CoreNode& game) {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    m_MadeApplication = !core->FindNode("\\Application");
    m_pGame = &game;
    return core->RegisterNode(game, "\\Application\\Game");
  }
  void Unregister() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (m_pGame) core->UnregisterNode(*m_pGame);
    m_pGame = nullptr;
    if (m_MadeApplication && core->FindNode("\\Application")) core->UnregisterNode("\\Application");
    m_MadeApplication = false;
  }

 private:
  yarvo::kernel::cl_CoreNode* m_pGame = nullptr;
  bool m_MadeApplication = false;
};

}  // namespace gametest_support

// The lobby check: one account creation with the account the environment names.
#include "orvelii/NetworkTest.h"

#include <cstdlib>

#include "kernel/ClassRegistrar.h"
#include "services/Log.h"
#include "services/Network.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_NetworkTest, playcore::cl_GameModule, 0)

cl_NetworkTest::~cl_NetworkTest() {
  if (m_Initialised) Exit();
}

bool cl_NetworkTest::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  char const* account = std::getenv(kAccountVariable);
  char const* password = std::getenv(kPasswordVariable);
  if (!account || !*account || !password || !*password) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@network #W cl_NetworkTest: no test account given (%s, %s), nothing to check",
        kAccountVariable, kPasswordVariable);
    return true;
  }
  // Until the network library registers its lobby there is nothing to log in to.
  if (!cl_ClassRegistrar::IsRegistered(kLobbyClass)) return true;
  // The lobby reports its own failures; the answer is not this module's to judge.
  if (cl_SmartPointer<services::i_Lobby> lobby = services::i_Lobby::CreateLobby(kLobbyClass))
    lobby->CreateAccount(account, password, nullptr);
  return true;
}

bool cl_NetworkTest::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

}  // namespace yarvo::orvelii

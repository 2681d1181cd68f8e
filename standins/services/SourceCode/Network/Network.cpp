/*
 * Registers the networking interfaces and creates a lobby from a class name, returning null with a
 * warning if the name yields no i_Lobby.
 */
#include "services/Network.h"

#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

namespace yarvo::services {

YARVO_IMPLEMENT_INTERFACE(i_Peer, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Session, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Network, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_LobbySession, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_INTERFACE(i_Lobby, kernel::cl_CoreNode, 0)

cl_SmartPointer<i_Lobby> i_Lobby::CreateLobby(char const* className) {
  cl_Root* made = className ? cl_ClassRegistrar::CreateObject(className) : nullptr;
  if (i_Lobby* lobby = yarvo::DynamicCast<i_Lobby>(made)) return cl_SmartPointer<i_Lobby>(lobby);
  // Anything else that was made is let go again: counted objects through their count.
  if (cl_RootRef* counted = yarvo::DynamicCast<cl_RootRef>(made)) {
    // Taking and dropping a reference destroys the counted object through its own count.
    cl_SmartPointer<cl_RootRef> release(counted);
  } else {
    // Also reached with null, when nothing was made; delete then does nothing.
    delete made;
  }
  cl_LogSystem::GetInstance()->LogWarning("@network #W i_Lobby: no lobby class \"%s\"",
                                          className ? className : "(null)");
  return nullptr;
}

}  // namespace yarvo::services

/*
 * Builds a session store from a host address and a local address, keeping both as fields and
 * setting the host's address text as its "URL" property.
 */
#include "network/DPlaySessionStore.h"

#include "kernel/ClassRegistrar.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_DPlaySessionStore, kernel::cl_PropertyHolder, 0)

cl_DPlaySessionStore::cl_DPlaySessionStore(std::string const& host, int hostPort,
                                           std::string const& localHost, int localPort)
    : m_Host(host), m_HostPort(hostPort), m_LocalHost(localHost), m_LocalPort(localPort) {
  SetValueString("URL", platform::peernet::BuildAddressText(host, hostPort).c_str());
}

}  // namespace yarvo::network

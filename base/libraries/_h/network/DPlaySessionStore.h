// A session that can be joined, as enumeration found it or as an address gave it: the host's
// address, the local address to join from, the session's instance identifier and, as its
// properties, the session info the host published plus "URL" (the host's address text) and,
// when found by enumeration, "Ping" (round trip in ms). Network::Connect takes it as it is.
#pragma once

#include <string>

#include "kernel/PropertyHolder.h"
#include "peernet/Peernet.h"

namespace yarvo::network {

class cl_DPlaySessionStore : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  cl_DPlaySessionStore() = default;
  // Sets "URL" to the host's address text.
  cl_DPlaySessionStore(std::string const& host, int hostPort, std::string const& localHost,
                       int localPort);

  std::string const& GetHost() const { return m_Host; }
  int GetHostPort() const { return m_HostPort; }
  std::string const& GetLocalHost() const { return m_LocalHost; }
  int GetLocalPort() const { return m_LocalPort; }
  platform::peernet::t_Guid const& GetInstanceGuid() const { return m_InstanceGuid; }
  void SetInstanceGuid(platform::peernet::t_Guid const& guid) { m_InstanceGuid = guid; }
  // The application of the session, when enumeration found it (a join speaks for it).
  bool GetAppGuid(platform::peernet::t_Guid& guid) const {
    if (m_AppGuidKnown) guid = m_AppGuid;
    return m_AppGuidKnown;
  }
  void SetAppGuid(platform::peernet::t_Guid const& guid) {
    m_AppGuid = guid;
    m_AppGuidKnown = true;
  }
  // Made with a host address (a default-made store has none and cannot be joined).
  bool HasAddress() const { return !m_Host.empty() && m_HostPort > 0; }

 private:
  std::string m_Host;
  int m_HostPort = 0;
  std::string m_LocalHost;  // empty: any local address
  int m_LocalPort = 0;      // 0: any free port
  platform::peernet::t_Guid m_InstanceGuid{};
  platform::peernet::t_Guid m_AppGuid{};
  bool m_AppGuidKnown = false;
};

}  // namespace yarvo::network

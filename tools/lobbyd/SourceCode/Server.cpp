/*
 * Runs the lobby on one thread around a poll loop, with all of its state in st_State. Received
 * bytes pass from Receive through the frame reader to Serve, which demands a HELLO and then a
 * login before it lets Matchmaking work on the gatherings. Replies and chat notices are only
 * appended to a connection's output; Flush sends them later. A handler that wants to end a
 * connection sets its closing mark, and the caller of Receive removes it afterwards. The test
 * methods feed the same Receive without a socket.
 */
#include "lobbyd/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fstream>
#include <map>
#include <utility>

#include "Accounts.h"
#include "lobby/Wire.h"
#include "os/Clock.h"
#include "os/Log.h"

namespace yarvo::tools::lobbyd {

namespace {

using namespace platform::lobby;
using platform::os::EN_LOG_ERROR;
using platform::os::EN_LOG_INFO;
using platform::os::EN_LOG_WARNING;
using platform::os::Log;

constexpr int kMaxConnections = 256;
constexpr std::int64_t kSecondNs = 1000000000;
// Ten minutes are 600,000,000,000 ns, too many for 32 bits; the 64-bit type of kSecondNs carries
// the product.
constexpr std::int64_t kIdleNs = 10 * 60 * kSecondNs;
// This limit and the next are counted separately for each connection, in the two deques of
// st_Connection.
constexpr std::size_t kLoginsPerMinute = 5;
constexpr std::size_t kCreationsPerHour = 3;
constexpr std::size_t kMaxNameBytes = 24;
constexpr std::size_t kMinPasswordBytes = 8;
constexpr std::size_t kMaxPasswordBytes = 128;
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxMessageBytes = 512;
// A client that stops reading is dropped rather than buffered without end.
constexpr std::size_t kMaxPendingOutput = 1024 * 1024;
// The guest principal; accounts start above it.
constexpr std::uint32_t kGuestPrincipal = 1;
// An account's principal is this plus its database ID, so account 7 is principal 1007. Zero stays
// free to mean not logged in.
constexpr std::uint32_t kFirstAccountPrincipal = 1000;
// Principals that tests log in without an account, far above any account's.
constexpr std::uint32_t kFirstTestPrincipal = 0x40000000;
// The chat channels every server offers from its start (the start menu's three), owned by no
// connection so that they outlive every login.
constexpr char const* kStartChannels[] = {"English", "German", "Russian"};
constexpr char kChannelType[] = "Gathering";

// Three to 24 ASCII letters, digits or underscores. The ranges are written out so that the result
// does not depend on the locale, as isalnum's would.
bool ValidName(std::string const& name) {
  if (name.size() < 3 || name.size() > kMaxNameBytes) return false;
  for (char c : name) {
    bool const ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Lengths are in bytes and not characters: a letter that takes two bytes in UTF-8 counts twice.
bool ValidPassword(std::string const& password) {
  return password.size() >= kMinPasswordBytes && password.size() <= kMaxPasswordBytes;
}

// Refuses only overlong text and control characters. The form of the address is not checked, and
// an empty one passes.
bool ValidEmail(std::string const& email) {
  if (email.size() > kMaxEmailBytes) return false;
  for (unsigned char c : email)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool ValidUtf8(std::string const& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto const byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xe0) == 0xc0) {
      // The lead byte gives the length and the top bits of the code; minimum is the smallest code
      // that needs this length. C3 A9 starts with 3 and ends as 3 * 64 + 0x29 = 0xE9, which
      // passes. C0 AF ends as 0x2F, below 0x80, and is refused as overlong.
      length = 2, code = byte & 0x1f, minimum = 0x80;
    } else if ((byte & 0xf0) == 0xe0) {
      length = 3, code = byte & 0x0f, minimum = 0x800;
    } else if ((byte & 0xf8) == 0xf0) {
      length = 4, code = byte & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is refused and not read past.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto const next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// sodium_memcmp takes the same time wherever the bytes differ. It reads one length from both
// sides, so the sizes must be found equal first.
bool SameSecret(std::string const& a, std::string const& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Wipes the secret texts of a request once it is served.
struct st_Wipe {
  // A reference, so the wipe has to be declared after its string: locals are destroyed in reverse
  // order, and the text must still exist when it is overwritten.
  std::string& text;
  ~st_Wipe() {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
  }
};

// Counts events of the last `windowNs` and refuses beyond `limit`.
bool Allow(std::deque<std::int64_t>& times, std::size_t limit, std::int64_t windowNs,
           std::int64_t now) {
  while (!times.empty() && now - times.front() >= windowNs) times.pop_front();
  // A refused event is not recorded, so asking again does not lengthen the wait. With a limit of 5
  // in 60 seconds and events at seconds 0 to 4, one at second 30 is refused; at second 60 the
  // first has aged out and the next is let through.
  if (times.size() >= limit) return false;
  times.push_back(now);
  return true;
}

}  // namespace

// The types the server's state holds are outside the anonymous namespace: a type of outside linkage
// may not hold one of none (g++ warns about that when this file is compiled inside another).
struct st_Connection {
  // Stays -1 for test connections, which have no socket; the closing code checks for that.
  int fd = -1;
  // In host byte order, as Accept and AddTestConnection store it; it is turned back when a station
  // URL is written.
  std::uint32_t ipv4 = 0;
  cl_FrameReader reader;
  // Whole frames waiting to be sent, less what the last partial send already took.
  std::vector<std::uint8_t> output;
  bool hello = false;
  // Zero until a login succeeds and again after logout. The name and token mean something only
  // while this is set.
  std::uint32_t principal = 0;
  std::string name;
  std::array<std::uint8_t, kTokenSize> token{};
  // What the client stated at login. It is passed on in station URLs and is not the port of this
  // connection.
  int gamePort = 0;
  std::deque<std::int64_t> logins;
  std::deque<std::int64_t> creations;
  std::int64_t lastActive = 0;
  // Only a mark: the handlers still hold references to the connection, so it is erased after they
  // have returned.
  bool closing = false;
};

namespace {

// Connections are counted from 1: the owner of what the server itself holds.
constexpr int kServerOwned = 0;

}  // namespace

// Rights over a gathering follow the connection that registered it, not the principal written
// inside it.
struct st_Hosted {
  st_Gathering gathering;
  int ownerConnection = kServerOwned;
  bool launched = false;
  // Participating principals in the order they joined.
  std::vector<std::uint32_t> participants;
};

// Everything the server changes while it runs. Both collections are maps, whose elements stay
// where they are when others come or go, so handlers can keep references while entries are added.
struct cl_Server::st_State {
  st_ServerConfig config;
  cl_Accounts accounts;
  int listenFd = -1;
  int wakeFd = -1;
  std::uint16_t port = 0;
  // Atomic because Stop sets it from a signal handler while Run reads it.
  std::atomic<bool> stop{false};
  int nextConnection = 1;
  std::map<int, st_Connection> connections;
  std::uint32_t nextGathering = 1;
  // Ordered by ID, and IDs are handed out in rising order, so a search lists the oldest gathering
  // first and its offsets keep their meaning between calls.
  std::map<std::uint32_t, st_Hosted> gatherings;

  ~st_State() {
    for (auto& [id, connection] : connections)
      if (connection.fd >= 0) ::close(connection.fd);
    if (listenFd >= 0) ::close(listenFd);
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // A reply's payload starts with the result code, followed by the body if there is one. The
  // request's operation with the reply bit set and its call ID let the client match the two.
  void Reply(st_Connection& connection, st_Frame const& request, std::uint32_t result,
             cl_WireWriter const* body = nullptr) {
    cl_WireWriter writer;
    writer.U32(result);
    if (body) {
      auto const& bytes = body->Get();
      writer.Get().insert(writer.Get().end(), bytes.begin(), bytes.end());
    }
    Push(connection, static_cast<std::uint16_t>(request.operation | kReplyBit), request.callId,
         writer.Get());
  }

  // Queues a frame without touching the socket, so it also serves for connections other than the
  // one being handled. The size is tested after appending: the frame that crosses the limit is
  // still queued, but the connection is then marked to be closed.
  void Push(st_Connection& connection, std::uint16_t operation, std::uint32_t callId,
            std::vector<std::uint8_t> const& payload) {
    auto frame = EncodeFrame(operation, callId, payload);
    connection.output.insert(connection.output.end(), frame.begin(), frame.end());
    if (connection.output.size() > kMaxPendingOutput) {
      Log(EN_LOG_WARNING, "lobbyd", "connection does not read its replies; closed");
      connection.closing = true;
    }
  }

  // Finds the live connection of a principal, or null. Those marked as closing are passed over, as
  // they are about to be removed.
  st_Connection* ConnectionOf(std::uint32_t principal) {
    for (auto& [id, connection] : connections)
      if (connection.principal == principal && !connection.closing) return &connection;
    return nullptr;
  }

  void EndParticipations(std::uint32_t principal) {
    for (auto& [id, hosted] : gatherings) std::erase(hosted.participants, principal);
  }

  // A logged-out or vanished principal takes its gatherings and participations with it.
  void DropPrincipal(int connectionId, st_Connection& connection) {
    if (connection.principal == 0) return;
    // Server-owned channels carry owner 0 and connection IDs start at 1, so no logout removes
    // them.
    std::erase_if(gatherings,
                  [&](auto const& entry) { return entry.second.ownerConnection == connectionId; });
    // Needs the principal, so it must run before that is set to zero below. This leaves gatherings
    // of other owners in place and takes just the participant out.
    EndParticipations(connection.principal);
    sodium_memzero(connection.token.data(), connection.token.size());
    connection.principal = 0;
    connection.name.clear();
  }

  // On a new server the channels take the IDs 1, 2 and 3. They are ordinary gatherings of the type
  // "Gathering", so clients find and join them through the same operations as any other.
  void OpenChannels() {
    for (char const* name : kStartChannels) {
      st_Hosted hosted;
      hosted.gathering.id = nextGathering++;
      hosted.gathering.type = kChannelType;
      hosted.gathering.description = name;
      hosted.gathering.minParticipants = 0;
      hosted.gathering.maxParticipants = 0xffff;
      hosted.gathering.flags = 1;
      hosted.ownerConnection = kServerOwned;
      gatherings.emplace(hosted.gathering.id, std::move(hosted));
    }
  }

  void Serve(int connectionId, st_Connection& connection, st_Frame const& request);
  void Login(st_Connection& connection, st_Frame const& request, cl_WireReader& reader);
  void CreateAccount(st_Connection& connection, st_Frame const& request, cl_WireReader& reader);
  void Matchmaking(int connectionId, st_Connection& connection, st_Frame const& request,
                   cl_WireReader& reader);

  // A read may hold part of a frame or several of them. The reader keeps what is incomplete until
  // the next call, and each whole frame is served in the order it arrived.
  void Receive(int connectionId, st_Connection& connection, std::uint8_t const* bytes,
               std::size_t size) {
    connection.lastActive = platform::os::MonotonicNs();
    connection.reader.Feed(bytes, size);
    st_Frame frame;
    // Closing is tested before each frame, so requests queued behind the one that ended the
    // connection are not served.
    while (!connection.closing && connection.reader.Next(frame))
      Serve(connectionId, connection, frame);
    if (connection.reader.Broken()) {
      Log(EN_LOG_WARNING, "lobbyd", "connection sent a damaged frame; closed");
      connection.closing = true;
    }
  }

  // The principal is dropped before the entry is erased, since that step works on the connection.
  // An unknown ID is ignored, so closing twice does no harm.
  void Close(int connectionId) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) return;
    DropPrincipal(connectionId, found->second);
    if (found->second.fd >= 0) ::close(found->second.fd);
    connections.erase(found);
  }

  void Accept();
  void Flush(st_Connection& connection);
};

// Applies the gates in order: no replies from a client, then HELLO, then the login that the
// operation needs. Every refusal except the first is answered, and the connection stays open for
// another try.
void cl_Server::st_State::Serve(int connectionId, st_Connection& connection,
                                st_Frame const& request) {
  cl_WireReader reader(request.payload.data(), request.payload.size());
  auto const operation = static_cast<en_Operation>(request.operation);
  // Clients send only requests. A frame with the reply bit ends the connection without an answer.
  if (request.operation & kReplyBit) {
    connection.closing = true;
    return;
  }
  if (operation == en_Operation::HELLO) {
    std::string key;
    std::int32_t version = 0;
    st_Wipe wipe{key};
    reader.Text(key, kMaxGatheringText);
    reader.Int(version);
    // The reads above are not checked one by one; this single question settles them all. The
    // version is judged before the key, so a client of another version learns that it has a bad
    // argument and not a wrong key.
    if (!reader.AtEnd() || version != kProtocolVersion)
      return Reply(connection, request, kBadArgument);
    if (!SameSecret(key, config.accessKey)) {
      Log(EN_LOG_WARNING, "lobbyd", "HELLO with a wrong access key refused");
      return Reply(connection, request, kNotAuthenticated);
    }
    connection.hello = true;
    return Reply(connection, request, kSuccess);
  }
  if (!connection.hello) return Reply(connection, request, kNotAuthenticated);
  switch (operation) {
    case en_Operation::LOGIN:
      return Login(connection, request, reader);
    case en_Operation::CREATE_ACCOUNT:
      return CreateAccount(connection, request, reader);
    case en_Operation::LOGOUT: {
      std::vector<std::uint8_t> token;
      reader.Bytes(token, kTokenSize);
      if (!reader.AtEnd()) return Reply(connection, request, kBadArgument);
      // The token's size is compared first because sodium_memcmp reads kTokenSize bytes from both
      // sides. The guest can log out too, as this case comes before the guest is turned away
      // below.
      if (connection.principal == 0 || token.size() != kTokenSize ||
          sodium_memcmp(token.data(), connection.token.data(), kTokenSize) != 0)
        return Reply(connection, request, kNotAuthenticated);
      DropPrincipal(connectionId, connection);
      return Reply(connection, request, kSuccess);
    }
    case en_Operation::REGISTER:
    case en_Operation::UPDATE:
    case en_Operation::UNREGISTER:
    case en_Operation::PARTICIPATE:
    case en_Operation::END_PARTICIPATION:
    case en_Operation::LAUNCH:
    case en_Operation::FIND_BY_TYPE:
    case en_Operation::PARTICIPANTS:
    case en_Operation::STATION_URLS:
    case en_Operation::DELIVER:
      // The guest may create accounts and nothing else.
      if (connection.principal == 0 || connection.principal == kGuestPrincipal)
        return Reply(connection, request, kNotAuthenticated);
      return Matchmaking(connectionId, connection, request, reader);
    default:
      return Reply(connection, request, kBadArgument);
  }
}

// Turns a name and password into a principal for this connection. The checks run from cheap to
// costly, and the connection's login fields are written only after the last one, so a refused
// login leaves them as they were.
void cl_Server::st_State::Login(st_Connection& connection, st_Frame const& request,
                                cl_WireReader& reader) {
  std::string name;
  std::string password;
  std::int32_t gamePort = 0;
  st_Wipe wipe{password};
  reader.Text(name, kMaxGatheringText);
  reader.Text(password, kMaxPasswordBytes);
  reader.Int(gamePort);
  if (!reader.AtEnd() || gamePort < 0 || gamePort > 65535)
    return Reply(connection, request, kBadArgument);
  if (connection.principal != 0) return Reply(connection, request, MakeResult(3, 105));
  // Asked before the password is looked at, which bounds the costly hash checks. Successful logins
  // count as well: after five within a minute the sixth is refused even if its password is right.
  if (!Allow(connection.logins, kLoginsPerMinute, 60 * kSecondNs, platform::os::MonotonicNs())) {
    Log(EN_LOG_WARNING, "lobbyd", "too many logins on one connection; refused");
    return Reply(connection, request, kNotAuthenticated);
  }
  std::uint32_t principal = 0;
  // The guest is settled from the config and never reaches the database. The test for an existing
  // login is in the other branch only, so many connections can be the guest at once and share
  // principal 1.
  if (!config.guestName.empty() && name == config.guestName) {
    if (!SameSecret(password, config.guestPassword))
      return Reply(connection, request, kWrongPassword);
    principal = kGuestPrincipal;
  } else {
    // Such a name cannot belong to an account made here, so it gets the answer for an unknown one
    // without a query.
    if (!ValidName(name)) return Reply(connection, request, kUnknownUser);
    std::int64_t id = 0;
    switch (accounts.Check(name, password, id)) {
      case cl_Accounts::en_Check::OK:
        break;
      case cl_Accounts::en_Check::UNKNOWN_NAME:
        return Reply(connection, request, kUnknownUser);
      case cl_Accounts::en_Check::WRONG_PASSWORD:
        return Reply(connection, request, kWrongPassword);
      case cl_Accounts::en_Check::FAILED:
        return Reply(connection, request, MakeResult(1, 1));
    }
    principal = kFirstAccountPrincipal + static_cast<std::uint32_t>(id);
    // One login per account at a time.
    if (ConnectionOf(principal)) return Reply(connection, request, MakeResult(3, 105));
  }
  connection.principal = principal;
  connection.name = name;
  connection.gamePort = gamePort;
  // Each login gets a new random token, which LOGOUT has to present again.
  randombytes_buf(connection.token.data(), connection.token.size());
  Log(EN_LOG_INFO, "lobbyd", "%s logged in", principal == kGuestPrincipal ? "guest" : name.c_str());
  cl_WireWriter body;
  body.U32(principal);
  body.Bytes(connection.token.data(), connection.token.size());
  Reply(connection, request, kSuccess, &body);
}

// Only a connection logged in as the guest may create accounts. Success does not change who the
// connection is: the client has to log out and log in again under the new name.
void cl_Server::st_State::CreateAccount(st_Connection& connection, st_Frame const& request,
                                        cl_WireReader& reader) {
  std::string name;
  std::string password;
  std::string email;
  std::uint32_t flags = 0;
  st_Wipe wipe{password};
  reader.Text(name, kMaxGatheringText);
  reader.Text(password, kMaxGatheringText);
  reader.Text(email, kMaxGatheringText);
  reader.U32(flags);
  if (!reader.AtEnd()) return Reply(connection, request, kBadArgument);
  if (connection.principal != kGuestPrincipal) return Reply(connection, request, kNotAuthenticated);
  if (!ValidName(name) || !ValidPassword(password) || !ValidEmail(email))
    return Reply(connection, request, kBadArgument);
  // Comes after the validity checks, so a malformed request uses up none of the three tries in an
  // hour; a well-formed one with a taken name does.
  if (!Allow(connection.creations, kCreationsPerHour, 3600 * kSecondNs,
             platform::os::MonotonicNs())) {
    Log(EN_LOG_WARNING, "lobbyd", "too many account creations on one connection; refused");
    return Reply(connection, request, kNotAuthenticated);
  }
  // The guest's own name is never an account's.
  if (name == config.guestName) return Reply(connection, request, kNameTaken);
  std::int64_t id = 0;
  switch (accounts.Create(name, password, email, id)) {
    case cl_Accounts::en_Create::OK:
      Log(EN_LOG_INFO, "lobbyd", "account %s created", name.c_str());
      return Reply(connection, request, kSuccess);
    case cl_Accounts::en_Create::NAME_TAKEN:
      return Reply(connection, request, kNameTaken);
    case cl_Accounts::en_Create::FAILED:
      return Reply(connection, request, MakeResult(1, 1));
  }
}

// Serve has already made sure that the caller is logged in and is not the guest. The operations
// fall into three groups by payload: a whole gathering, a query with fields of its own, or a
// gathering ID that a text may follow.
void cl_Server::st_State::Matchmaking(int connectionId, st_Connection& connection,
                                      st_Frame const& request, cl_WireReader& reader) {
  auto const operation = static_cast<en_Operation>(request.operation);
  if (operation == en_Operation::REGISTER || operation == en_Operation::UPDATE) {
    st_Gathering gathering;
    if (!ReadGathering(reader, gathering) || !reader.AtEnd())
      return Reply(connection, request, kBadArgument);
    if (gathering.sessionData.size() > kMaxSessionData)
      return Reply(connection, request, kBufferTooLarge);
    if (gathering.type.empty() || gathering.maxParticipants == 0)
      return Reply(connection, request, kBadArgument);
    // Whatever owner and host the client wrote are overwritten with its own principal.
    gathering.owner = connection.principal;
    gathering.host = connection.principal;
    if (operation == en_Operation::REGISTER) {
      // The server picks the ID and ignores the one in the request; the reply tells the client
      // which it got.
      gathering.id = nextGathering++;
      st_Hosted hosted;
      hosted.gathering = std::move(gathering);
      hosted.ownerConnection = connectionId;
      // Copied out because hosted is moved from in the next statement.
      std::uint32_t const id = hosted.gathering.id;
      gatherings.emplace(id, std::move(hosted));
      cl_WireWriter body;
      body.U32(id);
      return Reply(connection, request, kSuccess, &body);
    }
    auto found = gatherings.find(gathering.id);
    if (found == gatherings.end()) return Reply(connection, request, kBadArgument);
    // The server's own channels fail this test for every client, so nobody can rename them.
    if (found->second.ownerConnection != connectionId)
      return Reply(connection, request, MakeResult(1, 6));
    // The whole description is replaced, while the owner and the participants, kept beside it,
    // stay as they were.
    found->second.gathering = std::move(gathering);
    return Reply(connection, request, kSuccess);
  }
  if (operation == en_Operation::FIND_BY_TYPE) {
    std::string type;
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    reader.Text(type, kMaxGatheringText);
    reader.U32(offset);
    reader.U32(count);
    if (!reader.AtEnd() || count > static_cast<std::uint32_t>(kMaxFindCount))
      return Reply(connection, request, kBadArgument);
    // Pointers into the map are enough: nothing adds or removes gatherings before the reply is
    // written.
    std::vector<st_Gathering const*> matches;
    std::uint32_t skipped = 0;
    for (auto const& [id, hosted] : gatherings) {
      if (hosted.gathering.type != type) continue;
      // The counter rises for every match seen. With offset 2 and count 2, the first two matches
      // are passed over, the third and fourth are taken, and the fifth ends the loop.
      if (skipped++ < offset) continue;
      if (matches.size() >= count) break;
      matches.push_back(&hosted.gathering);
    }
    cl_WireWriter body;
    body.U32(static_cast<std::uint32_t>(matches.size()));
    for (auto const* gathering : matches) WriteGathering(body, *gathering);
    return Reply(connection, request, kSuccess, &body);
  }
  if (operation == en_Operation::STATION_URLS) {
    std::uint32_t principal = 0;
    reader.U32(principal);
    if (!reader.AtEnd()) return Reply(connection, request, kBadArgument);
    cl_WireWriter body;
    st_Connection const* other = ConnectionOf(principal);
    // The number of URLs comes first and is 0 or 1. A principal who is not connected is thus a
    // successful answer with an empty list, not an error.
    body.U32(other ? 1 : 0);
    if (other) {
      char address[INET_ADDRSTRLEN] = {};
      in_addr raw{};
      // inet_ntop expects network byte order, while the connection keeps the address in host
      // order.
      raw.s_addr = htonl(other->ipv4);
      inet_ntop(AF_INET, &raw, address, sizeof(address));
      body.Text(std::string("station:/address=") + address +
                ";port=" + std::to_string(other->gamePort));
    }
    return Reply(connection, request, kSuccess, &body);
  }
  // All remaining operations begin with the gathering's ID; UNREGISTER and PARTICIPANTS end there,
  // the others carry a text.
  std::uint32_t id = 0;
  reader.U32(id);
  std::string text;
  // A chat line is read up to the frame's size, so that an overlong one is told apart.
  if (operation != en_Operation::UNREGISTER && operation != en_Operation::PARTICIPANTS)
    reader.Text(text, operation == en_Operation::LAUNCH    ? kMaxGatheringText
                      : operation == en_Operation::DELIVER ? kMaxFrame
                                                           : kMaxMessageBytes);
  if (!reader.AtEnd()) return Reply(connection, request, kBadArgument);
  auto found = gatherings.find(id);
  if (found == gatherings.end()) return Reply(connection, request, kBadArgument);
  st_Hosted& hosted = found->second;
  bool const owner = hosted.ownerConnection == connectionId;
  auto& participants = hosted.participants;
  bool const participating = std::find(participants.begin(), participants.end(),
                                       connection.principal) != participants.end();
  switch (operation) {
    case en_Operation::UNREGISTER:
      if (!owner) return Reply(connection, request, MakeResult(1, 6));
      // This ends the life of hosted and participants as well, so nothing may use them after it.
      gatherings.erase(found);
      return Reply(connection, request, kSuccess);
    case en_Operation::PARTICIPATE:
      // Joining again succeeds without a second entry, even when the gathering is full. The limit
      // is tested only for a newcomer.
      if (!participating) {
        if (participants.size() >= hosted.gathering.maxParticipants)
          return Reply(connection, request, MakeResult(3, 108));
        participants.push_back(connection.principal);
      }
      return Reply(connection, request, kSuccess);
    case en_Operation::END_PARTICIPATION:
      // Leaving a gathering one is not in removes nothing and still succeeds.
      std::erase(participants, connection.principal);
      return Reply(connection, request, kSuccess);
    case en_Operation::LAUNCH:
      if (!owner) return Reply(connection, request, MakeResult(1, 6));
      hosted.launched = true;
      hosted.gathering.hostUrl = text;
      return Reply(connection, request, kSuccess);
    case en_Operation::PARTICIPANTS: {
      cl_WireWriter body;
      // The names are gathered first because their count is written ahead of them. A participant
      // without a live connection has no name to give and is not counted.
      std::vector<std::string> names;
      for (std::uint32_t principal : participants)
        if (st_Connection const* other = ConnectionOf(principal)) names.push_back(other->name);
      body.U32(static_cast<std::uint32_t>(names.size()));
      for (auto const& name : names) body.Text(name);
      return Reply(connection, request, kSuccess, &body);
    }
    case en_Operation::DELIVER: {
      // Size and encoding are judged before membership, so an overlong line gets its own answer
      // even from someone outside the gathering.
      if (text.size() > kMaxChatText) return Reply(connection, request, kBufferTooLarge);
      if (!ValidUtf8(text)) return Reply(connection, request, kBadArgument);
      if (!participating) return Reply(connection, request, MakeResult(1, 6));
      // The sender's name is the one it logged in with, never one it wrote itself.
      cl_WireWriter notify;
      notify.U32(id);
      notify.Text(connection.name);
      notify.Text(text);
      // The sender is a participant too, so it receives its own line, queued ahead of the reply
      // below. Notices carry call ID 0, as they answer no request.
      for (std::uint32_t principal : participants)
        if (st_Connection* other = ConnectionOf(principal))
          Push(*other, static_cast<std::uint16_t>(en_Operation::NOTIFY), 0, notify.Get());
      return Reply(connection, request, kSuccess);
    }
    default:
      return Reply(connection, request, kBadArgument);
  }
}

// Takes one waiting connection per call. If more are waiting, the next poll reports the listening
// socket again.
void cl_Server::st_State::Accept() {
  sockaddr_in from{};
  socklen_t length = sizeof(from);
  int const fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&from), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // The connection is accepted and then closed, not left waiting: in the queue it would keep the
  // listening socket readable and poll would return at once every time.
  if (connections.size() >= static_cast<std::size_t>(kMaxConnections)) {
    Log(EN_LOG_WARNING, "lobbyd", "connection limit reached; refused");
    ::close(fd);
    return;
  }
  st_Connection connection;
  connection.fd = fd;
  connection.ipv4 = ntohl(from.sin_addr.s_addr);
  connection.lastActive = platform::os::MonotonicNs();
  // IDs only count upwards, so one that was kept after its connection closed does not come to mean
  // another client.
  connections.emplace(nextConnection++, std::move(connection));
}

// Sends as much as the socket takes and keeps the rest. If 1000 bytes wait and 600 go out, 400
// stay at the front for the next turn of the loop.
void cl_Server::st_State::Flush(st_Connection& connection) {
  while (!connection.output.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end the
    // whole server.
    ssize_t const sent = ::send(connection.fd, connection.output.data(), connection.output.size(),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      // The socket is full or the call was interrupted, so the connection is fine. Its output is
      // not empty, which makes Run ask poll for POLLOUT.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      connection.closing = true;
      connection.output.clear();
      return;
    }
    connection.output.erase(connection.output.begin(), connection.output.begin() + sent);
  }
}

cl_Server::cl_Server() : m_pState(std::make_unique<st_State>()) {}

cl_Server::~cl_Server() = default;

// Does all of the opening that needs no network, so tests can run the server on it alone. Open
// builds on it.
bool cl_Server::OpenWithoutSocket(st_ServerConfig const& config) {
  // Zero means started and 1 means it had been started before; only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    Log(EN_LOG_ERROR, "lobbyd", "libsodium failed to start");
    return false;
  }
  // Empty values have to be refused here: with an empty access key, a HELLO carrying an empty key
  // would match.
  if (config.accessKey.empty() || config.guestName.empty() || config.guestPassword.empty()) {
    Log(EN_LOG_ERROR, "lobbyd", "the config names no access key, guest name or guest password");
    return false;
  }
  m_pState->config = config;
  if (!m_pState->accounts.Open(config.database)) return false;
  // Opening again does not add the channels a second time.
  if (m_pState->gatherings.empty()) m_pState->OpenChannels();
  return true;
}

bool cl_Server::Open(st_ServerConfig const& config) {
  if (!OpenWithoutSocket(config)) return false;
  in_addr address{};
  // inet_pton takes only dotted numbers, so a host name is refused. The shift leaves the first
  // number, and any address starting with 127 passes.
  if (inet_pton(AF_INET, config.address.c_str(), &address) != 1 ||
      (ntohl(address.s_addr) >> 24) != 127) {
    Log(EN_LOG_ERROR, "lobbyd", "address %s refused: only loopback is served",
        config.address.c_str());
    return false;
  }
  auto& state = *m_pState;
  state.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int const yes = 1;
  ::setsockopt(state.listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in bind{};
  bind.sin_family = AF_INET;
  bind.sin_addr = address;
  bind.sin_port = htons(config.port);
  // The chain stops at the first call that fails, so a missing socket is neither bound nor
  // listened on.
  if (state.listenFd < 0 ||
      ::bind(state.listenFd, reinterpret_cast<sockaddr*>(&bind), sizeof(bind)) != 0 ||
      ::listen(state.listenFd, 64) != 0) {
    Log(EN_LOG_ERROR, "lobbyd", "cannot listen on %s:%u", config.address.c_str(), config.port);
    return false;
  }
  socklen_t length = sizeof(bind);
  ::getsockname(state.listenFd, reinterpret_cast<sockaddr*>(&bind), &length);
  // For port 0 the system picked a free one; asking the socket gives the real number, which
  // GetPort returns.
  state.port = ntohs(bind.sin_port);
  state.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state.wakeFd < 0) return false;
  Log(EN_LOG_INFO, "lobbyd", "serving %s:%u", config.address.c_str(), state.port);
  return true;
}

std::uint16_t cl_Server::GetPort() const { return m_pState->port; }

// Called from a signal handler, so it does no more than set an atomic flag and call write, which
// is allowed there. The flag is set first, so the loop finds it when the write wakes it.
void cl_Server::Stop() {
  m_pState->stop = true;
  // An eventfd takes exactly eight bytes, a number to add to its counter.
  std::uint64_t const one = 1;
  if (m_pState->wakeFd >= 0) [[maybe_unused]]
    auto written = ::write(m_pState->wakeFd, &one, 8);
}

// Serves until Stop is called or poll fails, and returns at once if Open made no listening socket.
// All connections are handled on the calling thread, so the state needs no lock.
void cl_Server::Run() {
  auto& state = *m_pState;
  if (state.listenFd < 0) return;
  std::vector<pollfd> fds;
  std::vector<int> ids;
  while (!state.stop) {
    // Rebuilt every round, as connections come and go. Entries 0 and 1 are the wake and listening
    // descriptors, so the connection ids[i] is at fds[i + 2].
    fds.clear();
    ids.clear();
    fds.push_back({state.wakeFd, POLLIN, 0});
    fds.push_back({state.listenFd, POLLIN, 0});
    for (auto& [id, connection] : state.connections) {
      short events = POLLIN;
      if (!connection.output.empty()) events |= POLLOUT;
      fds.push_back({connection.fd, events, 0});
      ids.push_back(id);
    }
    // The timeout of one second lets the idle check below run even when nothing arrives. After an
    // interruption revents still hold the zeros set above, so the round reads nothing and the loop
    // looks at the stop flag again.
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
      Log(EN_LOG_ERROR, "lobbyd", "poll failed");
      return;
    }
    // A connection accepted here is not in ids yet, so its first turn comes in the next round.
    if (fds[1].revents & POLLIN) state.Accept();
    std::int64_t const now = platform::os::MonotonicNs();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto found = state.connections.find(ids[i]);
      if (found == state.connections.end()) continue;
      st_Connection& connection = found->second;
      short const revents = fds[i + 2].revents;
      // Hang-ups and errors go through recv as well, which first hands over data still waiting and
      // then reports the end.
      if (revents & (POLLIN | POLLHUP | POLLERR)) {
        std::uint8_t buffer[16 * 1024];
        // At most 16 KiB is taken from one connection in a round, so a busy one does not hold up
        // the others; poll reports the rest again.
        ssize_t const got = ::recv(connection.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0)
          state.Receive(ids[i], connection, buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
          connection.closing = true;
      }
      // Tried without waiting for POLLOUT, so most replies leave in the round of their request. A
      // connection about to be closed also gets this last chance to send what it was told.
      state.Flush(connection);
      // Just received bytes count as activity; a client that only listens to chat must still send
      // something within ten minutes. The time was taken before the reads, so the difference can
      // be slightly negative, which the signed type allows.
      if (now - connection.lastActive > kIdleNs) connection.closing = true;
      if (connection.closing) state.Close(ids[i]);
    }
  }
}

bool cl_Server::GetAccountEmail(std::string const& name, std::string& email) {
  return m_pState->accounts.GetEmail(name, email);
}

// The connection has no descriptor; what the server answers stays in its output until
// TakeTestOutput fetches it.
int cl_Server::AddTestConnection(std::uint32_t ipv4) {
  st_Connection connection;
  connection.ipv4 = ipv4;
  int const id = m_pState->nextConnection++;
  m_pState->connections.emplace(id, std::move(connection));
  return id;
}

// Does for a test what Run does after a read, including the removal of a connection marked as
// closing. False means that the connection no longer exists, along with any output not yet taken.
bool cl_Server::ReceiveTestBytes(int connection, std::uint8_t const* bytes, std::size_t size) {
  auto found = m_pState->connections.find(connection);
  if (found == m_pState->connections.end()) return false;
  m_pState->Receive(connection, found->second, bytes, size);
  if (!found->second.closing) return true;
  m_pState->Close(connection);
  return false;
}

std::vector<std::uint8_t> cl_Server::TakeTestOutput(int connection) {
  auto found = m_pState->connections.find(connection);
  if (found == m_pState->connections.end()) return {};
  // Leaves an empty output behind, so each byte is handed out once.
  return std::exchange(found->second.output, {});
}

void cl_Server::CloseTestConnection(int connection) { m_pState->Close(connection); }

// Skips HELLO, password and database. Connection 3 becomes principal 0x40000003, so every test
// login has its own and none meets an account's.
bool cl_Server::LoginTestConnection(int connection, std::string const& name) {
  auto found = m_pState->connections.find(connection);
  if (found == m_pState->connections.end() || found->second.principal != 0 || !ValidName(name))
    return false;
  found->second.hello = true;
  found->second.principal = kFirstTestPrincipal + static_cast<std::uint32_t>(connection);
  found->second.name = name;
  return true;
}

// Changes only the settings the file names; the others keep the values the caller passed in. A key
// given twice takes its last value, and after a failure the lines before the bad one have already
// been applied.
bool ReadConfigFile(std::string const& path, st_ServerConfig& config) {
  std::ifstream file(path);
  if (!file) {
    Log(EN_LOG_ERROR, "lobbyd", "cannot read the config %s", path.c_str());
    return false;
  }
  std::string line;
  int number = 0;
  auto trim = [](std::string text) {
    // The carriage return is trimmed too, so files with Windows line ends read the same.
    auto const first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    auto const last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
  };
  while (std::getline(file, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    // The first "=" splits the line, so a value may contain more of them: "access_key = a=b" gives
    // "a=b". A "#" starts a comment only at the beginning of a line; after a value it is part of
    // that value.
    auto const equals = line.find('=');
    if (equals == std::string::npos) {
      Log(EN_LOG_ERROR, "lobbyd", "config line %d has no '='", number);
      return false;
    }
    std::string const key = trim(line.substr(0, equals));
    std::string const value = trim(line.substr(equals + 1));
    if (key == "access_key") {
      config.accessKey = value;
    } else if (key == "guest_name") {
      config.guestName = value;
    } else if (key == "guest_password") {
      config.guestPassword = value;
    } else if (key == "database") {
      config.database = value;
    } else if (key == "address") {
      config.address = value;
    } else if (key == "port") {
      char* end = nullptr;
      long const port = std::strtol(value.c_str(), &end, 10);
      // An empty value needs its own test: strtol would return 0 with end at the terminator, and
      // the line would pass as port 0.
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) {
        Log(EN_LOG_ERROR, "lobbyd", "config line %d: bad port", number);
        return false;
      }
      config.port = static_cast<std::uint16_t>(port);
    } else {
      // Refused instead of skipped, so a misspelt key is reported and does not silently leave the
      // setting unchanged.
      Log(EN_LOG_ERROR, "lobbyd", "config line %d: unknown key %s", number, key.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace yarvo::tools::lobbyd

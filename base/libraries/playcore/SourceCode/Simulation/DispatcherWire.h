// What the host's and the clients' dispatchers share: building dispatcher messages, objects
// carried serialised inside them (read only from the classes a message may hold, and only
// whole), the out-of-sync log file and the stop of a network test.
#pragma once

#include <vector>

#include "kernel/LineGate.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/DispatcherMessages.h"
#include "services/NetMessage.h"

namespace yarvo::playcore {
class cl_SimulationController;
}

namespace yarvo::playcore::dispatch {

// A dispatcher message of the type, ready for its fields.
cl_SmartPointer<services::cl_NetMessage> NewMessage(en_DispatcherMessage type);

// Appends the object with the serialise stream's wire form (classes by class handle). False
// when it cannot be written.
bool WriteObject(kernel::i_DataStream& out, kernel::cl_Serializeable& object);
// Reads the rest of the message as one serialised object graph from a peer, which may hold only
// the allowed classes (checked on its class table, before anything is made) and whose
// compressed part may inflate to at most `inflateLimit` bytes; its first object when the whole
// graph loaded, else null. The lines a refused stream writes pass `gate` as lines of `peer`.
cl_SmartPointer<kernel::cl_Serializeable> ReadObject(
    services::cl_NetMessage& in, std::vector<kernel::cl_SerializeStream::st_AllowedClass> allowed,
    long long inflateLimit, kernel::cl_LineGate& gate, int peer);
// How far a peer's stream may inflate: a world no further than a message can hold; a net event,
// a handful of properties, much less.
constexpr long long kMaxWorldInflate = 64ll << 20;
constexpr long long kMaxNetEventInflate = 1ll << 20;
// What a world sent to a client may hold: the world and its parts, simulated objects, simulation
// events and alias holders, with the classes derived from them, the classes that carry
// properties, and those a library added (cl_CommandDispatcher::AddWorldClass).
std::vector<kernel::cl_SerializeStream::st_AllowedClass> WorldClasses();
// The registered network game events, each exactly, and the classes
// that carry properties.
std::vector<kernel::cl_SerializeStream::st_AllowedClass> NetEventClasses();

// NETWORK/AsyncName as a bare file name under "logs/"; `def` (with a log line) for anything else.
kernel::cl_String AsyncLogName(cl_SimulationController* controller, char const* def);
// Empties "logs/<name>" in the write root.
void TruncateAsyncLog(char const* name);

// Sends the game to the start menu at normal speed (the end of a network test).
void StopTest(cl_SimulationController* controller);

}  // namespace yarvo::playcore::dispatch

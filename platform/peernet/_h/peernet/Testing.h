// Test hooks of peernet. Not for the game.
#pragma once

#include <vector>

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet::testing {

// As if the ENet end's process died: its socket closes without a word to the others, who
// notice when its links have been silent for their link time-out. False for an end that is not
// an ENet one.
bool CutOff(i_Peernet& net);

// Bytes as they stand on the layer's control channel to a player of the session, as a peer
// whose program was changed would send them. False for an end that is not an ENet one or an
// unknown player.
bool SendControl(i_Peernet& net, t_PlayerId to, std::vector<uint8_t> const& bytes);

// A message of `size` bytes (above kMaxMessageSize too) to a player, sent in pieces that need
// no answer, as a peer whose limit was raised would send it. False for an end that is not an
// ENet one, an unknown player or no memory.
bool SendOversize(i_Peernet& net, t_PlayerId to, size_t size);

// From now on the game's messages to a player of the session are dropped as if they had never
// been sent (the layer's own control messages still go), as when this end's process dies
// between its sends to one player and to another. False for an end that is not an ENet one or
// an unknown player.
bool MuteSends(i_Peernet& net, t_PlayerId to);

}  // namespace yarvo::platform::peernet::testing

// The application identifier as the network's settings carry it: 16 bytes, given either as a
// blob of those bytes or as the 32 hex digits the game keeps in its property "AppGUID". Never an
// address in an int: that would not survive a 64-bit process, let alone the wire.
#pragma once

#include "kernel/PropertyHolder.h"
#include "peernet/Peernet.h"

namespace yarvo::network {

// True and the bytes when `holder` has a usable "AppGUID"; false (guid untouched) otherwise.
bool ReadAppGuid(kernel::cl_PropertyHolder const& holder, platform::peernet::t_Guid& guid);

}  // namespace yarvo::network

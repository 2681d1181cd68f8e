// The one way sound streams and movies reach their files: through the services file system, which
// finds names case-blind and never leaves the game's roots. The layers beneath get the open file
// as a reader and open nothing themselves.
#pragma once

#include <memory>

#include "os/Reader.h"

namespace yarvo::drawcore::detail {

// The file `path` (a name below the roots, or an absolute name inside one) opened for reading;
// null (and the file system's warning) when the name is refused or no such file exists.
std::unique_ptr<platform::os::i_Reader> OpenDataReader(char const* path);

}  // namespace yarvo::drawcore::detail

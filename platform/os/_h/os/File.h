// Small file writes for the libraries below the services file system, which have no roots to
// confine names to: they at least never write through a symbolic link.
#pragma once

#include <cstddef>

namespace yarvo::platform::os {

// Appends the bytes to the file `path`, made (mode 0644) when missing. False when the file
// cannot be opened or written, and when `path` names a symbolic link: a link planted there is
// never followed.
bool AppendToFile(char const* path, void const* data, std::size_t size);

}  // namespace yarvo::platform::os

/*
 * Appends a block of bytes to a file, creating it if needed, and reports success only when every
 * byte was written and the close succeeded too.
 */
#include "os/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace yarvo::platform::os {

bool AppendToFile(char const* path, void const* data, std::size_t size) {
  if (!path || !*path || (size > 0 && !data)) return false;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  auto const* bytes = static_cast<unsigned char const*>(data);
  bool ok = true;
  for (std::size_t done = 0; ok && done < size;) {
    ssize_t put = write(fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns zero counts as a failure; retrying it could loop forever.
    ok = put > 0;
    if (ok) done += static_cast<std::size_t>(put);
  }
  return close(fd) == 0 && ok;
}

}  // namespace yarvo::platform::os

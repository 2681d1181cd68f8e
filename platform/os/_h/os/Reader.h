// Bytes a platform layer reads without opening a file itself. The caller finds and opens the file
// through the services file system (which confines names to the game's roots and finds them
// case-blind) and hands the layer a reader; the layer owns it from then on and may read and seek
// it for as long as it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::platform::os {

class i_Reader {
 public:
  virtual ~i_Reader() = default;
  // Reads up to size bytes at the current position; fewer at the end (or on an error).
  virtual std::size_t Read(void* out, std::size_t size) = 0;
  // False for a position past the end (the position then stays where it was).
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Tell() const = 0;
  virtual std::uint64_t Size() const = 0;
};

// Bytes in memory: either the caller's, kept alive by the caller while the reader lives, or the
// reader's own.
class cl_MemoryReader : public i_Reader {
 public:
  cl_MemoryReader(void const* bytes, std::size_t size);
  explicit cl_MemoryReader(std::vector<std::uint8_t> bytes);

  std::size_t Read(void* out, std::size_t size) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Tell() const override { return m_Position; }
  std::uint64_t Size() const override { return m_Size; }

 private:
  std::vector<std::uint8_t> m_Own;
  std::uint8_t const* m_pBytes;
  std::uint64_t m_Size;
  std::uint64_t m_Position = 0;
};

}  // namespace yarvo::platform::os

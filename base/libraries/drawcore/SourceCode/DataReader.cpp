/*
 * Opens a named file and wraps the stream in the reader interface, so the layers above the stream
 * never see its class. The wrapper is made only around a stream that opened, which is why its
 * methods do not test for that. The reader owns the stream, and destroying it destroys both.
 */
#include "DataReader.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "services/FileDataStream.h"

namespace yarvo::drawcore::detail {

namespace {

// A file stream of the file system read through the layers' reader interface.
class cl_FileReader : public platform::os::i_Reader {
 public:
  explicit cl_FileReader(std::unique_ptr<services::cl_FileDataStream> stream)
      : m_pStream(std::move(stream)) {}

  // Returns the bytes really read. If 100 are asked for and the passes give 40 and then 0, the
  // loop ends and the result is 40; a failed read ends it the same way.
  std::size_t Read(void* out, std::size_t size) override {
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    // The stream moves at most INT_MAX bytes per call.
    while (done < size) {
      int const chunk = static_cast<int>(std::min<std::size_t>(size - done, INT_MAX));
      int const got = m_pStream->ReadBuffer(bytes + done, chunk);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }
  bool Seek(std::uint64_t position) override {
    // The size test runs before the cast to int; a position equal to the size is still passed on.
    return position <= Size() && m_pStream->Seek(static_cast<int>(position));
  }
  std::uint64_t Tell() const override { return static_cast<std::uint64_t>(m_pStream->Tell()); }
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(m_pStream->GetSize()); }

 private:
  std::unique_ptr<services::cl_FileDataStream> m_pStream;
};

}  // namespace

std::unique_ptr<platform::os::i_Reader> OpenDataReader(char const* path) {
  auto stream = std::make_unique<services::cl_FileDataStream>();
  if (!path || !stream->Open(path, kernel::EN_STREAM_READ)) return nullptr;
  return std::make_unique<cl_FileReader>(std::move(stream));
}

}  // namespace yarvo::drawcore::detail

// Ogg Vorbis through libvorbisfile, reading from our byte sources. One or two channels at
// 8 to 96 kHz; a chained file whose later parts change either is cut where the change comes.
#include <vorbis/vorbisfile.h>

#include <bit>
#include <climits>

#include "Decoder.h"

namespace yarvo::platform::audio {

namespace {

// libvorbisfile expects the contract of fread: the result counts whole items, not bytes. Lowering
// count first keeps size * count from wrapping around.
std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) count = SIZE_MAX / size;
  return static_cast<os::i_Reader*>(source)->Read(out, size * count) / size;
}

// Gives 0 on success and -1 on refusal, as fseek does. A relative offset is turned into an
// absolute one, since the reader is only given absolute positions.
int SeekCallback(void* data, ogg_int64_t offset, int whence) {
  auto* source = static_cast<os::i_Reader*>(data);
  std::int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<std::int64_t>(source->Tell());
      break;
    case SEEK_END:
      base = static_cast<std::int64_t>(source->Size());
      break;
    default:
      return -1;
  }
  // The first test refuses a target before the start: base 100 with offset -101 gives -1 instead
  // of wrapping to a huge unsigned position. The second bounds the offset by the file's size
  // before it is added to base.
  if ((offset < 0 && base < -offset) ||
      (offset > 0 && static_cast<std::uint64_t>(offset) > source->Size())) {
    return -1;
  }
  return source->Seek(static_cast<std::uint64_t>(base + offset)) ? 0 : -1;
}

// Where long has 32 bits, a position past LONG_MAX is reported as a failure rather than cut to a
// wrong number.
long TellCallback(void* source) {
  std::uint64_t const position = static_cast<os::i_Reader*>(source)->Tell();
  return position > static_cast<std::uint64_t>(LONG_MAX) ? -1 : static_cast<long>(position);
}

// Open must succeed before Read or Seek, as it prepares m_File and fills m_Format.
class cl_VorbisDecoder : public i_Decoder {
 public:
  explicit cl_VorbisDecoder(std::unique_ptr<os::i_Reader> source) : m_pSource(std::move(source)) {}

  ~cl_VorbisDecoder() override {
    if (m_Opened) ov_clear(&m_File);
  }

  bool Open(std::string* error) {
    // The null entry is the close callback: m_pSource owns the reader, so ov_clear must leave it
    // alone.
    ov_callbacks const callbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
    if (ov_open_callbacks(m_pSource.get(), &m_File, nullptr, 0, callbacks) != 0) {
      *error = "damaged or not Vorbis";
      return false;
    }
    // Set before the format checks, so that a file refused below is still cleared by the
    // destructor.
    m_Opened = true;
    vorbis_info const* info = ov_info(&m_File, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
      *error = "Vorbis with other than 1 or 2 channels";
      return false;
    }
    if (info->rate < kMinRate || info->rate > kMaxRate) {
      *error = "Vorbis rate " + std::to_string(info->rate) + " Hz out of range";
      return false;
    }
    m_Format.channels = info->channels;
    m_Format.rate = static_cast<int>(info->rate);
    // The library gives a negative total when it cannot seek in the source; the length is then
    // kept as 0.
    ogg_int64_t const total = ov_pcm_total(&m_File, -1);
    m_Format.frames = total > 0 ? static_cast<std::uint64_t>(total) : 0;
    return true;
  }

  long Read(std::int16_t* out, std::size_t frames) override {
    if (m_Ended) return 0;
    std::size_t const frameBytes = 2u * static_cast<std::size_t>(m_Format.channels);
    char* bytes = reinterpret_cast<char*>(out);
    std::size_t const want = frames * frameBytes;
    std::size_t have = 0;
    int const bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    // One ov_read call may give far less than asked, so the loop gathers until the request is
    // full. A result shorter than the request therefore means the sound ended.
    while (have < want) {
      std::size_t const room = want - have;
      int const ask = room > 1u << 20 ? 1 << 20 : static_cast<int>(room);
      int link = 0;
      // The arguments 2 and 1 ask for signed 16-bit samples; with the machine's own byte order
      // they land in out ready for use.
      long const got = ov_read(&m_File, bytes + have, ask, bigEndian, 2, 1, &link);
      if (got == 0) break;
      if (got < 0) {
        m_Error = "damaged Vorbis data";
        return -1;
      }
      if (link != m_Link) {
        vorbis_info const* info = ov_info(&m_File, link);
        if (!info || info->channels != m_Format.channels || info->rate != m_Format.rate) {
          // The bytes just decoded belong to the new part: drop them and end here.
          m_Ended = true;
          break;
        }
        m_Link = link;
      }
      have += static_cast<std::size_t>(got);
    }
    return static_cast<long>(have / frameBytes);
  }

  bool Seek(std::uint64_t frame) override {
    if (ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) != 0) return false;
    m_Ended = false;
    // No real part has the number -1, so the next read is bound to compare channels and rate
    // again.
    m_Link = -1;  // the part we landed in is checked by the next read
    return true;
  }

 private:
  std::unique_ptr<os::i_Reader> m_pSource;
  OggVorbis_File m_File{};
  bool m_Opened = false;
  bool m_Ended = false;
  int m_Link = 0;
};

}  // namespace

std::unique_ptr<i_Decoder> OpenVorbisDecoder(std::unique_ptr<os::i_Reader> source,
                                             std::string* error) {
  auto decoder = std::make_unique<cl_VorbisDecoder>(std::move(source));
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace yarvo::platform::audio

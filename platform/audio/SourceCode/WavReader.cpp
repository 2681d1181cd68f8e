// Our reader of RIFF/WAVE files: integer PCM of 8 or 16 bits, one or two channels, 8 to 96 kHz,
// with the plain or the extensible format chunk. Everything else is refused.
#include <cstring>

#include "Decoder.h"
#include "os/ByteOrder.h"

namespace yarvo::platform::audio {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
// With this tag the real format stands in the sub-format GUID further on in the chunk.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Bytes 2 to 15 of the PCM sub-format GUID; its first two bytes hold the format tag (1).
constexpr unsigned char kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Filled by ParseWav and then copied into the decoder. blockAlign is the size of one frame in
// bytes, 4 for 16-bit stereo, and is at least 1 once ParseFormat has accepted the file.
struct st_WavLayout {
  int channels = 0;
  int rate = 0;
  int bytesPerSample = 0;
  std::uint32_t blockAlign = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataBytes = 0;
};

// fmt must point to 40 readable bytes when the tag is the extensible one; size is the length the
// chunk claims. The layout is written only after every check has passed.
bool ParseFormat(unsigned char const* fmt, std::uint32_t size, st_WavLayout* layout,
                 std::string* error) {
  if (size < 16) {
    *error = "format chunk too short";
    return false;
  }
  std::uint16_t const tag = os::GetLE16(fmt);
  std::uint16_t const channels = os::GetLE16(fmt + 2);
  std::uint32_t const rate = os::GetLE32(fmt + 4);
  std::uint16_t const blockAlign = os::GetLE16(fmt + 12);
  std::uint16_t const bits = os::GetLE16(fmt + 14);
  if (tag == kFormatExtensible) {
    // The extension starts at byte 18 and needs 22 bytes, which makes 40. Bytes 18 and 19 hold the
    // valid bits per sample, so 12 valid bits in a 16-bit container are refused.
    if (size < 40 || os::GetLE16(fmt + 16) < 22 || os::GetLE16(fmt + 24) != kFormatPcm ||
        std::memcmp(fmt + 26, kPcmGuidTail, sizeof kPcmGuidTail) != 0 ||
        os::GetLE16(fmt + 18) != bits) {
      *error = "extensible format that is not plain integer PCM";
      return false;
    }
  } else if (tag != kFormatPcm) {
    *error = "format " + std::to_string(tag) + " is not integer PCM";
    return false;
  }
  if (channels < 1 || channels > 2) {
    *error = std::to_string(channels) + " channels (1 or 2 are played)";
    return false;
  }
  if (bits != 8 && bits != 16) {
    *error = std::to_string(bits) + " bits per sample (8 or 16 are played)";
    return false;
  }
  if (rate < static_cast<std::uint32_t>(kMinRate) || rate > static_cast<std::uint32_t>(kMaxRate)) {
    *error = "rate " + std::to_string(rate) + " Hz out of range";
    return false;
  }
  // For two channels of 16 bits this must be 2 * 16 / 8 = 4. Read relies on it: it sizes its raw
  // buffer by blockAlign but walks it by channels and bytes per sample.
  if (blockAlign != channels * bits / 8) {
    *error = "block size does not match channels and bits";
    return false;
  }
  layout->channels = channels;
  layout->rate = static_cast<int>(rate);
  layout->bytesPerSample = bits / 8;
  layout->blockAlign = blockAlign;
  return true;
}

// Walks the chunks; every size is checked against the bytes the file really has.
bool ParseWav(os::i_Reader& source, st_WavLayout* layout, std::string* error) {
  unsigned char header[12];
  if (!source.Seek(0) || source.Read(header, sizeof header) != sizeof header) {
    *error = "too short for a WAV file";
    return false;
  }
  // A RIFF size beyond the file is common in files cut short; the data chunk's own size
  // decides whether the sound is there.
  std::uint64_t const riffEnd = 8ull + os::GetLE32(header + 4);
  // The smaller end wins: a RIFF end of 1044 in a file of 1000 bytes gives 1000, and bytes that
  // follow the RIFF chunk are not walked.
  std::uint64_t const end = riffEnd < source.Size() ? riffEnd : source.Size();
  bool haveFormat = false;
  bool haveData = false;
  std::uint64_t position = 12;
  // Fewer than 8 bytes left cannot hold a chunk header and are ignored. Each turn moves on by at
  // least 8 bytes, so the walk ends even with chunks of size 0.
  while (position + 8 <= end) {
    unsigned char chunk[8];
    if (!source.Seek(position) || source.Read(chunk, sizeof chunk) != sizeof chunk) {
      *error = "read failed";
      return false;
    }
    std::uint32_t const size = os::GetLE32(chunk + 4);
    std::uint64_t const payload = position + 8;
    // Written as a subtraction because the loop condition already ensures payload <= end, so it
    // cannot go below zero.
    if (size > end - payload) {
      *error = std::string("chunk '") + std::string(reinterpret_cast<char*>(chunk), 4) +
               "' runs past the end of the file";
      return false;
    }
    // Only the first format chunk and the first data chunk count; later ones are skipped like
    // unknown chunks. Either may come first, since the data chunk is only noted by offset and size
    // here.
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      // Large enough for the extensible form. What a longer chunk holds beyond 40 bytes is left
      // unread, and the step to the next chunk passes over it.
      unsigned char fmt[40] = {};
      std::uint32_t const want = size < sizeof fmt ? size : static_cast<std::uint32_t>(sizeof fmt);
      if (source.Read(fmt, want) != want) {
        *error = "read failed";
        return false;
      }
      if (!ParseFormat(fmt, size, layout, error)) return false;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      layout->dataOffset = payload;
      layout->dataBytes = size;
      haveData = true;
    }
    // A payload at 20 with size 5 puts the next chunk at 26. If the last chunk lacks its pad byte,
    // position lands just past end and the loop stops.
    position = payload + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    *error = "no format chunk";
    return false;
  }
  if (!haveData) {
    *error = "no data chunk";
    return false;
  }
  return true;
}

// Decodes straight from the file on demand: m_Frame alone says where the next Read begins,
// whatever position the reader was left at.
class cl_WavDecoder : public i_Decoder {
 public:
  cl_WavDecoder(std::unique_ptr<os::i_Reader> source, st_WavLayout const& layout)
      : m_pSource(std::move(source)), m_Layout(layout) {
    m_Format.channels = layout.channels;
    m_Format.rate = layout.rate;
    // Whole frames only: 1003 bytes at 4 bytes a frame give 250 frames, and the last 3 bytes are
    // not played.
    m_Format.frames = layout.dataBytes / layout.blockAlign;
  }

  long Read(std::int16_t* out, std::size_t frames) override {
    // Cannot go below zero, because Read and Seek both keep m_Frame at or under the length.
    std::uint64_t const left = m_Format.frames - m_Frame;
    if (frames > left) frames = static_cast<std::size_t>(left);
    if (frames == 0) return 0;
    std::size_t const bytes = frames * m_Layout.blockAlign;
    // The buffer is a member so that later reads can reuse its memory.
    m_Raw.resize(bytes);
    // A short read counts as a failure, not as the end. m_Frame has not moved yet, so the same
    // frames would be tried again.
    if (!m_pSource->Seek(m_Layout.dataOffset + m_Frame * m_Layout.blockAlign) ||
        m_pSource->Read(m_Raw.data(), bytes) != bytes) {
      m_Error = "read failed";
      return -1;
    }
    std::size_t const count = frames * static_cast<std::size_t>(m_Layout.channels);
    if (m_Layout.bytesPerSample == 1) {
      for (std::size_t i = 0; i < count; ++i) {
        // Silence is 128 in the file, so 0, 128 and 255 become -32768, 0 and 32512.
        out[i] = static_cast<std::int16_t>((m_Raw[i] - 128) * 256);  // 8-bit WAV is unsigned
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        // Putting the value together from its two bytes gives the same sample on machines of
        // either byte order; 0xFFFF becomes -1.
        out[i] = static_cast<std::int16_t>(os::GetLE16(&m_Raw[2 * i]));
      }
    }
    m_Frame += frames;
    return static_cast<long>(frames);
  }

  // The length itself is a valid target, after which Read gives 0. Nothing is read here, so a
  // damaged file shows up only at the next Read.
  bool Seek(std::uint64_t frame) override {
    if (frame > m_Format.frames) return false;
    m_Frame = frame;
    return true;
  }

 private:
  std::unique_ptr<os::i_Reader> m_pSource;
  st_WavLayout m_Layout;
  std::uint64_t m_Frame = 0;
  std::vector<unsigned char> m_Raw;
};

}  // namespace

// Takes over the reader whatever the outcome: ParseWav only borrows it, then it moves into the
// decoder, or it is destroyed with the parameter when the file is refused.
std::unique_ptr<i_Decoder> OpenWavDecoder(std::unique_ptr<os::i_Reader> source,
                                          std::string* error) {
  st_WavLayout layout;
  if (!ParseWav(*source, &layout, error)) return nullptr;
  return std::make_unique<cl_WavDecoder>(std::move(source), layout);
}

}  // namespace yarvo::platform::audio

/*
 * Chooses a decoder by the first twelve bytes of the data and, for sounds held whole in memory,
 * runs it to its end into one vector of 16-bit samples. DecodeAll opens through OpenDecoder,
 * checks the declared length, then reads in chunks until a Read gives 0. The limit is checked
 * again on the frames that really arrive. What out holds counts only when the result is OK, since
 * a failure midway leaves part of the sound there.
 */
#include "Decoder.h"

#include <algorithm>
#include <cstring>

namespace yarvo::platform::audio {

std::unique_ptr<i_Decoder> OpenDecoder(std::unique_ptr<os::i_Reader> source, std::string* error) {
  unsigned char magic[12] = {};
  // The second Seek matters: the chosen decoder must find the header at byte 0 again.
  if (!source->Seek(0) || source->Read(magic, sizeof magic) != sizeof magic || !source->Seek(0)) {
    *error = "too short for a sound file";
    return nullptr;
  }
  if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
    return OpenWavDecoder(std::move(source), error);
  }
  if (std::memcmp(magic, "OggS", 4) == 0) return OpenVorbisDecoder(std::move(source), error);
  *error = "neither WAV nor Ogg Vorbis";
  return nullptr;
}

en_DecodeResult DecodeAll(void const* bytes, std::size_t size, bool mono, st_DecodedSound* out,
                          std::string* error) {
  auto decoder = OpenDecoder(std::make_unique<os::cl_MemoryReader>(bytes, size), error);
  if (!decoder) return en_DecodeResult::BAD_DATA;
  st_SoundFormat const format = decoder->GetFormat();
  int const channels = mono ? 1 : format.channels;
  std::uint64_t const frameBytes = 2u * static_cast<unsigned>(channels);
  // Dividing the limit keeps a huge declared count from overflowing a product. Stereo has 4 bytes
  // a frame, so 67108864 / 4 allows 16777216 frames.
  if (format.frames > kMaxDecodedBytes / frameBytes) {
    *error = "longer than a sample may be";
    return en_DecodeResult::TOO_LARGE;
  }
  out->channels = channels;
  out->rate = format.rate;
  out->pcm.clear();
  out->pcm.reserve(static_cast<std::size_t>(format.frames) * static_cast<std::size_t>(channels));

  constexpr std::size_t kChunkFrames = 4096;
  std::vector<std::int16_t> chunk(kChunkFrames * static_cast<std::size_t>(format.channels));
  for (;;) {
    long const got = decoder->Read(chunk.data(), kChunkFrames);
    if (got < 0) {
      *error = decoder->GetError();
      return en_DecodeResult::BAD_DATA;
    }
    if (got == 0) break;
    std::size_t const frames = static_cast<std::size_t>(got);
    // The declared count may be too low, so the real total is checked before each append.
    if ((out->pcm.size() / static_cast<std::size_t>(channels) + frames) * frameBytes >
        kMaxDecodedBytes) {
      *error = "longer than a sample may be";
      return en_DecodeResult::TOO_LARGE;
    }
    if (channels == format.channels) {
      out->pcm.insert(out->pcm.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    } else {
      for (std::size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < format.channels; ++c) sum += chunk[f * format.channels + c];
        // The mean cannot leave the 16-bit range; 100 and -301 give -201 / 2 = -100.
        out->pcm.push_back(static_cast<std::int16_t>(sum / format.channels));
      }
    }
  }
  if (out->pcm.empty()) {
    *error = "holds no sound";
    return en_DecodeResult::BAD_DATA;
  }
  return en_DecodeResult::OK;
}

}  // namespace yarvo::platform::audio

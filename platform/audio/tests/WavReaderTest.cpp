/*
 * Builds WAV files byte by byte and checks which ones the sound layer decodes and which it
 * refuses. Chunk and Riff make the container, Fmt and FmtExtensible the format payload, and Pcm16
 * the samples, so a test can spoil one field and leave the rest intact. The files go through
 * testing::Decode for the samples and through LoadSample for the length, the defaults, the error
 * code and the log line. The fixture keeps the layer open on the null output, which LoadSample
 * needs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "AudioFixtures.h"
#include "os/ByteOrder.h"
#include "AudioTest.h"
#include "audio/Testing.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;
using audio::testing::st_Decoded;

namespace {

// A chunk: tag, u32 size, payload, a pad byte after odd payloads.
fx::Bytes Chunk(char const* tag, fx::Bytes const& payload,
                std::optional<std::uint32_t> declared = {}) {
  // `declared` replaces the true size in the header, for chunks that claim more than they hold.
  // The pad byte is not counted: a payload of {1, 2, 3} declares 3 and takes up 4 bytes.
  fx::Bytes out;
  fx::PutTag(&out, tag);
  os::AppendLE32(out, declared.value_or(static_cast<std::uint32_t>(payload.size())));
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() & 1) out.push_back(0);
  return out;
}

// Wraps the chunks in the order given. The RIFF size covers the "WAVE" tag and the chunks, but not
// the eight bytes of the "RIFF" tag and the size itself.
fx::Bytes Riff(std::vector<fx::Bytes> const& chunks) {
  fx::Bytes body;
  fx::PutTag(&body, "WAVE");
  for (fx::Bytes const& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  fx::Bytes out;
  fx::PutTag(&out, "RIFF");
  os::AppendLE32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// fmt payload: tag, channels, rate, byte rate, block size, bits.
fx::Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
              unsigned block = 0) {
  // A `block` of 0 means the matching size: 2 channels of 16 bits give 4 bytes a frame, and 44100
  // Hz then gives a byte rate of 176,400. Another value is written as it is, to make a format that
  // contradicts itself.
  fx::Bytes out;
  os::AppendLE16(out, tag);
  os::AppendLE16(out, channels);
  os::AppendLE32(out, rate);
  os::AppendLE32(out, rate * channels * bits / 8);
  os::AppendLE16(out, block ? block : channels * bits / 8);
  os::AppendLE16(out, bits);
  return out;
}

// The extensible form: cbSize 22, valid bits, channel mask, sub-format GUID.
fx::Bytes FmtExtensible(unsigned channels, std::uint32_t rate, unsigned bits, unsigned subFormat) {
  // 0xFFFE marks the extensible form, where the real format tag sits in the first two bytes of the
  // sub-format: 1 for PCM, 3 for float. The tail fills the GUID up to its 16 bytes.
  fx::Bytes out = Fmt(0xFFFE, channels, rate, bits);
  os::AppendLE16(out, 22);
  os::AppendLE16(out, bits);
  os::AppendLE32(out, channels == 2 ? 3u : 4u);
  os::AppendLE16(out, subFormat);
  unsigned char const tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), tail, tail + 14);
  return out;
}

// The cast keeps the bit pattern of negative values: -100 becomes 0xFF9C and is stored as 9C FF.
fx::Bytes Pcm16(std::vector<std::int16_t> const& values) {
  fx::Bytes out;
  for (std::int16_t v : values) os::AppendLE16(out, static_cast<std::uint16_t>(v));
  return out;
}

class WavReader : public audio_test::cl_NullLayerTest {};

TEST_F(WavReader, ReadsThePcmLayoutsItPlays) {
  fx::Bytes const stereo = Pcm16({100, -100, 32767, -32768, 5, 6});
  struct st_Case {
    char const* what;
    fx::Bytes file;
    int channels;
    int rate;
    std::vector<std::int16_t> pcm;
  };
  // 8-bit samples are centred on 0x80 and widened by 256: 0xFF gives 127 * 256 = 32512 and 0x00
  // gives -32768. The three-byte LIST chunk makes the reader step over a pad byte to find the next
  // chunk. In the last row three values make one stereo frame and a half, and only {1, 2} remain.
  st_Case const cases[] = {
      {"16-bit stereo",
       Riff({Chunk("fmt ", Fmt(1, 2, 44100, 16)), Chunk("data", stereo)}),
       2,
       44100,
       {100, -100, 32767, -32768, 5, 6}},
      {"8-bit mono is unsigned",
       Riff({Chunk("fmt ", Fmt(1, 1, 22050, 8)), Chunk("data", {0x80, 0xFF, 0x00})}),
       1,
       22050,
       {0, 127 * 256, -128 * 256}},
      {"extensible PCM",
       Riff({Chunk("fmt ", FmtExtensible(2, 48000, 16, 1)), Chunk("data", stereo)}),
       2,
       48000,
       {100, -100, 32767, -32768, 5, 6}},
      {"unknown odd chunk before, data before fmt",
       Riff({Chunk("LIST", {1, 2, 3}), Chunk("data", Pcm16({7, 8})),
             Chunk("fmt ", Fmt(1, 1, 8000, 16))}),
       1,
       8000,
       {7, 8}},
      {"a trailing half frame is dropped",
       Riff({Chunk("fmt ", Fmt(1, 2, 96000, 16)), Chunk("data", Pcm16({1, 2, 3}))}),
       2,
       96000,
       {1, 2}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    st_Decoded decoded;
    ASSERT_TRUE(audio::testing::Decode(c.file.data(), c.file.size(), audio::LOAD_2D, &decoded));
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, c.rate);
    EXPECT_EQ(decoded.pcm, c.pcm);
    int const sample = audio::LoadSample(c.file.data(), c.file.size(), audio::LOAD_2D);
    ASSERT_GE(sample, 0);
    // The length is in frames, not values: six stereo values are three frames.
    EXPECT_EQ(audio::GetSampleLength(sample), static_cast<std::int64_t>(c.pcm.size()) / c.channels);
    audio::st_SampleDefaults defaults;
    ASSERT_TRUE(audio::GetSampleDefaults(sample, &defaults));
    EXPECT_EQ(defaults.frequency, c.rate);
  }
}

TEST_F(WavReader, MonoAndThreeDMixTheChannels) {
  fx::Bytes const file =
      Riff({Chunk("fmt ", Fmt(1, 2, 44100, 16)), Chunk("data", Pcm16({1000, 3000, -10, -20}))});
  // Either flag alone gives one channel, the mean of each frame: (1000 + 3000) / 2 = 2000 and (-10
  // - 20) / 2 = -15.
  for (unsigned flags : {audio::LOAD_MONO, audio::LOAD_3D}) {
    st_Decoded decoded;
    ASSERT_TRUE(audio::testing::Decode(file.data(), file.size(), flags, &decoded));
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.pcm, (std::vector<std::int16_t>{2000, -15}));
  }
}

TEST_F(WavReader, RefusesWhatItCannotPlayWithALogLine) {
  fx::Bytes const data = Chunk("data", Pcm16({1, 2, 3, 4}));
  fx::Bytes const fmt = Chunk("fmt ", Fmt(1, 2, 44100, 16));
  // The data chunk still declares 8 bytes but only 6 are left. That is refused, unlike the half
  // frame above, where the declared size matched the bytes present.
  fx::Bytes truncated = Riff({fmt, data});
  truncated.resize(truncated.size() - 2);
  struct st_Case {
    char const* what;
    fx::Bytes file;
    audio::en_Error error;
  };
  // The rows from "float samples" on have sound chunks and a format the layer does not play. The
  // declared size 0xFFFFFFFF also tests the arithmetic: added to an offset in 32 bits it would
  // wrap round to a small number and seem to fit.
  st_Case const cases[] = {
      {"empty", {}, audio::en_Error::BAD_DATA},
      {"shorter than a header",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'},
       audio::en_Error::BAD_DATA},
      {"text", fx::Bytes(40, 'x'), audio::en_Error::BAD_DATA},
      {"no format chunk", Riff({data}), audio::en_Error::BAD_DATA},
      {"no data chunk", Riff({fmt}), audio::en_Error::BAD_DATA},
      {"no frames", Riff({fmt, Chunk("data", {})}), audio::en_Error::BAD_DATA},
      {"data cut short", truncated, audio::en_Error::BAD_DATA},
      {"chunk size beyond 4 GiB of file", Riff({fmt, Chunk("data", Pcm16({1, 2}), 0xFFFFFFFFu)}),
       audio::en_Error::BAD_DATA},
      {"format chunk too short", Riff({Chunk("fmt ", fx::Bytes(14, 0)), data}),
       audio::en_Error::BAD_DATA},
      {"float samples", Riff({Chunk("fmt ", Fmt(3, 2, 44100, 32)), data}),
       audio::en_Error::BAD_DATA},
      {"24-bit", Riff({Chunk("fmt ", Fmt(1, 2, 44100, 24)), data}), audio::en_Error::BAD_DATA},
      {"three channels", Riff({Chunk("fmt ", Fmt(1, 3, 44100, 16)), data}),
       audio::en_Error::BAD_DATA},
      {"rate too low", Riff({Chunk("fmt ", Fmt(1, 2, 4000, 16)), data}), audio::en_Error::BAD_DATA},
      {"rate too high", Riff({Chunk("fmt ", Fmt(1, 2, 192000, 16)), data}),
       audio::en_Error::BAD_DATA},
      {"block size wrong", Riff({Chunk("fmt ", Fmt(1, 2, 44100, 16, 3)), data}),
       audio::en_Error::BAD_DATA},
      {"extensible float", Riff({Chunk("fmt ", FmtExtensible(2, 44100, 16, 3)), data}),
       audio::en_Error::BAD_DATA},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    st_Decoded decoded;
    EXPECT_FALSE(audio::testing::Decode(c.file.data(), c.file.size(), 0, &decoded));
    // Decode has already refused the same bytes, so the lines are cleared to leave only what
    // LoadSample logs.
    audio_test::Lines().clear();
    EXPECT_EQ(audio::LoadSample(c.file.data(), c.file.size(), 0), -1);
    EXPECT_EQ(audio::GetLastError(), c.error);
    EXPECT_TRUE(audio_test::Logged("@Soundsystem #E audio: sample not loaded: "));
  }
  // A null pointer is refused even when the size claims 100 bytes.
  EXPECT_EQ(audio::LoadSample(nullptr, 100, 0), -1);
}

TEST_F(WavReader, CapsDecodedSamplesButNotTheirFiles) {
  // 68 MB of 16-bit stereo: too long to decode as it is, half as long once mixed to mono.
  std::vector<std::int16_t> pcm(17'000'000 * 2, 0);
  fx::Bytes const file = fx::MakeWav(2, 44100, 16, pcm);
  pcm = {};
  EXPECT_EQ(audio::LoadSample(file.data(), file.size(), audio::LOAD_2D), -1);
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::TOO_LARGE);
  // The same file now loads: mixed to one channel it decodes to 34 MB instead of 68. The limit
  // therefore applies to the decoded sound, not to the file, and the length stays at 17,000,000
  // frames.
  int const sample = audio::LoadSample(file.data(), file.size(), audio::LOAD_3D);
  ASSERT_GE(sample, 0);
  EXPECT_EQ(audio::GetSampleLength(sample), 17'000'000);
}

}  // namespace

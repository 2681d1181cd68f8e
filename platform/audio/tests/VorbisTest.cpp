/*
 * Encodes tones to Ogg Vorbis in memory and checks what the sound layer makes of them while open
 * on the null output. testing::Decode shows the decoded samples themselves, and LoadSample shows
 * the error code, the log line and the sample's length. Damaged files and files with three
 * channels must be refused as a whole, while a chain of files is cut where its format changes.
 */
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "AudioTest.h"
#include "audio/Testing.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;
using audio::testing::st_Decoded;

namespace {

class Vorbis : public audio_test::cl_NullLayerTest {};

TEST_F(Vorbis, DecodesWholeFileAtItsLevel) {
  auto const pcm = fx::Sine(2, 44100, 1.0, 440.0, 0.5);
  auto const ogg = fx::EncodeOgg(2, 44100, pcm);
  st_Decoded decoded;
  ASSERT_TRUE(audio::testing::Decode(ogg.data(), ogg.size(), audio::LOAD_2D, &decoded));
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.rate, 44100);
  ASSERT_EQ(decoded.pcm.size(), pcm.size());
  // Vorbis is lossy, so single samples cannot be compared. The count must match exactly, but the
  // loudness only to within 5 percent.
  double const expected = fx::Rms(pcm.data(), pcm.size());
  EXPECT_NEAR(fx::Rms(decoded.pcm.data(), decoded.pcm.size()), expected, expected * 0.05);

  // A 3D sample is decoded to one channel of the same length.
  ASSERT_TRUE(audio::testing::Decode(ogg.data(), ogg.size(), audio::LOAD_3D, &decoded));
  EXPECT_EQ(decoded.channels, 1);
  EXPECT_EQ(decoded.pcm.size(), pcm.size() / 2);

  int const sample = audio::LoadSample(ogg.data(), ogg.size(), audio::LOAD_3D);
  ASSERT_GE(sample, 0);
  EXPECT_EQ(audio::GetSampleLength(sample), 44100);
}

TEST_F(Vorbis, DamagedFilesAreRefused) {
  auto const ogg = fx::EncodeOgg(1, 22050, fx::Sine(1, 22050, 0.5, 440.0, 0.5));
  // The right magic followed by filler: it starts like an Ogg file, but no valid page follows.
  fx::Bytes garbage = {'O', 'g', 'g', 'S'};
  garbage.resize(600, 0x5A);
  fx::Bytes flipped = ogg;
  // XOR with 0xFF changes all 64 bytes for certain, which breaks the checksum that Ogg pages
  // carry.
  for (std::size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] ^= 0xFF;
  struct st_Case {
    char const* what;
    fx::Bytes bytes;
  };
  st_Case const cases[] = {
      {"cut inside the headers", fx::Bytes(ogg.begin(), ogg.begin() + 60)},
      {"cut in the middle", fx::Bytes(ogg.begin(), ogg.begin() + ogg.size() / 2)},
      {"cut before the last page ends", fx::Bytes(ogg.begin(), ogg.end() - 10)},
      {"garbage after the magic", garbage},
      {"bytes flipped in the middle", flipped},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    st_Decoded decoded;
    EXPECT_FALSE(audio::testing::Decode(c.bytes.data(), c.bytes.size(), 0, &decoded));
    // Cleared after Decode, so the line found below must come from LoadSample.
    audio_test::Lines().clear();
    EXPECT_EQ(audio::LoadSample(c.bytes.data(), c.bytes.size(), 0), -1);
    EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_DATA);
    EXPECT_TRUE(audio_test::Logged("#E audio: sample not loaded"));
  }
}

TEST_F(Vorbis, MoreThanTwoChannelsAreRefused) {
  auto const ogg = fx::EncodeOgg(3, 44100, fx::Sine(3, 44100, 0.2, 440.0, 0.5));
  // An empty result from the encoder would be refused too, but for the wrong reason.
  ASSERT_FALSE(ogg.empty());
  EXPECT_EQ(audio::LoadSample(ogg.data(), ogg.size(), 0), -1);
  EXPECT_TRUE(audio_test::Logged("1 or 2 channels"));
}

TEST_F(Vorbis, ChainedFileEndsWhereItsFormatChanges) {
  // Parts of several pages each: vorbisfile skips a first part that fits in one page.
  auto const first = fx::EncodeOgg(2, 44100, fx::Sine(2, 44100, 2.0, 440.0, 0.5));
  auto const same = fx::EncodeOgg(2, 44100, fx::Sine(2, 44100, 1.0, 440.0, 0.5));
  auto const other = fx::EncodeOgg(1, 22050, fx::Sine(1, 22050, 0.5, 440.0, 0.5));
  fx::Bytes chained = first;
  chained.insert(chained.end(), same.begin(), same.end());
  chained.insert(chained.end(), other.begin(), other.end());
  st_Decoded decoded;
  ASSERT_TRUE(audio::testing::Decode(chained.data(), chained.size(), 0, &decoded));
  EXPECT_EQ(decoded.channels, 2);
  // Two seconds and one second of 44100 Hz stereo give 132,300 frames. The mono part at 22050 Hz
  // is left out without failing the file.
  EXPECT_EQ(decoded.pcm.size() / 2, 88200u + 44100u);
}

}  // namespace

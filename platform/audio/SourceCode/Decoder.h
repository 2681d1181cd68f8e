// Decoders of the sound files the layer plays (WAV and Ogg Vorbis) over a reader of bytes
// (memory or the caller's file). Every size and count in a file is outside input: it is checked
// against the bytes that are really there before anything is read or allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/Reader.h"

namespace yarvo::platform::audio {

// A sample decoded at once may hold at most this many bytes of 16-bit sound; longer sounds
// must stream.
constexpr std::uint64_t kMaxDecodedBytes = 64ull * 1024 * 1024;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 96000;

struct st_SoundFormat {
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;  // as the file declares it
};

class i_Decoder {
 public:
  virtual ~i_Decoder() = default;
  st_SoundFormat const& GetFormat() const { return m_Format; }
  // Decodes up to frames frames of interleaved 16-bit sound; 0 at the end, -1 on damaged data
  // (the error text says why).
  virtual long Read(std::int16_t* out, std::size_t frames) = 0;
  virtual bool Seek(std::uint64_t frame) = 0;
  std::string const& GetError() const { return m_Error; }

 protected:
  st_SoundFormat m_Format;
  std::string m_Error;
};

// Sound the caller pushes as it makes it (a movie's track), read like a file that grows: Read
// takes what has arrived, 0 while nothing waits (Ended tells whether more may come). It keeps
// every frame not yet heard, so a voice stopped and played again goes on where it was heard,
// and holds at most its capacity: Push takes what fits.
class cl_PcmQueue : public i_Decoder {
 public:
  cl_PcmQueue(int rate, int channels, std::uint64_t capacityFrames);
  long Read(std::int16_t* out, std::size_t frames) override;
  // Within the frames still kept (not yet heard) only.
  bool Seek(std::uint64_t frame) override;
  // Frames taken (fewer than given when the queue is full).
  std::size_t Push(std::int16_t const* pcm, std::size_t frames);
  void End() { m_Ended = true; }
  bool Ended() const { return m_Ended; }
  // Forgets the frames before `frame`: they have been heard.
  void Release(std::uint64_t frame);
  std::uint64_t Available() const { return m_Format.frames - m_Read; }  // pushed, not yet read
  std::uint64_t Room() const;

 private:
  std::vector<std::int16_t> m_Samples;  // ring of m_Capacity frames
  std::uint64_t m_Capacity;
  std::uint64_t m_Base = 0;  // first frame kept; m_Format.frames counts every frame pushed
  std::uint64_t m_Read = 0;
  bool m_Ended = false;
};

// Recognises the file by its first bytes. Null with the reason in error when the bytes are no
// sound this layer plays or their header is damaged.
std::unique_ptr<i_Decoder> OpenDecoder(std::unique_ptr<os::i_Reader> source, std::string* error);

std::unique_ptr<i_Decoder> OpenWavDecoder(std::unique_ptr<os::i_Reader> source, std::string* error);
std::unique_ptr<i_Decoder> OpenVorbisDecoder(std::unique_ptr<os::i_Reader> source,
                                             std::string* error);

struct st_DecodedSound {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> pcm;
};

enum class en_DecodeResult { OK, BAD_DATA, TOO_LARGE };

// Decodes a whole file from memory; mono mixes the channels down to one.
en_DecodeResult DecodeAll(void const* bytes, std::size_t size, bool mono, st_DecodedSound* out,
                          std::string* error);

}  // namespace yarvo::platform::audio

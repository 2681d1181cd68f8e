#include "movie/Movie.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "os/Clock.h"
#include "os/Log.h"
#include "os/Reader.h"

namespace yarvo::platform::movie {

namespace {

void Log(char level, char const* format, ...) __attribute__((format(printf, 2, 3)));
void Log(char level, char const* format, ...) {
  va_list args;
  va_start(args, format);
  os::LogV(os::LevelOfTag(level), "subsystem", "movie: ", format, args);
  va_end(args);
}

// Bounds on the header phase: streams announced, and pages read before the first picture.
constexpr int kMaxStreams = 16;
constexpr int kMaxHeaderPages = 256;
constexpr std::size_t kReadChunk = 4096;
// Bytes one track may hold back while the other is read ahead; a file whose tracks lie
// further apart than this plays without its sound.
constexpr long kMaxBufferedBytes = 16L * 1024 * 1024;

}  // namespace

// The types the movie's state holds are outside the anonymous namespace: a type of outside linkage
// may not hold one of none (g++ warns about that when this file is compiled inside another).
enum class en_Packet { PACKET, WAIT, END };

// Bytes of a movie: the caller's reader of its file, or a block in memory.
struct st_Source {
  std::unique_ptr<os::i_Reader> reader;

  std::size_t Read(char* into, std::size_t wanted) {
    return reader ? reader->Read(into, wanted) : 0;
  }
  bool Rewind() { return reader && reader->Seek(0); }
};

// The Vorbis track: its Ogg stream, its decoder, and the sound decoded but not yet taken.
struct st_SoundTrack {
  bool found = false;  // a Vorbis stream is being read
  bool ready = false;  // its headers are read and its decoder is set up
  long serial = 0;
  int headers = 0;
  ogg_stream_state stream{};
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  bool endOfData = false;
  std::int64_t frame = 0;             // frames decoded from the track's start
  std::int64_t dropBefore = 0;        // decoded frames before this one are thrown away (a seek)
  std::vector<std::int16_t> pending;  // interleaved frames decoded and not yet taken
  std::int64_t pendingFrame = 0;      // the frame pending starts with

  st_SoundTrack() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~st_SoundTrack() {
    Clear();
    vorbis_info_clear(&info);
    vorbis_comment_clear(&comment);
  }
  void Clear() {
    if (ready) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    if (found) ogg_stream_clear(&stream);
    found = false;
    ready = false;
    headers = 0;
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    endOfData = false;
    frame = 0;
    pending.clear();
    pendingFrame = 0;
  }
  std::int64_t PendingFrames() const {
    return ready ? static_cast<std::int64_t>(pending.size()) / info.channels : 0;
  }
};

// The Theora track of one source, read from the start: Restart parses its headers, NextPacket
// hands out its data packets in order.
struct cl_Movie::st_Impl {
  std::string name;
  st_Source source;
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  bool haveStream = false;
  long serial = 0;
  th_info info{};
  th_comment comment{};
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  ogg_packet pending{};
  std::vector<unsigned char> pendingBytes;  // pending's data, kept while further pages arrive
  bool havePending = false;
  bool endOfData = false;
  ogg_int64_t lastGranule = -1;  // of the track's latest page read

  std::int64_t frameCount = 0;  // frames in the file
  std::int64_t frameNs = 0;     // how long one frame shows
  std::int64_t nextFrame = 0;   // index of the next packet to decode
  st_Frame frame;

  en_State state = en_State::STOPPED;
  std::int64_t positionNs = 0;  // position when the clock below was read
  std::int64_t clockAt = 0;     // process clock at positionNs (while running)
  std::int64_t stopNs = -1;     // -1: the movie's end
  bool completed = false;

  st_SoundTrack sound;
  std::uint32_t soundGeneration = 0;
  bool soundWarned = false;  // why the sound is not played is logged once per movie

  st_Impl() {
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~st_Impl() {
    Reset();
    ogg_sync_clear(&sync);
    th_info_clear(&info);
    th_comment_clear(&comment);
  }

  void Reset() {
    if (decoder) th_decode_free(decoder);
    decoder = nullptr;
    if (setup) th_setup_free(setup);
    setup = nullptr;
    if (haveStream) ogg_stream_clear(&stream);
    haveStream = false;
    sound.Clear();
    th_info_clear(&info);
    th_comment_clear(&comment);
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_sync_reset(&sync);
    havePending = false;
    endOfData = false;
    nextFrame = 0;
    lastGranule = -1;
  }

  // Next page of any stream; false at the end of the bytes. libogg checks each page's CRC.
  bool NextPage(ogg_page& page) {
    while (ogg_sync_pageout(&sync, &page) != 1) {
      char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kReadChunk));
      if (!buffer) return false;
      std::size_t const got = source.Read(buffer, kReadChunk);
      if (got == 0) return false;
      ogg_sync_wrote(&sync, static_cast<long>(got));
    }
    if (haveStream && ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0) {
      lastGranule = ogg_page_granulepos(&page);
    }
    return true;
  }

  // Plays the movie without sound from now on; says why once.
  void DropSound(char const* why) {
    if (why && !soundWarned) {
      Log('W', "'%s': the sound track is not played: %s", name.c_str(), why);
      soundWarned = true;
    }
    sound.Clear();
  }

  // Reads the Vorbis headers that have arrived; sets the decoder up once all three are there.
  void ReadSoundHeaders() {
    ogg_packet packet;
    int got;
    while (sound.headers < 3 && (got = ogg_stream_packetout(&sound.stream, &packet)) != 0) {
      if (got < 0 || vorbis_synthesis_headerin(&sound.info, &sound.comment, &packet) != 0) {
        // A first packet that is not Vorbis is some other track, passed over in silence.
        DropSound(sound.headers == 0 ? nullptr : "damaged Vorbis header");
        return;
      }
      ++sound.headers;
    }
    if (sound.headers < 3) return;
    if (sound.info.channels < 1 || sound.info.channels > kMaxSoundChannels ||
        sound.info.rate < kMinSoundRate || sound.info.rate > kMaxSoundRate) {
      char why[80];
      std::snprintf(why, sizeof why, "%d channels at %ld Hz", sound.info.channels, sound.info.rate);
      DropSound(why);
      return;
    }
    if (vorbis_synthesis_init(&sound.dsp, &sound.info) != 0) {
      DropSound("decoder refused the headers");
      return;
    }
    vorbis_block_init(&sound.dsp, &sound.block);
    sound.ready = true;
  }

  // Next page into the track it belongs to; false at the end of the bytes.
  bool PumpPage() {
    ogg_page page;
    if (!NextPage(page)) return false;
    long const pageSerial = ogg_page_serialno(&page);
    if (haveStream && pageSerial == serial && !endOfData) {
      ogg_stream_pagein(&stream, &page);
    } else if (sound.ready && pageSerial == sound.serial && !sound.endOfData) {
      if (sound.stream.body_fill > kMaxBufferedBytes) {
        DropSound("it lies too far from the picture in the file");
      } else {
        ogg_stream_pagein(&sound.stream, &page);
      }
    }
    return true;
  }

  // The headers of the first Theora stream, up to its first data packet (kept as pending), and
  // those of the first Vorbis stream.
  bool Restart(std::string& why) {
    Reset();
    if (!source.Rewind()) {
      why = "cannot rewind";
      return false;
    }
    int streams = 0;
    int pages = 0;
    ogg_page page;
    while (!havePending || (sound.found && !sound.ready)) {
      if (++pages > kMaxHeaderPages || !NextPage(page)) {
        if (havePending) {
          DropSound("headers incomplete");
          break;
        }
        why = haveStream ? "headers incomplete" : "no Theora track";
        return false;
      }
      if (ogg_page_bos(&page)) {
        if (++streams > kMaxStreams) {
          why = "too many tracks";
          return false;
        }
        if (!haveStream) {
          ogg_stream_init(&stream, ogg_page_serialno(&page));
          ogg_stream_pagein(&stream, &page);
          ogg_packet packet;
          if (ogg_stream_packetout(&stream, &packet) == 1 &&
              th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
            haveStream = true;
            serial = ogg_page_serialno(&page);
            continue;
          }
          ogg_stream_clear(&stream);
          th_info_clear(&info);
          th_info_init(&info);
        }
        if (!sound.found) {
          sound.found = true;
          sound.serial = ogg_page_serialno(&page);
          ogg_stream_init(&sound.stream, static_cast<int>(sound.serial));
          ogg_stream_pagein(&sound.stream, &page);
          ReadSoundHeaders();
        }
        continue;
      }
      if (sound.found && ogg_page_serialno(&page) == sound.serial) {
        ogg_stream_pagein(&sound.stream, &page);
        if (!sound.ready) ReadSoundHeaders();
        continue;
      }
      if (!haveStream || ogg_page_serialno(&page) != serial) continue;
      ogg_stream_pagein(&stream, &page);
      ogg_packet packet;
      int got;
      while (!havePending && (got = ogg_stream_packetout(&stream, &packet)) != 0) {
        if (got < 0) continue;  // a gap: the next packet still tells
        int const result = th_decode_headerin(&info, &comment, &setup, &packet);
        if (result == 0) {
          // Pages that follow move the stream's buffer: the packet keeps its own bytes.
          pendingBytes.assign(packet.packet, packet.packet + packet.bytes);
          pending = packet;
          pending.packet = pendingBytes.data();
          havePending = true;
        } else if (result < 0) {
          why = "damaged Theora header";
          return false;
        }
      }
    }
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > kMaxFrameSide ||
        info.frame_height > kMaxFrameSide || info.pic_width == 0 || info.pic_height == 0 ||
        info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height) {
      why = "picture size out of range";
      return false;
    }
    if (info.fps_numerator == 0 || info.fps_denominator == 0 ||
        info.fps_numerator >
            static_cast<ogg_uint32_t>(kMaxFramesPerSecond) * info.fps_denominator ||
        info.fps_denominator >
            static_cast<ogg_uint32_t>(kMaxFramesPerSecond) * info.fps_numerator) {
      why = "frame rate out of range";
      return false;
    }
    decoder = th_decode_alloc(&info, setup);
    if (!decoder) {
      why = "decoder refused the headers";
      return false;
    }
    frameNs = static_cast<std::int64_t>(1000000000LL * info.fps_denominator / info.fps_numerator);
    return true;
  }

  // Frames in the file, from the granule position of the track's last page.
  bool Measure(std::string& why) {
    ogg_page page;
    while (NextPage(page)) {
    }
    ogg_int64_t const last = lastGranule < 0 ? -1 : th_granule_frame(decoder, lastGranule);
    // Frames up to a day at the highest rate; more counts as damaged.
    if (last < 0 || last >= 86400LL * kMaxFramesPerSecond) {
      why = "no frames";
      return false;
    }
    frameCount = last + 1;
    return true;
  }

  bool NextPacket(ogg_packet& packet) {
    if (havePending) {
      packet = pending;
      havePending = false;
      return true;
    }
    for (;;) {
      int const got = ogg_stream_packetout(&stream, &packet);
      if (got == 1) return true;
      if (got < 0) continue;
      if (!PumpPage()) return false;
    }
  }

  en_Packet NextSoundPacket(ogg_packet& packet) {
    for (;;) {
      int const got = ogg_stream_packetout(&sound.stream, &packet);
      if (got == 1) return en_Packet::PACKET;
      if (got < 0) continue;
      // The picture is far behind in the file: the sound waits for it to catch up.
      if (haveStream && !endOfData && stream.body_fill > kMaxBufferedBytes) {
        return en_Packet::WAIT;
      }
      if (!PumpPage() || !sound.ready) return en_Packet::END;
    }
  }

  std::int64_t SoundFrameAt(double ns) const {
    return static_cast<std::int64_t>(ns * static_cast<double>(sound.info.rate) * 1e-9);
  }

  // Keeps those of the `count` frames decoded that lie within the play.
  void KeepSound(float** pcm, std::int64_t count) {
    std::int64_t const stop = SoundFrameAt(static_cast<double>(StopNs()));
    std::int64_t const begin = std::max<std::int64_t>(sound.dropBefore - sound.frame, 0);
    std::int64_t const end = std::min<std::int64_t>(stop - sound.frame, count);
    if (end <= begin) return;
    if (sound.pending.empty()) sound.pendingFrame = sound.frame + begin;
    int const channels = sound.info.channels;
    for (std::int64_t i = begin; i < end; ++i) {
      for (int c = 0; c < channels; ++c) {
        float const sample = std::isnan(pcm[c][i]) ? 0.0f : pcm[c][i];
        float const value = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
        sound.pending.push_back(static_cast<std::int16_t>(std::lround(value)));
      }
    }
  }

  // Decodes sound packets up to frame `target`, at most `budget` of them.
  void DecodeSound(std::int64_t target, int budget) {
    while (sound.ready && !sound.endOfData && sound.frame < target && budget-- > 0) {
      ogg_packet packet;
      en_Packet const got = NextSoundPacket(packet);
      if (got == en_Packet::WAIT) break;
      if (got == en_Packet::END) {
        sound.endOfData = true;
        break;
      }
      if (!sound.ready) break;
      // A damaged packet is left out; the sound goes on with the next.
      if (vorbis_synthesis(&sound.block, &packet) == 0) {
        vorbis_synthesis_blockin(&sound.dsp, &sound.block);
      }
      float** pcm = nullptr;
      int count;
      while ((count = vorbis_synthesis_pcmout(&sound.dsp, &pcm)) > 0) {
        std::int64_t keep = count;
        // The last packet's granule position says where the sound really ends.
        if (packet.e_o_s && packet.granulepos >= 0) {
          keep = std::clamp<std::int64_t>(packet.granulepos - sound.frame, 0, count);
        }
        KeepSound(pcm, keep);
        vorbis_synthesis_read(&sound.dsp, count);
        sound.frame += keep;
      }
    }
  }

  // Sound for a time already past is left out: heard late, it would lag the picture.
  void DropLateSound(std::int64_t now) {
    std::int64_t const late = std::min(now - sound.pendingFrame, sound.PendingFrames());
    if (late <= 0) return;
    sound.pending.erase(
        sound.pending.begin(),
        sound.pending.begin() + static_cast<std::ptrdiff_t>(late) * sound.info.channels);
    sound.pendingFrame += late;
  }

  bool SoundEnded() const {
    if (!sound.ready) return true;
    return sound.pending.empty() &&
           (sound.endOfData || sound.frame >= SoundFrameAt(static_cast<double>(StopNs())));
  }

  // Decodes one packet; false at the end of the data or on a damaged packet.
  bool DecodeOne(bool& picture) {
    ogg_packet packet;
    if (endOfData || !NextPacket(packet)) {
      endOfData = true;
      return false;
    }
    ogg_int64_t granule = -1;
    int const result = th_decode_packetin(decoder, &packet, &granule);
    if (result != 0 && result != TH_DUPFRAME) {
      Log('W', "'%s': damaged frame %lld, the rest is skipped", name.c_str(),
          static_cast<long long>(nextFrame));
      endOfData = true;
      return false;
    }
    ++nextFrame;
    if (result == 0) picture = true;
    return true;
  }

  // BT.601 video range to RGBA, of the picture region.
  void ConvertPicture() {
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(decoder, planes) != 0) return;
    int const width = static_cast<int>(info.pic_width);
    int const height = static_cast<int>(info.pic_height);
    int const cx = planes[0].width > planes[1].width ? 1 : 0;
    int const cy = planes[0].height > planes[1].height ? 1 : 0;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* out = frame.rgba.data();
    for (int y = 0; y < height; ++y) {
      int const py = y + static_cast<int>(info.pic_y);
      unsigned char const* rowY =
          planes[0].data + static_cast<std::ptrdiff_t>(py) * planes[0].stride;
      unsigned char const* rowU =
          planes[1].data + static_cast<std::ptrdiff_t>(py >> cy) * planes[1].stride;
      unsigned char const* rowV =
          planes[2].data + static_cast<std::ptrdiff_t>(py >> cy) * planes[2].stride;
      for (int x = 0; x < width; ++x) {
        int const px = x + static_cast<int>(info.pic_x);
        int const c = 298 * (rowY[px] - 16);
        int const d = rowU[px >> cx] - 128;
        int const e = rowV[px >> cx] - 128;
        *out++ = static_cast<std::uint8_t>(std::clamp((c + 409 * e + 128) >> 8, 0, 255));
        *out++ = static_cast<std::uint8_t>(std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255));
        *out++ = static_cast<std::uint8_t>(std::clamp((c + 516 * d + 128) >> 8, 0, 255));
        *out++ = 255;
      }
    }
  }

  std::int64_t DurationNs() const { return frameCount * frameNs; }
  std::int64_t StopNs() const { return stopNs < 0 ? DurationNs() : stopNs; }

  std::int64_t PositionAt(std::int64_t now) const {
    if (state != en_State::RUNNING) return positionNs;
    return std::min(positionNs + std::max<std::int64_t>(now - clockAt, 0), StopNs());
  }

  std::vector<int> Update(std::int64_t now) {
    std::vector<int> events;
    if (!decoder) return events;
    std::int64_t const position = PositionAt(now);
    // The frame showing at `position`; packets before it decode only when the picture needs
    // them, and at most so many per call.
    std::int64_t const wanted = std::min(position / frameNs, frameCount - 1);
    bool picture = false;
    for (int budget = kMaxDecodePerUpdate; budget > 0 && nextFrame <= wanted; --budget) {
      if (!DecodeOne(picture)) break;
    }
    if (picture) {
      ConvertPicture();
      frame.index = nextFrame - 1;
    }
    if (sound.ready) {
      double const ahead = static_cast<double>(std::min(position + kSoundLeadNs, StopNs()));
      DecodeSound(SoundFrameAt(ahead), kMaxSoundPacketsPerUpdate);
      DropLateSound(SoundFrameAt(static_cast<double>(position)));
    }
    if (state == en_State::RUNNING) {
      positionNs = position;
      clockAt = now;
      if (position >= StopNs() && !completed) {
        completed = true;
        events.push_back(EVENT_COMPLETE);
      }
    }
    return events;
  }

  bool Seek(std::int64_t target) {
    target = std::clamp<std::int64_t>(target, 0, DurationNs());
    // Going back restarts the decoder: Theora decodes forward from the file's start. Sound
    // decoded ahead of the target is gone once taken, so it too restarts the decoders.
    bool const soundBehind = sound.ready && SoundFrameAt(static_cast<double>(target)) < sound.frame;
    if (target / frameNs < nextFrame - 1 || endOfData || soundBehind) {
      std::string why;
      if (!Restart(why)) {
        Log('E', "'%s': cannot seek: %s", name.c_str(), why.c_str());
        return false;
      }
    }
    positionNs = target;
    clockAt = os::MonotonicNs();
    completed = false;
    sound.pending.clear();
    sound.dropBefore = sound.ready ? SoundFrameAt(static_cast<double>(target)) : 0;
    ++soundGeneration;
    return true;
  }
};

cl_Movie::cl_Movie(std::unique_ptr<st_Impl> impl) : m_Impl(std::move(impl)) {}
cl_Movie::~cl_Movie() = default;

bool cl_Movie::Play() {
  st_Impl& m = *m_Impl;
  if (m.state == en_State::RUNNING && !m.completed) return true;
  if (m.completed || m.positionNs >= m.StopNs()) {
    // A play that rests at its stop position starts over.
    if (!m.Seek(0)) return false;
  }
  m.clockAt = os::MonotonicNs();
  m.state = en_State::RUNNING;
  return true;
}

bool cl_Movie::Pause() {
  st_Impl& m = *m_Impl;
  m.positionNs = m.PositionAt(os::MonotonicNs());
  m.state = en_State::PAUSED;
  return true;
}

bool cl_Movie::Stop() {
  st_Impl& m = *m_Impl;
  m.positionNs = m.PositionAt(os::MonotonicNs());
  m.state = en_State::STOPPED;
  return true;
}

en_State cl_Movie::GetState() const { return m_Impl->state; }

bool cl_Movie::Seek(double seconds) {
  if (!std::isfinite(seconds)) return false;
  return m_Impl->Seek(static_cast<std::int64_t>(std::clamp(seconds, 0.0, 1e7) * 1e9));
}

bool cl_Movie::SetStopPosition(double seconds) {
  st_Impl& m = *m_Impl;
  if (std::isnan(seconds)) return false;
  if (seconds < 0 || seconds * 1e9 >= static_cast<double>(m.DurationNs())) {
    m.stopNs = -1;
  } else {
    m.stopNs = static_cast<std::int64_t>(seconds * 1e9);
  }
  return true;
}

double cl_Movie::GetStopPosition() const { return static_cast<double>(m_Impl->StopNs()) * 1e-9; }
double cl_Movie::Duration() const { return static_cast<double>(m_Impl->DurationNs()) * 1e-9; }
double cl_Movie::Position() const {
  return static_cast<double>(m_Impl->PositionAt(os::MonotonicNs())) * 1e-9;
}
int cl_Movie::Width() const { return static_cast<int>(m_Impl->info.pic_width); }
int cl_Movie::Height() const { return static_cast<int>(m_Impl->info.pic_height); }

std::vector<int> cl_Movie::Update(std::int64_t now) { return m_Impl->Update(now); }
st_Frame const& cl_Movie::CurrentFrame() const { return m_Impl->frame; }

bool cl_Movie::HasSound() const { return m_Impl->sound.ready; }
int cl_Movie::SoundRate() const {
  return m_Impl->sound.ready ? static_cast<int>(m_Impl->sound.info.rate) : 0;
}
int cl_Movie::SoundChannels() const {
  return m_Impl->sound.ready ? m_Impl->sound.info.channels : 0;
}

std::size_t cl_Movie::TakeSound(std::vector<std::int16_t>& out, std::size_t maxFrames) {
  st_SoundTrack& sound = m_Impl->sound;
  std::size_t const frames = std::min(maxFrames, static_cast<std::size_t>(sound.PendingFrames()));
  std::size_t const values =
      frames * static_cast<std::size_t>(sound.ready ? sound.info.channels : 0);
  out.assign(sound.pending.begin(), sound.pending.begin() + static_cast<std::ptrdiff_t>(values));
  sound.pending.erase(sound.pending.begin(),
                      sound.pending.begin() + static_cast<std::ptrdiff_t>(values));
  sound.pendingFrame += static_cast<std::int64_t>(frames);
  return frames;
}

std::uint32_t cl_Movie::SoundGeneration() const { return m_Impl->soundGeneration; }
bool cl_Movie::SoundEnded() const { return m_Impl->SoundEnded(); }

namespace {

// Headers, length, then back to the start ready to play.
bool Prepare(cl_Movie::st_Impl& m, std::string& why) {
  return m.Restart(why) && m.Measure(why) && m.Restart(why);
}

}  // namespace

std::unique_ptr<cl_Movie> Open(std::unique_ptr<os::i_Reader> reader, char const* name) {
  std::string const label = name ? name : "";
  if (!reader) {
    Log('E', "'%s': cannot open the movie file", label.c_str());
    return nullptr;
  }
  auto impl = std::make_unique<cl_Movie::st_Impl>();
  impl->name = label;
  impl->source.reader = std::move(reader);
  std::string why;
  if (!Prepare(*impl, why)) {
    Log('E', "'%s': not a playable movie: %s", label.c_str(), why.c_str());
    return nullptr;
  }
  return std::unique_ptr<cl_Movie>(new cl_Movie(std::move(impl)));
}

bool CheckMovie(std::uint8_t const* data, std::size_t size) {
  cl_Movie::st_Impl m;
  m.source.reader = std::make_unique<os::cl_MemoryReader>(data, data ? size : 0);
  std::string why;
  if (!Prepare(m, why)) return false;
  bool picture = false;
  // Picture and sound side by side, as a play reads them; the sound is thrown away.
  for (;;) {
    bool const more = m.DecodeOne(picture);
    double const ahead = static_cast<double>(m.nextFrame) * static_cast<double>(m.frameNs) +
                         static_cast<double>(kSoundLeadNs);
    m.DecodeSound(more ? m.SoundFrameAt(ahead) : INT64_MAX,
                  more ? kMaxSoundPacketsPerUpdate : INT_MAX);
    m.sound.pending.clear();
    if (!more) break;
  }
  if (picture) m.ConvertPicture();
  return true;
}

}  // namespace yarvo::platform::movie

#include "movie/Movie.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "os/Clock.h"

namespace yarvo::platform::movie {

namespace {

fn_LogSink g_Sink = nullptr;

void Log(char level, char const* format, ...) {
  char text[768];
  int const head = std::snprintf(text, sizeof text, "@subsystem #%c movie: ", level);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + head, sizeof text - static_cast<std::size_t>(head), format, args);
  va_end(args);
  if (g_Sink) {
    g_Sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

// Bounds on the header phase: streams announced, and pages read before the first picture.
constexpr int MAX_STREAMS = 16;
constexpr int MAX_HEADER_PAGES = 256;
constexpr std::size_t READ_CHUNK = 4096;

// Bytes of a movie: a file on disk or a block in memory.
struct st_Source {
  std::FILE* file = nullptr;
  std::uint8_t const* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;

  std::size_t Read(char* into, std::size_t wanted) {
    if (file) return std::fread(into, 1, wanted, file);
    std::size_t const count = std::min(wanted, size - offset);
    if (count) std::memcpy(into, data + offset, count);
    offset += count;
    return count;
  }
  bool Rewind() {
    offset = 0;
    return !file || std::fseek(file, 0, SEEK_SET) == 0;
  }
};

}  // namespace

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
  bool havePending = false;
  bool endOfData = false;
  ogg_int64_t lastGranule = -1;  // of the track's latest page read

  std::int64_t frameCount = 0;  // frames in the file
  std::int64_t frameNs = 0;     // how long one frame shows
  std::int64_t nextFrame = 0;   // index of the next packet to decode
  st_Frame frame;

  en_State state = en_State::STOPPED;
  std::int64_t positionNs = 0;   // position when the clock below was read
  std::int64_t clockAt = 0;      // process clock at positionNs (while running)
  std::int64_t stopNs = -1;      // -1: the movie's end
  bool completed = false;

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
    if (source.file) std::fclose(source.file);
  }

  void Reset() {
    if (decoder) th_decode_free(decoder);
    decoder = nullptr;
    if (setup) th_setup_free(setup);
    setup = nullptr;
    if (haveStream) ogg_stream_clear(&stream);
    haveStream = false;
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
      char* buffer = ogg_sync_buffer(&sync, static_cast<long>(READ_CHUNK));
      if (!buffer) return false;
      std::size_t const got = source.Read(buffer, READ_CHUNK);
      if (got == 0) return false;
      ogg_sync_wrote(&sync, static_cast<long>(got));
    }
    if (haveStream && ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0) {
      lastGranule = ogg_page_granulepos(&page);
    }
    return true;
  }

  // The headers of the first Theora stream, up to its first data packet (kept as pending).
  bool Restart(std::string& why) {
    Reset();
    if (!source.Rewind()) {
      why = "cannot rewind";
      return false;
    }
    int streams = 0;
    int pages = 0;
    ogg_page page;
    while (!havePending) {
      if (++pages > MAX_HEADER_PAGES || !NextPage(page)) {
        why = haveStream ? "headers incomplete" : "no Theora track";
        return false;
      }
      if (ogg_page_bos(&page)) {
        if (haveStream) continue;  // another track (sound, ...): skipped
        if (++streams > MAX_STREAMS) {
          why = "too many tracks";
          return false;
        }
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&stream, &packet) == 1 &&
            th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
          haveStream = true;
          serial = ogg_page_serialno(&page);
        } else {
          ogg_stream_clear(&stream);
          th_info_clear(&info);
          th_info_init(&info);
        }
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
          pending = packet;
          havePending = true;
        } else if (result < 0) {
          why = "damaged Theora header";
          return false;
        }
      }
    }
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > MAX_FRAME_SIDE ||
        info.frame_height > MAX_FRAME_SIDE || info.pic_width == 0 || info.pic_height == 0 ||
        info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height) {
      why = "picture size out of range";
      return false;
    }
    if (info.fps_numerator == 0 || info.fps_denominator == 0 ||
        info.fps_numerator > static_cast<ogg_uint32_t>(MAX_FRAMES_PER_SECOND) * info.fps_denominator ||
        info.fps_denominator > static_cast<ogg_uint32_t>(MAX_FRAMES_PER_SECOND) * info.fps_numerator) {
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
    if (last < 0 || last >= 86400LL * MAX_FRAMES_PER_SECOND) {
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
      ogg_page page;
      do {
        if (!NextPage(page)) return false;
      } while (ogg_page_serialno(&page) != serial);
      ogg_stream_pagein(&stream, &page);
    }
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
      unsigned char const* rowY = planes[0].data + static_cast<std::ptrdiff_t>(py) * planes[0].stride;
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
    for (int budget = MAX_DECODE_PER_UPDATE; budget > 0 && nextFrame <= wanted; --budget) {
      if (!DecodeOne(picture)) break;
    }
    if (picture) {
      ConvertPicture();
      frame.index = nextFrame - 1;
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
    // Going back restarts the decoder: Theora decodes forward from the file's start.
    if (target / frameNs < nextFrame - 1 || endOfData) {
      std::string why;
      if (!Restart(why)) {
        Log('E', "'%s': cannot seek: %s", name.c_str(), why.c_str());
        return false;
      }
    }
    positionNs = target;
    clockAt = os::MonotonicNs();
    completed = false;
    return true;
  }
};

void SetLogSink(fn_LogSink sink) { g_Sink = sink; }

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

namespace {

// Headers, length, then back to the start ready to play.
bool Prepare(cl_Movie::st_Impl& m, std::string& why) {
  return m.Restart(why) && m.Measure(why) && m.Restart(why);
}

}  // namespace

std::unique_ptr<cl_Movie> Open(char const* path) {
  if (!path || !*path) {
    Log('E', "no movie file named");
    return nullptr;
  }
  auto impl = std::make_unique<cl_Movie::st_Impl>();
  impl->name = path;
  impl->source.file = std::fopen(path, "rb");
  if (!impl->source.file) {
    Log('E', "'%s': cannot open the movie file", path);
    return nullptr;
  }
  std::string why;
  if (!Prepare(*impl, why)) {
    Log('E', "'%s': not a playable movie: %s", path, why.c_str());
    return nullptr;
  }
  return std::unique_ptr<cl_Movie>(new cl_Movie(std::move(impl)));
}

bool CheckMovie(std::uint8_t const* data, std::size_t size) {
  cl_Movie::st_Impl m;
  m.source.data = data;
  m.source.size = data ? size : 0;
  std::string why;
  if (!Prepare(m, why)) return false;
  bool picture = false;
  while (m.DecodeOne(picture)) {
  }
  if (picture) m.ConvertPicture();
  return true;
}

}  // namespace yarvo::platform::movie

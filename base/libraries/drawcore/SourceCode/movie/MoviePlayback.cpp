#include "drawcore/MoviePlayback.h"

#include <chrono>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>

#include "DataReader.h"
#include "audio/Audio.h"
#include "drawcore/Renderer3D.h"
#include "movie/Movie.h"
#include "os/Clock.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "window/Video.h"
#include "window/Window.h"

namespace yarvo::drawcore {

YARVO_IMPLEMENT_INTERFACE(i_Playback, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_VideoPlayback, i_Playback, 0)
YARVO_IMPLEMENT_INTERFACE(cl_WinMoviePlayback, i_VideoPlayback, 0)
YARVO_IMPLEMENT_CLASS(cl_StdWinMoviePlayback, cl_WinMoviePlayback, 0)
YARVO_IMPLEMENT_CLASS(cl_DX9WinMoviePlayback, cl_WinMoviePlayback, 0)

namespace {

constexpr double kHundredNs = 10000000.0;
// A play that waits for its end gives up this long after the movie's own duration.
constexpr double kWaitMargin = 5.0;

// Set when a blocking play pumps a close request of the window.
void WatchForClose(platform::window::st_Message const& message, void* closed) {
  if (message.m_Type == platform::window::EN_MSG_CLOSE) *static_cast<bool*>(closed) = true;
}

}  // namespace

cl_WinMoviePlayback::cl_WinMoviePlayback() = default;

cl_WinMoviePlayback::~cl_WinMoviePlayback() = default;

bool cl_WinMoviePlayback::Init(cl_String const& fileName, cl_String const& window) {
  m_FileName = fileName;
  m_Window = static_cast<std::int32_t>(std::strtol(static_cast<char const*>(window), nullptr, 10));
  m_Initialised = true;
  return true;
}

namespace {

void StoreRect(float x, float y, float width, float height, std::int32_t& left, std::int32_t& top,
               std::int32_t& right, std::int32_t& bottom) {
  left = static_cast<std::int32_t>(x);
  top = static_cast<std::int32_t>(y);
  right = static_cast<std::int32_t>(x + width);
  bottom = static_cast<std::int32_t>(y + height);
}

}  // namespace

bool cl_WinMoviePlayback::SetSource(float x, float y, float width, float height) {
  StoreRect(x, y, width, height, m_Source.left, m_Source.top, m_Source.right, m_Source.bottom);
  m_SourceSet = true;
  return true;
}

bool cl_WinMoviePlayback::SetDest(float x, float y, float width, float height) {
  StoreRect(x, y, width, height, m_Dest.left, m_Dest.top, m_Dest.right, m_Dest.bottom);
  m_DestSet = true;
  return true;
}

bool cl_WinMoviePlayback::SetStartTime(float seconds) {
  m_StartTime = seconds < 0.0f ? 0 : static_cast<std::int64_t>(seconds * kHundredNs);
  return true;
}

bool cl_WinMoviePlayback::SetEndTime(float seconds) {
  if (!(seconds < 0.0f)) return false;
  if (!m_pMovie) {
    m_EndTime = -1;
    return true;
  }
  m_EndTime = static_cast<std::int64_t>(m_pMovie->Duration() * kHundredNs);
  return true;
}

bool cl_WinMoviePlayback::SetSpeed(float speed) {
  m_Speed = speed;
  return true;
}

bool cl_WinMoviePlayback::GetPosition(float& seconds) {
  if (!m_GraphBuilt || !m_pMovie) return false;
  seconds = static_cast<float>(m_pMovie->Position());
  return true;
}

bool cl_WinMoviePlayback::SetPosition(float seconds) {
  if (!m_GraphBuilt || !m_pMovie) return false;
  // The stop position stays as it is.
  return m_pMovie->Seek(static_cast<double>(static_cast<std::int64_t>(seconds * kHundredNs)) /
                        kHundredNs);
}

bool cl_WinMoviePlayback::Playback(unsigned int flags) {
  if (!m_Initialised || m_Running) return false;
  m_Running = true;
  m_Flags = flags;
  InitGraph();
  bool const started = StartPlayback();
  if (!started) m_Running = false;
  return started;
}

bool cl_WinMoviePlayback::Reset() {
  if (m_Running) return false;
  if (m_GraphBuilt) DeleteGraph();
  return true;
}

bool cl_WinMoviePlayback::Pause() {
  if (!m_Running) return true;
  if (!m_GraphBuilt || !m_pMovie) return false;
  PauseSound(true);
  return m_pMovie->Pause();
}

bool cl_WinMoviePlayback::Resume() {
  if (!m_Running) return true;
  if (!m_GraphBuilt || !m_pMovie) return false;
  PauseSound(false);
  return m_pMovie->Play();
}

bool cl_WinMoviePlayback::IsPlaybackRunning() {
  if (!m_Running || !m_GraphBuilt || !m_pMovie) return false;
  UpdateGraph();
  std::vector<int> events;
  events.swap(m_PendingEvents);
  for (int const event : events) {
    if (event == platform::movie::EVENT_COMPLETE) {
      if (m_Flags & EN_PLAYBACK_LOOP) {
        m_pMovie->Seek(static_cast<double>(m_StartTime) / kHundredNs);
        m_pMovie->SetStopPosition(m_EndTime < 0 ? -1.0
                                                : static_cast<double>(m_EndTime) / kHundredNs);
        m_pMovie->Play();
      } else {
        Stop(EN_STOP_PLAYBACK);
      }
    } else if (event == platform::movie::EVENT_FULLSCREEN_LOST) {
      Stop(EN_STOP_PLAYBACK);
      DeleteGraph();
      return false;
    }
    if (!m_pMovie) return false;
  }
  return m_pMovie->GetState() == platform::movie::en_State::RUNNING;
}

bool cl_WinMoviePlayback::Stop(en_StopParameter) {
  if (!m_Running) return true;
  if (!m_pMovie) return false;
  StopPlayback();
  CloseSound();
  m_Running = false;
  return true;
}

bool cl_WinMoviePlayback::RenderFile() {
  // Every play renders into a new graph: nothing of an earlier play's movie is left to show,
  // also when this file cannot be played.
  ReleaseGraph();
  m_ShownFrame = -1;
  // The graph takes names with backslashes; the file system takes either.
  std::string name = static_cast<char const*>(m_FileName);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  cl_String spelled(name.c_str());
  services::cl_FileSystem::GetInstance()->ConvertDelimiter(spelled);
  // Read through the file system, inside the game's roots and never outside them.
  std::unique_ptr<platform::os::i_Reader> reader = detail::OpenDataReader(spelled);
  if (!reader) {
    services::cl_LogSystem::GetInstance()->LogMessage("subsystem", services::EN_LOG_MESSAGE_ERROR,
                                                      "movie '%s' not found", name.c_str());
    return false;
  }
  m_pMovie = platform::movie::Open(std::move(reader), name.c_str());
  if (m_pMovie) OpenSound();
  return m_pMovie != nullptr;
}

bool cl_WinMoviePlayback::RunGraph() {
  if (!m_pMovie->Play()) return false;
  if (m_Flags & EN_PLAYBACK_NO_WAIT) return true;
  // Waits in 1 ms steps for the end, at most the movie's length and a margin, so a clock that
  // does not move or a movie that never completes cannot hold the caller for ever. The window's
  // messages are pumped meanwhile; a close request or a quit ends the movie early.
  auto const steps = static_cast<std::int64_t>((m_pMovie->Duration() + kWaitMargin) * 1000.0);
  bool closed = false;
  bool quit = false;
  platform::window::AddListener(&WatchForClose, &closed);
  for (std::int64_t step = 0; step < steps; ++step) {
    if (platform::window::PumpOnce()) quit = true;
    if (quit || closed) break;
    UpdateGraph();
    if (!m_PendingEvents.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  platform::window::RemoveListener(&WatchForClose, &closed);
  // The pump handed the quit to this wait; the caller's loop must still see it.
  if (quit) platform::window::PostQuit();
  m_PendingEvents.clear();
  Stop(EN_STOP_PLAYBACK);
  return true;
}

void cl_WinMoviePlayback::UpdateGraph() {
  if (!m_pMovie) return;
  std::vector<int> const events = m_pMovie->Update(platform::os::MonotonicNs());
  m_PendingEvents.insert(m_PendingEvents.end(), events.begin(), events.end());
  if (ShowsVideo()) ShowNewFrame();
  FeedSound();
}

void cl_WinMoviePlayback::ShowNewFrame() {
  platform::movie::st_Frame const& picture = m_pMovie->CurrentFrame();
  if (picture.index < 0 || picture.index == m_ShownFrame) return;
  ShowFrame();
}

void cl_WinMoviePlayback::ShowFrame() {
  if (!m_pMovie) return;
  platform::movie::st_Frame const& picture = m_pMovie->CurrentFrame();
  if (picture.index < 0) return;
  m_ShownFrame = picture.index;
  // The video covers the window's whole client area; without a window, the picture's own size.
  int width = picture.width, height = picture.height;
  platform::window::GetClientSize(width, height);
  platform::window::st_VideoFrame frame;
  frame.m_pRgba = picture.rgba.data();
  frame.m_Width = picture.width;
  frame.m_Height = picture.height;
  frame.m_Source = {0, 0, picture.width, picture.height};
  frame.m_Dest = {0, 0, width, height};
  platform::window::PresentVideoFrame(frame);
}

void cl_WinMoviePlayback::ReleaseGraph() {
  CloseSound();
  m_pMovie.reset();
  m_PendingEvents.clear();
}

void cl_WinMoviePlayback::OpenSound() {
  namespace audio = platform::audio;
  if (!m_pMovie->HasSound()) return;
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  if (!audio::IsOpen()) {
    log->LogMessage("subsystem", "movie '%s' plays without sound: the sound system is not open",
                    static_cast<char const*>(m_FileName));
    return;
  }
  m_SoundStream = audio::OpenPcmStream(m_pMovie->SoundRate(), m_pMovie->SoundChannels());
  if (m_SoundStream >= 0) {
    bool const paused = m_pMovie->GetState() == platform::movie::en_State::PAUSED;
    m_SoundVoice = audio::PlayStream(m_SoundStream, paused);
  }
  if (m_SoundVoice < 0) {
    log->LogMessage("subsystem", services::EN_LOG_MESSAGE_WARNING,
                    "movie '%s' plays without sound: %s", static_cast<char const*>(m_FileName),
                    audio::GetErrorText(audio::GetLastError()));
    CloseSound();
    return;
  }
  m_SoundGeneration = m_pMovie->SoundGeneration();
  m_SoundEnded = false;
}

void cl_WinMoviePlayback::FeedSound() {
  namespace audio = platform::audio;
  if (m_SoundStream < 0 || !m_pMovie) return;
  if (m_pMovie->SoundGeneration() != m_SoundGeneration) {
    // The movie's sound starts over elsewhere: what is queued belongs to the old place.
    CloseSound();
    OpenSound();
    if (m_SoundStream < 0) return;
  }
  if (m_SoundEnded) return;
  std::int64_t const room = audio::GetPcmRoom(m_SoundStream);
  if (room < 0) {  // the sound layer was closed beneath the movie
    m_SoundStream = -1;
    m_SoundVoice = -1;
    return;
  }
  std::size_t const frames = m_pMovie->TakeSound(m_SoundBuffer, static_cast<std::size_t>(room));
  // Also with nothing new: the push lets the layer refill its voice while a caller waits.
  audio::PushPcm(m_SoundStream, m_SoundBuffer.data(), frames);
  if (m_pMovie->SoundEnded()) {
    audio::EndPcm(m_SoundStream);
    m_SoundEnded = true;
  }
}

void cl_WinMoviePlayback::PauseSound(bool paused) {
  if (m_SoundVoice >= 0) platform::audio::SetPaused(m_SoundVoice, paused);
}

void cl_WinMoviePlayback::CloseSound() {
  if (m_SoundStream >= 0) platform::audio::CloseStream(m_SoundStream);
  m_SoundStream = -1;
  m_SoundVoice = -1;
}

// --- The standard player

cl_StdWinMoviePlayback::~cl_StdWinMoviePlayback() { DeleteGraph(); }

bool cl_StdWinMoviePlayback::InitGraph() {
  m_GraphBuilt = true;
  return true;
}

bool cl_StdWinMoviePlayback::DeleteGraph() {
  ReleaseGraph();
  return true;
}

bool cl_StdWinMoviePlayback::StartPlayback() {
  if (!m_GraphBuilt) return false;
  if (i_Renderer3D* renderer = i_Renderer3D::GetInstance()) renderer->PrepareForVideo();
  m_VideoOutput = true;
  if (!RenderFile()) return false;
  return RunGraph();
}

bool cl_StdWinMoviePlayback::StopPlayback() {
  if (m_pMovie) m_pMovie->Stop();
  m_VideoOutput = false;
  return true;
}

bool cl_StdWinMoviePlayback::PaintFrame(float) {
  if (!m_VideoOutput) return true;
  // A new picture is shown as it is decoded; otherwise the one on show is painted again, since
  // the window may have been drawn over since the last frame.
  std::int64_t const shown = m_ShownFrame;
  UpdateGraph();
  if (m_ShownFrame == shown) ShowFrame();
  return true;
}

// --- The full-screen player

cl_DX9WinMoviePlayback::~cl_DX9WinMoviePlayback() {
  SetFullScreen(false);
  DeleteGraph();
}

void cl_DX9WinMoviePlayback::SetFullScreen(bool fullScreen) {
  if (fullScreen == m_FullScreen) return;
  m_FullScreen = fullScreen;
  if (fullScreen) {
    platform::window::AddListener(&WatchForDeactivation, this);
  } else {
    platform::window::RemoveListener(&WatchForDeactivation, this);
  }
}

void cl_DX9WinMoviePlayback::WatchForDeactivation(platform::window::st_Message const& message,
                                                  void* player) {
  if (message.m_Type != platform::window::EN_MSG_ACTIVATEAPP || message.m_Param != 0) return;
  static_cast<cl_DX9WinMoviePlayback*>(player)->m_PendingEvents.push_back(
      platform::movie::EVENT_FULLSCREEN_LOST);
}

bool cl_DX9WinMoviePlayback::InitGraph() {
  m_GraphBuilt = true;
  return true;
}

bool cl_DX9WinMoviePlayback::DeleteGraph() {
  ReleaseGraph();
  return true;
}

bool cl_DX9WinMoviePlayback::StartPlayback() {
  if (!m_GraphBuilt) return false;
  if (!RenderFile()) return false;
  SetFullScreen(true);
  bool const run = RunGraph();
  if (!(m_Flags & EN_PLAYBACK_NO_WAIT)) SetFullScreen(false);
  return run;
}

bool cl_DX9WinMoviePlayback::StopPlayback() {
  if (m_pMovie) m_pMovie->Stop();
  SetFullScreen(false);
  return true;
}

bool cl_DX9WinMoviePlayback::PaintFrame(float) { return true; }

// --- Factory

i_VideoPlayback* cl_VideoPlaybackFactory::GetPlaybackInstance() {
  return new (std::nothrow) cl_StdWinMoviePlayback();
}

void cl_VideoPlaybackFactory::FreePlaybackInstance(i_VideoPlayback* playback) { delete playback; }

}  // namespace yarvo::drawcore

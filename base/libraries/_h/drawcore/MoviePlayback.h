// Movie players: the interfaces of a playback and of a video playback, and the two players
// the movie controller creates by class name. Both play Ogg/Theora files through the movie
// layer, timed against the process's clock. The standard player shows the video in the main
// window, the full-screen player in a full-screen video window; either hands its pictures to the
// window layer, which gives them to the renderer when one is up. With no display (headless)
// frames are decoded and timed but not shown. A play that waits for the movie's end keeps the
// window's messages flowing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::platform::movie {
class cl_Movie;
}
namespace yarvo::platform::window {
struct st_Message;
}

namespace yarvo::drawcore {

using kernel::cl_String;

class i_Playback : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  // What Stop is asked for; no player reads it.
  enum en_StopParameter { EN_STOP_PLAYBACK = 0, EN_STOP_AND_LEAVE = 1 };

  // Playback flags.
  enum : unsigned {
    EN_PLAYBACK_LOOP = 1,    // start over at the start time when the movie completes
    EN_PLAYBACK_NO_WAIT = 2  // return from Playback at once, not when the movie has ended
  };

  i_Playback() = default;
  i_Playback(i_Playback const&) = delete;
  i_Playback& operator=(i_Playback const&) = delete;
  ~i_Playback() override = default;

  virtual bool SetStartTime(float seconds) = 0;
  virtual bool SetEndTime(float seconds) = 0;
  virtual bool SetSpeed(float speed) = 0;
  virtual bool GetPosition(float& seconds) = 0;
  virtual bool SetPosition(float seconds) = 0;
  virtual bool Playback(unsigned int flags) = 0;
  virtual bool Reset() = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool IsPlaybackRunning() = 0;
  virtual bool Stop(en_StopParameter parameter) = 0;
  virtual bool PaintFrame(float elapsed) = 0;
};

class i_VideoPlayback : public i_Playback {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual bool Init(cl_String const& fileName, cl_String const& window) = 0;
  virtual bool SetSource(float x, float y, float width, float height) = 0;
  virtual bool SetDest(float x, float y, float width, float height) = 0;
};

// Every operation abstract; not registered.
class cl_VideoPlayback : public i_VideoPlayback {};

// The control both players share: the movie, its flags, times and state.
class cl_WinMoviePlayback : public i_VideoPlayback {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_WinMoviePlayback();
  ~cl_WinMoviePlayback() override;

  bool SetStartTime(float seconds) override;
  // Only a negative value (to the end) is taken.
  bool SetEndTime(float seconds) override;
  bool SetSpeed(float speed) override;
  bool GetPosition(float& seconds) override;
  bool SetPosition(float seconds) override;
  bool Playback(unsigned int flags) override;
  bool Reset() override;
  bool Pause() override;
  bool Resume() override;
  bool IsPlaybackRunning() override;
  bool Stop(en_StopParameter parameter) override;

  bool Init(cl_String const& fileName, cl_String const& window) override;
  bool SetSource(float x, float y, float width, float height) override;
  bool SetDest(float x, float y, float width, float height) override;

 protected:
  struct st_Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
  };

  virtual bool InitGraph() = 0;
  virtual bool DeleteGraph() = 0;
  virtual bool StartPlayback() = 0;
  virtual bool StopPlayback() = 0;

  // Opens the file for the graph (with backslashes for slashes, found through the file
  // system); false and a log line when it cannot be played.
  bool RenderFile();
  // Runs the opened movie; unless flag bit 1 is set, waits (bounded) until it has ended.
  bool RunGraph();
  // Brings the movie up to the process's clock, keeping what it reports for IsPlaybackRunning.
  void UpdateGraph();
  // Frees the movie.
  void ReleaseGraph();
  // Whether the player's video output is up, so that new pictures are shown as they come.
  virtual bool ShowsVideo() const = 0;
  // Hands the movie's picture to the window layer when it is one not shown yet: the whole
  // picture on the window's whole client area.
  void ShowNewFrame();
  // Hands the movie's current picture over again (nothing before the first is decoded).
  void ShowFrame();

  // The movie's sound, played through the sound layer when it is open: a stream opened with
  // the movie, fed at each update, paused with it and closed when it stops or is freed.
  void OpenSound();
  void FeedSound();
  void PauseSound(bool paused);
  void CloseSound();

  cl_String m_FileName;
  std::int32_t m_Window = 0;
  std::uint32_t m_Flags = 0;
  bool m_GraphBuilt = false;
  // The graph: the open movie (control, events and seeking in one), null when absent.
  std::unique_ptr<platform::movie::cl_Movie> m_pMovie;
  std::vector<int> m_PendingEvents;
  int m_SoundStream = -1;  // the sound layer's stream of the movie's sound; -1 for none
  int m_SoundVoice = -1;
  std::uint32_t m_SoundGeneration = 0;  // of the movie's sound the stream holds
  bool m_SoundEnded = false;
  std::vector<std::int16_t> m_SoundBuffer;
  bool m_Windowless = true;
  st_Rect m_Source;
  st_Rect m_Dest;
  bool m_Running = false;
  bool m_Initialised = false;
  bool m_DestSet = false;
  bool m_SourceSet = false;
  std::int64_t m_StartTime = 0;  // 100 ns units
  std::int64_t m_EndTime = -1;   // 100 ns units; -1 to the end
  float m_Speed = 1.0f;
  std::int64_t m_ShownFrame = -1;  // the picture shown last, by its number in the movie
};

// Shows the video inside the main window.
class cl_StdWinMoviePlayback : public cl_WinMoviePlayback {
  YARVO_DECLARE_CLASS()

 public:
  ~cl_StdWinMoviePlayback() override;
  bool PaintFrame(float elapsed) override;

 protected:
  bool InitGraph() override;
  bool DeleteGraph() override;
  bool StartPlayback() override;
  bool StopPlayback() override;
  bool ShowsVideo() const override { return m_VideoOutput; }

  // The video output placed in the window (the windowless control).
  bool m_VideoOutput = false;
};

// Shows the video in a full-screen video window of its own.
class cl_DX9WinMoviePlayback : public cl_WinMoviePlayback {
  YARVO_DECLARE_CLASS()

 public:
  ~cl_DX9WinMoviePlayback() override;
  bool PaintFrame(float elapsed) override;

 protected:
  bool InitGraph() override;
  bool DeleteGraph() override;
  bool StartPlayback() override;
  bool StopPlayback() override;
  // Its full-screen window shows every new picture; there is nothing to repaint.
  bool ShowsVideo() const override { return m_FullScreen; }

  // Enters or leaves full-screen mode. While in it, the application being switched away from
  // loses the full screen, reported as the graph's full-screen-lost event.
  void SetFullScreen(bool fullScreen);
  static void WatchForDeactivation(platform::window::st_Message const& message, void* player);

  bool m_FullScreen = false;
};

class cl_VideoPlaybackFactory {
 public:
  // A new standard player.
  static i_VideoPlayback* GetPlaybackInstance();
  // Deletes the player given; nothing for null.
  static void FreePlaybackInstance(i_VideoPlayback* playback);
};

}  // namespace yarvo::drawcore

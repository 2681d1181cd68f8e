// Movie pictures: handed to a renderer's presenter, or copied scaled into the main window's
// surface. The window surface is only taken when no renderer draws into the window; a drawing
// renderer installs its presenter, so the two never share the window.
#include <SDL.h>

#include "WindowInternal.h"
#include "os/Log.h"
#include "window/Native.h"
#include "window/Testing.h"
#include "window/Video.h"

namespace yarvo::platform::window {

namespace {

struct st_VideoState {
  fn_VideoPresenter m_Presenter = nullptr;
  void* m_PresenterContext = nullptr;
  int m_Presented = 0;   // pictures that reached the window layer itself
  st_VideoFrame m_Last;  // the last of them, without its pixels
};

st_VideoState g_Video;

bool IsValid(st_VideoFrame const& frame) {
  if (!frame.m_pRgba || frame.m_Width <= 0 || frame.m_Height <= 0 ||
      frame.m_Width > kMaxVideoSide || frame.m_Height > kMaxVideoSide) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: video picture of %d x %d refused",
            frame.m_Width, frame.m_Height);
    return false;
  }
  st_VideoRect const& source = frame.m_Source;
  st_VideoRect const& dest = frame.m_Dest;
  // The source must show some of the picture; the destination may lie partly off the window.
  bool const sourceInside = source.m_Width > 0 && source.m_Height > 0 &&
                            source.m_X < frame.m_Width && source.m_Y < frame.m_Height &&
                            source.m_X + source.m_Width > 0 && source.m_Y + source.m_Height > 0;
  if (!sourceInside || dest.m_Width <= 0 || dest.m_Height <= 0) {
    os::Log(os::EN_LOG_ERROR, "subsystem",
            "platform: video rectangles refused (source %d,%d %dx%d, destination %d,%d %dx%d)",
            source.m_X, source.m_Y, source.m_Width, source.m_Height, dest.m_X, dest.m_Y,
            dest.m_Width, dest.m_Height);
    return false;
  }
  return true;
}

// Black everywhere, then the source part of the picture scaled into the destination.
bool Blit(st_VideoFrame const& frame, SDL_Surface* target) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(frame.m_pRgba), frame.m_Width, frame.m_Height, 32,
      frame.m_Width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!picture) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: video picture could not be wrapped: %s",
            SDL_GetError());
    return false;
  }
  // A movie picture is opaque: copied, never blended over what was there.
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect source{frame.m_Source.m_X, frame.m_Source.m_Y, frame.m_Source.m_Width,
                  frame.m_Source.m_Height};
  SDL_Rect dest{frame.m_Dest.m_X, frame.m_Dest.m_Y, frame.m_Dest.m_Width, frame.m_Dest.m_Height};
  bool const blitted = SDL_BlitScaled(picture, &source, target, &dest) == 0;
  if (!blitted)
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: video picture could not be drawn: %s",
            SDL_GetError());
  SDL_FreeSurface(picture);
  return blitted;
}

}  // namespace

bool PresentVideoFrame(st_VideoFrame const& frame) {
  if (!IsValid(frame)) return false;
  if (g_Video.m_Presenter) return g_Video.m_Presenter(frame, g_Video.m_PresenterContext);
  ++g_Video.m_Presented;
  g_Video.m_Last = frame;
  g_Video.m_Last.m_pRgba = nullptr;
  auto* sdlWindow = static_cast<SDL_Window*>(GetNativeWindow());
  if (!sdlWindow) return true;  // headless: nothing to show it in
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  if (!surface) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: the main window has no surface for video: %s",
            SDL_GetError());
    return false;
  }
  if (!Blit(frame, surface)) return false;
  return SDL_UpdateWindowSurface(sdlWindow) == 0;
}

void SetVideoPresenter(fn_VideoPresenter presenter, void* context) {
  g_Video.m_Presenter = presenter;
  g_Video.m_PresenterContext = presenter ? context : nullptr;
}

bool RemoveVideoPresenter(fn_VideoPresenter presenter, void* context) {
  if (!presenter || g_Video.m_Presenter != presenter || g_Video.m_PresenterContext != context)
    return false;
  SetVideoPresenter(nullptr, nullptr);
  return true;
}

void ResetVideo() { g_Video = st_VideoState{}; }

namespace testing {

int PresentedVideoFrames() { return g_Video.m_Presented; }

st_VideoFrame LastPresentedVideoFrame() { return g_Video.m_Last; }

bool BlitVideoFrame(st_VideoFrame const& frame, std::uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0 || !IsValid(frame)) return false;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(rgba, width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
  if (!target) return false;
  bool const blitted = Blit(frame, target);
  SDL_FreeSurface(target);
  return blitted;
}

}  // namespace testing

}  // namespace yarvo::platform::window

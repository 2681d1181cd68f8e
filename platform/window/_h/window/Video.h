// Showing movie pictures. A movie player hands each new picture to PresentVideoFrame: when a
// renderer has installed a presenter, the renderer shows the picture itself (as a texture over
// its frame); otherwise the picture is copied, scaled, into the main window's client area.
// Headless, with no presenter, nothing is shown and the picture is only counted.
//
// Main thread only, like the rest of the window layer.
#pragma once

#include <cstdint>

namespace yarvo::platform::window {

struct st_VideoRect {
  int m_X = 0;
  int m_Y = 0;
  int m_Width = 0;
  int m_Height = 0;
};

struct st_VideoFrame {
  std::uint8_t const* m_pRgba = nullptr;  // m_Width * m_Height * 4 bytes, rows top down
  int m_Width = 0;
  int m_Height = 0;
  st_VideoRect m_Source;  // the part of the picture shown, in picture pixels
  st_VideoRect m_Dest;    // where it goes, in client pixels
};

// Larger pictures are refused.
constexpr int kMaxVideoSide = 4096;

// Shows a picture: through the presenter when one is installed, else into the main window.
// The pixels are only read during the call. False (and a log line) for a picture without
// pixels, of a size out of range, or with an empty source or destination.
bool PresentVideoFrame(st_VideoFrame const& frame);

// A renderer's own way of showing pictures; its result is PresentVideoFrame's.
using fn_VideoPresenter = bool (*)(st_VideoFrame const& frame, void* context);
// Installs the presenter, replacing any other; null removes whichever is installed.
void SetVideoPresenter(fn_VideoPresenter presenter, void* context);
// Removes the presenter only when it is the one installed (a renderer leaving must not remove
// the presenter of the renderer that replaced it). True when it was removed.
bool RemoveVideoPresenter(fn_VideoPresenter presenter, void* context);

}  // namespace yarvo::platform::window

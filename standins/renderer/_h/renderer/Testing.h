// Hooks of the stand-in renderer for tests and tools: its class name and the record of the
// operations that only draw. Its data files are read through the services file system.
#pragma once

#include <string>
#include <vector>

namespace yarvo::platform::renderer {

// The class name under which the stand-in registers its renderer.
inline constexpr char const* kRendererClassName = "cl_StandInRenderer";

namespace testing {

// One line per drawing operation, in call order ("RenderFrame MainCam 0 0.1 0").
std::vector<std::string>& Calls();
void ClearCalls();

// The movie picture the current stand-in renderer keeps: the whole picture, the part of it shown
// and where (x, y, width, height each).
struct st_KeptVideo {
  int m_Width = 0;
  int m_Height = 0;
  std::vector<unsigned char> m_Rgba;
  int m_Source[4] = {0, 0, 0, 0};
  int m_Dest[4] = {0, 0, 0, 0};
};
// False when there is no stand-in renderer or it keeps no picture.
bool GetKeptVideo(st_KeptVideo& video);

}  // namespace testing

}  // namespace yarvo::platform::renderer

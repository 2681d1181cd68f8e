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

}  // namespace testing

}  // namespace yarvo::platform::renderer

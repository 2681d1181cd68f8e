// Hooks of the stand-in renderer for tests and tools: where its data files live, and the record
// of the operations that only draw.
#pragma once

#include <string>
#include <vector>

namespace yarvo::platform::renderer {

// The class name under which the stand-in registers its renderer.
inline constexpr char const* kRendererClassName = "cl_StandInRenderer";

// The folder that data file names are resolved in (case-blind, never outside it). Until the
// services file system exists, the renderer reads its files through this root.
void SetDataRoot(char const* path);
std::string const& GetDataRoot();

namespace testing {

// One line per drawing operation, in call order ("RenderFrame MainCam 0 0.1 0").
std::vector<std::string>& Calls();
void ClearCalls();

}  // namespace testing

}  // namespace yarvo::platform::renderer

// Entry of the OpenGL drawing back end. Its classes register themselves while the library loads;
// the game calls InitLib beside the stand-in's, which also makes sure the library is loaded.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::platform::glrenderer {

// The class name under which the back end registers its renderer.
inline constexpr char const* kGLRendererClassName = "cl_GLRenderer";

bool InitLib(kernel::cl_Core& core);
bool ExitLib();

}  // namespace yarvo::platform::glrenderer

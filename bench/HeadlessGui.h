// The GUI on the headless stand-in renderer for benchmarks: a scratch data root, the resource
// manager, a 1024 x 768 renderer and the window manager; all taken down again in reverse order.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

namespace yarvo::bench {

// Starts process-wide singletons in the constructor and releases them in the destructor, so two
// instances must not overlap in one process. A renderer or window manager that fails to start
// leaves IsReady false, which callers test before they create windows. Whoever holds windows or
// sprites has to drop them while this object still lives.
class cl_HeadlessGui {
 public:
  explicit cl_HeadlessGui(char const* name) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart: "gridbench" in process 4321 gets a folder ending
    // in "gridbench-4321".
    m_Root = fs::temp_directory_path() /
             (std::string("orvelii-") + name + "-" + std::to_string(getpid()));
    fs::create_directories(m_Root);
    services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(), m_Root.c_str());
    services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false);
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    drawcore::i_Renderer3D* renderer =
        drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    // Stops at the first failure, so a null renderer is never used and the window manager only
    // gets one that has started.
    m_bReady = renderer && renderer->Init(1024, 768, 2, false, "1", 0) &&
               playcore::cl_WindowManager::GetInstance()->Init(1024, 768, renderer, true);
  }
  ~cl_HeadlessGui() {
    playcore::cl_WindowManager::ReleaseInstance();
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_ResourceManager::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Root);
  }
  cl_HeadlessGui(cl_HeadlessGui const&) = delete;
  cl_HeadlessGui& operator=(cl_HeadlessGui const&) = delete;

  bool IsReady() const { return m_bReady; }

 private:
  std::filesystem::path m_Root;
  bool m_bReady = false;
};

}  // namespace yarvo::bench

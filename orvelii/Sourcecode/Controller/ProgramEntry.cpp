// The program's entry, in its order: memory check, single instance, splash name, splash window,
// the application frame's run, and the end. A refusal ends the process with a code of its own.
#include "orvelii/ProgramEntry.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/SyncObjects.h"
#include "orvelii/GameRunController.h"
#include "orvelii/OrvelIIGame.h"
#include "os/Process.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/Application.h"
#include "shellkit/SimpleWindow.h"
#include "window/Window.h"

namespace yarvo::orvelii {

namespace {

// The window layer's message box: a dialog with a display, a log line and stderr without.
void WindowMessageBox(char const* caption, char const* text) {
  platform::window::ShowMessageBox(caption, text);
}

std::string Folder(std::string const& path) {
  std::string::size_type const slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The user's own data folder: the game's files are written there, never into the data tree.
std::string UserFolder() {
  if (char const* user = std::getenv("ORVELII_USER_DIR"); user && *user) return user;
  if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/orvelii";
  if (char const* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/orvelii";
  return "";
}

}  // namespace

bool HasEnoughMemory(cl_MemDump::st_MemoryStats const& stats) {
  // Summed as 64-bit numbers: each may alone be beyond 32 bits.
  return static_cast<uint64_t>(stats.m_AvailPhys) + static_cast<uint64_t>(stats.m_AvailPageFile) >=
         kMinFreeMemory;
}

std::string SplashName(std::string_view languageFile) {
  std::string name = kSplashBase;
  for (size_t i = 0; i < languageFile.size() && i < kMaxLanguage; ++i) {
    unsigned char const c = static_cast<unsigned char>(languageFile[i]);
    if (c < 32 || c > 127) break;
    name += static_cast<char>(c);
  }
  return name;
}

std::string ReadSplashName() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  int const size = files->GetFileSize(kLanguageFile);
  std::vector<unsigned char> bytes;
  if (size < 0) return SplashName({});
  if (size > kMaxLanguageFile) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem #W OrvelII: %s is larger than %d bytes; not read", kLanguageFile,
        kMaxLanguageFile);
    return SplashName({});
  }
  if (!files->ReadFile(kLanguageFile, bytes)) return SplashName({});
  return SplashName(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

bool InitFileSystem() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (files->IsInitialised()) return true;
  std::string const program = Folder(platform::os::GetExecutablePath());
  std::string data = program + "/data";
  if (char const* dir = std::getenv("ORVELII_DATA_DIR"); dir && *dir) data = dir;
  std::string const user = UserFolder();
  return files->Init(program.c_str(), user.empty() ? nullptr : user.c_str(), data.c_str());
}

int ProgramEntry(char const* commandLine, st_EntryHooks const& hooks) {
  auto const message = hooks.m_MessageBox ? hooks.m_MessageBox : &WindowMessageBox;

  cl_MemDump::st_MemoryStats stats{};
  hooks.m_MemoryStats(stats);
  if (!HasEnoughMemory(stats)) {
    message("Error", kNoMemoryText);
    return EN_EXIT_NO_MEMORY;
  }

  // The copy that runs keeps the mutex until its end; the system frees it should it die.
  kernel::i_ComplexSyncObject* mutex = kernel::cl_KernelObjectsFactory::GetMutex(kMutexName, true);
  if (!mutex || !mutex->Lock(10)) {
    message("Error", kRunningText);
    if (mutex) kernel::cl_KernelObjectsFactory::ReleaseMutex(mutex);
    return EN_EXIT_RUNNING;
  }

  if (!InitFileSystem()) {
    message("Error", "The data folder cannot be read or the user's folder cannot be written.");
    mutex->Unlock();
    mutex->Unlock();
    kernel::cl_KernelObjectsFactory::ReleaseMutex(mutex);
    return EN_EXIT_START_FAILED;
  }
  std::string const splashName = ReadSplashName();

  cl_OrvelIIGame::ResetProgramStarted();
  cl_GameRunController::ResetOutcome();
  {
    cl_SmartPointer<shellkit::cl_WinBitmapWindow> splash = new shellkit::cl_WinBitmapWindow();
    splash->Open(nullptr, kProductTitle, splashName.c_str());
    shellkit::cl_WinApplication::StartUp(1, 0, commandLine ? commandLine : "", 0, "cl_OrvelIIGame",
                                         true, splash);
    splash->Close();
    shellkit::cl_WinApplication::ShutDown();
  }
  bool const headless = platform::window::GetRunMode() == platform::window::en_RunMode::Headless;
  int const code = cl_OrvelIIGame::WasProgramStarted() ? cl_GameRunController::ExitCode(headless)
                                                       : static_cast<int>(EN_EXIT_START_FAILED);

  // Once for GetMutex's initial ownership and once for the wait.
  mutex->Unlock();
  mutex->Unlock();
  kernel::cl_KernelObjectsFactory::ReleaseMutex(mutex);
  return code;
}

}  // namespace yarvo::orvelii

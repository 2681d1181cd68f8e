#include "shellkit/Application.h"

#include "FrameInternal.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Kernel.h"
#include "kernel/MemDump.h"
#include "kernel/SingletonManager.h"
#include "os/Process.h"
#include "services/Log.h"
#include "services/Services.h"
#include "shellkit/EventManager.h"
#include "shellkit/ProcessInfo.h"
#include "shellkit/ShellkitLib.h"
#include "shellkit/SimpleWindow.h"
#include "window/Window.h"

namespace yarvo::shellkit {

namespace window = platform::window;
using kernel::cl_String;

YARVO_IMPLEMENT_INTERFACE(i_Application, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_WinApplication, i_Application, 0)
YARVO_IMPLEMENT_CLASS(i_AppLoop, kernel::cl_CoreNode, 0)

i_Application* i_Application::m_impl_instance = nullptr;
cl_WinApplication* cl_WinApplication::instance = nullptr;

namespace {

// Set by the window procedure when a close has been handled; the quit message it stands for is
// handed out by the next pass of the pump, so that the pass which handled the close still
// counts as running.
bool g_QuitPosted = false;
// Whether the pointer is being tracked over the main window (one per process).
bool g_MouseTracking = false;

void RaiseWindowEvent(cl_WindowEventSink& sink, cl_WindowEventSink::en_WindowEvent event) {
  sink.SetEvent(event);
  sink.Trigger();
}

// The frame's window procedure, for the own and the adopted main window alike.
void WindowProc(window::st_Message const& message, void*) {
  auto* sink = DynamicCast<cl_WindowEventSink>(
      cl_EventManager::GetInstance()->GetEventSink(WINDOW_EVENTSINK));
  if (!sink) return;  // no events, but the message is still handled normally
  switch (message.m_Type) {
    case window::EN_MSG_CREATE:
      RaiseWindowEvent(*sink, cl_WindowEventSink::EN_WINDOWEVENT_CREATE);
      break;
    case window::EN_MSG_SETFOCUS:
      RaiseWindowEvent(*sink, cl_WindowEventSink::EN_WINDOWEVENT_SETFOCUS);
      break;
    case window::EN_MSG_KILLFOCUS:
      RaiseWindowEvent(*sink, cl_WindowEventSink::EN_WINDOWEVENT_KILLFOCUS);
      break;
    case window::EN_MSG_CLOSE:
      RaiseWindowEvent(*sink, cl_WindowEventSink::EN_WINDOWEVENT_CLOSE);
      g_QuitPosted = true;
      break;
    case window::EN_MSG_ACTIVATEAPP:
      RaiseWindowEvent(*sink, message.m_Param ? cl_WindowEventSink::EN_WINDOWEVENT_ACTIVATE
                                              : cl_WindowEventSink::EN_WINDOWEVENT_DEACTIVATE);
      break;
    case window::EN_MSG_SETCURSOR:
      RaiseWindowEvent(*sink, cl_WindowEventSink::EN_WINDOWEVENT_SETCURSOR);
      break;
    case window::EN_MSG_MOUSEMOVE:
      // The window layer reports every leave on its own; the flag only says one is awaited.
      g_MouseTracking = true;
      break;
    case window::EN_MSG_MOUSELEAVE:
      g_MouseTracking = false;
      break;
  }
}

// The directory and the file name without extension of an executable path.
void SplitExecutablePath(cl_String const& fullPath, cl_String& path, cl_String& name) {
  int slash = fullPath.ReverseFind('/');
  path = slash < 0 ? fullPath : fullPath.Left(slash);
  name = slash < 0 ? fullPath : fullPath.Mid(slash + 1);
  int dot = name.ReverseFind('.');
  if (dot >= 0) name.SetLength(dot);
}

}  // namespace

void ResetPumpState() {
  g_QuitPosted = false;
  g_MouseTracking = false;
}

bool IsMouseTracked() { return g_MouseTracking; }

// ---- i_Application ----

i_Application::i_Application() : cl_CoreNode("App") {}

i_Application::~i_Application() {
  delete m_pWindowEventConsumer;
  m_pWindowEventConsumer = nullptr;
  m_spProcessInfo = nullptr;
  if (m_impl_instance == this) m_impl_instance = nullptr;
}

i_Application* i_Application::GetInstance() {
  if (!m_impl_instance)
    m_impl_instance = cl_ApplicationFactory::GetApplicationImplementionInstance();
  return m_impl_instance;
}

void i_Application::SystemMessage(char const*, char const*) {}

void i_Application::Init(cl_ProcessInfo const& info) {
  m_pWindowEventConsumer = nullptr;
  m_Quit = false;
  m_spProcessInfo = new cl_ProcessInfo(info);
}

void i_Application::Start(i_SimpleWindow* splash) {
  if (m_pAppLoop) m_pAppLoop->Run(splash);
}

bool i_Application::CreateMainWindow(cl_String&, int, int, bool) { return true; }

bool i_Application::SetExternalMainWindow(cl_String const&, bool) { return true; }

void i_Application::CreateWindowEventConsumer(cl_WindowEventSink* sink) {
  m_pWindowEventConsumer = new cl_WindowEventConsumer(this);
  if (sink) sink->RegisterConsumer(m_pWindowEventConsumer);
}

cl_String i_Application::GetNameOfUser() { return cl_String("NOT_DEFINED"); }

cl_String i_Application::GetDirOfUser() { return cl_String("NOT_DEFINED"); }

i_Application* cl_ApplicationFactory::GetApplicationImplementionInstance() {
  return cl_WinApplication::GetInstance();
}

// ---- cl_WinApplication ----

cl_WinApplication::cl_WinApplication() = default;

cl_WinApplication::~cl_WinApplication() {
  if (instance == this) {
    window::SetWindowProc(nullptr, nullptr);
    instance = nullptr;
  }
}

i_Application* cl_WinApplication::GetInstance() {
  if (!instance) {
    instance = new cl_WinApplication();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(instance);
    ResetPumpState();
    window::SetWindowProc(&WindowProc, instance);
  }
  return instance;
}

int cl_WinApplication::StartUp(int instanceHandle, int, char const* commandLine, int,
                               char const* gameClassName, bool, i_SimpleWindow* splash) {
  cl_String applicationPath;
  cl_String applicationName;
  cl_String processHandle;

  kernel::InitLib(*kernel::cl_Core::GetInstance());
  services::InitLib(*kernel::cl_Core::GetInstance());
  shellkit::InitLib(*kernel::cl_Core::GetInstance());

  // The window layer decides here whether it runs windowed or headless, and logs it.
  window::Start();

  SplitExecutablePath(cl_String(platform::os::GetExecutablePath().c_str()), applicationPath,
                      applicationName);
  processHandle.Format(10, "%d", instanceHandle);

  // Data paths are relative to the executable, wherever the program was started from.
  if (!platform::os::SetCurrentDir(applicationPath))
    services::cl_LogSystem::GetInstance()->LogError(
        "@subsystem #E cl_WinApplication cannot enter %s", applicationPath.GetBuffer());
  cl_MemDump::GetInstance()->SetMemDumpFilename(applicationPath + "/memdump.txt");
  cl_MemDump::GetInstance()->EnableDumpOnExit(true);

  // The game's i_AppLoop constructor makes the application (a singleton before the game) and
  // becomes its loop.
  if (cl_Root* game = cl_ClassRegistrar::CreateObject(gameClassName ? gameClassName : ""))
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(game);
  else
    services::cl_LogSystem::GetInstance()->LogError(
        "@subsystem #E cl_WinApplication unknown game class %s",
        gameClassName ? gameClassName : "(null)");

  cl_SmartPointer<cl_CommandLineInfo> spCommandLine = new cl_CommandLineInfo(commandLine);
  cl_SmartPointer<cl_ProcessInfo> spProcessInfo =
      new cl_ProcessInfo(applicationPath, applicationName, *spCommandLine, processHandle);

  cl_WinApplication::GetInstance();
  i_Application* application = i_Application::GetInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*application, "\\Application", true);
  application->Init(*spProcessInfo);
  application->Start(splash);
  return 0;
}

int cl_WinApplication::ShutDown() {
  kernel::cl_Core::GetInstance()->CleanUpHierarchy();
  kernel::cl_SingletonManager::GetInstance().ShutDown();
  cl_ClassRegistrar::CleanUp();
  window::Stop();
  return 0;
}

void cl_WinApplication::SystemMessage(char const* caption, char const* text) {
  if (!caption || !text) return;
  window::ShowMessageBox(caption, text);
}

bool cl_WinApplication::CreateMainWindow(cl_String& title, int width, int height, bool fullScreen) {
  uint32_t handle = 0;
  if (!window::CreateMainWindow(title, width, height, fullScreen, handle)) return false;
  m_Width = width;
  m_Height = height;
  m_MainWindow = handle;
  if (m_spProcessInfo) {
    cl_String text;
    text.Format(10, "%u", handle);
    m_spProcessInfo->SetMainWindowHandle(text);
  }
  return true;
}

bool cl_WinApplication::SetExternalMainWindow(cl_String const& handle, bool flag) {
  m_ExternalWindow = flag;
  int id = handle.ToInteger();
  if (id == 0) return false;
  uint32_t adopted = 0;
  if (!window::AdoptWindow(static_cast<uint32_t>(id), adopted)) return false;
  if (m_spProcessInfo) m_spProcessInfo->SetMainWindowHandle(handle);
  m_MainWindow = adopted;
  return true;
}

void cl_WinApplication::CloseApp() {
  // The process information holds the handle as the game knows it (for an adopted window, the
  // host's); the close goes to the window the frame pumps.
  if (m_spProcessInfo && m_spProcessInfo->GetMainWindowHandle().ToInteger() != 0)
    window::PostClose(m_MainWindow);
  m_Quit = true;
}

cl_String cl_WinApplication::GetNameOfUser() {
  std::string name;
  if (!window::GetUserName(name)) return cl_String("NOT_FOUND");
  return cl_String(name.c_str());
}

cl_String cl_WinApplication::GetDirOfUser() {
  std::string path;
  if (!window::GetDocumentsDir(path)) return cl_String("NOT_FOUND");
  return cl_String(path.c_str());
}

bool cl_WinApplication::SetIcons(int, int) { return true; }

void cl_WinApplication::MessagePump() {
  if (g_QuitPosted) {
    g_QuitPosted = false;
    window::PostQuit();
  }
  if (window::PumpOnce()) m_Quit = true;
}

// ---- i_AppLoop ----

i_AppLoop::i_AppLoop() : cl_CoreNode("AppLoop") { i_Application::GetInstance()->SetAppLoop(this); }

i_AppLoop::~i_AppLoop() {
  i_Application* application = i_Application::m_impl_instance;
  if (application && application->m_pAppLoop == this) application->m_pAppLoop = nullptr;
}

void i_AppLoop::Run(i_SimpleWindow*) { i_Application::GetInstance()->Run(); }

}  // namespace yarvo::shellkit

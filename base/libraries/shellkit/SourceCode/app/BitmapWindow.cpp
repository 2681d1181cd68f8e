#include "kernel/Thread.h"
#include "shellkit/SimpleWindow.h"
#include "window/Splash.h"

namespace yarvo::shellkit {

YARVO_IMPLEMENT_INTERFACE(i_SimpleWindow, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_WinBitmapWindow, i_SimpleWindow, 0)

// The splash thread runs the window's Create and ends with it.
class cl_WinBitmapWindow::cl_SplashThread : public kernel::cl_Thread {
 public:
  explicit cl_SplashThread(cl_WinBitmapWindow& owner) : m_Owner(owner) {}
  ~cl_SplashThread() override { Destroy(); }
  int Run() override { return m_Owner.Create(); }

 private:
  cl_WinBitmapWindow& m_Owner;
};

cl_WinBitmapWindow::cl_WinBitmapWindow() = default;

cl_WinBitmapWindow::cl_WinBitmapWindow(cl_WinBitmapWindow const& other)
    : i_SimpleWindow(other),
      m_pInstance(other.m_pInstance),
      m_Closed(other.m_Closed.load()),
      m_Window(other.m_Window.load()),
      m_BitmapFile(other.m_BitmapFile),
      m_WindowName(other.m_WindowName) {}

cl_WinBitmapWindow& cl_WinBitmapWindow::operator=(cl_WinBitmapWindow const& other) {
  if (this == &other) return *this;
  i_SimpleWindow::operator=(other);
  m_pInstance = other.m_pInstance;
  m_Closed = other.m_Closed.load();
  m_Window = other.m_Window.load();
  m_BitmapFile = other.m_BitmapFile;
  m_WindowName = other.m_WindowName;
  return *this;
}

cl_WinBitmapWindow::~cl_WinBitmapWindow() { Close(); }

void cl_WinBitmapWindow::Open(void* instance, char const* name, char const* bitmapFile) {
  // One splash thread per object: an earlier one is ended before the next starts.
  if (m_pThread) {
    Close();
    m_pThread.reset();
  }
  m_Closed = false;
  m_Window = 0;
  m_pInstance = instance;
  m_WindowName = name;
  m_BitmapFile = bitmapFile;
  if (m_BitmapFile.Find('.') < 0) m_BitmapFile += ".bmp";

  if (!m_pSplash) m_pSplash = std::make_unique<platform::window::cl_SplashWindow>();
  m_pThread = std::make_unique<cl_SplashThread>(*this);
  if (!m_pThread->Create(false, 0)) {
    m_pThread.reset();
    m_Closed = true;
  }
}

int cl_WinBitmapWindow::Create() {
  platform::window::cl_SplashWindow* splash = m_pSplash.get();
  if (!splash) return 0;
  if (!splash->Create(m_WindowName, m_BitmapFile)) return 0;
  m_Window = 1;
  // Close sets the flag before it asks the window to close: a close that came before the window
  // existed is seen here, and one that comes later reaches the running loop.
  if (!m_Closed) splash->RunUntilClosed();
  m_Window = 0;
  splash->Destroy();
  return 0;
}

void cl_WinBitmapWindow::Close() {
  if (m_Closed.exchange(true)) return;
  if (m_pSplash) m_pSplash->RequestClose();
  // The thread ends right after its loop; waiting for it keeps the object alive as long as the
  // thread reads it.
  if (m_pThread) m_pThread->Join(2000);
}

bool cl_WinBitmapWindow::IsShown() const { return m_pSplash && m_pSplash->IsShown(); }

}  // namespace yarvo::shellkit

// The application frame: start-up and shut-down of the whole system, the main window with its
// window procedure and message pump, and the few desktop services (message box, user name,
// documents folder). The game object is the frame's loop (an i_AppLoop) and is made by class
// name; the one application of the process is a cl_WinApplication found through GetInstance.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::shellkit {

class cl_ProcessInfo;
class cl_WindowEventConsumer;
class cl_WindowEventSink;
class i_AppLoop;
class i_SimpleWindow;

class i_Application : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Application();
  ~i_Application() override;
  i_Application(i_Application const&) = delete;
  i_Application& operator=(i_Application const&) = delete;

  char const* NameOfClass() const override { return "i_Application"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The application of the process; the first call makes it (a cl_WinApplication).
  static i_Application* GetInstance();

  virtual void SystemMessage(char const* caption, char const* text);
  // Forgets the window event consumer (without deleting it), clears the quit flag and takes a
  // copy of the process information.
  virtual void Init(cl_ProcessInfo const& info);
  virtual void SetActive(bool active) { m_Active = active; }
  virtual bool IsActive() { return m_Active; }
  virtual void ReinitCursor(bool reinit) { m_ReinitCursor = reinit; }
  virtual bool ReinitCursor() { return m_ReinitCursor; }
  // Runs the loop's Run (splash) when a loop is set; returns when the game has ended.
  virtual void Start(i_SimpleWindow* splash);
  // One pass of the message pump.
  virtual void Run() = 0;
  virtual bool IsRunning() { return !m_Quit; }
  virtual cl_ProcessInfo* GetProcessInfo() { return m_spProcessInfo; }
  virtual bool CreateMainWindow(kernel::cl_String& title, int width, int height, bool fullScreen);
  virtual bool SetExternalMainWindow(kernel::cl_String const& handle, bool flag);
  virtual void CloseApp() { m_Quit = true; }
  // Makes the application's own consumer of the sink's window events and registers it there.
  virtual void CreateWindowEventConsumer(cl_WindowEventSink* sink);
  virtual i_AppLoop* GetAppLoop() { return m_pAppLoop; }
  virtual void SetAppLoop(i_AppLoop* loop) { m_pAppLoop = loop; }
  virtual kernel::cl_String GetNameOfUser();
  virtual kernel::cl_String GetDirOfUser();
  virtual void ForceMessagePump() {}

  cl_WindowEventConsumer* GetWindowEventConsumer() const { return m_pWindowEventConsumer; }

 protected:
  cl_SmartPointer<cl_ProcessInfo> m_spProcessInfo;
  cl_WindowEventConsumer* m_pWindowEventConsumer = nullptr;  // owned
  bool m_Quit = false;
  bool m_Active = false;
  bool m_ReinitCursor = false;
  i_AppLoop* m_pAppLoop = nullptr;  // not owned

  static i_Application* m_impl_instance;

  friend class i_AppLoop;
};

class cl_WinApplication : public i_Application {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinApplication();
  ~cl_WinApplication() override;

  char const* NameOfClass() const override { return "cl_WinApplication"; }
  char const* NameOfBaseClass() const override { return "i_Application"; }

  // The one application: made on the first call and registered with the singleton manager.
  static i_Application* GetInstance();

  // Starts the libraries, makes the game object from its class name, registers \Application and
  // runs the game until it ends. The second, fourth and sixth arguments are not used. 0.
  static int StartUp(int instanceHandle, int, char const* commandLine, int,
                     char const* gameClassName, bool, i_SimpleWindow* splash);
  // Releases the core tree, destroys the singletons newest first and empties the class
  // registry. 0.
  static int ShutDown();

  void SystemMessage(char const* caption, char const* text) override;
  void Run() override { MessagePump(); }
  bool CreateMainWindow(kernel::cl_String& title, int width, int height, bool fullScreen) override;
  bool SetExternalMainWindow(kernel::cl_String const& handle, bool flag) override;
  void CloseApp() override;
  kernel::cl_String GetNameOfUser() override;
  kernel::cl_String GetDirOfUser() override;
  void ForceMessagePump() override { MessagePump(); }

  // Sets the main window's large and small icon; -1 leaves one unchanged. True.
  bool SetIcons(int bigIcon, int smallIcon);
  // The window procedure of an adopted window, when the frame put its own in its place.
  void* GetOldWindowProc() const { return m_pOldWindowProc; }

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  uint32_t GetMainWindow() const { return m_MainWindow; }
  bool GetExternalWindowFlag() const { return m_ExternalWindow; }

 protected:
  // One pass of the pump: every waiting message, without blocking.
  void MessagePump();

 private:
  int m_Width = 0;
  int m_Height = 0;
  void* m_pOldWindowProc = nullptr;
  bool m_ExternalWindow = true;
  uint32_t m_MainWindow = 0;

  static cl_WinApplication* instance;
};

// The application loop; the game class derives from it and runs its main loop in Run.
class i_AppLoop : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Becomes the loop of the application (made here when none exists yet); named "AppLoop".
  i_AppLoop();
  // Leaves the application, which must not run a loop that is gone.
  ~i_AppLoop() override;

  char const* NameOfClass() const override { return "i_AppLoop"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Here: one pass of the application's message pump. The game overrides it with its loop and
  // calls this once per turn.
  virtual void Run(i_SimpleWindow* splash);
};

class cl_ApplicationFactory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_ApplicationFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  static i_Application* GetApplicationImplementionInstance();
};

}  // namespace yarvo::shellkit

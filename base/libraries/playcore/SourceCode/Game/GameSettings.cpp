// The game's settings node, its main window and window events, the renderer with its main
// camera, and the registry of interface objects kept by key.
#include "Seams.h"

#include <cstring>

#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/WindowManager.h"
#include "services/IniFile.h"
#include "services/Log.h"
#include "shellkit/ProcessInfo.h"
#include "shellkit/SimpleWindow.h"
#include "shellkit/input/DeviceManager.h"
#include "window/GL.h"
#include "window/Window.h"

namespace yarvo::playcore {

using kernel::cl_CoreNode;
using kernel::cl_String;
using services::cl_LogSystem;

namespace {

// InitInterface3D falls back to this size when the renderer refuses the configured one, and then
// stores it in the settings too.
constexpr int kFallbackWidth = 1024;
constexpr int kFallbackHeight = 768;
// An axis reading strictly between -200 and 200 is delivered as 0.
constexpr int kGamepadDeadZone = 200;

cl_LogSystem* GameSettingsLog() { return cl_LogSystem::GetInstance(); }

}  // namespace

// ---- settings

bool i_Game::InitConfig(bool user) {
  // The file name is the settings name, then the reduced user name, then ".ini": settings name
  // "Game" with user "a b" gives "Gameab.ini". A null name buffer counts as empty, since
  // std::string cannot be built from null.
  std::string name = m_SettingsName.GetBuffer() ? m_SettingsName.GetBuffer() : "";
  if (user) {
    // The user's name becomes part of a file name: only [A-Za-z0-9_.-] of it are kept.
    cl_String login = m_pApplication ? m_pApplication->GetNameOfUser() : cl_String("");
    name += services::cl_IniFile::ReduceUserName(login.GetBuffer());
  }
  name += ".ini";
  services::cl_IniFile file;
  if (!file.Load(name.c_str())) return true;  // a missing file leaves the defaults in force
  // The settings node is filled for the GetSetting methods, which read it section by section; the
  // call after it puts "Game" on the game object itself. Both exits return true, so the result
  // does not tell whether a file was read.
  if (m_spSettings) file.MakeProperties(*m_spSettings);
  file.MakeProperties(*this, "Game");
  return true;
}

int i_Game::GetSettingInt(char const* section, char const* key, int def) {
  // A missing settings node, section or key ends in def: GetSettingInt("GFX", "BPP", 3) gives 3
  // while there is no "GFX" node.
  cl_CoreNode* node = m_spSettings && section ? m_spSettings->FindChild(section) : nullptr;
  int value = def;
  if (node && key) node->GetValueInt(key, value);
  return value;
}

float i_Game::GetSettingFloat(char const* section, char const* key, float def) {
  cl_CoreNode* node = m_spSettings && section ? m_spSettings->FindChild(section) : nullptr;
  float value = def;
  if (node && key) node->GetValueFloat(key, value);
  return value;
}

char const* i_Game::GetSettingString(char const* section, char const* key, char const* def) {
  cl_CoreNode* node = m_spSettings && section ? m_spSettings->FindChild(section) : nullptr;
  // The property is looked up before its text is read, so a missing one gives def. An empty text
  // is returned as it is and not replaced by def, which is why RendererClassName tests the first
  // character too.
  if (!node || !key || !node->GetProperty(key)) return def;
  char const* value = node->GetValueString(key);
  return value ? value : def;
}

namespace {

// The section node, made when missing; null (logged) before the settings node exists.
cl_CoreNode* SettingsSection(cl_CoreNode* settings, char const* section, char const* key) {
  // Checked here once for the three setters, so they can pass their arguments on untested; on null
  // they drop the value.
  if (!settings || !section || !key) {
    GameSettingsLog()->LogWarning("@subsystem #W i_Game: setting %s/%s not set: no settings yet",
                                  section ? section : "(null)", key ? key : "(null)");
    return nullptr;
  }
  cl_CoreNode* node = settings->FindChild(section);
  if (!node) {
    // The smart pointer keeps the new node alive until the settings node has taken it as a child.
    // It lets go at the end of this block, so the plain pointer returned afterwards relies on that
    // parent.
    cl_SmartPointer<cl_CoreNode> made = new cl_CoreNode(section);
    settings->AddChild(*made);
    node = made;
  }
  return node;
}

}  // namespace

void i_Game::SetSettingInt(char const* section, char const* key, int value) {
  if (cl_CoreNode* node = SettingsSection(m_spSettings, section, key))
    node->SetValueInt(key, value);
}

void i_Game::SetSettingFloat(char const* section, char const* key, float value) {
  if (cl_CoreNode* node = SettingsSection(m_spSettings, section, key))
    node->SetValueFloat(key, value);
}

// A null value is stored as empty text.
void i_Game::SetSettingString(char const* section, char const* key, char const* value) {
  if (cl_CoreNode* node = SettingsSection(m_spSettings, section, key))
    node->SetValueString(key, value ? value : "");
}

// ---- main window

namespace {

// These names are compared as text with the "Renderer" setting and looked up in the class
// registrar, so they must match the registered class names exactly.
constexpr char const* kGLRendererName = "cl_GLRenderer";
constexpr char const* kStandInRendererName = "cl_StandInRenderer";

// The renderer class of "Renderer" in the settings' "GFX". Where none is set: the OpenGL renderer
// when the window layer runs windowed and the library that draws is loaded, else the stand-in;
// written back, so the choice is seen in the settings.
char const* RendererClassName(i_Game& game) {
  char const* configured = game.GetSettingString("GFX", "Renderer", "");
  if (configured && *configured) return configured;
  bool const drawing = platform::window::GetRunMode() == platform::window::en_RunMode::Windowed &&
                       cl_ClassRegistrar::FindCreateStruct(kGLRendererName) != nullptr;
  // InitMainWindow asks first and InitInterface3D asks again; the stored name gives the second
  // call the same class, so the window requested and the renderer made fit together.
  game.SetSettingString("GFX", "Renderer", drawing ? kGLRendererName : kStandInRendererName);
  return game.GetSettingString("GFX", "Renderer", kStandInRendererName);
}

}  // namespace

// Needs m_pApplication set, as it is used here untested. Events are wired first, then the window
// is made, then the input devices; the renderer itself is left to InitInterface3D. False means
// that the game's own window could not be created, and the device manager is then neither
// initialised nor registered.
bool i_Game::InitMainWindow(shellkit::i_SimpleWindow* splash) {
  shellkit::cl_ProcessInfo* info = m_pApplication->GetProcessInfo();
  cl_String title = info ? info->GetApplicationName() : cl_String("");

  // The game owns the sink and hands out plain pointers to the application and the event manager,
  // so it must outlive their use of it. It is in place before the window is made, ready for events
  // that come during creation.
  m_pWindowEventSink = std::make_unique<shellkit::cl_WindowEventSink>();
  m_spGameConsumer = new cl_GameConsumer();
  m_pWindowEventSink->RegisterConsumer(m_spGameConsumer);
  m_pApplication->CreateWindowEventConsumer(m_pWindowEventSink.get());
  shellkit::cl_EventManager::GetInstance()->RegisterEventSink(shellkit::WINDOW_EVENTSINK,
                                                              m_pWindowEventSink.get());

  if (splash) splash->Close();

  // The renderer is chosen before the window is made: the OpenGL one needs a window made for it.
  char const* renderer = RendererClassName(*this);
  platform::window::RequestGLWindow(std::strcmp(renderer, kGLRendererName) == 0);

  // Three cases: an own window with the size and mode held in the game's members, a window already
  // known by a non-zero handle in the process info, or none at all, which does not count as a
  // failure.
  if (m_WantOwnMainWindow) {
    m_HasMainWindow = true;
    if (!m_pApplication->CreateMainWindow(title, m_ScreenWidth, m_ScreenHeight, m_FullScreen)) {
      GameSettingsLog()->LogInfo("@subsystem #W CreateMainWindow failed\n");
      return false;
    }
    GameSettingsLog()->LogInfo("@subsystem #I CreateMainWindow successful\n");
  } else if (info && info->GetMainWindowHandle().ToInteger() != 0) {
    m_pApplication->SetExternalMainWindow(info->GetMainWindowHandle(), false);
  }

  shellkit::cl_DeviceInitSettings settings;
  settings.m_DeadZone = kGamepadDeadZone;
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::GetInstance();
  devices->Init(settings);
  TraceStep("Register", "\\DeviceManager");
  // Initialised first, then made findable. cl_InputGameModule looks this path up once, in its
  // constructor, so a module constructed earlier stays without devices.
  kernel::cl_Core::GetInstance()->RegisterNode(*devices, "\\DeviceManager", true);

  GameSettingsLog()->LogInfo("@subsystem #I cl_EventManager created\n");
  return true;
}

bool i_Game::SetExternalMainWindow(cl_String const& handle) {
  if (m_pApplication) m_pApplication->SetExternalMainWindow(handle, false);
  // A window handed over late starts the 3D interface that InitInterface3D leaves out while there
  // is no main window. With a renderer in place, or with m_NoRendering set, only the handle is
  // passed on.
  if (!m_spRenderer && !m_NoRendering) {
    m_HasMainWindow = true;
    InitInterface3D();
  }
  return true;
}

void cl_GameConsumer::Notify(shellkit::i_EventSink* sink) {
  // A sink of another class gives null from the cast and is ignored, as is any window event but
  // the set-cursor one.
  auto* windowSink = ::yarvo::DynamicCast<shellkit::cl_WindowEventSink>(sink);
  if (!windowSink || !windowSink->GetEvent(shellkit::cl_WindowEventSink::EN_WINDOWEVENT_SETCURSOR))
    return;
  platform::window::ShowSystemCursor(false);
  // Our input libraries keep no cursor flag of their own: the flag is taken as set, as it is
  // without an input library, and the renderer's cursor stays hidden.
  bool cursor = true;
  // The sink is registered before InitInterface3D runs, so a cursor event can come while there is
  // no renderer.
  if (drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance())
    renderer->ShowCursor(!cursor);
  TraceStep("Cursor", cursor ? "library" : "renderer");
}

// ---- 3D interface

namespace {

// Makes the renderer of the class name (the first one registered for i_Renderer3D when no
// class has that name); null when there is none.
drawcore::i_Renderer3D* MakeRenderer(char const* className) {
  return drawcore::i_Renderer3D::CreateRenderer3D(className);
}

}  // namespace

// Two flags choose the path. With a main window it builds renderer, camera, effects and window
// manager; with m_NoRendering alone, only renderer and camera. With neither it returns true
// without making a renderer, so callers cannot take true as proof that GetRenderer gives one.
bool i_Game::InitInterface3D() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  shellkit::cl_ProcessInfo* info = m_pApplication ? m_pApplication->GetProcessInfo() : nullptr;
  cl_String handle = info ? info->GetMainWindowHandle() : cl_String("");

  char const* rendererName = RendererClassName(*this);
  GameSettingsLog()->LogInfo("@subsystem #I i_Game : renderer %s\n", rendererName);
  if (m_HasMainWindow) {
    int depth = GetSettingInt("GFX", "BPP", 3);
    m_spRenderer = MakeRenderer(rendererName);
    if (!m_spRenderer) return false;
    if (!m_spRenderer->Init(m_ScreenWidth, m_ScreenHeight, depth, m_FullScreen, handle, 0)) {
      GameSettingsLog()->LogError(
          "i_Game : Failed to initialize renderer with active settings: Width: %i Height: %i",
          m_ScreenWidth, m_ScreenHeight);
      // The members change along with the settings, because the aspect ratio and the window
      // manager further down take their size from them.
      m_ScreenWidth = kFallbackWidth;
      m_ScreenHeight = kFallbackHeight;
      // Written back first, so a saved configuration keeps the fallback even when it fails too.
      SetSettingInt("GFX", "ScreenWidth", kFallbackWidth);
      SetSettingInt("GFX", "ScreenHeight", kFallbackHeight);
      // The same renderer object gets a second try: the depth is 3 whatever "BPP" says, while the
      // full-screen choice is kept.
      if (!m_spRenderer->Init(kFallbackWidth, kFallbackHeight, 3, m_FullScreen, handle, 0)) {
        GameSettingsLog()->LogError(
            "i_Game : Failed to initialize renderer with default settings: Width: %i Height: %i",
            kFallbackWidth, kFallbackHeight);
        return false;
      }
    }
    TraceStep("Register", "\\Renderer");
    core->RegisterNode(*m_spRenderer, "\\Renderer", true);
    m_spMainCamera = m_spRenderer->CreateCamera();

    int bloom = GetSettingInt("GFX", "BloomEffect", 1);
    // Preset to 1, so a renderer that supplies neither value falls below the limit of 2 and goes
    // without bloom.
    float vertexShader = 1.0f;
    float pixelShader = 1.0f;
    m_spRenderer->GetValueFloat("VertexShader", vertexShader);
    m_spRenderer->GetValueFloat("PixelShader", pixelShader);
    // Both values must be below 2 to switch the effects off: 1.1 and 1.4 store 0 for bloom and
    // ocean, while 1.1 and 2.0 go on to the bloom choice. There 1 and 2 each name an effect class
    // and other numbers add none.
    if (vertexShader < 2.0f && pixelShader < 2.0f) {
      SetSettingInt("GFX", "BloomEffect", 0);
      SetSettingInt("GFX", "OceanShader", 0);
    } else if (m_spMainCamera && (bloom == 1 || bloom == 2)) {
      cl_SmartPointer<drawcore::i_PostEffect> effect = m_spMainCamera->CreatePostEffect(
          bloom == 1 ? "cl_GBloomEffect" : "cl_G2PassBloomEffect", 0);
      if (effect) m_spMainCamera->AddPostEffect(effect, 0);
    }

    m_spRenderer->SetValueFloat("Brightness", GetSettingFloat("GFX", "Brightness", 1.0f));
    m_spRenderer->SetValueFloat("Contrast", GetSettingFloat("GFX", "Contrast", 1.0f));
    m_spRenderer->SetValueFloat("Gamma", GetSettingFloat("GFX", "Gamma", 1.0f));
    m_spRenderer->SetValueInt("NoTextures", GetSettingInt("GFX", "NoTextures", 0));
    // Zero, negative or unset distances are not sent, so the renderer keeps its own value; the
    // settings around it are sent in any case, with a default where unset.
    int shadowDistance = GetSettingInt("GFX", "ShadowDistance", 0);
    if (shadowDistance > 0) m_spRenderer->SetValueInt("ShadowDist", shadowDistance);
    m_spRenderer->SetValueInt("ClothFPS", GetSettingInt("GFX", "ClothFPS", 20));
    m_spRenderer->SetValueInt("SkipMipLevel", GetSettingInt("GFX", "SkipMipLevel", 0));
    m_spRenderer->SetValueInt("CharacterShadows", GetSettingInt("GFX", "CharacterShadows", 1));

    if (m_spMainCamera) {
      m_spMainCamera->SetMipMapLODBias(GetSettingFloat("GFX", "MipMapLODBias", 0.0f));
      // Named before it is added, so the camera already carries the name "MainCam" when it becomes
      // a child of the renderer.
      m_spMainCamera->SetName("MainCam");
      TraceStep("Register", "\\Renderer\\MainCam");
      m_spRenderer->AddChild(*m_spMainCamera);
      // Height over width: 1024 by 768 gives 0.75. Without the casts, integer division would give
      // 0 for a screen wider than high.
      m_spMainCamera->SetAspectRatio(static_cast<float>(m_ScreenHeight) /
                                     static_cast<float>(m_ScreenWidth));
    }
    // The GUI draws on this renderer; the key repeat times are the game's choice.
    cl_WindowManager* windows = cl_WindowManager::GetInstance();
    // Runs after the fallback above, so the GUI gets the size that the renderer accepted.
    // "HardwareMouse" counts as on unless it is 0.
    windows->Init(m_ScreenWidth, m_ScreenHeight, m_spRenderer,
                  GetSettingInt("GFX", "HardwareMouse", 1) != 0);
    windows->SetDeviceRepeatTime(0.75f, 0.1f);
    TraceStep("Register", "\\windowmanager");
    core->RegisterNode(*windows, "\\windowmanager", true);
    if (m_spMainCamera) {
      // These first frames come last because they draw with the effects, settings and aspect ratio
      // set up above.
      m_spMainCamera->SetupFrame(0.0f, 0.1f, false);
      m_spMainCamera->RenderFrame(0.0f, 0.1f, 0);
      m_spMainCamera->SetupFrame(0.2f, 0.1f, false);
      m_spMainCamera->RenderFrame(0.2f, 0.1f, 0);
    }
    return true;
  }
  // Reached only without a main window. There is no second try in the fallback size, no picture
  // setting is passed on and no window manager is registered, so code meant for both modes cannot
  // count on \windowmanager.
  if (m_NoRendering) {
    m_spRenderer = MakeRenderer(rendererName);
    if (!m_spRenderer) return false;
    if (!m_spRenderer->Init(m_ScreenWidth, m_ScreenHeight, 2, false, handle, 0)) return false;
    TraceStep("Register", "\\Renderer");
    core->RegisterNode(*m_spRenderer, "\\Renderer", true);
    m_spMainCamera = m_spRenderer->CreateCamera();
    if (m_spMainCamera) {
      m_spMainCamera->SetName("MainCam");
      TraceStep("Register", "\\Renderer\\MainCam");
      m_spRenderer->AddChild(*m_spMainCamera);
    }
    return true;
  }
  return true;
}

// Null until InitInterface3D has made a renderer; the camera can be null even when there is one.
drawcore::i_Renderer3D* i_Game::GetRenderer() const { return m_spRenderer; }
drawcore::i_Camera3D* i_Game::GetMainCamera() const { return m_spMainCamera; }

// ---- interface registry

bool i_Game::RegisterInterface(cl_RootRef& object, int key, int subKey) {
  // Inserted behind the entries of the same key: they keep their order.
  m_Interfaces.insert(m_Interfaces.upper_bound(key), {key, st_Interface{&object, subKey}});
  return true;
}

// Files the object under the number of its own class, which is also where UnregisterInterface
// looks. Objects of one class share that key and are told apart by subKey.
bool i_Game::RegisterInterface(cl_RootRef& object, int subKey) {
  return RegisterInterface(object, static_cast<int>(*object.GetCreateStruct()), subKey);
}

bool i_Game::UnregisterInterface(cl_RootRef& object) {
  // Only the class key is searched: an object registered under a different explicit key is not
  // found and gives false.
  auto range = m_Interfaces.equal_range(static_cast<int>(*object.GetCreateStruct()));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.m_spObject.Get() == &object) {
      // One entry goes per call, the oldest of this object under the key. The loop must end here,
      // as erase makes the iterator invalid.
      m_Interfaces.erase(it);
      return true;
    }
  }
  return false;
}

cl_RootRef* i_Game::QueryInterface(int key, int subKey) {
  auto range = m_Interfaces.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    // The first registered entry wins: with A and then C filed under key 5 and subKey 0, a query
    // gives A, and gives C once A's entry is gone.
    if (it->second.m_SubKey == subKey) return it->second.m_spObject;
  }
  return nullptr;
}

}  // namespace yarvo::playcore

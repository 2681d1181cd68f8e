// The window manager: screen and scaling, the 2D library, top-level registration and z-order,
// and the per-frame pipeline that brings the GUI's 2D layer up to date.
#include "playcore/WindowManager.h"
#include "Saturate.h"

#include <algorithm>
#include <iterator>

#include "GamebryoLib.h"
#include "ZOrder.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "kernel/SingletonManager.h"
#include "playcore/Game.h"
#include "playcore/Sprite.h"
#include "playcore/TextureManager.h"
#include "playcore/WinFont.h"
#include "playcore/WinFontManager.h"
#include "playcore/TextureResource.h"
#include "playcore/WinConstants.h"
#include "playcore/FadeAlphaEffect.h"
#include "playcore/WinEffect.h"
#include "playcore/WinContainer.h"
#include "playcore/Window.h"
#include "playcore/WinBorder.h"
#include "playcore/WinButton.h"
#include "playcore/WinSlider.h"
#include "shellkit/Application.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"
#include "playcore/WinInput.h"
#include "playcore/WinPanelModule.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

// Holds the GUI's top-level elements and brings them up to date once per frame. m_TopLevel lists
// windows and sprites in z-order, m_Windows holds the windows again, and the tab ring runs through
// links inside the windows, with its head and count kept here; registering and unregistering have
// to keep these in step. Elements hand themselves to the queues for coordinates and polygons, and
// Draw works through effects, coordinates, polygons and z-order in that order. Init must have
// succeeded before Draw does anything. Input events pass to the input handler, while focus and
// modal state are decided here.
YARVO_IMPLEMENT_INTERFACE(cl_WindowManager, kernel::cl_CoreNode, 0)

cl_WindowManager* cl_WindowManager::ms_pInstance = nullptr;

// The first call creates the manager and registers it with the singleton manager. The new object
// has no renderer, 2D library or input handler until Init has run.
cl_WindowManager* cl_WindowManager::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_WindowManager();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
  }
  return ms_pInstance;
}

void cl_WindowManager::ReleaseInstance() {
  if (!ms_pInstance) return;
  // ms_pInstance stays set while the shutdown runs and is cleared only afterwards.
  cl_WindowManager* instance = ms_pInstance;
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(instance);
  ms_pInstance = nullptr;
}

cl_WindowManager::cl_WindowManager() : kernel::cl_CoreNode("windowmanager") {}

cl_WindowManager::~cl_WindowManager() {
  // The elements going below delete their own effects once these are out of the lists.
  DropEffects();
  // Windows leave by the normal route while the input handler, the fonts and the 2D library still
  // exist.
  UnregisterAll(false);
  m_Windows.clear();
  // The flag goes off before the list lets go, so an element destroyed by the clearing finds
  // itself unregistered and does not try to leave a second time.
  for (auto& element : m_TopLevel) element->SetIsRegistered(false);
  m_TopLevel.clear();
  if (m_spCursor) m_spCursor->SetRender(false);
  m_spCursor = nullptr;
  m_Updates.clear();
  m_Calculations.clear();
  // Fonts give their glyphs back to the texture manager, so they go first.
  m_pDefaultFont = nullptr;
  cl_WinFontManager::ReleaseInstance();
  cl_TextureManager::ReleaseInstance();
  m_p3DLib.reset();
  m_pRenderer = nullptr;
  if (m_spGuiNode) kernel::cl_Core::GetInstance()->UnregisterNode(*m_spGuiNode);
  m_spGuiNode = nullptr;
  m_spHardwareCursor = nullptr;
  m_spFadeSprite = nullptr;
  m_pFadeCallback.reset();
  // This covers a destruction that does not come through ReleaseInstance, so that the next
  // GetInstance makes a new manager.
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

// Only a missing renderer makes this fail; a missing default font is merely logged. A repeated
// call keeps the font, cursor and GUI node it already has but builds a new 2D library and input
// handler.
bool cl_WindowManager::Init(int width, int height, drawcore::i_Renderer3D* renderer,
                            bool hardwareMouse) {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  kernel::cl_CoreNode* gameNode = kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game");
  auto* game = ::yarvo::DynamicCast<i_Game>(gameNode);
  // The flag stays off until the end, so Draw refuses to run after an Init that failed.
  m_Initialised = false;
  if (!renderer) {
    log->LogMessage("subsystem", services::EN_LOG_MESSAGE_ERROR,
                    "cl_WindowManager::Init -> i_Renderer3D Instance invalid");
    return false;
  }
  m_ScreenWidth = width;
  m_ScreenHeight = height;
  m_OffsetX = width - m_ReferenceWidth;
  m_OffsetY = height - m_ReferenceHeight;
  // Suppose a reference width of 1024 and a screen of 1280: the offset is 256 and the factor 1.25.
  // Without the casts the integer division would give 1. The reference sizes must not be 0.
  m_FactorX = static_cast<float>(width) / static_cast<float>(m_ReferenceWidth);
  m_FactorY = static_cast<float>(height) / static_cast<float>(m_ReferenceHeight);
  m_pRenderer = renderer;
  // Without a game the setting counts as 1, so texture sets are used; a value other than 1 turns
  // them off.
  int const useSets = game ? game->GetSettingInt("GUI", "UseTextureSets", 1) : 1;
  cl_TextureManager::GetInstance()->Init(useSets == 1);
  cl_TextureResource::RegisterWithResourceManager();
  m_p3DLib = std::make_unique<cl_GamebryoLib>();
  m_p3DLib->Init(renderer);
  m_pInput = std::make_unique<cl_WinInput>();
  if (!m_pDefaultFont) {
    m_pDefaultFont = cl_WinFontManager::GetInstance()->GetFont(cl_WinConstants::DEFAULT_FONT_SET);
    if (m_pDefaultFont)
      m_pDefaultFont->IncRefcount();
    else
      log->LogMessage("subsystem", "WindowManager::Init() could not create the default font");
  }
  // Set before the cursor texture is loaded below, because SetInputCursorTexture reads it to
  // decide whether the renderer gets the picture too.
  m_HardwareMouse = hardwareMouse;
  if (!m_spCursor) {
    m_spCursor = new cl_Sprite((width - 32) / 2, (height - 32) / 2, 32, 32);
    m_spCursor->SetZClippingState(false);
    m_spCursor->SetRender(true);
    // With a hardware mouse the sprite becomes transparent instead of being left out, so calls for
    // position and visibility still have an object to work on.
    m_spCursor->SetAlpha(hardwareMouse ? 0 : 255, false);
    m_spCursor->SetName("Cursor");
    SetInputCursorTexture(cl_WinConstants::DEFAULT_INPUT_CURSOR_TEXTURE,
                          EN_TEXTUREMODE_TEXTURESIZE);
  }
  if (!m_spGuiNode) {
    m_spGuiNode = new kernel::cl_CoreNode("GUI");
    kernel::cl_Core::GetInstance()->RegisterNode(*m_spGuiNode, "\\GUI", false);
  }
  m_Editor = game && game->GetValueInt("Editor") != 0;
  m_Initialised = true;
  return true;
}

// The 2D library has nothing to give back, so its answer does not stop the rest: effects that
// were to be deleted are deleted (they would leak otherwise), and the result is true.
bool cl_WindowManager::DeInit() {
  if (m_spCursor) m_spCursor->DeInit();
  for (auto& element : m_TopLevel) element->DeInit();
  DropEffects();
  if (m_p3DLib) m_p3DLib->DeInit();
  cl_TextureManager::GetInstance();
  if (m_pInput) m_pInput->Flush();
  // The elements remain registered, but Draw does nothing more until Init has succeeded again.
  m_Initialised = false;
  return true;
}

// A screen at least as wide as the reference shifts the value by the difference; a narrower one
// scales it and rounds. With a reference of 1024, the value 100 becomes 356 at width 1280, and at
// width 800 it becomes 100 * 0.78125 + 0.5 = 78.625, cut to 78.
int cl_WindowManager::ScaleX(int value) const {
  if (m_ScreenWidth >= m_ReferenceWidth) return SaturatedAdd(value, m_OffsetX);
  return TruncateToInt(static_cast<float>(value) * m_FactorX + 0.5f);
}

// The height is judged on its own, so the axes can follow different rules. Against a reference of
// 1024 by 768, a screen of 1280 by 600 shifts x but scales y.
int cl_WindowManager::ScaleY(int value) const {
  if (m_ScreenHeight >= m_ReferenceHeight) return SaturatedAdd(value, m_OffsetY);
  return TruncateToInt(static_cast<float>(value) * m_FactorY + 0.5f);
}

// ---- registration ----

bool cl_WindowManager::Register(cl_Window& window, int tabPosition, int where) {
  if (window.IsRegistered()) return false;
  window.SetIsRegistered(true);
  window.SetRender(true);
  // A visible window hears WM_Open before it is in the lists or the tab ring, so a handler cannot
  // yet find it through the manager.
  if (window.IsVisible()) window.SendWinEvent(&i_WinEventListener::WM_Open);
  cl_SmartPointer<cl_Window> held(&window);
  // This comes before the window enters m_Windows. For the first window SetTaborder therefore
  // finds that list empty and starts the tab count from 0.
  if (tabPosition > -1) SetTaborder(window, tabPosition);
  // Position 0 means the head of both lists, where the lookups start; other values mean the tail.
  if (where == 0) {
    m_TopLevel.emplace_front(&window);
    m_Windows.insert(m_Windows.begin(), held);
  } else {
    m_TopLevel.emplace_back(&window);
    m_Windows.push_back(held);
  }
  m_OrderChanged = true;
  if (m_spGuiNode) m_spGuiNode->AddChild(window);
  return true;
}

// A sprite goes only into m_TopLevel: it has no place in m_Windows or in the tab ring.
bool cl_WindowManager::Register(cl_Sprite& sprite, int where) {
  if (sprite.IsRegistered()) return false;
  sprite.SetIsRegistered(true);
  sprite.SetRender(true);
  if (where == 0)
    m_TopLevel.emplace_front(&sprite);
  else
    m_TopLevel.emplace_back(&sprite);
  sprite.ForceCalculation();
  m_OrderChanged = true;
  if (m_spGuiNode) m_spGuiNode->AddChild(sprite);
  return true;
}

// Removes the first matching entry and with it the list's reference, so callers hold a reference
// of their own if they go on using the element.
bool cl_WindowManager::RemoveTopLevel(i_2DObject& element) {
  auto it = std::find_if(
      m_TopLevel.begin(), m_TopLevel.end(),
      [&](cl_SmartPointer<i_2DObject> const& entry) { return entry.Get() == &element; });
  if (it == m_TopLevel.end()) return false;
  m_TopLevel.erase(it);
  return true;
}

bool cl_WindowManager::Unregister(cl_Window& window, bool) {
  if (m_Windows.empty()) return false;
  // The lists may own the last references, and the window is still needed for events and focus
  // after it has left them.
  cl_SmartPointer<cl_Window> keep(&window);
  window.StopUpdate();
  RemoveTopLevel(window);
  auto it =
      std::find_if(m_Windows.begin(), m_Windows.end(),
                   [&](cl_SmartPointer<cl_Window> const& entry) { return entry.Get() == &window; });
  // By now the window may already be out of m_TopLevel, even though the answer is false.
  if (it == m_Windows.end()) return false;
  m_Windows.erase(it);
  window.SetIsRegistered(false);
  window.SetRender(false);
  // The window leaves with its whole stretch (a container with its tabbed children), so the
  // ring's head goes on to the window after the stretch. A stretch linked to other windows
  // leaves also when its tab position was changed to -1 since: no ring keeps a window that the
  // manager no longer holds.
  cl_Window* const last = window.GetLastTabWindow();
  // The successor has to be read before the links are cut. In a ring A, B, B1, C, where container
  // B has the tabbed child B1, the stretch ends at B1 and the successor is C, which becomes the
  // head if B was.
  cl_Window* const after = last ? last->GetNextTabWindow() : nullptr;
  if (window.GetTabPosition() >= 0 || (after && after != &window)) {
    if (window.RemoveFromTabOrder()) --m_TabCount;
    // A ring of one has no links to cut, so RemoveFromTabOrder answers false and does not lower
    // the count. With no windows left the count is set to 0 here.
    if (m_Windows.empty()) m_TabCount = 0;
    if (m_TabCount <= 0) {
      m_TabCount = 0;
      m_pFirstTab = nullptr;
    } else if (m_pFirstTab == &window) {
      m_pFirstTab = after != &window ? after : nullptr;
    }
  }
  if (m_pFirstTab == &window) m_pFirstTab = nullptr;
  // A window whose focus flag was set has already passed the focus on inside RemoveFromTabOrder.
  // This handles one that the manager still names, and leaves nobody focused if the ring offers no
  // other window.
  if (m_pFocus == &window) {
    cl_Window* next = GetNextFocusWindow();
    if (!next || next == &window) {
      window.SetHasFocusState(false);
      m_pFocus = nullptr;
    } else {
      SetFocusWindow(*next);
    }
  }
  if (m_pModalWindow == &window) DisableModalMode();
  if (m_pInput) m_pInput->ReStateCurrentWindow(&window);
  // Sent late on purpose of order: a handler finds the window already out of the lists, the ring,
  // the focus and the modal state.
  if (window.IsVisible()) window.SendWinEvent(&i_WinEventListener::WM_Close);
  if (m_spGuiNode) m_spGuiNode->RemoveChild(window);
  return true;
}

bool cl_WindowManager::Unregister(i_2DObject& element, bool) {
  if (m_TopLevel.empty()) return false;
  cl_SmartPointer<i_2DObject> keep(&element);
  element.StopUpdate();
  bool found = false;
  // The loop removes repeated entries of the same element too. The result tells whether there was
  // at least one.
  while (RemoveTopLevel(element)) {
    found = true;
    element.SetIsRegistered(false);
    element.SetRender(false);
  }
  if (m_spGuiNode) m_spGuiNode->RemoveChild(element);
  return found;
}

bool cl_WindowManager::UnregisterAll(bool flag) {
  if (m_TopLevel.empty()) return false;
  while (!m_TopLevel.empty()) {
    cl_SmartPointer<i_2DObject> front = m_TopLevel.front();
    auto* window = ::yarvo::DynamicCast<cl_Window>(front.Get());
    // When Unregister refuses, for example because a window is missing from m_Windows, the entry
    // is taken out directly. The list gets shorter in each round, so the loop ends.
    if (!(window ? Unregister(*window, flag) : Unregister(*front, flag))) RemoveTopLevel(*front);
  }
  return true;
}

void cl_WindowManager::FlushObjects(bool release) {
  while (!m_TopLevel.empty()) {
    cl_SmartPointer<i_2DObject> front = m_TopLevel.front();
    // With release set, elements are dropped without WM_Close and without passing the focus on;
    // ForgetWindow merely clears the manager's pointers to them. Otherwise each element leaves
    // through its own Unregister.
    if (release) {
      m_TopLevel.pop_front();
      auto it = std::find_if(
          m_Windows.begin(), m_Windows.end(),
          [&](cl_SmartPointer<cl_Window> const& entry) { return entry.Get() == front.Get(); });
      if (it != m_Windows.end()) m_Windows.erase(it);
      front->SetIsRegistered(false);
      if (auto* window = ::yarvo::DynamicCast<cl_Window>(front.Get())) ForgetWindow(*window);
      if (m_spGuiNode) m_spGuiNode->RemoveChild(*front);
      continue;
    }
    front->Unregister();
    // An element that does not leave by itself (a plain sprite's Unregister knows no manager)
    // leaves as an element, so that the loop ends.
    if (!m_TopLevel.empty() && m_TopLevel.front() == front) {
      auto* window = ::yarvo::DynamicCast<cl_Window>(front.Get());
      if (!(window ? Unregister(*window, false) : Unregister(*front, false)))
        RemoveTopLevel(*front);
    }
  }
  // Let go without unregistering, the windows leave no ring behind that the manager would walk.
  m_Windows.clear();
  m_TabCount = 0;
  m_pFirstTab = nullptr;
}

// ---- lookup ----

cl_Window* cl_WindowManager::GetWindowByPoint(int x, int y, bool deep, bool focusable) {
  // A search for a focusable window wants one that is enabled, may take the focus and is visible.
  // Other searches ask for visibility alone.
  auto passes = [focusable](cl_Window const& w) {
    return focusable ? CanTakeFocus(w) : w.IsVisible();
  };
  for (auto const& element : m_TopLevel) {
    auto* hit = ::yarvo::DynamicCast<cl_Window>(element->GetByPoint(x, y, deep, true, !focusable));
    if (!hit) continue;
    if (!deep) {
      if (passes(*hit)) return hit;
      continue;
    }
    // A deep hit may be a child that does not pass, so the search climbs through its containers: a
    // disabled button in an enabled, focusable panel yields the panel. If none passes, the next
    // top-level element is tried.
    for (cl_Window* w = hit; w; w = w->GetParentWindow())
      if (passes(*w)) return w;
  }
  return nullptr;
}

i_2DObject* cl_WindowManager::GetObjectByPoint(int x, int y, bool deep, bool visibleOnly) {
  // The list is walked from its head, so where elements overlap the first one wins.
  for (auto const& element : m_TopLevel)
    if (i_2DObject* hit = element->GetByPoint(x, y, deep, false, !visibleOnly)) return hit;
  return nullptr;
}

bool cl_WindowManager::GetObjectsByRect(std::vector<i_2DObject*>& out, int left, int top, int right,
                                        int bottom, bool overlap) {
  for (auto const& element : m_TopLevel) element->GetByRect(out, left, top, right, bottom, overlap);
  // The vector is not emptied here, so entries the caller left in it also make the answer true.
  return !out.empty();
}

i_2DObject* cl_WindowManager::GetObjectByID(int id) {
  for (auto const& element : m_TopLevel)
    if (i_2DObject* found = element->GetObjectByID(id)) return found;
  return nullptr;
}

cl_Window* cl_WindowManager::GetWindowByID(int id) {
  for (auto const& window : m_Windows)
    if (cl_Window* found = window->GetWindowByID(id)) return found;
  return nullptr;
}

cl_WinContainer* cl_WindowManager::GetContainerByID(int id) {
  // Null also comes back when the ID belongs to a window that is not a container.
  return ::yarvo::DynamicCast<cl_WinContainer>(GetWindowByID(id));
}

// ---- z-order ----

bool cl_WindowManager::ChangeZOrder(i_2DObject& element, EN_2DC_Z_ORDER move, int steps) {
  // The list changes at once, but depths follow only in the next Draw, which looks at
  // m_OrderChanged.
  if (!MoveInZOrder(m_TopLevel, element, move, steps)) return false;
  m_OrderChanged = true;
  return true;
}

bool cl_WindowManager::GetZOrderValue(i_2DObject* element, int& index) const {
  // Only registered elements without a parent window have a place in this list. For others index
  // is left untouched.
  if (!element || !element->IsRegistered() || element->GetParentWindow()) return false;
  return FindZOrderIndex(m_TopLevel, element, index);
}

// ---- layout files ----

void cl_WindowManager::LimitToLayoutClasses(kernel::cl_SerializeStream& stream) {
  // Names the classes that a layout file may bring in. It has to be called before the stream's
  // Load, because the objects are made during loading.
  stream.LimitClasses({{&i_2DObject::m_cs, true},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false},
                       {&kernel::cl_Property::m_cs, true}});
}

bool cl_WindowManager::SaveWindows(char const* file) {
  if (!file) return false;
  services::cl_FileSerializeStream stream;
  // The elements are added in list order. The screen fade sprite is registered like any other and
  // goes along; the cursor is kept outside the list and does not.
  for (auto const& element : m_TopLevel) stream.AddSerializeable(*element);
  return stream.Save(file, 0);
}

bool cl_WindowManager::LoadPanel(char const* file) {
  if (!file) return false;
  services::cl_FileSerializeStream stream;
  LimitToLayoutClasses(stream);
  if (!stream.Load(file)) return false;
  cl_SmartPointer<cl_WinPanelModule> panel(new cl_WinPanelModule());
  for (int i = 0; i < stream.GetSerializeableCnt(); ++i)
    if (auto* element = ::yarvo::DynamicCast<i_2DObject>(stream.GetSerializeable(i)))
      panel->AddObject(element);
  auto* game =
      ::yarvo::DynamicCast<i_Game>(kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  // A file that loads counts as a success even without a game; the panel is then released on
  // return and only the warning remains.
  if (!game) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W LoadPanel %s: no game to attach the panel to", file);
    return true;
  }
  // The file name doubles as the module's name, so ClosePanel needs the same string to find the
  // panel again.
  game->AttachModule(file, *panel);
  game->EnableModule(file, 0);
  return true;
}

bool cl_WindowManager::ClosePanel(char const* name) {
  auto* game =
      ::yarvo::DynamicCast<i_Game>(kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  if (game && name) game->DetachModule(name);
  return true;
}

cl_SmartPointer<i_2DObject> cl_WindowManager::LoadControl(char const* file) {
  if (!file) return nullptr;
  services::cl_FileSerializeStream stream;
  LimitToLayoutClasses(stream);
  if (!stream.Load(file) || stream.GetSerializeableCnt() < 1) return nullptr;
  // Only the first object is handed out, or null if it is no 2D element. The smart pointer is made
  // while the stream still exists, so the object has a holder before the stream goes.
  return cl_SmartPointer<i_2DObject>(::yarvo::DynamicCast<i_2DObject>(stream.GetSerializeable(0)));
}

// ---- the top-level tab ring ----

// The ring follows tab positions; a window's stretch (a container with its tabbed children) moves
// as one piece.
void cl_WindowManager::SetTaborder(cl_Window& window, int position) {
  if (m_Windows.empty()) m_TabCount = 0;
  cl_Window* last = window.GetLastTabWindow();
  // The first window becomes the head and keeps the links it has, normally those to itself.
  if (m_TabCount == 0 || !m_pFirstTab) {
    m_pFirstTab = &window;
  } else if (last) {
    cl_Window* current = nullptr;
    cl_Window* next = nullptr;
    // Position 0 goes between the tail and the old head, and the window becomes the new head.
    if (position == 0) {
      current = m_pFirstTab->GetPrevTabWindow();
      next = m_pFirstTab;
      m_pFirstTab = &window;
    } else {
      cl_Window* reached = m_pFirstTab;
      // Each step jumps over a whole stretch. With positions 0, 1 and 3, a window for 2 passes the
      // first gap and stops between 1 and 3. A window for 5 fits no gap, and the count ends the
      // walk at the tail. On equal positions the newcomer goes in front of the older window.
      for (int i = 0;; ++i) {
        current = reached->GetLastTabWindow();
        next = current->GetNextTabWindow();
        if ((current->GetTabPosition() < position && position <= next->GetTabPosition()) ||
            i >= m_TabCount - 1 || i + 1 > position)
          break;
        reached = next;
      }
    }
    // The four links join the stretch at both ends. Links inside the stretch stay as they are,
    // which is why last, not window, is tied to next.
    current->SetNextTabWindow(&window);
    window.SetPrevTabWindow(current);
    next->SetPrevTabWindow(last);
    last->SetNextTabWindow(next);
  }
  window.SetTabPosition(position);
  // One call adds 1 however many children the stretch has, in line with the loop above, which also
  // counts stretches.
  ++m_TabCount;
  window.SetCanGetFocus(true);
  // A window that cannot show the focus leaves it where it is.
  if (window.IsEnabled() && window.IsVisible() && window.GetAlpha() > 0) SetFocusWindow(window);
}

bool cl_WindowManager::CanTakeFocus(cl_Window const& window) {
  // SetFocusWindow does not make this test itself, so callers that choose a window have to.
  return window.IsEnabled() && window.CanGetFocus() && window.IsVisible();
}

void cl_WindowManager::SetFocusWindow(cl_Window& window) {
  if (m_pFocus == &window) return;
  cl_Window* previous = m_pFocus;
  // The pointer changes before the events, so a handler that asks the manager already gets the new
  // window. The loser is told first, then the winner, and the windows' own flags follow after both
  // events.
  m_pFocus = &window;
  if (previous) previous->SendWinEvent(&i_WinEventListener::WM_LostFocus);
  window.SendWinEvent(&i_WinEventListener::WM_GotFocus);
  window.SetHasFocusState(true);
  if (previous) previous->SetHasFocusState(false);
}

void cl_WindowManager::RemoveFocusWindow(cl_Window& window) {
  if (m_Windows.empty()) {
    if (m_pFocus) m_pFocus->SetHasFocusState(false);
    m_pFocus = nullptr;
    return;
  }
  // The search starts from the window that holds the focus now, not from the argument. Getting the
  // argument back means that no other window can take over, and the focus is cleared.
  cl_Window* next = GetNextFocusWindow();
  if (!next || next == &window) {
    if (m_pFocus) m_pFocus->SetHasFocusState(false);
    m_pFocus = nullptr;
  } else {
    SetFocusWindow(*next);
  }
}

// For windows that go without Unregister: cl_Window's destructor and FlushObjects call it. It
// sends no events and only reads the ring links, so the destructor must call it before it closes
// the gap.
void cl_WindowManager::ForgetWindow(cl_Window& window) {
  if (m_pFocus == &window) m_pFocus = nullptr;
  if (m_pFirstTab == &window) {
    cl_Window* next = window.GetNextTabWindow();
    m_pFirstTab = next && next != &window ? next : nullptr;
  }
  if (m_pModalWindow == &window) DisableModalMode();
  if (m_pInput) m_pInput->ReStateCurrentWindow(&window);
}

cl_Window* cl_WindowManager::GetNextFocusWindow() const {
  if (!m_pFocus) return nullptr;
  // The walk ends when it comes round to its start. If no other window qualifies, the present
  // focus window is returned, so callers compare the result instead of only testing for null.
  for (cl_Window* w = m_pFocus->GetNextTabWindow(); w && w != m_pFocus; w = w->GetNextTabWindow())
    if (CanTakeFocus(*w) && w->CheckVisibility(true)) return w;
  return m_pFocus;
}

cl_Window* cl_WindowManager::GetPrevFocusWindow() const {
  if (!m_pFocus) return nullptr;
  for (cl_Window* w = m_pFocus->GetPrevTabWindow(); w && w != m_pFocus; w = w->GetPrevTabWindow())
    if (CanTakeFocus(*w) && w->CheckVisibility(true)) return w;
  return m_pFocus;
}

bool cl_WindowManager::SetNextValidFocusWindow(cl_Window& window) {
  // The window itself is tried first, then the rest of its ring. If nobody qualifies, the answer
  // is false and the focus stays where it was.
  if (CanTakeFocus(window)) {
    SetFocusWindow(window);
    return true;
  }
  for (cl_Window* w = window.GetNextTabWindow(); w && w != &window; w = w->GetNextTabWindow()) {
    if (CanTakeFocus(*w)) {
      SetFocusWindow(*w);
      return true;
    }
  }
  return false;
}

void cl_WindowManager::MakeTabStep(bool forward) {
  // Without a focus window there is no starting point, and the remembered direction is left
  // unchanged as well.
  if (!m_pFocus) return;
  m_LastTabForward = forward;
  if (cl_Window* next = forward ? GetNextFocusWindow() : GetPrevFocusWindow())
    SetFocusWindow(*next);
}

void cl_WindowManager::TriggerFocusWindow(bool press, int device, int input, bool ownWindow) {
  if (!m_pFocus) return;
  cl_WinCoordinates const& at = m_pFocus->GetRelativePosition();
  cl_Window* target = m_pFocus;
  // Unless the focus window itself is wanted, the event goes to its outermost container. The
  // coordinates sent remain those of the focus window.
  if (!ownWindow)
    while (cl_WinContainer* parent = target->GetParentWindow()) target = parent;
  target->SendActionEvent(
      press ? &i_ActionEventListener::WM_ButtonPressed : &i_ActionEventListener::WM_ButtonReleased,
      at.GetX(), at.GetY(), device, input);
}

void cl_WindowManager::SetModalMode(cl_Window& window) {
  m_Modal = true;
  SetFocusWindow(window);
  // Unregister and ForgetWindow end the modal mode when this window leaves, so the pointer does
  // not outlast it.
  m_pModalWindow = &window;
}

void cl_WindowManager::DisableModalMode() {
  m_Modal = false;
  m_pModalWindow = nullptr;
}

void cl_WindowManager::DebugLogTabOrder(cl_Window* start) {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  if (!start) start = m_pFirstTab;
  log->LogMessage("gui", "@gui =======================================");
  if (!start) {
    log->LogMessage("gui", "@gui No tabwindow registered");
    return;
  }
  struct st_Way {
    char const* word;
    cl_Window* (cl_Window::*step)() const;
  };
  // The same walk runs along the next links and then along the previous ones; different counts
  // show that the two directions do not agree. The start window is not counted, so an intact ring
  // of three logs 2 twice.
  for (st_Way const way : {st_Way{"Next", &cl_Window::GetNextTabWindow},
                           st_Way{"Prev", &cl_Window::GetPrevTabWindow}}) {
    log->LogMessage("gui", "@gui pBeginName: %s, ID: %i", start->GetName(false),
                    static_cast<int>(start->GetOID()));
    int count = 0;
    for (cl_Window* w = (start->*way.step)(); w && w != start; w = (w->*way.step)()) {
      ++count;
      if ((w->*way.step)() == w) {
        log->LogMessage("gui", "@gui %s LOOP!! pCurrentName: %s, ID: %i", way.word,
                        w->GetName(false), static_cast<int>(w->GetOID()));
        break;
      }
      log->LogMessage("gui", "@gui %s pCurrentName: %s, ID: %i", way.word, w->GetName(false),
                      static_cast<int>(w->GetOID()));
    }
    log->LogMessage("gui", "@gui NumOfTabs: %i", count);
  }
}

// ---- cursor ----

cl_Sprite* cl_WindowManager::GetInputCursor() const { return m_spCursor; }

// Only the name, the mode and x and y are used; the unnamed arguments have no effect here. The
// point x, y goes to the hardware cursor alone.
bool cl_WindowManager::SetInputCursorTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                             cl_WinColor, int, cl_WinColor, int, int x, int y, int,
                                             int) {
  if (m_HardwareMouse) {
    // The system may have dropped the cursor (a lost device, a mode change): the application asks
    // for it once, and the picture is loaded again.
    auto* application = ::yarvo::DynamicCast<shellkit::i_Application>(
        kernel::cl_Core::GetInstance()->FindNode("\\Application"));
    if (application && application->ReinitCursor()) {
      application->ReinitCursor(false);
      // Forgetting the name makes the comparison below fail, which forces the picture to be loaded
      // and set again. Otherwise a repeated name costs no loading.
      m_HardwareCursorName = "";
    }
    if (m_pRenderer && name != m_HardwareCursorName) {
      m_HardwareCursorName = name;
      m_spHardwareCursor = m_pRenderer->LoadTexture(name.GetBuffer(), 0);
      m_pRenderer->SetCursorTexture(m_spHardwareCursor, x, y);
    }
  }
  if (!m_spCursor) return false;
  // The sprite is given the texture even when a hardware mouse is in use, and the result speaks
  // for the sprite alone.
  return m_spCursor->SetBackgroundTexture(name, mode, cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                                          cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0,
                                          0, false);
}

bool cl_WindowManager::SetInputCursorTexture(kernel::cl_String const& name,
                                             EN_2DC_TEXTUREMODE mode) {
  return SetInputCursorTexture(name, mode, cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                               cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0);
}

bool cl_WindowManager::SetCursorTexture(kernel::cl_String const& name, int mode) {
  return SetInputCursorTexture(name, static_cast<EN_2DC_TEXTUREMODE>(mode));
}

bool cl_WindowManager::CursorOverWindow(cl_Window* window) {
  if (!window || !m_spCursor || !m_spCursor->IsVisible()) return false;
  // Only a device manager the game made: the GUI never starts the input layer itself.
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  shellkit::cl_InputLibrary* library = devices ? devices->GetInputLibrary() : nullptr;
  if (!library) return false;
  int x = 0, y = 0;
  // The position comes straight from the input library and not from the cursor sprite, so it does
  // not depend on when SetCursorPosition was last called.
  library->GetMousePosition(x, y);
  return window->GetRelativePosition().ContainsPoint(x, y);
}

bool cl_WindowManager::IsInputCursorVisible() const {
  return m_spCursor && m_spCursor->IsVisible();
}

bool cl_WindowManager::SetCursorPosition(int x, int y) {
  if (!m_spCursor) return false;
  m_spCursor->SetPosition(x, y, -1, -1);
  return true;
}

// ---- input ----

bool cl_WindowManager::NotifyMove(cl_InputEvent* event) {
  // Before Init has made the input handler, this and the two button methods answer false, as they
  // do for a null event.
  return m_pInput && event && m_pInput->Movement(event);
}

bool cl_WindowManager::NotifyButtonPress(cl_InputEvent* event) {
  return m_pInput && event && m_pInput->ButtonPressed(event);
}

bool cl_WindowManager::NotifyButtonRelease(cl_InputEvent* event) {
  return m_pInput && event && m_pInput->ButtonReleased(event);
}

void cl_WindowManager::NotifyStateLoss() {
  if (m_pInput) m_pInput->FlushRepeatKeys();
}

bool cl_WindowManager::SetGlobalActionEventListener(i_ActionEventListener* listener, bool owns) {
  // When this answers false the listener was not taken over, so it still belongs to the caller
  // even if owns was true.
  if (!m_pInput) return false;
  m_pInput->SetGlobalActionEventListener(listener, owns);
  return true;
}

void cl_WindowManager::SetDeviceRepeatTime(float delay, float interval) {
  if (m_pInput) m_pInput->SetDeviceRepeateTime(delay, interval);
}

void cl_WindowManager::EnableInputEventHandling(bool windowEvents, bool globalEvents) {
  if (m_pInput) m_pInput->SetEventHandlingMode(windowEvents, globalEvents);
}

void cl_WindowManager::ShowInputCursor() {
  if (m_spCursor) m_spCursor->Show();
}

void cl_WindowManager::HideInputCursor() {
  if (m_spCursor && m_spCursor->IsVisible()) m_spCursor->Hide();
}

// ---- the frame ----

bool cl_WindowManager::Draw() {
  // Without a successful Init there is no 2D library to draw with.
  if (!m_Initialised) return false;
  // With nothing to show the method stops before the effects and queues, which therefore wait
  // unchanged for a later frame.
  if (m_TopLevel.empty() && !(m_spCursor && m_spCursor->IsVisible())) return false;
  services::cl_PerfScope draw("WindowManager_Draw");
  // Effects: those handed in since the last frame join, each runs one step, the finished leave.
  m_Effects.insert(m_Effects.end(), m_NewEffects.begin(), m_NewEffects.end());
  m_NewEffects.clear();
  // The index moves on only when an effect stays. If the second of three effects is erased, the
  // third slides into its place and is served next. Effects added meanwhile go to m_NewEffects, so
  // this list does not grow under the loop.
  for (std::size_t i = 0; i < m_Effects.size();) {
    i_WinEffect* effect = m_Effects[i];
    effect->ExecuteEffect();
    bool remove = false, deleteIt = false;
    effect->Remove(remove, deleteIt);
    if (!remove) {
      ++i;
      continue;
    }
    // The effect is notified before it may be deleted two steps further on.
    effect->NotifyRemove();
    m_Effects.erase(m_Effects.begin() + static_cast<std::ptrdiff_t>(i));
    if (deleteIt) delete effect;
  }
  {
    services::cl_PerfScope calc("WindowManager_CalcCoordinates");
    // The cursor is handled on its own, since ForceCalculation keeps it out of the queue.
    if (m_spCursor && m_spCursor->Calculate()) m_spCursor->CalcScreenCoordinates(true);
    // Elements queued while the pass runs are served in the same pass.
    for (std::size_t i = 0; i < m_Calculations.size(); ++i) {
      // The pointer is copied out and the size read again each round, because a calculation may
      // queue more elements and make the vector move its storage.
      i_2DObject* element = m_Calculations[i];
      if (element && element->Calculate()) element->CalcScreenCoordinates(true);
    }
    m_Calculations.clear();
    m_Calculations.reserve(16);
  }
  {
    services::cl_PerfScope update("WindowManager_UpdateObjects");
    std::vector<i_2DObject*> pending;
    // The queue is swapped out first, so elements queued during UpdatePoly go into the next
    // frame's list and cannot keep this loop running.
    pending.swap(m_Updates);
    m_Updates.reserve(20);
    for (std::size_t i = 0; i < pending.size(); ++i) {
      i_2DObject* element = pending[i];
      if (!element) continue;
      element->UpdatePoly();
      // An element that got no polygon is offered again next frame.
      if (element->IsQueued()) m_Updates.push_back(element);
    }
  }
  // Depths are worked out again only after a change of order: the cursor first, then the elements
  // from the head of the list. The library's ResetZ follows when they are through.
  if (m_OrderChanged) {
    services::cl_PerfScope order("WindowManager_RecalcZOrder");
    if (m_spCursor) m_spCursor->RecalcZOrder();
    for (auto const& element : m_TopLevel) element->RecalcZOrder();
    m_OrderChanged = false;
    if (m_p3DLib) m_p3DLib->ResetZ();
  }
  // A focus window may have become invisible since the last frame. If no other window can take
  // over, it keeps the focus and the next Draw tries again.
  if (m_pFocus && !m_pFocus->IsVisible()) SetNextValidFocusWindow(*m_pFocus);
  return true;
}

bool cl_WindowManager::PreloadObject(i_2DObject* element) {
  return element && m_p3DLib && m_p3DLib->PreloadObject(element, true);
}

bool cl_WindowManager::CreateScreenBufferSprite() {
  return m_p3DLib && m_p3DLib->CreateScreenBufferSprite();
}

bool cl_WindowManager::RemoveScreenBufferSprite() {
  return m_p3DLib && m_p3DLib->RemoveScreenBufferSprite();
}

void cl_WindowManager::SetDefaultColorKey(cl_WinColor colour) {
  // This changes the shared constant itself, so later calls that pass the default colour key are
  // affected, including those outside this class.
  cl_WinConstants::DEFAULT_COLOR_KEY = colour;
}

void cl_WindowManager::SetDefaultDelimiterColor(cl_WinColor colour) {
  cl_WinConstants::DEFAULT_DELIMITER_COLOR = colour;
}

// ---- texture forwarders ----

namespace {

// The number is not checked, so callers have to pass a valid texture mode.
EN_2DC_TEXTUREMODE Mode(int mode) { return static_cast<EN_2DC_TEXTUREMODE>(mode); }

}  // namespace

bool cl_WindowManager::SetTexture(i_2DObject& element, kernel::cl_String const& name, int mode,
                                  bool flag) {
  return element.SetBackgroundTexture(name, Mode(mode), cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                                      cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0,
                                      flag);
}

bool cl_WindowManager::SetTexture(cl_WinBorder& border, kernel::cl_String const& set, int mode,
                                  bool) {
  return border.SetTextures(set, Mode(mode));
}

// The button's and the slider's setters take their arguments in orders of their own.
bool cl_WindowManager::SetButtonReleasedTexture(cl_WinButton& button, kernel::cl_String const& name,
                                                int mode, bool) {
  return button.SetReleasedTexture(name, Mode(mode), cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR,
                                   -1, 0, 0, 0, 0, cl_WinConstants::DEFAULT_COLOR_KEY, 32);
}

bool cl_WindowManager::SetButtonPressedTexture(cl_WinButton& button, kernel::cl_String const& name,
                                               int mode, bool) {
  return button.SetPressedTexture(name, Mode(mode), cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1,
                                  0, 0, 0, 0, cl_WinConstants::DEFAULT_COLOR_KEY, 32);
}

bool cl_WindowManager::SetButtonCursorOverTexture(cl_WinButton& button,
                                                  kernel::cl_String const& name, int mode, bool) {
  return button.SetCursorOverTexture(name, Mode(mode), cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR,
                                     -1, 0, 0, 0, 0, cl_WinConstants::DEFAULT_COLOR_KEY, 32);
}

bool cl_WindowManager::SetButtonReleasedTexture(cl_WinSlider& slider, kernel::cl_String const& name,
                                                int mode, bool) {
  return slider.SetSliderReleasedTexture(name, Mode(mode), cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                                         cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0,
                                         0);
}

bool cl_WindowManager::SetButtonPressedTexture(cl_WinSlider& slider, kernel::cl_String const& name,
                                               int mode, bool) {
  return slider.SetSliderPressedTexture(name, Mode(mode), cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                                        cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0,
                                        0);
}

bool cl_WindowManager::SetButtonCursorOverTexture(cl_WinSlider& slider,
                                                  kernel::cl_String const& name, int mode, bool) {
  return slider.SetSliderCursorOverTexture(name, Mode(mode), cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                                           cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0,
                                           0);
}

void cl_WindowManager::RemoveTexture(i_2DObject& element) { element.RemoveBackgroundTexture(); }

void cl_WindowManager::SetRender(bool on) {
  for (auto const& element : m_TopLevel) element->SetRender(on);
}

void cl_WindowManager::AddToUpdateVector(i_2DObject* element) {
  // There is no check for an element already queued. The queue holds plain pointers, so an element
  // has to be taken out before it is destroyed.
  if (element) m_Updates.push_back(element);
}

void cl_WindowManager::RemoveFromUpdateVector(i_2DObject* element) {
  auto it = std::find(m_Updates.begin(), m_Updates.end(), element);
  if (it != m_Updates.end()) m_Updates.erase(it);
}

void cl_WindowManager::ForceCalculation(i_2DObject* element) {
  // Draw calculates the cursor itself each time, so it is not queued.
  if (element && element != m_spCursor.Get()) m_Calculations.push_back(element);
}

void cl_WindowManager::RemoveFromCalculateVector(i_2DObject* element) {
  // ForceCalculation may have queued the same element several times, so every entry is removed,
  // not just the first.
  m_Calculations.erase(std::remove(m_Calculations.begin(), m_Calculations.end(), element),
                       m_Calculations.end());
}

void cl_WindowManager::DropEffects() {
  for (auto* list : {&m_Effects, &m_NewEffects}) {
    for (i_WinEffect* effect : *list) {
      bool finished = false, deleteIt = false;
      effect->Remove(finished, deleteIt);
      // An effect that is to be deleted goes without a notice; the others live on elsewhere and
      // are told that they have left.
      if (deleteIt) {
        delete effect;
      } else {
        effect->NotifyRemove();
      }
    }
    list->clear();
  }
}

// ---- screen fades ----

cl_Sprite& cl_WindowManager::FadeSprite() {
  if (!m_spFadeSprite) {
    m_spFadeSprite = new cl_Sprite(0, 0, m_ScreenWidth, m_ScreenHeight);
    m_spFadeSprite->SetName("FadeScreen");
    // Registered at the tail; FadeScreen and ClearScreen move the sprite to the front themselves.
    Register(*m_spFadeSprite, 1);
  }
  m_spFadeSprite->Show();
  return *m_spFadeSprite;
}

void cl_WindowManager::FadeScreen(int from, int to, float seconds, bool keepAlpha) {
  // Has to be read before FadeSprite, which creates the missing sprite.
  bool const made = !m_spFadeSprite;
  cl_Sprite& sprite = FadeSprite();
  // Black is set only on a new sprite, so a colour given by ClearScreen is still there in later
  // fades.
  if (made) sprite.SetColor(0, 0, 0, static_cast<short>(from));
  if (!keepAlpha) sprite.SetAlpha(from, false);
  ChangeZOrder(sprite, EN_ZORDER_FRONT, 0);
  m_OrderChanged = true;
  // The effect takes a change, not a target: from 255 to 0 is -255. With keepAlpha the sprite
  // starts from the alpha it has, so from must match that value if the fade is to end at to.
  auto* fade = new cl_FadeAlphaEffect(to - from, seconds, false, false);
  sprite.SetEffect(*fade, true);
  // The manager keeps ownership of the callback in m_pFadeCallback, so the effect only borrows it.
  fade->SetWinEffectCallback(m_pFadeCallback.get(), false);
  sprite.StartEffect();
}

void cl_WindowManager::ClearScreen(cl_WinColor const& colour) {
  cl_Sprite& sprite = FadeSprite();
  sprite.SetColor(colour);
  ChangeZOrder(sprite, EN_ZORDER_FRONT, 0);
  m_OrderChanged = true;
}

void cl_WindowManager::SetFadeScreenCallback(i_WinEffectCallback* callback) {
  // A running fade is switched to the new callback before reset deletes the old one, or it would
  // be left with a dead pointer. The manager takes ownership, so the argument must be a new heap
  // object and not the one already held.
  if (m_spFadeSprite && m_spFadeSprite->GetEffect())
    m_spFadeSprite->GetEffect()->SetWinEffectCallback(callback, false);
  m_pFadeCallback.reset(callback);
}

void cl_WindowManager::RemoveFadeScreenCallback() {
  // The effect lets go of the callback first, because reset deletes it.
  if (m_spFadeSprite && m_spFadeSprite->GetEffect())
    m_spFadeSprite->GetEffect()->SetWinEffectCallback(nullptr, false);
  m_pFadeCallback.reset();
}

void cl_WindowManager::AddToEffectVector(i_WinEffect* effect) {
  if (!effect) return;
  bool remove = false, deleteIt = false;
  // The effect is asked before it is queued. One that wants to be deleted is deleted right here,
  // so the caller must not use the pointer afterwards without knowing its state.
  effect->Remove(remove, deleteIt);
  if (deleteIt) {
    delete effect;
    return;
  }
  // A finished effect or one already running is not added again. A new one waits in m_NewEffects
  // and takes its first step in the next Draw that gets as far as the effects.
  if (remove || std::find(m_Effects.begin(), m_Effects.end(), effect) != m_Effects.end()) return;
  effect->SetUpdate();
  m_NewEffects.push_back(effect);
}

}  // namespace yarvo::playcore

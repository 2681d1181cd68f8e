// The root of the GUI: knows the screen and the reference layout size, owns the 2D drawing
// library, keeps the registered top-level elements front first (the screen's z-order) and runs
// the per-frame pipeline: effects, coordinate calculation, polygon updates, render depths. One
// per process (GetInstance); the kernel's singleton manager destroys it at shut-down. This is the
// part the elements rely on now; focus, input, cursor handling and layouts come with the windows.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "playcore/2DObject.h"

namespace yarvo::drawcore {
class i_Renderer3D;
}

namespace yarvo::playcore {

class i_3DLib;
class i_WinEffect;
class i_WinEffectCallback;
class cl_Sprite;
class cl_Window;
class cl_WinBorder;
class cl_WinButton;
class cl_WinContainer;
class cl_WinSlider;
class cl_WinFont;
class cl_WinInput;
class cl_InputEvent;
class i_ActionEventListener;

class cl_WindowManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  using t_ElementList = std::list<cl_SmartPointer<i_2DObject>>;

  // Made and registered with the singleton manager on first call.
  static cl_WindowManager* GetInstance();
  // The instance when one exists; never makes one.
  static cl_WindowManager* PeekInstance() { return ms_pInstance; }
  // Ends the instance early (the library's end, tests); the next GetInstance makes a new one.
  static void ReleaseInstance();

  char const* NameOfClass() const override { return "cl_WindowManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Screen size, renderer and whether the system draws the mouse cursor; false without renderer.
  bool Init(int width, int height, drawcore::i_Renderer3D* renderer, bool hardwareMouse);
  bool DeInit();

  int GetScreenWidth() const { return m_ScreenWidth; }
  int GetScreenHeight() const { return m_ScreenHeight; }
  int GetDefaultScreenWidth() const { return m_ReferenceWidth; }
  int GetDefaultScreenHeight() const { return m_ReferenceHeight; }
  // Layouts made for the reference size keep their sizes on larger screens and move right and
  // down by the extra size; on smaller screens they are scaled.
  int ScaleX(int value) const;
  int ScaleY(int value) const;
  i_3DLib* Get3DLib() const { return m_p3DLib.get(); }
  drawcore::i_Renderer3D* GetRenderer3D() const { return m_pRenderer; }
  // The game node's property "Editor" was non-zero at Init.
  bool IsEditor() const { return m_Editor; }
  // The font new labels take; Init asks the font manager for the group "sylfaen".
  cl_WinFont* GetDefaultFont() const { return m_pDefaultFont; }
  void SetDefaultFont(cl_WinFont& font) { m_pDefaultFont = &font; }
  // The colour key and delimiter colour that texture loading passes along from now on.
  void SetDefaultColorKey(cl_WinColor colour);
  void SetDefaultDelimiterColor(cl_WinColor colour);

  bool Register(cl_Window& window, int tabPosition, int where);
  bool Register(cl_Sprite& sprite, int where);
  bool Unregister(cl_Window& window, bool flag);
  bool Unregister(i_2DObject& element, bool flag);
  bool UnregisterAll(bool flag);
  // Empties the top-level list: each element unregisters itself, or, with release, is only
  // marked unregistered and let go.
  void FlushObjects(bool release);
  int GetNumOfWindows() const { return static_cast<int>(m_Windows.size()); }
  t_ElementList const& GetTopLevelList() const { return m_TopLevel; }

  // The window under the point: with deep the innermost one or the nearest of its parents that
  // is visible (and, with focusable, enabled and able to take the focus).
  cl_Window* GetWindowByPoint(int x, int y, bool deep, bool focusable);
  i_2DObject* GetObjectByPoint(int x, int y, bool deep, bool visibleOnly);
  bool GetObjectsByRect(std::vector<i_2DObject*>& out, int left, int top, int right, int bottom,
                        bool overlap);
  i_2DObject* GetObjectByID(int id);
  // The first registered window (registration order) that is, or holds, the window of that
  // identity number.
  cl_Window* GetWindowByID(int id);
  // That window when it is a container, else null.
  cl_WinContainer* GetContainerByID(int id);

  bool ChangeZOrder(i_2DObject& element, EN_2DC_Z_ORDER move, int steps);
  bool GetZOrderValue(i_2DObject* element, int& index) const;
  void SetOrderHasChanged() { m_OrderChanged = true; }
  bool OrderHasChanged() const { return m_OrderChanged; }

  // ---- focus and the top-level tab ring ----
  void SetFocusWindow(cl_Window& window);
  cl_Window* GetFocusWindow() const { return m_pFocus; }
  // The focus moves on to the next valid window, or to nobody.
  void RemoveFocusWindow(cl_Window& window);
  // A window that is going away: neither the focus, the ring's head, the modal window nor the GUI
  // input keep it. No listener is told (the window is already half gone).
  void ForgetWindow(cl_Window& window);
  // The next (previous) window along the ring from the focus window that is enabled, can get
  // focus and is visible; the focus window itself when there is none; null without focus.
  cl_Window* GetNextFocusWindow() const;
  cl_Window* GetPrevFocusWindow() const;
  // False, with the focus unchanged, when no window of the ring can take it.
  bool SetNextValidFocusWindow(cl_Window& window);
  void MakeTabStep(bool forward);
  bool LastTabstepForward() const { return m_LastTabForward; }
  // Hands a press (or release) to the focus window's, or its top-level window's, action listeners.
  void TriggerFocusWindow(bool press, int device, int input, bool ownWindow);
  cl_Window* GetFirstTabWindow() const { return m_pFirstTab; }
  int GetTabCount() const { return m_TabCount; }
  void DebugLogTabOrder(cl_Window* start);
  bool GetModalState() const { return m_Modal; }
  cl_Window* GetModalWindow() const { return m_pModalWindow; }

  // ---- input (false, or nothing, without the GUI input) ----
  bool NotifyMove(cl_InputEvent* event);
  bool NotifyButtonPress(cl_InputEvent* event);
  bool NotifyButtonRelease(cl_InputEvent* event);
  void NotifyStateLoss();
  bool SetGlobalActionEventListener(i_ActionEventListener* listener, bool owns);
  void SetDeviceRepeatTime(float delay, float interval);
  void EnableInputEventHandling(bool windowEvents, bool globalEvents);
  cl_WinInput* GetWinInput() const { return m_pInput.get(); }

  cl_Sprite* GetInputCursor() const;
  bool IsInputCursorVisible() const;
  bool SetCursorPosition(int x, int y);
  // With a hardware mouse the renderer shows the picture as the system cursor with its hot spot
  // at (x, y), loaded again when the application asks for it (ReinitCursor); the cursor sprite
  // takes it either way. The colours, the two numbers, width and height are not used.
  bool SetInputCursorTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                             cl_WinColor colourKey, int neighbourAlpha, cl_WinColor delimiter,
                             int number, int x, int y, int width, int height);
  bool SetInputCursorTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode);
  bool SetCursorTexture(kernel::cl_String const& name, int mode);
  // The cursor is shown and the mouse lies within the window's screen rectangle.
  bool CursorOverWindow(cl_Window* window);
  void ShowInputCursor();
  void HideInputCursor();

  // ---- layout files ----
  // Every top-level element, front-most first, into the write root.
  bool SaveWindows(char const* file);
  // The file's elements as a game module named by the file name, attached and enabled.
  bool LoadPanel(char const* file);
  bool ClosePanel(char const* name);
  // The file's first root when it is a GUI element; nothing is registered.
  cl_SmartPointer<i_2DObject> LoadControl(char const* file);
  // Limits a stream to what layouts hold: GUI elements and the kernel's property classes.
  static void LimitToLayoutClasses(kernel::cl_SerializeStream& stream);

  // Once per rendered frame; false when there is nothing to draw.
  bool Draw();
  void SetRender(bool on);
  void AddToUpdateVector(i_2DObject* element);
  void RemoveFromUpdateVector(i_2DObject* element);
  void ForceCalculation(i_2DObject* element);
  void RemoveFromCalculateVector(i_2DObject* element);
  void AddToEffectVector(i_WinEffect* effect);
  std::size_t GetUpdateCount() const { return m_Updates.size(); }
  // Handed to the 2D library; false without one.
  bool PreloadObject(i_2DObject* element);
  bool CreateScreenBufferSprite();
  bool RemoveScreenBufferSprite();

  // ---- textures, with the toolkit's default colours (no state of the manager is used) ----
  bool SetTexture(i_2DObject& element, kernel::cl_String const& name, int mode, bool flag);
  bool SetTexture(cl_WinBorder& border, kernel::cl_String const& set, int mode, bool flag);
  bool SetButtonReleasedTexture(cl_WinButton& button, kernel::cl_String const& name, int mode,
                                bool flag);
  bool SetButtonPressedTexture(cl_WinButton& button, kernel::cl_String const& name, int mode,
                               bool flag);
  bool SetButtonCursorOverTexture(cl_WinButton& button, kernel::cl_String const& name, int mode,
                                  bool flag);
  bool SetButtonReleasedTexture(cl_WinSlider& slider, kernel::cl_String const& name, int mode,
                                bool flag);
  bool SetButtonPressedTexture(cl_WinSlider& slider, kernel::cl_String const& name, int mode,
                               bool flag);
  bool SetButtonCursorOverTexture(cl_WinSlider& slider, kernel::cl_String const& name, int mode,
                                  bool flag);
  void RemoveTexture(i_2DObject& element);

  // ---- screen fades ----
  // A black full-screen sprite in front of every element (behind the cursor) fades its alpha
  // from `from` to `to` over the time; with keepAlpha it starts from its present alpha instead.
  void FadeScreen(int from, int to, float seconds, bool keepAlpha);
  // The full-screen sprite in front, in the colour.
  void ClearScreen(cl_WinColor const& colour);
  // Owned; told when the screen fade starts and ends.
  void SetFadeScreenCallback(i_WinEffectCallback* callback);
  void RemoveFadeScreenCallback();
  cl_Sprite* GetFadeSprite() const { return m_spFadeSprite; }
  std::size_t GetCalculateCount() const { return m_Calculations.size(); }

 protected:
  cl_WindowManager();
  ~cl_WindowManager() override;

 protected:
  void SetTaborder(cl_Window& window, int position);
  void SetModalMode(cl_Window& window);
  void DisableModalMode();

 private:
  bool RemoveTopLevel(i_2DObject& element);
  // The full-screen sprite, made and registered at the back on first use, shown.
  cl_Sprite& FadeSprite();
  // Takes every effect out of the lists, deleting those marked for it.
  void DropEffects();
  // Enabled, can get focus and visible.
  static bool CanTakeFocus(cl_Window const& window);

  std::vector<cl_SmartPointer<cl_Window>> m_Windows;
  t_ElementList m_TopLevel;  // front first
  std::vector<i_WinEffect*> m_Effects;
  std::vector<i_WinEffect*> m_NewEffects;
  std::vector<i_2DObject*> m_Updates;
  std::vector<i_2DObject*> m_Calculations;
  cl_SmartPointer<cl_Sprite> m_spCursor;
  cl_SmartPointer<drawcore::i_Texture> m_spHardwareCursor;
  kernel::cl_String m_HardwareCursorName;
  std::unique_ptr<i_3DLib> m_p3DLib;
  std::unique_ptr<cl_WinInput> m_pInput;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;  // not owned
  int m_ScreenWidth = 0;
  int m_ScreenHeight = 0;
  int m_ReferenceWidth = 1024;
  int m_ReferenceHeight = 768;
  float m_FactorX = 0.0f;
  float m_FactorY = 0.0f;
  int m_OffsetX = 0;
  int m_OffsetY = 0;
  bool m_HardwareMouse = false;
  bool m_OrderChanged = true;
  bool m_Initialised = false;
  bool m_Editor = false;
  cl_WinFont* m_pDefaultFont = nullptr;  // holds one reference when made by Init
  cl_Window* m_pFocus = nullptr;         // not owned: a registered window or one of its children
  cl_Window* m_pFirstTab = nullptr;      // head of the top-level tab ring
  int m_TabCount = 0;
  bool m_LastTabForward = true;
  bool m_Modal = false;
  cl_Window* m_pModalWindow = nullptr;
  cl_SmartPointer<kernel::cl_CoreNode> m_spGuiNode;
  cl_SmartPointer<cl_Sprite> m_spFadeSprite;
  std::unique_ptr<i_WinEffectCallback> m_pFadeCallback;

  static cl_WindowManager* ms_pInstance;
};

}  // namespace yarvo::playcore
